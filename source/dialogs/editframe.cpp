#include "dialogs/editframe.h"

#include "dialogs/viewpanel.h"
#include "zuzedozav/typedata/basetype.h"

editframe_t::editframe_t(zuzedozav::typedata::basetype_t& object, wxPoint const& pos, wxSize const& size,
                         wxWindow* parent, int id, wxString const& caption, long style)
    : mObject(object.ptr()) {
    Create(parent, id, caption, pos, size, style);
}

editframe_t::editframe_t(zuzedozav::typedata::basetype_t& object, wxWindow* parent, int id,
                         wxString const& caption, wxPoint const& pos, wxSize const& size, long style)
    : editframe_t(object, pos, size, parent, id, caption, style) {}

void editframe_t::setContent(viewpanel_t* panel, zuzedozav::type_t, unsigned long) {
    mContent = dynamic_cast<editpanel_t*>(panel);
}

viewpanel_t* editframe_t::getContent() const {
    return mContent;
}

void editframe_t::fill(zuzedozav::uuid_t const&, zuzedozav::typedata::basedata_t const&,
                       zuzedozav::typedata::extradata_t const*) {}

void editframe_t::fetch(zuzedozav::typedata::basedata_t&) {}
