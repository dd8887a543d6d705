#include "dialogs/viewmovie.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "dialogs/viewrows.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/titles.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewmovie_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewmovie_t, wxPanel)
wxEND_EVENT_TABLE()

viewmovie_t::viewmovie_t() { Init(); }

viewmovie_t::viewmovie_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewmovie_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewmovie_t::Init() {}

void viewmovie_t::CreateControls() { viewrows::makeGrid(this); }

wxBitmap viewmovie_t::GetBitmapResource(wxString const&) { return wxNullBitmap; }

wxIcon viewmovie_t::GetIconResource(wxString const&) { return wxNullIcon; }

void viewmovie_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::movie_t::data_t const&>(data);
    GetSizer()->Clear(true);
    velmora::u8string const separator("; ");
    _add(gui::utf(_("Release Date")), d.releaseDate);
    _add(gui::utf(_("Cast Members")), d.cast, separator);
    _add(gui::utf(_("Directors")), d.directors, separator);
    _add(gui::utf(_("Producers")), d.producers, separator);
    _add(gui::utf(_("Writers")), d.writers, separator);
    _add(gui::utf(_("Plot")), d.plot);
    _add(gui::utf(_("Rating")), d.rating);
    _add(gui::utf(_("Awards")), d.awards, separator);
}
