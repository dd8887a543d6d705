// basevieweditframe_t: the common base of the item viewer and editor
// dialogs, which take an item type's panel as their content and fill it.
// Both open sized to their content, or at the size the user chose for the
// type, inside the work area of the display they are on, decorations
// included; both can be made smaller than their content, down to what
// keeps them usable. GUI thread only; placeOnDisplay is a pure function.
#pragma once

#include <wx/dialog.h>
#include <wx/gdicmn.h>

#include <string>
#include "zuzedozav/type.h"

class viewpanel_t;
class wxSizeEvent;

namespace zuzedozav {
class uuid_t;
namespace typedata {
class basedata_t;
class extradata_t;
}  // namespace typedata
}  // namespace zuzedozav

class basevieweditframe_t : public wxDialog {
public:
    basevieweditframe_t();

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

protected:
    // Opens at `size` (the window size remembered for the type) rather
    // than at the content's; a size never stored does nothing.
    void _useRemembered(wxSize const& size);
    // Sizes the frame for its content: `best` is the client size the
    // content asks for, `least` the smallest that keeps it usable. A frame
    // whose size the user did not choose takes `best`; one whose size he
    // chose keeps it, grown to `least`. Either way within the work area,
    // decorations included, and no smaller than `least` allows there.
    void _fitClient(wxSize const& best, wxSize const& least);
    // Stores the frame's size under `key` when the user chose it: a size
    // the content forced is not one to open the type's next frame at.
    void _rememberSize(std::string const& key);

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
};
