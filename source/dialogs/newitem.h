// newitem_t: the new-item type chooser. One picture button per type the
// user may add, plus a Cancel cell, in a grid that fits in three quarters of
// the screen (newitem_layout.h); ordered alphabetically or by how many items
// of each type the local database holds; a search field disables the types
// whose name does not contain its text (without case) and lets Enter choose
// the first one left. A click on a cell or Enter chooses. ShowModal gives 1
// when a type was chosen, 0 for Cancel; get() gives the type (0 for Cancel).
// GUI thread only; reads the program's `db`, `cfg` and `svc` when present.
#pragma once

#include <vector>

#include <wx/dialog.h>

#include "dialogs/newitem_layout.h"
#include "zuzedozav/type.h"

class wxBitmapButton;
class wxBoxSizer;
class wxPanel;
class wxRadioButton;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

class newitem_t : public wxDialog {
public:
    enum { ID_DIALOG = 10022, ID_TYPES = 10023, ID_SEARCH = 10068, ID_ALPHA = 10069, ID_MOST_USED = 10070 };

    // One cell: the type, its sizer, button and label (owned by the panel).
    struct item_t {
        explicit item_t(zuzedozav::type::type_t code) : type(code) {}
        zuzedozav::type::type_t type;
        wxBoxSizer* sizer = nullptr;
        wxBitmapButton* button = nullptr;
        wxStaticText* label = nullptr;
    };

    newitem_t();
    newitem_t(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size, long style);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size, long style);

    // The chosen type; 0 for Cancel.
    zuzedozav::type::type_t get() const;

    // For the callers' and tests' inspection.
    const std::vector<item_t>& shownCells() const { return cells; }
    const std::vector<zuzedozav::type::type_t>& alphabetical() const { return alphaList; }
    const std::vector<zuzedozav::type::type_t>& mostUsed() const { return mostUsedList; }
    newitem_layout::arrangement_t arrangement() const { return layout; }
    wxTextCtrl* searchField() const { return search; }
    wxStaticText* enterLabel() const { return enterChoiceLabel; }
    wxRadioButton* alphabeticalButton() const { return alphaRadio; }
    wxRadioButton* mostUsedButton() const { return mostUsedRadio; }
    zuzedozav::type::type_t enterChoiceType() const { return enterChoice; }

private:
    void Init();
    void CreateControls();
    void sourceAlpha();
    void sourceMostUsed();
    void calculateBestArrangement();
    void createAndPlaceButtons(const std::vector<zuzedozav::type::type_t>& list);
    item_t createItem(wxWindow* panel, zuzedozav::type::type_t type, int iconHeight, int id);
    void updateButtons();
    void _end(int code);

    void onSortAlpha(wxCommandEvent& event);
    void onSortMostUsed(wxCommandEvent& event);
    void onSearchUpdate(wxCommandEvent& event);
    void onSearchEnter(wxCommandEvent& event);
    void onAnyButtonClick(wxCommandEvent& event);

    wxRadioButton* alphaRadio = nullptr;
    wxRadioButton* mostUsedRadio = nullptr;
    wxTextCtrl* search = nullptr;
    wxStaticText* enterChoiceLabel = nullptr;
    wxPanel* panel = nullptr;
    wxBoxSizer* grid = nullptr;
    std::vector<zuzedozav::type::type_t> alphaList;
    std::vector<zuzedozav::type::type_t> mostUsedList;
    std::vector<item_t> cells;
    zuzedozav::type::type_t chosen = zuzedozav::type::gui_cancel;
    zuzedozav::type::type_t enterChoice = zuzedozav::type::gui_cancel;
    newitem_layout::arrangement_t layout;

    wxDECLARE_DYNAMIC_CLASS(newitem_t);
    wxDECLARE_EVENT_TABLE();
};
