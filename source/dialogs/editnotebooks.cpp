/*
 * Runs the modal dialog that files a block in notebooks. fill divides the notebook list between
 * the two list controls by the block's stored identifiers, each click then moves one notebook
 * across through _move, and fetch turns the Current list back into the block's identifier array.
 * fill also records stored and unknown, which fetch compares and merges, so fill has to run first.
 * The block is changed by fetch alone, whereas a notebook made with Create New exists whichever
 * button closes the dialog.
 */
#include "dialogs/editnotebooks.h"

#include <set>
#include <stdexcept>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "dialogs/editnotebookitem.h"
#include "dialogs/notebooksettings.h"
#include "globals.h"
#include "gui/prompt.h"
#include "gui/wxstring.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"
#include "zuzedozav/notebook.h"
#include "zuzedozav/service/zuzedozav.h"

namespace {

// The identifier values of a "workbooks" array, either text form accepted.
std::vector<std::string> _values(const velmora::json_t& workbooks)
{
    // Each text passes through uuid_t and comes back by value(), so that both forms compare equal
    // in the sets built by fill and fetch.
    std::vector<std::string> out;
    for (const velmora::json_t& element : workbooks)
        out.push_back(zuzedozav::uuid_t(element.asString().string()).value());
    return out;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(editnotebooks_t, wxDialog);

wxBEGIN_EVENT_TABLE(editnotebooks_t, wxDialog)
    EVT_BUTTON(editnotebooks_t::ID_CREATE_NEW, editnotebooks_t::onCreateNew)
    EVT_BUTTON(wxID_CANCEL, editnotebooks_t::onCancel)
    EVT_BUTTON(wxID_OK, editnotebooks_t::onOk)
    EVT_CHOICE(editnotebooks_t::ID_CURRENT, editnotebooks_t::onCurrentClick)
    EVT_CHOICE(editnotebooks_t::ID_OTHER, editnotebooks_t::onOtherClick)
wxEND_EVENT_TABLE()

editnotebooks_t::editnotebooks_t() { Init(); }

editnotebooks_t::editnotebooks_t(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    // The pointers are cleared before Create makes the controls; the other order would lose the
    // ones just made.
    Init();
    Create(parent, id, pos, size, style);
}

void editnotebooks_t::Init()
{
    current = nullptr;
    other = nullptr;
}

bool editnotebooks_t::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    wxDialog::Create(parent, id, wxGetTranslation("Edit Notebooks", ""), pos, size, style, "dialog");
    // Both lists are null until this call, and the sizer is set in it, so the steps below depend
    // on it.
    CreateControls();
    _mayShrink(current);
    _mayShrink(other);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    return true;
}

void editnotebooks_t::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 1 hands spare height to the two columns; the button row is added with 0 and keeps
    // its own height.
    top->Add(columns, 1, wxEXPAND | wxALL, 5);

    auto* left = new wxBoxSizer(wxVERTICAL);
    columns->Add(left, 1, wxEXPAND | wxALL, 5);
    left->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("&Current Notebooks", "")), 0,
              wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("(Click to remove item from)", "")), 0,
              wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The dialog is the parent and destroys the list with itself; the member only points to it.
    current = new editnotebookitem_t(this, ID_CURRENT, wxDefaultPosition, wxSize(200, 100), 0);
    left->Add(current, 1, wxEXPAND | wxALL, 5);
    left->Add(new wxButton(this, ID_CREATE_NEW, wxGetTranslation("Create &New", "")), 0,
              wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    columns->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
                 wxEXPAND | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(right, 1, wxEXPAND | wxALL, 5);
    right->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("O&ther Notebooks", "")), 0,
               wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    right->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("(Click to add item to)", "")), 0,
               wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    other = new editnotebookitem_t(this, ID_OTHER, wxDefaultPosition, wxDefaultSize, 0);
    right->Add(other, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel", "")));
    buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK", "")));
    // Realize arranges the buttons in the platform's order, so it has to follow the last
    // AddButton.
    buttons->Realize();

    current->SetFocus();
}

// With stored A, X, X and a notebook list of A and B, Current gets A, Other gets B and unknown
// gets X once.
void editnotebooks_t::fill(const zuzedozav::block_t& block)
{
    stored = _values(block.workbooks());
    const std::set<std::string> in(stored.begin(), stored.end());
    std::set<std::string> known;
    std::vector<zuzedozav::notebook_t> filed, others;
    for (const zuzedozav::notebook_t& notebook : zuzedozav::getNotebooks()) {
        known.insert(notebook.uuid.value());
        (in.count(notebook.uuid.value()) ? filed : others).push_back(notebook);
    }
    unknown.clear();
    // Repeats are dropped while the order of first appearance stays; taking the identifiers out of
    // a set would sort them.
    std::set<std::string> seen;
    for (const std::string& id : stored)
        if (!known.count(id) && seen.insert(id).second)
            unknown.push_back(id);
    current->set(filed);
    other->set(others);
}

// Compares as sets, so order and repeats do not count as a change: stored A, A, X with nothing
// moved still equals A, X and the repeat stays in the block. Moving B in gives A, B, X, which is
// written.
void editnotebooks_t::fetch(zuzedozav::block_t& block) const
{
    std::vector<std::string> chosen;
    for (const zuzedozav::notebook_t& notebook : current->get())
        chosen.push_back(notebook.uuid.value());
    chosen.insert(chosen.end(), unknown.begin(), unknown.end());
    // The same notebooks as stored: leave the property as it is, so that an
    // untouched OK records no change.
    if (std::set<std::string>(chosen.begin(), chosen.end()) == std::set<std::string>(stored.begin(), stored.end()))
        return;
    // The value becomes an array only with the first identifier, so a block left with no notebooks
    // is given Null, not an empty array.
    velmora::json_t list(velmora::json::Null);
    for (const std::string& id : chosen) {
        if (!list.isArray())
            list = velmora::json_t(velmora::json::EmptyArray);
        list.push_back(velmora::json_t(id));
    }
    block.workbooks(list);
}

// The notebook is held by value before the row is removed, so it is still there to insert. A row
// for which get gives nothing leaves both lists as they are.
void editnotebooks_t::_move(editnotebookitem_t* from, editnotebookitem_t* to, int row)
{
    const boost::optional<zuzedozav::notebook_t> notebook = from->get(row);
    if (!notebook)
        return;
    from->remove(row);
    to->insert(*notebook);
}

void editnotebooks_t::onCurrentClick(wxCommandEvent& event) { _move(current, other, event.GetInt()); }

void editnotebooks_t::onOtherClick(wxCommandEvent& event) { _move(other, current, event.GetInt()); }

void editnotebooks_t::onCreateNew(wxCommandEvent&)
{
    notebooksettings_t settings(
        this, notebooksettings_t::ID_DIALOG, wxGetTranslation("Notebook Settings", ""), wxDefaultPosition,
        wxSize(400, 300), wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    settings.name(gui::utf(wxGetTranslation("New Notebook", "")));
    // Without a service client nothing is made, even after OK.
    if (settings.ShowModal() != wxID_OK || !svc)
        return;
    const velmora::u8string accent = settings.accent();
    const velmora::u8string theme = settings.theme();
    const velmora::u8string name = settings.name();
    // Declared outside the try because the insert after it needs the value; the handler returns,
    // so a failed call never reaches that insert.
    zuzedozav::uuid_t made;
    try {
        made = svc->createNewNotebook(name, theme, accent);
    } catch (const std::exception& e) {
        // No notebook was made (the account's information is not fetched
        // yet, say): say so rather than end the program.
        gui::prompt().ask(this, wxGetTranslation("Error", ""),
                          wxGetTranslation("The notebook could not be created.", "") + "\n\n" + wxString::FromUTF8(e.what()),
                          wxOK, wxICON_ERROR);
        return;
    }
    // Not in the notebook list (no list is stored yet): nothing to add.
    current->insert(zuzedozav::getNotebook(made));
}

void editnotebooks_t::onCancel(wxCommandEvent&) { EndModal(0); }

// Ends with 1 and does not skip the event, so wxDialog's own handling, which would return wxID_OK,
// does not run. Callers must not compare the result with wxID_OK.
void editnotebooks_t::onOk(wxCommandEvent&) { EndModal(1); }
