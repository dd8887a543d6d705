/*
 * Gives four edit panels their window and nothing more: each constructor calls Create, while the
 * _fill and fetch overrides have empty bodies, so a record handed to them stays as it was.
 */
#include "dialogs/editpanels.h"

#include "dialogs/editframe.h"

// The base is default-constructed first and the window is made by Create afterwards, the usual
// two-step creation of wxWidgets.
editbusiness_t::editbusiness_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

// Neither argument is read, so a null extra does no harm here.
void editbusiness_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

// The override leaves the caller's fields alone instead of blanking them.
void editbusiness_t::fetch(zuzedozav::typedata::basedata_t&) {}

editchecklist_t::editchecklist_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size,
                                 long style) {
    Create(parent, id, pos, size, style);
}

void editchecklist_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {
}

void editchecklist_t::fetch(zuzedozav::typedata::basedata_t&) {}

editperson_t::editperson_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void editperson_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

void editperson_t::fetch(zuzedozav::typedata::basedata_t&) {}

editrestaurant_t::editrestaurant_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size,
                                   long style) {
    Create(parent, id, pos, size, style);
}

void editrestaurant_t::_fill(zuzedozav::typedata::basedata_t const&,
                             zuzedozav::typedata::extradata_t const*) {}

void editrestaurant_t::fetch(zuzedozav::typedata::basedata_t&) {}

