#include "dialogs/viewrecipe.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "dialogs/viewrows.h"
#include "gui/wxstring.h"
#include "velmora/number.h"
#include "zuzedozav/typedata/collections.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewrecipe_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewrecipe_t, wxPanel)
wxEND_EVENT_TABLE()

viewrecipe_t::viewrecipe_t() { Init(); }

viewrecipe_t::viewrecipe_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewrecipe_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewrecipe_t::Init() {}

void viewrecipe_t::CreateControls() { viewrows::makeGrid(this); }

void viewrecipe_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::recipe_t::data_t const&>(data);
    GetSizer()->Clear(true);
    _add(gui::utf(_("Servings")), d.servings);
    _add(gui::utf(_("Cuisine")), d.cuisine);
    _add(gui::utf(_("Course")), d.course);
    _addTime(gui::utf(_("Prep Time")), d.prepTime, d.prepInHours);
    _addTime(gui::utf(_("Cook Time")), d.cookTime, d.cookInHours);
    _addTime(gui::utf(_("Total Time")), d.totalTime, d.totalInHours);
    _add(gui::utf(_("Ingredients")), d.ingredientsText);
    _add(gui::utf(_("Directions")), d.preparationText);
    _add(gui::utf(_("Main Ingredient")), d.mainIngredient);
    if (d.sourceAdapted) _add(gui::utf(_("Adapted")), gui::utf(_("Yes")));
}

void viewrecipe_t::_addTime(velmora::u8string const& label, long long count, bool inHours) {
    if (count == 0) return;
    wxString const unit = inHours ? _("hours") : _("minutes");
    _add(label, velmora::u8string(velmora::str(count) + " " + gui::utf(unit).string()));
}
