// homewindow_t: the main frame's only client window, with the notebook tiles
// (home persona) or one notebook's content list (notebook persona).
// For now a plain form: it lists the stored item counts per type, keeps its
// persona and reports nothing of its own; tiles, lists and pop-ups follow.
// GUI thread only.
#pragma once

#include <boost/optional.hpp>
#include <wx/scrolwin.h>

#include "gui/menuid.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

class wxStaticText;

namespace gui {

class frame_t;

class homewindow_t : public wxScrolledWindow {
public:
    // A child of `frame` (kept, not owned: the notebook pop-up is the
    // frame's). Reads no program-wide object.
    explicit homewindow_t(frame_t* frame);

    void setHomePersona();
    // `type` all bits set: every type; the Alerts pseudo type: active alerts.
    void setNotebookPersona(const zuzedozav::uuid_t& notebook, zuzedozav::type::type_t type);
    bool isHomePersona() const { return mHome; }
    // The shown notebook outside the home persona; none on the home screen.
    boost::optional<zuzedozav::uuid_t> selectedNotebook() const;
    // The Items commands (35 to 44).
    void onItemMenuCommand(menuid::type_t id);
    // Reloads the counts from the local database (nothing without one).
    void updateData();

    // What the plain form shows, line by line ("name: count").
    wxString countsText() const;

private:
    frame_t* mFrame;
    wxStaticText* mCounts;
    bool mHome = true;
    zuzedozav::uuid_t mNotebook;
    zuzedozav::type::type_t mType = zuzedozav::type::everything;
};

}  // namespace gui
