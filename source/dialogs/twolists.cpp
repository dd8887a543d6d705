/*
 * Lays out a dialog around two click lists and carries entries from one to the other. build()
 * comes first and creates the controls as children of the dialog, which owns them; the pointers it
 * returns are for access only. After that move() takes an entry by its shown row and add() by its
 * text. Both change nothing but the lists.
 */
#include "dialogs/twolists.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/clicklist.h"

namespace twolists {

namespace {

// Looks the text up at run time, so it is given the untranslated string. The titles and the hint
// passed to build() do not go through here and appear as the caller wrote them.
wxStaticText* _text(wxDialog* dialog, const char* text)
{
    return new wxStaticText(dialog, wxID_STATIC, wxGetTranslation(text, ""));
}

}  // namespace

controls_t build(wxDialog* dialog, int currentId, int otherId, int boxId, const wxString& currentTitle,
                 const wxString& otherTitle, const wxString& hint)
{
    controls_t made;
    auto* top = new wxBoxSizer(wxVERTICAL);
    dialog->SetSizer(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 1, wxEXPAND | wxALL, 5);

    auto* left = new wxBoxSizer(wxVERTICAL);
    row->Add(left, 1, wxEXPAND | wxALL, 5);
    left->Add(new wxStaticText(dialog, wxID_STATIC, currentTitle), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    left->Add(_text(dialog, "(Click to remove)"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    made.current = new gui::clicklist_t(dialog, currentId, wxDefaultPosition, wxSize(200, 100), wxBORDER_SIMPLE);
    left->Add(made.current, 1, wxEXPAND | wxALL, 5);
    auto* newRow = new wxBoxSizer(wxHORIZONTAL);
    left->Add(newRow, 0, wxEXPAND | wxALL, 5);
    // Created just before the box: a label's mnemonic moves the focus to the next control in
    // creation order.
    newRow->Add(_text(dialog, "&New:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // With wxTE_PROCESS_ENTER the Enter key arrives as a text event of this box; without it, Enter
    // would press the dialog's default button.
    made.box = new wxTextCtrl(dialog, boxId, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    newRow->Add(made.box, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    left->Add(new wxStaticText(dialog, wxID_STATIC, hint), 0, wxEXPAND | wxALL, 5);

    row->Add(new wxStaticLine(dialog, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
             wxEXPAND | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    row->Add(right, 1, wxEXPAND | wxALL, 5);
    right->Add(new wxStaticText(dialog, wxID_STATIC, otherTitle), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    right->Add(_text(dialog, "(Click to add)"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    made.other = new gui::clicklist_t(dialog, otherId, wxDefaultPosition, wxSize(200, 100), wxBORDER_SIMPLE);
    right->Add(made.other, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(dialog, wxID_OK, wxGetTranslation("&OK", "")));
    buttons->AddButton(new wxButton(dialog, wxID_CANCEL, wxGetTranslation("&Cancel", "")));
    // Realize() puts the buttons in the platform's order, so it has to follow the last
    // AddButton().
    buttons->Realize();
    return made;
}

void move(gui::clicklist_t* from, gui::clicklist_t* to, int row)
{
    // A local optional holds the text, so it is still there for insert() once the row has been
    // removed.
    const boost::optional<velmora::u8string> entry = from->getVisible(row);
    if (!entry)
        return;
    from->removeVisible(row);
    to->insert(*entry, true);
}

void add(const controls_t& lists, const velmora::u8string& text)
{
    // A text found only in Other changes sides, one found in both just leaves Other, and one
    // already in Current alone changes nothing. A negative index means not found.
    const int inOther = lists.other->findAnywhere(text);
    if (inOther >= 0)
        lists.other->removeAnywhere(inOther);
    if (lists.current->findAnywhere(text) < 0)
        lists.current->insert(text, true);
}

}  // namespace twolists
