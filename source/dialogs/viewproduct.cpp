#include "dialogs/viewproduct.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/viewrows.h"
#include "gui/wraptext.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/collections.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewproduct_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewproduct_t, wxPanel)
wxEND_EVENT_TABLE()

viewproduct_t::viewproduct_t() { Init(); }

viewproduct_t::viewproduct_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewproduct_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewproduct_t::Init() {
    categoryText = nullptr;
    priceText = nullptr;
    descriptionText = nullptr;
    brandText = nullptr;
    modelText = nullptr;
    trackingNumberText = nullptr;
}

void viewproduct_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid);
    auto row = [&](wxString const& label, gui::wraptext_t*& value, bool centred) {
        grid->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_RIGHT | wxALL, 5);
        value = new gui::wraptext_t(this, wxID_STATIC, viewrows::cWrapWidth);
        grid->Add(value, 0, wxEXPAND | (centred ? wxALIGN_CENTER_VERTICAL : 0) | wxALL, 5);
    };
    row(_("Category"), categoryText, true);
    row(_("Price"), priceText, true);
    row(_("Description"), descriptionText, false);
    row(_("Brand"), brandText, true);
    row(_("Model"), modelText, true);
    row(_("Tracking Number"), trackingNumberText, true);
    grid->AddGrowableCol(1, 0);
}

void viewproduct_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::product_t::data_t const&>(data);
    // The item's own text: an "&" in it is a character, not a mnemonic.
    categoryText->setText(gui::wx(d.category));
    priceText->setText(gui::wx(d.price));
    descriptionText->setText(gui::wx(d.description));
    brandText->setText(gui::wx(d.manufacturer));
    modelText->setText(gui::wx(d.model));
    trackingNumberText->setText(gui::wx(d.trackingNumber.number));
}
