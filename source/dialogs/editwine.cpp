#include "dialogs/editwine.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <boost/optional.hpp>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "dialogs/editfamily.h"
#include "gui/wxstring.h"
#include "lists.h"
#include "velmora/number.h"
#include "zuzedozav/typedata/collections.h"

using zuzedozav::typedata::wine_t;
using namespace editfamily;

namespace {

// The two-decimal text of a price; throws on text that is not one number in
// the classic locale.
wxString twoDecimals(double value) { return gui::wx(velmora::str(value, 2, velmora::unset_digits)); }

double number(wxString const& text) { return velmora::val<double>(gui::utf(text).native()); }

// What the field shows for a stored price: nothing below a cent.
wxString shownPrice(double price) { return std::fabs(price) >= 0.01 ? twoDecimals(price) : wxString(); }

// The number a price text is: the whole text one number in the classic
// locale ("12.", ".5", "1e3"); none for anything else ("-", "1e", ".").
boost::optional<double> priceOf(wxString const& text) {
    try {
        return number(text);
    } catch (std::exception const&) {
        return boost::none;
    }
}

// Whether a number can still come of the text as more is typed ("-", "1e",
// "."): it stays in the field while it has the focus.
bool startsPrice(wxString const& text) {
    for (wxString const& candidate : {text + "0", "0" + text, "0" + text + "0"})
        if (priceOf(candidate)) return true;
    return false;
}

// The price as it is shown once the field is left, as a number.
boost::optional<double> twoDecimalPrice(wxString const& text) {
    boost::optional<double> const price = priceOf(text);
    if (!price) return boost::none;
    try {
        return number(twoDecimals(*price));
    } catch (std::exception const&) {
        return boost::none;
    }
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(editwine_t, wxPanel);

wxBEGIN_EVENT_TABLE(editwine_t, wxPanel)
    EVT_TEXT(editwine_t::ID_PRICE, editwine_t::onUpdatePrice)
wxEND_EVENT_TABLE()

editwine_t::editwine_t() { Init(); }

editwine_t::editwine_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

editwine_t::~editwine_t() = default;

bool editwine_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editwine_t::Init() {
    vineyardText = nullptr;
    labelText = nullptr;
    varietalCombo = nullptr;
    vintageText = nullptr;
    priceText = nullptr;
    typeCombo = nullptr;
    regionCombo = nullptr;
}

void editwine_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid, true);
    label(this, grid, "&Vineyard:");
    vineyardText = text(this, grid, ID_VINEYARD);
    label(this, grid, "&Label:");
    labelText = text(this, grid, ID_LABEL);
    label(this, grid, "V&arietal:");
    varietalCombo = combo(this, grid, ID_VARIETAL);
    label(this, grid, "V&intage:");
    vintageText = text(this, grid, ID_VINTAGE);
    label(this, grid, "&Price:");
    priceText = text(this, grid, ID_PRICE);
    priceText->Bind(wxEVT_KILL_FOCUS, &editwine_t::onLeavePrice, this);
    label(this, grid, "&Type:");
    typeCombo = combo(this, grid, ID_TYPE);
    label(this, grid, "&Region:");
    regionCombo = combo(this, grid, ID_REGION);
    grid->AddGrowableCol(1, 0);
}

void editwine_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<wine_t::data_t const&>(data);
    setLimited(vineyardText, gui::wx(d.vineyard));
    setLimited(labelText, gui::wx(d.label));
    setLimited(vintageText, gui::wx(d.vintage));
    _update(varietalCombo, d.varietal, lists::varietals());
    _update(typeCombo, d.wineType, lists::winetypes());
    _update(regionCombo, d.region, lists::wineregions());
    storedPrice = d.price;
    priceTouched = false;
    if (std::fabs(d.price) >= 0.01) {
        lastPrice = shownPrice(d.price);
        priceText->ChangeValue(lastPrice);
    }
    typedPrice = lastPrice;
}

void editwine_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<wine_t::data_t&>(data);
    d.vineyard = gui::utf(vineyardText->GetValue());
    d.label = gui::utf(labelText->GetValue());
    d.vintage = gui::utf(vintageText->GetValue());
    d.varietal = _fetch(varietalCombo, lists::varietals());
    d.wineType = _fetch(typeCombo, lists::winetypes());
    d.region = _fetch(regionCombo, lists::wineregions());
    // The double of the two-decimal text: 19.99 stores 19.99. A text that
    // is no number (the field not left yet) stores the price last shown.
    if (!priceTouched) {
        d.price = storedPrice;
        return;
    }
    wxString const typed = priceText->GetValue();
    wxString const price = typed.empty() || priceOf(typed) ? typed : lastPrice;
    if (price == shownPrice(storedPrice))
        d.price = storedPrice;
    else
        d.price = price.empty() ? 0.0 : twoDecimalPrice(price).value_or(storedPrice);
}

void editwine_t::onUpdatePrice(wxCommandEvent&) {
    priceTouched = true;
    wxString const typed = priceText->GetValue();
    // The text stays as typed, caret and all; it takes its two decimals
    // when the field is left.
    if (typed.empty() || priceOf(typed) || startsPrice(typed)) {
        typedPrice = typed;
        return;
    }
    // A character no price has: the text goes back to what it was.
    long const at = priceText->GetInsertionPoint();
    wxString const before = typedPrice;
    priceText->ChangeValue(before);
    priceText->SetInsertionPoint(std::clamp<long>(at - 1, 0, long(before.length())));
    wxBell();
}

void editwine_t::onLeavePrice(wxFocusEvent& event) {
    event.Skip();
    if (!priceTouched) return;
    wxString const typed = priceText->GetValue();
    if (typed.empty()) {
        lastPrice = typed;
    } else if (boost::optional<double> const price = priceOf(typed)) {
        try {
            lastPrice = twoDecimals(*price);
        } catch (std::exception const&) {
            return;
        }
    } else {
        // On the way to a number but none ("-", "1e"): the price shown before.
        wxBell();
    }
    typedPrice = lastPrice;
    if (typed != lastPrice) priceText->ChangeValue(lastPrice);
}
