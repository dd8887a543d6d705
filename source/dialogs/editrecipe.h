// The edit panel of a recipe: servings, three pick-list combos, three time
// rows keeping count and unit apart, ingredients, directions, the adapted flag.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxSpinCtrl;
class wxTextCtrl;

class editrecipe_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editrecipe_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum {
        ID_PANEL = 10135,
        ID_SERVINGS = 10137,
        ID_CUISINE = 10138,
        ID_COURSE = 10139,
        ID_PREP_TIME = 10140,
        ID_PREP_PERIOD = 10141,
        ID_INGREDIENTS = 10142,
        ID_DIRECTIONS = 10143,
        ID_MAIN_INGREDIENT = 10144,
        ID_ADAPTED = 10145,
        ID_COOK_TIME = 10146,
        ID_TOTAL_TIME = 10147,
        ID_COOK_PERIOD = 10148,
        ID_TOTAL_PERIOD = 10149,
    };

    editrecipe_t();
    editrecipe_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editrecipe_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void fetch(zuzedozav::typedata::basedata_t& data) override;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    // One time row: its controls. The count box keeps the count it was
    // filled with until the user gives it one (gui::keepCount).
    struct timerow_t {
        wxSpinCtrl* spin = nullptr;
        wxChoice* unit = nullptr;
    };

    void _fillCuisines(velmora::u8string const& value);
    void _fillCourse(velmora::u8string const& value);
    void _fillMainIngredients(velmora::u8string const& value);
    void _fillTime(timerow_t& row, long long count, bool hours);
    void _fetchTime(timerow_t const& row, long long& count, bool& hours) const;
    void _makeTimeRow(timerow_t& row, int spinId, int unitId);

    wxTextCtrl* servingsText;
    wxComboBox* cuisineCombo;
    wxComboBox* courseCombo;
    timerow_t prep, cook, total;
    wxTextCtrl* ingredientsText;
    wxTextCtrl* directionsText;
    wxComboBox* mainIngredientCombo;
    wxCheckBox* adaptedCheck;
};
