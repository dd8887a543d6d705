#include "dialogs/viewpanel.h"

void viewpanel_t::fill(zuzedozav::uuid_t uuid, zuzedozav::typedata::basedata_t const& data,
                       zuzedozav::typedata::extradata_t const* extra) {
    mUuid = std::move(uuid);
    _fill(data, extra);
}

void editpanel_t::onNavigate(wxNavigationKeyEvent&) {}

void editpanel_t::onPostNavigate(wxCommandEvent&) {}
