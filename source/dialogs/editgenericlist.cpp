/*
 * Works on three sets of data: the field's values as given, the rows of the two lists on screen,
 * and the remembered values. fill loads all three. Clicks only move rows between the lists, while
 * a typed value or a confirmed removal also changes the remembered set and writes it to db. fetch
 * combines the given values with what Current then holds and does not look at the remembered set.
 * fill has to come before any change, because it supplies the name the set is stored under.
 */
#include "dialogs/editgenericlist.h"

#include <set>

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "dialogs/twolists.h"
#include "globals.h"
#include "gui/clicklist.h"
#include "gui/limitedtext.h"
#include "gui/prompt.h"
#include "gui/wxstring.h"
#include "lists.h"
#include "localdb.h"

namespace {

// Command id of the menu's one item. Delete and Backspace in a list arrive under it too: the event
// table ties onItemRemove to no other id.
constexpr int cRemove = 38;

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(editgenericlist_t, wxDialog);

wxBEGIN_EVENT_TABLE(editgenericlist_t, wxDialog)
    EVT_TEXT_ENTER(editgenericlist_t::ID_NEW, editgenericlist_t::onNewItem)
    EVT_BUTTON(wxID_OK, editgenericlist_t::onOk)
    EVT_BUTTON(wxID_CANCEL, editgenericlist_t::onCancel)
    EVT_CHOICE(editgenericlist_t::ID_CURRENT, editgenericlist_t::onCurrentClick)
    EVT_CHOICE(editgenericlist_t::ID_OTHER, editgenericlist_t::onOtherClick)
    EVT_MENU(cRemove, editgenericlist_t::onItemRemove)
wxEND_EVENT_TABLE()

editgenericlist_t::editgenericlist_t() { Init(); }

editgenericlist_t::editgenericlist_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

// Has to run before Create; run after it, it would null the pointers CreateControls has just set.
void editgenericlist_t::Init()
{
    current = other = nullptr;
    box = nullptr;
    menuTarget = nullptr;
    menuRow = -1;
}

bool editgenericlist_t::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    // Command events stop at this dialog instead of climbing on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    _mayShrink(current);
    _mayShrink(other);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    return true;
}

void editgenericlist_t::CreateControls()
{
    const twolists::controls_t made =
        twolists::build(this, ID_CURRENT, ID_OTHER, ID_NEW, wxGetTranslation("&Current", ""),
                        wxGetTranslation("O&ther", ""),
                        wxGetTranslation("To add a new item, type the name in\nthe box above and press Enter.\n\n"
                                         "Right-click an item for other options.",
                                         ""));
    current = made.current;
    other = made.other;
    box = made.box;
    gui::limitText(box, 255);
    // Mouse events do not propagate from a child to its parent, so the dialog's event table would
    // not see these clicks; each list is bound directly.
    current->Bind(wxEVT_RIGHT_UP, &editgenericlist_t::onListRightClick, this);
    other->Bind(wxEVT_RIGHT_UP, &editgenericlist_t::onListRightClick, this);
    box->SetFocus();
}

void editgenericlist_t::fill(const std::vector<velmora::json_t>& fieldValues, const genericlist_t& list)
{
    listName = list.name();
    given = fieldValues;
    std::vector<velmora::u8string> shown;
    for (const velmora::json_t& value : fieldValues)
        shown.push_back(value.asString());
    // Cleared first, so that without a database nothing stays from an earlier fill and Other comes
    // up empty.
    values.clear();
    if (db)
        values = db->getList(list);
    // With a, b, c remembered and a, a, d held by the field, Other gets b and c. The unremembered
    // d is not added to the set, so clicking it across to Other does not make it remembered.
    const std::set<velmora::u8string> held(shown.begin(), shown.end());
    std::vector<velmora::u8string> others;
    for (const velmora::u8string& value : values)
        if (!held.count(value))
            others.push_back(value);
    current->set(shown, true);
    other->set(others, true);
}

std::vector<velmora::json_t> editgenericlist_t::fetch() const
{
    // The field as given, less the values taken out, then the values put in
    // in the list's order: an untouched OK gives the field back as it was
    // (order and all), so only what the user changed is recorded.
    const std::vector<velmora::u8string> chosen = current->get();
    // A multiset, because each copy of a repeated value counts. Given a, b, a, with one a taken
    // out and c put in, it starts as a, b, c: the first loop gives a and b and finds no second a,
    // the second loop adds c, and the result is a, b, c.
    std::multiset<velmora::u8string> left(chosen.begin(), chosen.end());
    std::vector<velmora::json_t> out;
    auto take = [&](const velmora::u8string& text, const velmora::json_t& value) {
        const auto found = left.find(text);
        if (found == left.end())
            return;
        // Erases one copy only; erasing by value would drop every equal one, and a value held
        // twice would come back once.
        left.erase(found);
        out.push_back(value);
    };
    // Kept values go out as the very json they came in as, not rebuilt from their text.
    for (const velmora::json_t& value : given)
        take(value.asString(), value);
    for (const velmora::u8string& value : chosen)
        take(value, velmora::json_t(value));
    return out;
}

void editgenericlist_t::_store()
{
    // Without a database the changed set lasts only as long as the dialog.
    if (db)
        db->setList(listName, values);
}

void editgenericlist_t::onNewItem(wxCommandEvent& event)
{
    // Taken as typed, with no trimming here, so a leading space makes a different value. An empty
    // box changes nothing.
    const velmora::u8string text = gui::utf(box->GetValue());
    if (text.empty())
        return;
    values.insert(text);
    _store();
    twolists::add({current, other, box}, text);
    box->SetValue(wxEmptyString);
    event.Skip();
}

void editgenericlist_t::onCurrentClick(wxCommandEvent& event) { twolists::move(current, other, event.GetInt()); }

void editgenericlist_t::onOtherClick(wxCommandEvent& event) { twolists::move(other, current, event.GetInt()); }

void editgenericlist_t::onListRightClick(wxMouseEvent& event)
{
    auto* list = dynamic_cast<gui::clicklist_t*>(event.GetEventObject());
    if (!list)
        return;
    const int row = list->VirtualHitTest(event.GetPosition().y);
    if (row == wxNOT_FOUND || !list->getVisible(row))
        return;
    // The row under the pointer becomes the selected one, so that the
    // question and the removal are about the value the user pointed at.
    list->SetFocus();
    list->SetSelection(row);
    list->Update();
    // Set only while the menu is up: its command reaches onItemRemove before _showMenu returns.
    // Cleared afterwards, they let a later key press fall through to the focused list instead of
    // this row.
    menuTarget = list;
    menuRow = row;
    wxMenu menu;
    menu.Append(cRemove, wxGetTranslation("&Remove from Lists...", ""), wxEmptyString);
    _showMenu(menu);
    menuTarget = nullptr;
    menuRow = -1;
}

void editgenericlist_t::_showMenu(wxMenu& menu) { PopupMenu(&menu); }

void editgenericlist_t::onItemRemove(wxCommandEvent& event)
{
    // Local copies, since the members are cleared below while the list and row are still needed.
    gui::clicklist_t* list = menuTarget;
    int row = menuRow;
    if (!list) {
        // Delete or Backspace in a list: that list (the focused one), its
        // selected row.
        list = dynamic_cast<gui::clicklist_t*>(event.GetPropagatedFrom());
        if (!list)
            list = dynamic_cast<gui::clicklist_t*>(wxWindow::FindFocus());
        if (list != current && list != other)
            return;
        row = list->GetSelection(false);
    }
    // The text is fetched before the row is removed, because the question and the erase from the
    // set both need it.
    const boost::optional<velmora::u8string> value = list->getVisible(row);
    if (!value)
        return;
    const int answer = gui::prompt().ask(
        nullptr, wxGetTranslation("Confirm", ""),
        gui::wx(*value) + "\n\n" +
            wxGetTranslation("This will remove the selected item from these lists, and will be remembered in future "
                             "uses of this dialog. It will not remove it from other items that might be using it. "
                             "To re-add it, enter it into the New box.",
                             ""),
        wxOK | wxCANCEL, wxICON_QUESTION);
    menuTarget = nullptr;
    menuRow = -1;
    if (answer != wxOK)
        return;
    list->removeVisible(row);
    // Does nothing for a field value that was never remembered; its row is gone all the same.
    values.erase(*value);
    _store();
}

// Without Skip, wxDialog's own button handling does not run, so the modal result is 1 rather than
// wxID_OK.
void editgenericlist_t::onOk(wxCommandEvent&) { EndModal(1); }

void editgenericlist_t::onCancel(wxCommandEvent&) { EndModal(0); }
