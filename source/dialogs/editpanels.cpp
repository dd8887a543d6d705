#include "dialogs/editpanels.h"

#include "dialogs/editframe.h"

editattachment_t::editattachment_t(editframe_t* frame, int id, wxPoint const& pos, wxSize const& size,
                                   long style)
    : mFrame(frame) {
    Create(frame, id, pos, size, style);
}

void editattachment_t::_fill(zuzedozav::typedata::basedata_t const&,
                             zuzedozav::typedata::extradata_t const*) {}

void editattachment_t::fetch(zuzedozav::typedata::basedata_t&) {}

editbookmark_t::editbookmark_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void editbookmark_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

void editbookmark_t::fetch(zuzedozav::typedata::basedata_t&) {}

editbusiness_t::editbusiness_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void editbusiness_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

void editbusiness_t::fetch(zuzedozav::typedata::basedata_t&) {}

editchecklist_t::editchecklist_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size,
                                 long style) {
    Create(parent, id, pos, size, style);
}

void editchecklist_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {
}

void editchecklist_t::fetch(zuzedozav::typedata::basedata_t&) {}

editfile_t::editfile_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void editfile_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

void editfile_t::fetch(zuzedozav::typedata::basedata_t&) {}

editnote_t::editnote_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void editnote_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

void editnote_t::fetch(zuzedozav::typedata::basedata_t&) {}

editperson_t::editperson_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void editperson_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

void editperson_t::fetch(zuzedozav::typedata::basedata_t&) {}

editphoto_t::editphoto_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void editphoto_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

void editphoto_t::fetch(zuzedozav::typedata::basedata_t&) {}

editrestaurant_t::editrestaurant_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size,
                                   long style) {
    Create(parent, id, pos, size, style);
}

void editrestaurant_t::_fill(zuzedozav::typedata::basedata_t const&,
                             zuzedozav::typedata::extradata_t const*) {}

void editrestaurant_t::fetch(zuzedozav::typedata::basedata_t&) {}

editvideo_t::editvideo_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void editvideo_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

void editvideo_t::fetch(zuzedozav::typedata::basedata_t&) {}

