/*
 * Runs a modal dialog that splits tags between two click lists and turns one of them back into an
 * item's "tags" array. fill loads both lists from the item and the database, the event handlers
 * move or add entries through the twolists helpers, and fetch reads the current list back. The set
 * taken in fill is the baseline fetch compares with, so fill has to come before fetch, and both
 * need the controls that Create makes.
 */
#include "dialogs/edittags.h"

#include <vector>

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "dialogs/twolists.h"
#include "globals.h"
#include "gui/clicklist.h"
#include "gui/wxstring.h"
#include "localdb.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"

wxIMPLEMENT_DYNAMIC_CLASS(edittags_t, wxDialog);

wxBEGIN_EVENT_TABLE(edittags_t, wxDialog)
    EVT_TEXT_ENTER(edittags_t::ID_NEW, edittags_t::onNewTag)
    EVT_BUTTON(wxID_OK, edittags_t::onOk)
    EVT_BUTTON(wxID_CANCEL, edittags_t::onCancel)
    EVT_CHOICE(edittags_t::ID_CURRENT, edittags_t::onCurrentClick)
    EVT_CHOICE(edittags_t::ID_OTHER, edittags_t::onOtherClick)
wxEND_EVENT_TABLE()

edittags_t::edittags_t() { Init(); }

edittags_t::edittags_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                       long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

void edittags_t::Init()
{
    current = other = nullptr;
    box = nullptr;
}

bool edittags_t::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                        long style)
{
    // Command events left unhandled or skipped in the dialog, such as the Enter that onNewTag
    // passes on, stop here instead of travelling to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    _mayShrink(current);
    _mayShrink(other);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    return true;
}

void edittags_t::CreateControls()
{
    const twolists::controls_t made = twolists::build(
        this, ID_CURRENT, ID_OTHER, ID_NEW, wxGetTranslation("&Current Tags", ""),
        wxGetTranslation("O&ther Tags", ""),
        wxGetTranslation("To add a new tag, type the name\nin the box above and press Enter.", ""));
    current = made.current;
    other = made.other;
    box = made.box;
    current->SetFocus();
}

void edittags_t::fill(const zuzedozav::block_t& item)
{
    stored.clear();
    // The set sorts and drops copies: stored tags "b", "a", "b" become "a", "b".
    for (const velmora::json_t& tag : item.tags())
        stored.insert(tag.asString());
    std::vector<velmora::u8string> others;
    // Without a database the other list is simply empty; the item's own tags still show.
    if (db)
        for (const velmora::u8string& tag : db->getTags())
            if (!stored.count(tag))
                others.push_back(tag);
    current->set(std::vector<velmora::u8string>(stored.begin(), stored.end()), true);
    other->set(others, true);
}

void edittags_t::fetch(zuzedozav::block_t& item) const
{
    const std::vector<velmora::u8string>& chosen = current->get();
    // The same tags as stored, whatever their stored order or copies: leave
    // "tags" as it is, so that an untouched OK records no change.
    if (std::set<velmora::u8string>(chosen.begin(), chosen.end()) == stored)
        return;
    // Reached only when the sets differ. If the user removed every tag, this writes an empty
    // array.
    velmora::json_t tags(velmora::json::EmptyArray);
    for (const velmora::u8string& tag : chosen)
        tags.push_back(velmora::json_t(tag));
    item.prop("tags") = tags;
}

void edittags_t::onNewTag(wxCommandEvent& event)
{
    const velmora::u8string text = gui::utf(box->GetValue());
    // Only a wholly empty box is ignored; blanks are not trimmed here, so " a" and "a" are
    // different tags.
    if (text.empty())
        return;
    twolists::add({current, other, box}, text);
    box->SetValue(wxEmptyString);
    event.Skip();
}

void edittags_t::onCurrentClick(wxCommandEvent& event) { twolists::move(current, other, event.GetInt()); }

void edittags_t::onOtherClick(wxCommandEvent& event) { twolists::move(other, current, event.GetInt()); }

// The result is 1, not wxID_OK, so callers must test for 1. Neither button touches the item; that
// takes a call to fetch.
void edittags_t::onOk(wxCommandEvent&) { EndModal(1); }

void edittags_t::onCancel(wxCommandEvent&) { EndModal(0); }
