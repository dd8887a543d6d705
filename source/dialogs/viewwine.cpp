#include "dialogs/viewwine.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "dialogs/viewrows.h"
#include "gui/wxstring.h"
#include "velmora/number.h"
#include "zuzedozav/typedata/collections.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewwine_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewwine_t, wxPanel)
wxEND_EVENT_TABLE()

viewwine_t::viewwine_t() { Init(); }

viewwine_t::viewwine_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewwine_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewwine_t::Init() {}

void viewwine_t::CreateControls() { viewrows::makeGrid(this); }

void viewwine_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::wine_t::data_t const&>(data);
    GetSizer()->Clear(true);
    _add(gui::utf(_("Vineyard")), d.vineyard);
    _add(gui::utf(_("Label")), d.label);
    _add(gui::utf(_("Varietal")), d.varietal);
    _add(gui::utf(_("Vintage")), d.vintage);
    _add(gui::utf(_("Price")), velmora::str<velmora::u8string>(d.price, 2, 2));
    _add(gui::utf(_("Type")), d.wineType);
    _add(gui::utf(_("Region")), d.region);
}
