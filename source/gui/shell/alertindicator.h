// alertcontrol_t: the small square in the main frame's status bar that
// tells whether alerts wait: nothing, a grey Alerts icon (seen alerts), a
// coloured one (new alerts), or a flashing one after new alerts arrived. A
// click stops the flashing; a double-click asks its parent for the Alerts
// view (command 24, which travels up to the frame).
//
// The alert signals reach it as messages 3 and 4 on the GUI thread, and only
// while it lives; the destructor ends its connections before the panel goes.
// Thread-safety: GUI thread only; the signals may fire on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include <boost/signals2/connection.hpp>
#include <wx/panel.h>

#include "velmora/tracker.h"

namespace gui {

class alertcontrol_t : public wxPanel {
public:
    struct status {
        enum type_t : std::int32_t {
            none = 0,      // no active alerts: nothing drawn
            seen = 1,      // active alerts, none new: grey icon
            fresh = 2,     // new alerts: colour icon
            flashDark = 3, // new alerts arrived, flashing, dark phase
            flashLit = 4,  // the lit phase
        };
    };
    // (all active alerts, the new ones among them); nothing without a
    // database. The program's own reads the local database.
    using counts_t = std::function<std::optional<std::pair<unsigned long, unsigned long>>()>;
    // Replaces where message 3 reads the counts; an empty one restores the
    // database.
    static void setCountSource(counts_t source);
    // Rings on every message 4; the toolkit's bell unless replaced.
    static void setBell(std::function<void()> bell);

    alertcontrol_t(wxWindow* parent, const wxRect& rect);
    ~alertcontrol_t() override;

    // Out of the Tab chain and never focused by a click: it shows no focus
    // mark and takes no key.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    void setStatus(status::type_t s);
    status::type_t currentState() const { return currentStatus; }
    // The tick2 slot: the flashing phases alternate.
    void onTick();

    void onPaint(wxPaintEvent& event);
    void onUpdateAlerts(wxCommandEvent& event);
    void onUpdateAlertsNew(wxCommandEvent& event);
    void onLeftButtonDown(wxMouseEvent& event);
    void onLeftButtonDoubleClick(wxMouseEvent& event);

private:
    status::type_t currentStatus = status::none;
    tracker::beacon_t alive;
    boost::signals2::connection alertsChangedConnection;
    boost::signals2::connection alertsNewConnection;
    boost::signals2::connection tickConnection;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
