/*
 * Builds the type chooser and turns a click or Enter into a type and a return code. Creation makes
 * the fixed controls, two orderings of the same types and one grid arrangement that serves both,
 * then fills the grid from the ordering the configuration prefers. Changing the order rebuilds the
 * cells, while typing only enables or disables the existing ones. Both paths end in updateButtons,
 * which also works out what Enter would choose. A choice is stored in `chosen` before _end closes
 * the dialog, so that get() can be read afterwards.
 */
#include "dialogs/newitem.h"

#include <algorithm>
#include <map>
#include <utility>

#include <wx/bmpbuttn.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "config.h"
#include "globals.h"
#include "localdb.h"
#include "pictures/typeicons.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/typedata/basetype.h"

namespace {

using code_t = zuzedozav::type::type_t;

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(newitem_t, wxDialog);

// The wxID_ANY entry also receives the Cancel button, so wxDialog's own handling of wxID_CANCEL
// does not run and the dialog returns 0 instead.
wxBEGIN_EVENT_TABLE(newitem_t, wxDialog)
    EVT_RADIOBUTTON(newitem_t::ID_ALPHA, newitem_t::onSortAlpha)
    EVT_RADIOBUTTON(newitem_t::ID_MOST_USED, newitem_t::onSortMostUsed)
    EVT_TEXT(newitem_t::ID_SEARCH, newitem_t::onSearchUpdate)
    EVT_TEXT_ENTER(newitem_t::ID_SEARCH, newitem_t::onSearchEnter)
    EVT_BUTTON(wxID_ANY, newitem_t::onAnyButtonClick)
wxEND_EVENT_TABLE()

newitem_t::newitem_t() { Init(); }

newitem_t::newitem_t(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                     long style)
{
    Init();
    Create(parent, id, title, pos, size, style);
}

// Both choices start as gui_cancel, so get() gives none if the dialog is closed before anything is
// chosen.
void newitem_t::Init()
{
    alphaRadio = mostUsedRadio = nullptr;
    search = nullptr;
    enterChoiceLabel = nullptr;
    panel = nullptr;
    grid = nullptr;
    chosen = zuzedozav::type::gui_cancel;
    enterChoice = zuzedozav::type::gui_cancel;
}

bool newitem_t::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                       long style)
{
    // Keeps command events from the controls from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    // Must follow CreateControls, which sets the sizer: the minimum size comes from the finished
    // grid of cells.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void newitem_t::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Select a type for your new item", "")), 0,
             wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* controls = new wxBoxSizer(wxHORIZONTAL);
    top->Add(controls, 0, wxEXPAND | wxALL, 5);
    auto* order = new wxBoxSizer(wxVERTICAL);
    controls->Add(order, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    alphaRadio = new wxRadioButton(this, ID_ALPHA, wxGetTranslation("Sort &Alphabetically", ""),
                                   wxDefaultPosition, wxDefaultSize, 0);
    alphaRadio->SetValue(false);
    order->Add(alphaRadio, 0, wxALL, 5);
    mostUsedRadio = new wxRadioButton(this, ID_MOST_USED, wxGetTranslation("Sort by Most &Used", ""),
                                      wxDefaultPosition, wxDefaultSize, 0);
    mostUsedRadio->SetValue(false);
    order->Add(mostUsedRadio, 0, wxALL, 5);

    auto* searchColumn = new wxBoxSizer(wxVERTICAL);
    controls->Add(searchColumn, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* searchRow = new wxBoxSizer(wxHORIZONTAL);
    searchColumn->Add(searchRow, 0, wxEXPAND | wxALL, 5);
    searchRow->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("&Search:", "")), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Without wxTE_PROCESS_ENTER the field would send no EVT_TEXT_ENTER and onSearchEnter would
    // not run.
    search =
        new wxTextCtrl(this, ID_SEARCH, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    searchRow->Add(search, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    enterChoiceLabel = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    searchColumn->Add(enterChoiceLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    panel = new wxPanel(this, ID_TYPES, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    grid = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(grid);
    top->Add(panel, 1, wxEXPAND | wxALL, 5);

    // Without a configuration the order is alphabetical. Setting a radio button by program sends
    // no event, so the cells are created explicitly below.
    const bool byUse = cfg && cfg->sortItemsByMostUsed();
    (byUse ? mostUsedRadio : alphaRadio)->SetValue(true);
    sourceAlpha();
    sourceMostUsed();
    // Needs alphaList for the number of cells, and must come before createAndPlaceButtons, which
    // reads `layout`.
    calculateBestArrangement();
    createAndPlaceButtons(byUse ? mostUsedList : alphaList);
    search->SetFocus();
}

void newitem_t::sourceAlpha()
{
    // The name comes first in the pair, so it decides the order; the type code only separates
    // equal names.
    std::vector<std::pair<std::wstring, code_t>> named;
    for (const code_t code : zuzedozav::type::addableItems(false))
        named.emplace_back(zuzedozav::type::display(code).ToStdWstring(), code);
    // Code point by code point: every upper-case letter before every lower-case one.
    std::sort(named.begin(), named.end());
    alphaList.clear();
    for (const auto& entry : named)
        alphaList.push_back(entry.second);
    // Added after the sort so that Cancel stays the last cell whatever its name. updateButtons
    // relies on this place.
    alphaList.push_back(zuzedozav::type::gui_cancel);
}

void newitem_t::sourceMostUsed()
{
    std::vector<std::pair<unsigned long, code_t>> counted;
    for (const code_t code : zuzedozav::type::addableItems(false))
        counted.emplace_back(db ? db->getTypeCounts(code) : 0, code);
    // Compares whole pairs in descending order: the larger count comes first and, for equal
    // counts, the higher type code. Without a database every count is 0, so the types simply stand
    // in descending code order.
    std::sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a > b; });
    mostUsedList.clear();
    for (const auto& entry : counted)
        mostUsedList.push_back(entry.second);
    mostUsedList.push_back(zuzedozav::type::gui_cancel);
}

// Finds the grid by measuring real controls. arrange may ask for the same scale several times
// while it tries other column and row counts, so each measured size is kept by scale.
void newitem_t::calculateBestArrangement()
{
    // Three quarters of the screen in whole pixels: 1920 x 1080 gives a limit of 1440 x 810.
    const newitem_layout::extent_t limit{wxSystemSettings::GetMetric(wxSYS_SCREEN_X) * 3 / 4,
                                         wxSystemSettings::GetMetric(wxSYS_SCREEN_Y) * 3 / 4};
    std::map<int, newitem_layout::extent_t> measured;
    auto cellSize = [&](int scale) {
        auto known = measured.find(scale);
        if (known != measured.end())
            return known->second;
        // One bookmark-style sample of type bmrk stands for all cells at this scale. It is created
        // on the real panel, so it must be destroyed again before the real cells are placed.
        item_t sample = createItem(panel, zuzedozav::type::bmrk, newitem_layout::iconHeight(scale), wxID_ANY);
        const wxSize size = sample.sizer->GetMinSize();
        sample.button->Destroy();
        sample.label->Destroy();
        // This sizer was never added to a window or another sizer, so nothing else would delete
        // it.
        delete sample.sizer;
        return measured[scale] = newitem_layout::extent_t{size.GetWidth(), size.GetHeight()};
    };
    // The count includes Cancel. Both lists come from the same addableItems call plus Cancel, so
    // the result fits mostUsedList too.
    layout = newitem_layout::arrange(int(alphaList.size()), limit, cellSize);
}

// Makes the button and label as children of `parent`, but leaves the sizer unattached: the caller
// must add it to another sizer or delete it.
newitem_t::item_t newitem_t::createItem(wxWindow* parent, code_t type, int iconHeight, int id)
{
    item_t cell(type);
    cell.sizer = new wxBoxSizer(wxVERTICAL);
    cell.button =
        new wxBitmapButton(parent, id, pictures::typeIcon(type, iconHeight, zuzedozav::icontype::color),
                           wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    // The grey picture shows while updateButtons has the button disabled.
    cell.button->SetBitmapDisabled(pictures::typeIcon(type, iconHeight, zuzedozav::icontype::grey));
    cell.sizer->Add(cell.button, wxSizerFlags(0).Center());
    cell.label = new wxStaticText(parent, wxID_STATIC, zuzedozav::type::display(type));
    cell.sizer->Add(cell.label, wxSizerFlags(0).Center());
    return cell;
}

// Replaces all cells with those of `list`, filling row by row. Columns times rows is at least the
// list's length, so every type gets a place; 10 entries in 4 columns and 3 rows make rows of 4, 4
// and 2.
void newitem_t::createAndPlaceButtons(const std::vector<code_t>& list)
{
    // The cells hold plain pointers to windows that Clear(true) deletes, so they are dropped
    // together with them.
    cells.clear();
    grid->Clear(true);
    const int height = newitem_layout::iconHeight(layout.scale);
    std::size_t next = 0;
    for (int row = 0; row < layout.rows && next < list.size(); ++row) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        for (int column = 0; column < layout.columns && next < list.size(); ++column, ++next) {
            // Cells are told apart by their button, not by id: only Cancel
            // has one of its own.
            const code_t type = list[next];
            item_t cell = createItem(panel, type, height, type == zuzedozav::type::gui_cancel ? wxID_CANCEL : wxID_ANY);
            // Equal proportions share out the row's width, so a shorter last row spreads its cells
            // wider than the others.
            line->Add(cell.sizer, wxSizerFlags(1).Center());
            cells.push_back(cell);
        }
        grid->Add(line, wxSizerFlags(1).Expand());
    }
    grid->Layout();
    // New buttons start enabled and without tooltips; this applies the account, editing and search
    // conditions to them again.
    updateButtons();
}

// Decides for each cell whether it can be chosen. An empty `tip` means enabled; otherwise it holds
// the first reason found, in the order account, editability, search text.
void newitem_t::updateButtons()
{
    const wxString text = search->GetValue().Lower();
    // Data already present is enough, even when the service is not authorized at the moment.
    const bool account = svc && (svc->authorized() || svc->hasData());
    code_t first = zuzedozav::type::none;
    for (item_t& cell : cells) {
        wxString tip;
        // Cancel skips the tests and so stays enabled whatever is typed.
        if (cell.type != zuzedozav::type::gui_cancel) {
            const zuzedozav::typedata::canedit_t editable(cell.type);
            if (!account)
                tip = wxGetTranslation("Must have Zuzedozav account first", "");
            else if (!editable)
                tip = editable.tooltip();
            else if (!text.empty() && cell.label->GetLabel().Lower().Find(text) == wxNOT_FOUND)
                tip = wxGetTranslation("Doesn't contain search string", "");
        }
        cell.button->Enable(tip.empty());
        if (tip.empty()) {
            cell.button->UnsetToolTip();
            // Cells are visited in display order, so this keeps the first enabled one. When no
            // type passes, that is Cancel, the last cell, and Enter then closes the dialog with 0.
            if (first == zuzedozav::type::none)
                first = cell.type;
        } else {
            cell.button->SetToolTip(tip);
        }
    }
    // With an empty search field Enter must choose nothing, although `first` may hold a type;
    // onSearchEnter ignores none.
    if (text.empty()) {
        enterChoiceLabel->SetLabelText(wxEmptyString);
        enterChoice = zuzedozav::type::none;
    } else {
        enterChoice = first;
        enterChoiceLabel->SetLabelText(zuzedozav::type::display(first));
    }
    // The label's text has changed width and has to be centred again.
    Layout();
}

// Callers see one value for "nothing chosen": gui_cancel is turned into none.
zuzedozav::type::type_t newitem_t::get() const
{
    return chosen == zuzedozav::type::gui_cancel ? zuzedozav::type::none : chosen;
}

// EndModal may be called only while the dialog runs modally. Otherwise just the return code is
// stored and the window stays as it is.
void newitem_t::_end(int code)
{
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

// Saves the preference for the next time the dialog opens, then rebuilds the cells. The search
// text survives, since updateButtons reads it again.
void newitem_t::onSortAlpha(wxCommandEvent&)
{
    if (cfg)
        cfg->sortItemsByMostUsed(false);
    createAndPlaceButtons(alphaList);
    search->SetFocus();
}

void newitem_t::onSortMostUsed(wxCommandEvent&)
{
    if (cfg)
        cfg->sortItemsByMostUsed(true);
    createAndPlaceButtons(mostUsedList);
    search->SetFocus();
}

void newitem_t::onSearchUpdate(wxCommandEvent&) { updateButtons(); }

// Takes the choice updateButtons prepared. For none the dialog stays open; for Cancel it ends with
// 0, and for a type with 1.
void newitem_t::onSearchEnter(wxCommandEvent&)
{
    chosen = enterChoice;
    if (chosen == zuzedozav::type::none)
        return;
    _end(chosen == zuzedozav::type::gui_cancel ? 0 : 1);
}

void newitem_t::onAnyButtonClick(wxCommandEvent& event)
{
    for (const item_t& cell : cells) {
        // Type buttons have automatic ids, so the sender's pointer is what identifies the cell.
        if (cell.button != event.GetEventObject())
            continue;
        chosen = cell.type;
        _end(cell.type == zuzedozav::type::gui_cancel ? 0 : 1);
        return;
    }
}
