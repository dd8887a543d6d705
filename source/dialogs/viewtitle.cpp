#include "dialogs/viewtitle.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "dialogs/viewrows.h"
#include "gui/wxstring.h"

viewtitle_t::viewtitle_t(kind_t const& kind) : mKind(kind) { Init(); }

bool viewtitle_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewtitle_t::Init() {}

void viewtitle_t::CreateControls() { viewrows::makeGrid(this); }

void viewtitle_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    titlefields_t const d = mKind.record.read(data);
    GetSizer()->Clear(true);
    velmora::u8string const separator("; ");
    _add(gui::utf(wxGetTranslation(mKind.firstLabel)), d.first);
    _add(gui::utf(_("Cast Members")), d.cast, separator);
    _add(gui::utf(_("Directors")), d.directors, separator);
    _add(gui::utf(_("Producers")), d.producers, separator);
    _add(gui::utf(_("Writers")), d.writers, separator);
    _add(gui::utf(_("Plot")), d.plot);
    _add(gui::utf(_("Rating")), d.rating);
    _add(gui::utf(_("Awards")), d.awards, separator);
}
