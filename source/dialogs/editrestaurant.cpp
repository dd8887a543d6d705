/*
 * Moves a restaurant record between the data and the screen, leaving the contact fields to an
 * embedded panel. Some values are not read back from what is shown: cuisines live in a member that
 * the label merely displays, a standard price is stored by its index in prices, and a locked menu
 * address is kept in lockedMenuUrl. _fill sets up these members and fetch relies on them, so a
 * record is filled before it is fetched.
 */
#include "dialogs/editrestaurant.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "dialogs/epanel_contactinfo.h"
#include "gui/wxstring.h"
#include "lists.h"
#include "zuzedozav/typedata/contacts.h"

using zuzedozav::typedata::restaurant_t;
using namespace editfamily;

namespace {

// The stored prices; the first is also the one shown untranslated.
char const* const prices[] = {"", "$", "$$", "$$$", "$$$$"};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(editrestaurant_t, wxPanel);

wxBEGIN_EVENT_TABLE(editrestaurant_t, wxPanel)
    EVT_BUTTON(editrestaurant_t::ID_EDIT_CUISINES, editrestaurant_t::onEditCuisines)
wxEND_EVENT_TABLE()

editrestaurant_t::editrestaurant_t() { Init(); }

editrestaurant_t::editrestaurant_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size,
                                   long style) {
    // Create has to come second, since Init would null the controls it makes.
    Init();
    Create(parent, id, pos, size, style);
}

editrestaurant_t::~editrestaurant_t() = default;

bool editrestaurant_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size,
                              long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editrestaurant_t::Init() {
    neighborhoodText = nullptr;
    priceChoice = nullptr;
    cuisineLabel = nullptr;
    cuisineButton = nullptr;
    menuUrlText = nullptr;
    contactPanel = nullptr;
    // Cleared with the pointers so that the flag has a definite value before the first _fill.
    hasNewMenuFile = false;
}

void editrestaurant_t::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    top->Add(grid, 0, wxGROW | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("&Neighborhood:"), wxDefaultPosition,
                               wxDefaultSize, 0, "staticText"),
              0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    neighborhoodText = text(this, grid, ID_NEIGHBORHOOD);

    label(this, grid, "&Price:");
    wxArrayString shown;
    shown.Add(prices[0]);
    // Translation affects only what is shown. Entries keep the order of prices, so an index in the
    // choice box is also an index into the stored forms.
    for (int i = 1; i < 5; ++i) shown.Add(wxGetTranslation(prices[i]));
    priceChoice = new wxChoice(this, ID_PRICE, wxDefaultPosition, wxDefaultSize, shown, 0, wxDefaultValidator,
                               "choice");
    grid->Add(priceChoice, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    label(this, grid, "&Cuisine:");
    auto* box = new wxBoxSizer(wxHORIZONTAL);
    // The label and its button share one grid cell; without the box the button would land in the
    // next row's label column.
    grid->Add(box, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    cuisineLabel = editfit::wrapping(this, wxID_STATIC, 300);
    box->Add(cuisineLabel, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    cuisineButton = new wxButton(this, ID_EDIT_CUISINES, wxGetTranslation("..."), wxDefaultPosition,
                                 wxDefaultSize, wxBU_EXACTFIT);
    box->Add(cuisineButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    label(this, grid, "&Menu URL:");
    menuUrlText = text(this, grid, ID_MENU_URL);
    grid->AddGrowableCol(1, 0);

    contactPanel = new epanel_contactinfo_t(this, ID_CONTACT, wxDefaultPosition, wxSize(100, 100),
                                            wxTAB_TRAVERSAL | wxNO_BORDER);
    top->Add(contactPanel, 1, wxGROW, 0);
}

void editrestaurant_t::_updateCuisines() { _update(cuisineLabel, cuisines); }

void editrestaurant_t::_fill(zuzedozav::typedata::basedata_t const& data,
                             zuzedozav::typedata::extradata_t const* extra) {
    auto const& d = dynamic_cast<restaurant_t::data_t const&>(data);
    setLimited(neighborhoodText, gui::wx(d.neighborhood));

    std::string const price = d.price.string();
    // Accepts a price made of dollar signs alone, four at most. Its length is then the index to
    // select: "$$$" has length 3 and prices[3] is "$$$".
    bool const dollars = price.size() <= 4 && price.find_first_not_of('$') == std::string::npos;
    // Another price, such as "$$$$$" or "cheap", is appended after the five standard entries and
    // selected, so that it is shown and can be stored again unchanged.
    if (dollars)
        priceChoice->SetSelection(static_cast<int>(price.size()));
    else
        priceChoice->SetSelection(priceChoice->Append(gui::wx(d.price)));

    // A copy belonging to the panel: the cuisine editor works on it, and the record sees the
    // result only at fetch.
    cuisines = d.cuisines;
    _updateCuisines();

    hasNewMenuFile = d.hasNewMenuFile;
    // With a new menu file the address cannot be edited, so its exact text is set aside for fetch.
    if (hasNewMenuFile) {
        menuUrlText->Disable();
        lockedMenuUrl = d.menuUrl;
    }
    setLimited(menuUrlText, gui::wx(d.menuUrl));
    contactPanel->_fill(data, extra);
}

void editrestaurant_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<restaurant_t::data_t&>(data);
    d.neighborhood = gui::utf(neighborhoodText->GetValue());
    int const at = priceChoice->GetSelection();
    // Indexes 0 to 4 take the stored form from prices, not the translated text on screen. A higher
    // index is a price appended by _fill, whose shown text is the stored one.
    if (at >= 0 && at < 5)
        d.price = velmora::u8string(prices[at]);
    else
        d.price = gui::utf(priceChoice->GetStringSelection());
    d.cuisines = cuisines;
    d.hasNewMenuFile = hasNewMenuFile;
    // The enabled state decides the source: an editable box gives its text, a disabled one the
    // address saved by _fill.
    d.menuUrl = menuUrlText->IsEnabled() ? gui::utf(menuUrlText->GetValue()) : lockedMenuUrl;
    // Writes into the same record, after the panel's own fields.
    contactPanel->fetch(data);
}

// Passes the label along with the list, so that the display can follow an edit.
void editrestaurant_t::onEditCuisines(wxCommandEvent&) { _editlist(cuisineLabel, cuisines, lists::cuisines()); }
