/*
 * Moves a recipe record between the data and its controls. CreateControls lays out a two-column
 * grid and builds each time row through _makeTimeRow; _fill and fetch then run in opposite
 * directions over the same fields. The combos are filled and read with the pick lists from lists,
 * and the times go through _fillTime and _fetchTime, which keep a count too large for the spin box
 * from being cut down by a mere visit to the panel.
 */
#include "dialogs/editrecipe.h"

#include <limits>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "gui/countbox.h"
#include "gui/wxstring.h"
#include "lists.h"
#include "zuzedozav/typedata/collections.h"

using zuzedozav::typedata::recipe_t;

wxIMPLEMENT_DYNAMIC_CLASS(editrecipe_t, wxPanel);

wxBEGIN_EVENT_TABLE(editrecipe_t, wxPanel)
wxEND_EVENT_TABLE()

editrecipe_t::editrecipe_t() { Init(); }

editrecipe_t::editrecipe_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    // Create fills the pointers that Init clears, so the order is fixed.
    Init();
    Create(parent, id, pos, size, style);
}

editrecipe_t::~editrecipe_t() = default;

bool editrecipe_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editrecipe_t::Init() {
    servingsText = nullptr;
    cuisineCombo = nullptr;
    courseCombo = nullptr;
    // A fresh timerow_t has both pointers null, so this resets the three rows at once.
    prep = cook = total = timerow_t();
    ingredientsText = nullptr;
    directionsText = nullptr;
    mainIngredientCombo = nullptr;
    adaptedCheck = nullptr;
}

using namespace editfamily;

// Puts the spin box and the unit choice into one horizontal box, so that together they take a
// single cell of the grid. The panel's sizer must already be set, and the row's label must have
// been added just before.
void editrecipe_t::_makeTimeRow(timerow_t& row, int spinId, int unitId) {
    auto* box = new wxBoxSizer(wxHORIZONTAL);
    GetSizer()->Add(box, 0, wxGROW | wxALIGN_CENTER_VERTICAL, 0);
    row.spin = new wxSpinCtrl(this, spinId, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000, 0,
                              "wxSpinCtrl");
    gui::guardCount(row.spin);
    box->Add(row.spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The order matters: _fillTime selects index 1 for hours and _fetchTime takes index 0 as
    // minutes. The texts are translated, so the index and not the text carries the meaning.
    wxString const units[] = {wxGetTranslation("Minutes"), wxGetTranslation("Hours")};
    row.unit = new wxChoice(this, unitId, wxDefaultPosition, wxDefaultSize, 2, units, 0, wxDefaultValidator, "choice");
    row.unit->SetStringSelection(units[0]);
    box->Add(row.unit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

void editrecipe_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid, true);

    label(this, grid, "&Servings:");
    servingsText = text(this, grid, ID_SERVINGS);
    label(this, grid, "&Cuisine:");
    cuisineCombo = combo(this, grid, ID_CUISINE);
    label(this, grid, "Cou&rse:");
    courseCombo = combo(this, grid, ID_COURSE);
    label(this, grid, "&Prep Time:");
    _makeTimeRow(prep, ID_PREP_TIME, ID_PREP_PERIOD);
    label(this, grid, "Coo&k Time:");
    _makeTimeRow(cook, ID_COOK_TIME, ID_COOK_PERIOD);
    label(this, grid, "&Total Time:");
    _makeTimeRow(total, ID_TOTAL_TIME, ID_TOTAL_PERIOD);
    label(this, grid, "&Ingredients:", true);
    ingredientsText = multiline(this, grid, ID_INGREDIENTS, wxSize(300, 60));
    label(this, grid, "&Directions:", true);
    directionsText = multiline(this, grid, ID_DIRECTIONS, wxSize(300, 60));
    label(this, grid, "&Main Ingredient:");
    mainIngredientCombo = combo(this, grid, ID_MAIN_INGREDIENT);
    label(this, grid, "&Adapted:");
    // The check box has no text of its own because the grid label beside it names it.
    adaptedCheck = new wxCheckBox(this, ID_ADAPTED, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "check");
    adaptedCheck->SetValue(false);
    grid->Add(adaptedCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // Counting from 0, servings to total time fill rows 0 to 5, so 6 is ingredients and 7 is
    // directions. These two share the spare height; a row inserted above them shifts both numbers.
    grid->AddGrowableRow(6, 0);
    grid->AddGrowableRow(7, 0);
    grid->AddGrowableCol(1, 0);
}

void editrecipe_t::_fillCuisines(velmora::u8string const& value) { _update(cuisineCombo, value, lists::cuisines()); }

void editrecipe_t::_fillCourse(velmora::u8string const& value) { _update(courseCombo, value, lists::courses()); }

void editrecipe_t::_fillMainIngredients(velmora::u8string const& value) {
    _update(mainIngredientCombo, value, lists::mainingredients());
}

// Shows a count and hands the full value to keepCount. A count of 5000000000 is first limited to
// 2147483647, so that the cast to int keeps a defined value, and the spin box then limits it to
// its own top of 1000.
void editrecipe_t::_fillTime(timerow_t& row, long long count, bool hours) {
    if (count != 0) {
        // The control clamps what it cannot hold; the stored count is kept.
        long long const shown = std::min<long long>(std::max<long long>(count, std::numeric_limits<int>::min()),
                                                    std::numeric_limits<int>::max());
        row.spin->SetValue(static_cast<int>(shown));
    } else {
        // Zero is shown as an empty box, not as the digit 0.
        row.spin->SetValue(wxString());
    }
    gui::keepCount(row.spin, count);
    if (hours) row.unit->SetSelection(1);
}

// Reads through typedCount, not the spin box's own value: a count of 5000000000 that the user has
// not touched comes back whole instead of as the limited figure on screen.
void editrecipe_t::_fetchTime(timerow_t const& row, long long& count, bool& hours) const {
    count = gui::typedCount(row.spin);
    hours = row.unit->GetSelection() != 0;
}

void editrecipe_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<recipe_t::data_t const&>(data);
    editfamily::setLimited(servingsText, gui::wx(d.servings));
    _fillCuisines(d.cuisine);
    _fillCourse(d.course);
    _fillTime(prep, d.prepTime, d.prepInHours);
    _fillTime(cook, d.cookTime, d.cookInHours);
    _fillTime(total, d.totalTime, d.totalInHours);
    // The two multi-line boxes are set directly, without setLimited, which serves the single-line
    // box above.
    ingredientsText->SetValue(gui::wx(d.ingredientsText));
    directionsText->SetValue(gui::wx(d.preparationText));
    _fillMainIngredients(d.mainIngredient);
    adaptedCheck->SetValue(d.sourceAdapted);
}

void editrecipe_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<recipe_t::data_t&>(data);
    d.servings = gui::utf(servingsText->GetValue());
    // Each combo is read with the same list that filled it; change both calls together.
    d.cuisine = _fetch(cuisineCombo, lists::cuisines());
    d.course = _fetch(courseCombo, lists::courses());
    _fetchTime(prep, d.prepTime, d.prepInHours);
    _fetchTime(cook, d.cookTime, d.cookInHours);
    _fetchTime(total, d.totalTime, d.totalInHours);
    d.ingredientsText = gui::utf(ingredientsText->GetValue());
    d.preparationText = gui::utf(directionsText->GetValue());
    d.mainIngredient = _fetch(mainIngredientCombo, lists::mainingredients());
    d.sourceAdapted = adaptedCheck->GetValue();
}
