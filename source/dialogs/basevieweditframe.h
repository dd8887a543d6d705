// basevieweditframe_t: the common base of the item viewer and editor
// dialogs, which take an item type's panel as their content and fill it.
// Both open at the size remembered for the type, kept on the display the
// frame is on. GUI thread only; placeOnDisplay is a pure function.
#pragma once

#include <wx/dialog.h>
#include <wx/gdicmn.h>

#include "zuzedozav/type.h"

class viewpanel_t;

namespace zuzedozav {
class uuid_t;
namespace typedata {
class basedata_t;
class extradata_t;
}  // namespace typedata
}  // namespace zuzedozav

class basevieweditframe_t : public wxDialog {
public:
    basevieweditframe_t() = default;

    // Adopts the panel the item type made inside this frame.
    virtual void setContent(viewpanel_t* panel, zuzedozav::type_t type, unsigned long attachments) = 0;
    virtual viewpanel_t* getContent() const = 0;
    // May throw std::bad_cast when the record is not the panel's type's.
    virtual void fill(zuzedozav::uuid_t const& uuid, zuzedozav::typedata::basedata_t const& data,
                      zuzedozav::typedata::extradata_t const* extra) = 0;

    // The work area of the display the frame is on (the first display's
    // when it is on none).
    wxRect workArea() const;
    // Resizes the frame to `size` (a remembered one, or the default size for
    // the frame's own) no larger than the work area and no smaller than its
    // minimum, and moves it inside the work area where it sticks out.
    void fitOnDisplay(wxSize size = wxDefaultSize);

    // The frame's rectangle for the wanted one: each dimension no larger
    // than the work area's and no smaller than `minimum` (which wins), then
    // moved to lie inside the work area where it can.
    static wxRect placeOnDisplay(wxRect const& wanted, wxSize const& minimum, wxRect const& work);
};
