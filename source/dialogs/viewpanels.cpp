#include "dialogs/viewpanels.h"

viewbookmark_t::viewbookmark_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewbookmark_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewchecklist_t::viewchecklist_t(wxWindow* parent, int id, wxString const&, wxPoint const& pos,
                                 wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewchecklist_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {
}

viewfile_t::viewfile_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewfile_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewnote_t::viewnote_t(wxWindow* parent, int id, wxString const&, wxPoint const& pos, wxSize const& size,
                       long style) {
    Create(parent, id, pos, size, style);
}

void viewnote_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewphoto_t::viewphoto_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewphoto_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

viewvideo_t::viewvideo_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Create(parent, id, pos, size, style);
}

void viewvideo_t::_fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const*) {}

