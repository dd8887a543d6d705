#include "dialogs/viewrestaurant.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "dialogs/viewrows.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/contacts.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewrestaurant_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewrestaurant_t, wxPanel)
wxEND_EVENT_TABLE()

viewrestaurant_t::viewrestaurant_t() { Init(); }

viewrestaurant_t::viewrestaurant_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewrestaurant_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewrestaurant_t::Init() {}

void viewrestaurant_t::CreateControls() { viewrows::makeGrid(this); }

void viewrestaurant_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::restaurant_t::data_t const&>(data);
    GetSizer()->Clear(true);
    _add(gui::utf(_("Neighborhood")), d.neighborhood);
    _add(gui::utf(_("Price")), d.price);
    _add(gui::utf(_("Cuisine")), d.cuisines, velmora::u8string(", "));
    _add(gui::utf(_("Menu URL")), d.menuUrl);
    for (auto const& entry : d.items) {
        // Entries of a kind this program does not know carry nothing to show.
        if (entry.isKnownKind()) _add(entry.label, entry.value);
    }
}
