// basevieweditframe_t: the common base of the item viewer and editor
// dialogs, which take an item type's panel as their content and fill it.
// Each keeps its item-type object alive and owns the beacon through which
// the object tells it that the item changed; the slot only posts message 2
// (guarded by the frame's liveness beacon), so that the frame decides what
// to show on the GUI thread.
// Both open sized to their content, or at the size the user chose for the
// type, inside the work area of the display they are on, decorations
// included; both can be made smaller than their content, down to what
// keeps them usable. The destructor stores the size for the type.
// GUI thread only, but for onExternalChangeSignal (any thread);
// placeOnDisplay is a pure function.
#pragma once

#include <wx/dialog.h>
#include <wx/gdicmn.h>

#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "velmora/json.h"
#include "velmora/tracker.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"

class viewpanel_t;
class wxSizeEvent;

namespace zuzedozav {
class uuid_t;
namespace typedata {
class basedata_t;
class basetype_t;
class extradata_t;
}  // namespace typedata
}  // namespace zuzedozav

class basevieweditframe_t : public wxDialog {
public:
    struct warning_t {
        enum kind_t { none = 0, changed = 1, deleted = 2 };
        int kind = none;
    };

    basevieweditframe_t();
    ~basevieweditframe_t() override;

    // Builds the frame (CreateControls) for `object`, which it keeps alive.
    bool Create(zuzedozav::typedata::basetype_t& object, wxWindow* parent, int id, wxString const& caption,
                wxPoint const& pos, wxSize const& size, long style);
    virtual void CreateControls() = 0;

    // Adopts the panel the item type made inside this frame.
    virtual void setContent(viewpanel_t* panel, zuzedozav::type_t type, unsigned long attachments) = 0;
    virtual viewpanel_t* getContent() const = 0;
    // May throw std::bad_cast when the record is not the panel's type's.
    virtual void fill(zuzedozav::uuid_t const& uuid, zuzedozav::typedata::basedata_t const& data,
                      zuzedozav::typedata::extradata_t const* extra) = 0;

    // The work area of the display the frame is on (the first display's
    // when it is on none).
    wxRect workArea() const;
    // Sizes the frame again after its content's size changed (a text
    // wrapped anew, a row shown), as _fitClient does.
    virtual void fitToContent() = 0;
    // Whether the frame's size is one the user chose: remembered for the
    // type when it opened, or given since by resizing it.
    bool sizeChosen() const;

    // The frame's rectangle for the wanted one: each dimension no larger
    // than the work area's and no smaller than `minimum` (which wins), then
    // moved to lie inside the work area where it can.
    static wxRect placeOnDisplay(wxRect const& wanted, wxSize const& minimum, wxRect const& work);

    // A sizer's SetSizeHints on the frame.
    void WXSetInitialFittingClientSize(int flags, wxSizer* sizer = nullptr) override;
    bool Show(bool show = true) override;

    // The beacon's slot: posts message 2 to the frame. Any thread.
    void onExternalChangeSignal();

    tracker::signalbeacon_t const& beacon() const { return mBeacon; }
    boost::shared_ptr<zuzedozav::typedata::basetype_t> const& object() const { return mObject; }

protected:
    // The message onExternalChangeSignal posts.
    static constexpr int cExternalChange = 2;

    // Opens at the window size remembered under `key` (for the type)
    // rather than at the content's; a size never stored does nothing. With
    // `content`, the frame's size is stored there again when it closes.
    void _useRemembered(std::string const& key, bool content);
    // Sizes the frame for its content: `best` is the client size the
    // content asks for, `least` the smallest that keeps it usable. A frame
    // whose size the user did not choose takes `best`; one whose size he
    // chose keeps it, grown to `least`. Either way within the work area,
    // decorations included, and no smaller than `least` allows there.
    void _fitClient(wxSize const& best, wxSize const& least);
    // Stores the frame's size under `key` when the user chose it: a size
    // the content forced is not one to open the type's next frame at.
    void _rememberSize(std::string const& key);

    tracker::signalbeacon_t mBeacon;
    // Guards the posts of onExternalChangeSignal: they reach the frame only
    // while it lives.
    tracker::beacon_t mAlive;
    boost::shared_ptr<zuzedozav::typedata::basetype_t> mObject;
    // The item as filled in, for telling an outside change from an echo.
    zuzedozav::block_t mShown{velmora::json_t(velmora::json::Null)};
    zuzedozav::type_t mType;

private:
    bool _resizedHere() const;
    void _onSize(wxSizeEvent& event);
    void _setSize(wxRect const& at);

    wxSize mGiven = wxDefaultSize;  // the window size the frame last gave itself
    wxSize mDecoration;      // what the decorations added at the last fit
    wxSize mBest, mLeast;    // the last fit's client sizes, for a refit
    bool mRemembered = false;
    bool mResized = false;   // the user resized it since it opened
    bool mRefitPending = false;
    std::string mSizeKey;  // where the size is stored at close; empty: nowhere
    boost::signals2::connection mBeaconConnection;
};
