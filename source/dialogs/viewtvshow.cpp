#include "dialogs/viewtvshow.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "dialogs/viewrows.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/titles.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewtvshow_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewtvshow_t, wxPanel)
wxEND_EVENT_TABLE()

viewtvshow_t::viewtvshow_t() { Init(); }

viewtvshow_t::viewtvshow_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewtvshow_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewtvshow_t::Init() {}

void viewtvshow_t::CreateControls() { viewrows::makeGrid(this); }

wxBitmap viewtvshow_t::GetBitmapResource(wxString const&) { return wxNullBitmap; }

wxIcon viewtvshow_t::GetIconResource(wxString const&) { return wxNullIcon; }

void viewtvshow_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::tvshow_t::data_t const&>(data);
    GetSizer()->Clear(true);
    velmora::u8string const separator("; ");
    _add(gui::utf(_("Season")), d.season);
    _add(gui::utf(_("Cast Members")), d.cast, separator);
    _add(gui::utf(_("Directors")), d.directors, separator);
    _add(gui::utf(_("Producers")), d.producers, separator);
    _add(gui::utf(_("Writers")), d.writers, separator);
    _add(gui::utf(_("Plot")), d.plot);
    _add(gui::utf(_("Rating")), d.rating);
    _add(gui::utf(_("Awards")), d.awards, separator);
}
