#include "dialogs/viewpanels.h"

viewalarm_t::viewalarm_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewalarm_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewbook_t::viewbook_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewbook_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewbookmark_t::viewbookmark_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewbookmark_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewbusiness_t::viewbusiness_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewbusiness_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewchecklist_t::viewchecklist_t(wxWindow* parent, int id, wxString const&, wxPoint const& pos,
                                 wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewchecklist_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {
}

viewevent_t::viewevent_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewevent_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewfile_t::viewfile_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewfile_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewmovie_t::viewmovie_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewmovie_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewnote_t::viewnote_t(wxWindow* parent, int id, wxString const&, wxPoint const& pos, wxSize const& size,
                       long style) {
    Create(parent, id, pos, size, style);
}

void viewnote_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewperson_t::viewperson_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewperson_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewphoto_t::viewphoto_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewphoto_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewproduct_t::viewproduct_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewproduct_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewrecipe_t::viewrecipe_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewrecipe_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewrestaurant_t::viewrestaurant_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size,
                                   long style) {
    Create(parent, id, pos, size, style);
}

void viewrestaurant_t::_fill(zuzedozav::typedata::basedata_t const&,
                             zuzedozav::typedata::extradata_t const*) {}

viewtask_t::viewtask_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewtask_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewtvshow_t::viewtvshow_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewtvshow_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewvideo_t::viewvideo_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewvideo_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewwine_t::viewwine_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewwine_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}
