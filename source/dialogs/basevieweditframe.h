// basevieweditframe_t: the common base of the item viewer and editor
// dialogs, which take an item type's panel as their content and fill it.
// GUI thread only.
#pragma once

#include <wx/dialog.h>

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
};
