#include "dialogs/viewframe.h"

#include "dialogs/viewpanel.h"
#include "zuzedozav/typedata/basetype.h"

viewframe_t::viewframe_t(zuzedozav::typedata::basetype_t& object, wxPoint const& pos, wxSize const& size,
                         wxWindow* parent, int id, wxString const& caption, long style)
    : mObject(object.ptr()) {
    Create(parent, id, caption, pos, size, style);
}

void viewframe_t::setContent(viewpanel_t* panel, zuzedozav::type_t, unsigned long) {
    mContent = panel;
}

void viewframe_t::fill(zuzedozav::uuid_t const&, zuzedozav::typedata::basedata_t const&,
                       zuzedozav::typedata::extradata_t const*) {}
