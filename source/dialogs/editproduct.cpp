/*
 * Moves a product record between the data and six text boxes. Create builds the boxes through
 * CreateControls, _fill copies the record into them and fetch writes their text back into a record
 * of the same type. No text is checked or parsed on the way, so a price may be any wording.
 */
#include "dialogs/editproduct.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/collections.h"

using zuzedozav::typedata::product_t;
using namespace editfamily;

wxIMPLEMENT_DYNAMIC_CLASS(editproduct_t, wxPanel);

wxBEGIN_EVENT_TABLE(editproduct_t, wxPanel)
wxEND_EVENT_TABLE()

editproduct_t::editproduct_t() { Init(); }

editproduct_t::editproduct_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    // Runs before Create, or the fresh control pointers would be reset to null.
    Init();
    Create(parent, id, pos, size, style);
}

editproduct_t::~editproduct_t() = default;

bool editproduct_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editproduct_t::Init() {
    categoryText = nullptr;
    priceText = nullptr;
    descriptionText = nullptr;
    brandText = nullptr;
    modelText = nullptr;
    trackingText = nullptr;
}

void editproduct_t::CreateControls() {
    // Two columns and as many rows as needed: each label and the box added after it make up one
    // row, so their order matters.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid, true);
    label(this, grid, "&Category:");
    categoryText = text(this, grid, ID_CATEGORY);
    label(this, grid, "&Price:");
    priceText = text(this, grid, ID_PRICE);
    label(this, grid, "&Description:", true);
    // The toolkit limits single-line texts only.
    descriptionText = multiline(this, grid, ID_DESCRIPTION, wxSize(300, 50));
    label(this, grid, "&Brand:");
    brandText = text(this, grid, ID_BRAND);
    label(this, grid, "&Model:");
    modelText = text(this, grid, ID_MODEL);
    label(this, grid, "&Tracking Number:");
    trackingText = text(this, grid, ID_TRACKING);
    // Rows count from 0: category is 0, price 1 and description 2. A row added above the
    // description means changing this index.
    grid->AddGrowableRow(2, 0);
    grid->AddGrowableCol(1, 0);
}

void editproduct_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    // Throws std::bad_cast for a record of another type.
    auto const& d = dynamic_cast<product_t::data_t const&>(data);
    setLimited(categoryText, gui::wx(d.category));
    setLimited(priceText, gui::wx(d.price));
    descriptionText->SetValue(gui::wx(d.description));
    setLimited(brandText, gui::wx(d.manufacturer));
    setLimited(modelText, gui::wx(d.model));
    setLimited(trackingText, gui::wx(d.trackingNumber.number));
}

void editproduct_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<product_t::data_t&>(data);
    d.category = gui::utf(categoryText->GetValue());
    d.price = gui::utf(priceText->GetValue());
    d.description = gui::utf(descriptionText->GetValue());
    // The box labelled Brand is stored as manufacturer, matching _fill.
    d.manufacturer = gui::utf(brandText->GetValue());
    d.model = gui::utf(modelText->GetValue());
    // Only the number is replaced; anything else in trackingNumber stays as the caller passed it.
    d.trackingNumber.number = gui::utf(trackingText->GetValue());
}
