/*
 * Lists an item's attachments in a dialog, one row each, with buttons to view, delete and edit and
 * a menu to add. fill copies the stored array into attachmentList; additions, edits and deletions
 * go to that copy and set changed, and fetch writes it into the item if changed is set. After such
 * a change _postRefill has refill throw the rows away and build new ones once the running handler
 * has returned. A row's number is its position both in rows and in attachmentList, and the
 * handlers depend on that.
 */
#include "dialogs/editattachments.h"

#include <algorithm>
#include <memory>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "dialogs/notetext.h"
#include "dialogs/viewframe.h"
#include "gui/menuid.h"
#include "gui/prompt.h"
#include "gui/wxstring.h"
#include "pictures/typeicons.h"
#include "zuzedozav/block.h"
#include "zuzedozav/typedata/basetype.h"

namespace {

wxBitmap picture(zuzedozav::type::type_t code, int height) {
    return pictures::typeIcon(code, height, zuzedozav::icontype::color);
}

}  // namespace

// --- keybutton_t

wxBEGIN_EVENT_TABLE(keybutton_t, wxBitmapButton)
    EVT_KEY_DOWN(keybutton_t::onKeyDown)
wxEND_EVENT_TABLE()

keybutton_t::keybutton_t(wxWindow* parent, int id, wxBitmap const& bitmap, wxPoint const& pos, wxSize const& size,
                         long style)
    : wxBitmapButton(parent, id, bitmap, pos, size, style, wxDefaultValidator, "button") {}

void keybutton_t::onKeyDown(wxKeyEvent& event) {
    // Key events stop at the window they were sent to; the dialog moves the
    // focus between rows, so they travel on to it.
    event.ResumePropagation(100);
    // Just a skipped event travels on, so ResumePropagation would do nothing without this. It also
    // leaves the button its own keys, such as Space. The 100 is the number of parent levels
    // allowed; from button to row panel, list and dialog there are three.
    event.Skip();
}

// --- title

wxString title(zuzedozav::block_t const& attachment) {
    // The title is the name if there is one, for any type. A note without a name shows the start
    // of its text, and anything else shows its description. Bracketed placeholders stand in for
    // empty values, so a row isn't left without a label.
    velmora::u8string const name = attachment.name();
    if (!name.empty()) return gui::wx(name);
    if (attachment.type().code == zuzedozav::type::note) {
        velmora::u8string const text = attachment.prop("text").asString();
        if (text.empty()) return wxGetTranslation("(no text)");
        wxString const shown = gui::wx(text);
        // What the reader shows: no markup, no entities as stored.
        if (attachment.prop("rich").asBool(false)) return gui::wx(firstLine(text.native()));
        // Cuts at the first line end of either kind: "Milk\r\nEggs" gives "Milk". Text without a
        // line end is used whole.
        size_t const end = shown.find_first_of(wxString::FromUTF8("\r\n"));
        return end == wxString::npos ? shown : shown.substr(0, end);
    }
    velmora::u8string const description = attachment.prop("description").asString();
    if (description.empty()) return wxGetTranslation("(no description)");
    return gui::wx(description);
}

// --- item_t

editattachments_t::item_t::item_t(wxWindow* parent, unsigned long index,
                                  boost::shared_ptr<zuzedozav::typedata::basetype_t> object, wxString const& title,
                                  zuzedozav::type::type_t code)
    : rowIndex(index), typeCode(object ? object->type() : code) {
    // The windows belong to their parents and not to the item_t, which refill copies into rows.
    // They are destroyed when refill clears the list's sizer.
    rowPanel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER | wxTAB_TRAVERSAL,
                           "panel");
    // The height of a letter sets the icon size, so the icons follow the font.
    int const h = rowPanel->GetTextExtent("X").GetHeight();
    auto* box = new wxBoxSizer(wxHORIZONTAL);

    // The toolkit takes no window id above 32767: the buttons get ids of its
    // own, and the dialog finds a click's row and column by the button.
    viewButton = new keybutton_t(rowPanel, wxID_ANY, picture(typeCode, h),
                                 wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    if (typeCode == zuzedozav::type::note)
        viewButton->SetToolTip(wxGetTranslation("View this note"));
    else
        viewButton->SetToolTip(wxGetTranslation("Launch default browser to view this ") +
                               zuzedozav::type_t(typeCode).display());
    box->Add(viewButton, 0, wxALIGN_CENTER_VERTICAL, 0);
    // object is null if no typed object could be made for the element. The row is still shown,
    // with View and Edit disabled.
    if (!object || !object->canView()) viewButton->Disable();

    titleText = new wxStaticText(rowPanel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // The title is the user's text: an "&" in it is no mnemonic.
    titleText->SetLabelText(title);
    // Proportion 1 gives the title the spare width and lines up the Delete and Edit buttons at the
    // right edge.
    box->Add(titleText, 1, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);

    deleteButton = new keybutton_t(rowPanel, wxID_ANY,
                                   picture(zuzedozav::type::gui_shredder, h), wxDefaultPosition, wxDefaultSize,
                                   wxBU_AUTODRAW);
    deleteButton->SetToolTip(wxGetTranslation("Shred this item (delete permanently)"));
    box->Add(deleteButton, 0, wxALIGN_CENTER_VERTICAL, 0);

    editButton = new keybutton_t(rowPanel, wxID_ANY, picture(zuzedozav::type::gui_edit, h),
                                 wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    editButton->SetToolTip(wxGetTranslation("Edit this item"));
    box->Add(editButton, 0, wxALIGN_CENTER_VERTICAL, 0);
    // Delete has no such test, so an attachment that can be neither viewed nor edited can still be
    // removed.
    if (!object || !object->canEdit()) editButton->Disable();

    rowPanel->SetSizer(box);
    box->Fit(rowPanel);
}

// 0 stands for the row panel or a window of another row, so the three column constants have to
// differ from 0; _locate and onRowClick rely on it.
int editattachments_t::item_t::columnOf(wxObject const* window) const {
    if (window == viewButton) return cViewColumn;
    if (window == deleteButton) return cDeleteColumn;
    if (window == editButton) return cEditColumn;
    return 0;
}

// Takes the numbers columnOf returns. Column 0 gives the focus to the row panel, which is how
// onKeyDown moves on from a place that isn't one of the buttons.
void editattachments_t::item_t::SetFocus(int column) const {
    switch (column) {
        case cViewColumn:
            viewButton->SetFocus();
            break;
        case cDeleteColumn:
            deleteButton->SetFocus();
            break;
        case cEditColumn:
            editButton->SetFocus();
            break;
        default:
            rowPanel->SetFocus();
            break;
    }
}

// --- editattachments_t

wxIMPLEMENT_DYNAMIC_CLASS(editattachments_t, wxDialog);

// The table is searched from the top, so New, OK and Cancel find their own entries before the
// wxID_ANY one. That one serves the row buttons, whose ids are chosen by the toolkit and can't be
// listed here.
wxBEGIN_EVENT_TABLE(editattachments_t, wxDialog)
    EVT_BUTTON(editattachments_t::ID_NEW, editattachments_t::onAddNew)
    EVT_BUTTON(wxID_OK, editattachments_t::onOk)
    EVT_BUTTON(wxID_CANCEL, editattachments_t::onCancel)
    EVT_MENU(menuid::attachmentNewNote, editattachments_t::onCreateNote)
    EVT_MENU(menuid::attachmentNewLink, editattachments_t::onCreateLink)
    EVT_MENU(menuid::attachmentNewVideo, editattachments_t::onCreateVideo)
    EVT_MENU(menuid::attachmentNewPhoto, editattachments_t::onCreatePhoto)
    EVT_MENU(menuid::attachmentNewFile, editattachments_t::onCreateFile)
    EVT_BUTTON(wxID_ANY, editattachments_t::onRowClick)
    EVT_KEY_DOWN(editattachments_t::onKeyDown)
wxEND_EVENT_TABLE()

editattachments_t::editattachments_t() { Init(); }

editattachments_t::editattachments_t(wxWindow* parent, int id, wxString const& caption, wxPoint const& pos,
                                     wxSize const& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

editattachments_t::~editattachments_t() = default;

bool editattachments_t::Create(wxWindow* parent, int id, wxString const& caption, wxPoint const& pos,
                               wxSize const& size, long style) {
    // Commands not handled here, from buttons or the popup menu, stop at the dialog and don't
    // reach the handlers of the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    _mayShrink(listPanel);
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editattachments_t::Init() {
    paperclipIcon = nullptr;
    newButton = nullptr;
    listPanel = nullptr;
}

void editattachments_t::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    top->Add(header, 0, wxEXPAND | wxALL, 5);
    paperclipIcon = new wxStaticBitmap(this, wxID_STATIC, wxNullBitmap, wxDefaultPosition, wxDefaultSize, 0);
    header->Add(paperclipIcon, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    header->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    newButton = new wxButton(this, ID_NEW, wxGetTranslation("&New..."), wxDefaultPosition, wxDefaultSize, 0);
    newButton->SetToolTip(wxGetTranslation("Create a new attachment for the parent item"));
    header->Add(newButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    listPanel = new wxScrolledWindow(this, ID_LIST, wxDefaultPosition, wxSize(400, 200),
                                     wxSUNKEN_BORDER | wxTAB_TRAVERSAL, "panel");
    listPanel->SetScrollRate(1, 10);
    // Bound on the list itself, so that focus changes among the rows reach onChildFocus.
    listPanel->Bind(wxEVT_CHILD_FOCUS, &editattachments_t::onChildFocus, this);
    top->Add(listPanel, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
    buttons->Realize();

    // Set before Create computes the size hints, so the icon's size counts in the dialog's layout.
    paperclipIcon->SetBitmap(picture(zuzedozav::type::gui_paperclip, GetTextExtent("X").GetHeight()));
}

// Takes a copy of the list, so nothing the user does reaches the item before fetch. If the stored
// value is missing or no array, attachmentList stays null, which refill counts as no rows and
// onCreate can still append to.
void editattachments_t::fill(zuzedozav::block_t const& item) {
    parentUuid = item.uuid();
    attachmentList = velmora::json_t(velmora::json::Null);
    velmora::json_t const& stored = item.prop("attachments");
    if (stored.isArray())
        for (velmora::json_t::size_type i = 0; i < stored.size(); ++i) attachmentList.push_back(stored[i]);
    changed = false;
    refill(0);
}

void editattachments_t::fetch(zuzedozav::block_t& item) {
    // Untouched, the list stays as stored: writing null over an absent list
    // would record a change nobody made.
    if (!changed) return;
    // The whole list replaces the stored one; there is no merging, so a change made to the item's
    // list since fill would be lost.
    item.prop("attachments") = attachmentList;
}

// The type is read from the element itself. The index has to be valid, which onEditClick checks
// with _rowClickable, and the result can be null.
boost::shared_ptr<zuzedozav::typedata::basetype_t> editattachments_t::_object(std::size_t i) const {
    zuzedozav::block_t const element(attachmentList[i], false);
    return zuzedozav::typedata::create(boost::optional<zuzedozav::uuid_t>(parentUuid), element.type(), element);
}

// Rebuilds the rows from attachmentList and gives focusRow the focus. The number may be past the
// end and is then lowered to the last row; an empty list makes it -1, and the New button gets the
// focus.
void editattachments_t::refill(int focusRow) {
    int const count = attachmentList.isArray() ? static_cast<int>(attachmentList.size()) : 0;
    focusRow = std::min(focusRow, count - 1);
    // Paired with Thaw below: the list isn't repainted while its rows are half built. A return
    // between the two would leave it frozen.
    listPanel->Freeze();
    // Destroys the old row windows, so the pointers still held in rows mustn't be used before
    // rows.clear() has run.
    if (wxSizer* old = listPanel->GetSizer()) old->Clear(true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    rows.clear();
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        zuzedozav::block_t const element(attachmentList[i], false);
        auto object =
            zuzedozav::typedata::create(boost::optional<zuzedozav::uuid_t>(parentUuid), element.type(), element);
        item_t row(listPanel, i, object, title(element), element.type().code);
        sizer->Add(row.rowPanel, 0, wxEXPAND, 0);
        if (i == focusRow) row.rowPanel->SetFocus();
        rows.push_back(row);
    }
    // The flag deletes the old sizer, which was emptied above.
    listPanel->SetSizer(sizer, true);
    if (focusRow < 0) newButton->SetFocus();
    // Layout places the rows, and FitInside then sets the scrollable area from the sizer, on which
    // the scroll bars depend.
    listPanel->Layout();
    listPanel->FitInside();
    listPanel->Thaw();
    // The focus was given before the rows had their places.
    showRow(focusRow);
}

// Scrolls no further than needed to bring the row into view, and not at all if it is fully
// visible. Row numbers out of range are ignored, so refill can pass its -1 for an empty list.
void editattachments_t::showRow(int row) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    int ppuX = 0, ppuY = 0;
    listPanel->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    // The positions below are divided by this unit.
    if (ppuY <= 0) return;
    wxWindow const* panel = rows[static_cast<std::size_t>(row)].rowPanel;
    // A child's position is relative to the scrolled view. It is turned into a position in the
    // whole list, to be compared with viewTop.
    int const top = listPanel->CalcUnscrolledPosition(panel->GetPosition()).y;
    int const bottom = top + panel->GetSize().GetHeight();
    int const viewTop = listPanel->GetViewStart().y * ppuY;
    int const height = listPanel->GetClientSize().GetHeight();
    // A row above the view, or one taller than it, is aligned at its top, rounded down to a scroll
    // unit. A row below is aligned at its bottom, rounded up: with units of 10, a view height of
    // 200 and a bottom at 254, (254 - 200 + 9) / 10 = 6 units, so the view ends at 260. Rounding
    // down would end it at 250 and cut the row. The -1 leaves the horizontal position alone.
    if (top < viewTop || bottom - top > height)
        listPanel->Scroll(-1, top / ppuY);
    else if (bottom > viewTop + height)
        listPanel->Scroll(-1, (bottom - height + ppuY - 1) / ppuY);
}

void editattachments_t::onChildFocus(wxChildFocusEvent& event) {
    // Lets the scrolled window and the parents do their own focus handling as well.
    event.Skip();
    int row = 0, column = 0;
    // Asks the toolkit for the focused window, as _locate needs the button or row panel itself. If
    // nothing has the focus, no row matches and the list stays where it is.
    if (_locate(wxWindow::FindFocus(), row, column)) showRow(row);
}

// Rebuilding at once would destroy the row button whose event may still be running, so it waits
// until control is back in the event loop. Until then rows and attachmentList can differ in
// length, and pendingRefill makes _rowClickable refuse clicks.
void editattachments_t::_postRefill(int focusRow) {
    pendingRefill = true;
    CallAfter([this, focusRow] {
        pendingRefill = false;
        refill(focusRow);
    });
}

// The callers turn the row into an unsigned number first, so a negative row becomes very large and
// fails the size test too.
bool editattachments_t::_rowClickable(std::size_t i) const { return !pendingRefill && i < rows.size(); }

// Finds the row and column of a row's button or panel; column 0 means the panel. On a miss row and
// column keep the caller's values, which onKeyDown uses by starting them at 0.
bool editattachments_t::_locate(wxObject const* window, int& row, int& column) const {
    for (item_t const& r : rows) {
        int const c = r.columnOf(window);
        if (c != 0 || window == r.rowPanel) {
            row = static_cast<int>(r.rowIndex);
            column = c;
            return true;
        }
    }
    return false;
}

void editattachments_t::onRowClick(wxCommandEvent& event) {
    int row = 0, column = 0;
    // A button outside the rows is passed on, and so is a row panel, which has no action of its
    // own.
    if (!_locate(event.GetEventObject(), row, column) || column == 0) {
        event.Skip();
        return;
    }
    // After the click has ended: a mouse click's button holds the pointer
    // and the keys until its handler returns, and a window opened modal from
    // inside the handler would get no input.
    CallAfter([this, row, column] {
        // The row number was taken at the click and the list may have changed since, so the three
        // handlers test it again with _rowClickable.
        if (column == item_t::cViewColumn) onViewClick(row);
        if (column == item_t::cDeleteColumn) onDelClick(row);
        if (column == item_t::cEditColumn) onEditClick(row);
    });
}

// The caller owns the menu; onAddNew holds it in a unique_ptr, since PopupMenu doesn't take it
// over.
wxMenu* editattachments_t::_makeNewMenu() const {
    auto* menu = new wxMenu();
    menu->Append(menuid::attachmentNewLink, wxGetTranslation("&Hyperlink..."));
    menu->Append(menuid::attachmentNewVideo, wxGetTranslation("&Video..."));
    menu->Append(menuid::attachmentNewPhoto, wxGetTranslation("&Photo..."));
    menu->Append(menuid::attachmentNewFile, wxGetTranslation("&File..."));
    return menu;
}

void editattachments_t::onAddNew(wxCommandEvent&) {
    std::unique_ptr<wxMenu> menu(_makeNewMenu());
    // The button is a direct child of the dialog, so its rectangle is already in the coordinates
    // PopupMenu expects, and the menu opens right under it.
    wxRect const r = newButton->GetRect();
    PopupMenu(menu.get(), r.GetBottomLeft());
}

// Neither OK nor Cancel writes to the item: the result tells the caller whether to call fetch.
void editattachments_t::onOk(wxCommandEvent&) { EndModal(1); }

void editattachments_t::onCancel(wxCommandEvent&) { EndModal(0); }

void editattachments_t::onCreateNote(wxCommandEvent&) { onCreate(zuzedozav::type::note); }
void editattachments_t::onCreateLink(wxCommandEvent&) { onCreate(zuzedozav::type::link); }
void editattachments_t::onCreateVideo(wxCommandEvent&) { onCreate(zuzedozav::type::vdeo); }
void editattachments_t::onCreatePhoto(wxCommandEvent&) { onCreate(zuzedozav::type::foto); }
void editattachments_t::onCreateFile(wxCommandEvent&) { onCreate(zuzedozav::type::file); }

// The new attachment enters the list after its editor has ended with a nonzero result, so a
// cancelled one leaves no trace. It goes to the end and gets the focus: with three attachments
// before, the size becomes 4 and row 3 is focused.
void editattachments_t::onCreate(zuzedozav::type::type_t code) {
    auto object = zuzedozav::typedata::create(boost::optional<zuzedozav::uuid_t>(parentUuid), code);
    if (!object) return;
    if (object->editModal(this, nullptr) == 0) return;
    attachmentList.push_back(object->block().json());
    changed = true;
    _postRefill(static_cast<int>(attachmentList.size()) - 1);
}

void editattachments_t::onViewClick(int row) {
    std::size_t const i = static_cast<std::size_t>(row);
    if (!_rowClickable(i)) return;
    zuzedozav::block_t const element(attachmentList[i], false);
    // Uses the type kept in the row, which is the one its icon and tooltip were chosen by.
    auto object = zuzedozav::typedata::create(boost::optional<zuzedozav::uuid_t>(parentUuid),
                                              zuzedozav::type_t(rows[i].typeCode), element);
    if (!object) return;
    // Modal over this dialog, whose grab would leave a modeless viewer dead;
    // its Edit edits this dialog's copy, so the change reaches the item.
    if (object->viewModal(this, nullptr) == viewframe_t::cEditChosen) onEditClick(row);
}

void editattachments_t::onDelClick(int row) {
    std::size_t const i = static_cast<std::size_t>(row);
    if (!_rowClickable(i)) return;
    int const answer = gui::prompt().ask(nullptr, wxGetTranslation("Confirm"),
                                         wxGetTranslation("Permanently delete this attachment?"), wxYES_NO,
                                         wxICON_EXCLAMATION);
    // Closing the question without an answer counts as no.
    if (answer != wxYES) return;
    // An erased element stays as a gap until purged; rows and list
    // positions are the same numbers.
    attachmentList.erase(static_cast<velmora::json_t::size_type>(i));
    attachmentList.purge();
    changed = true;
    // The focus goes to the row that moves up into the gap. If the last one was deleted, refill
    // lowers the number: removing row 2 of three leaves two rows, and row 1 gets the focus.
    _postRefill(static_cast<int>(i));
}

// Reached from the Edit button and from the viewer when Edit is chosen there. The object works on
// its own data, so a result of 0 leaves the list untouched and changed as it was.
void editattachments_t::onEditClick(int row) {
    std::size_t const i = static_cast<std::size_t>(row);
    if (!_rowClickable(i)) return;
    auto object = _object(i);
    if (!object) return;
    if (object->editModal(this, nullptr) == 0) return;
    // Replaced in place, so the order and the other rows' numbers stay the same.
    attachmentList[static_cast<velmora::json_t::size_type>(i)] = object->block().json();
    changed = true;
    _postRefill(static_cast<int>(i));
}

// Moves the focus between rows with the arrow, Home, End and page keys, and within the tab order
// with Left and Right. Keys with a modifier, keys it doesn't know, and keys pressed while there
// are no rows are passed on.
void editattachments_t::onKeyDown(wxKeyEvent& event) {
    if (event.GetModifiers() != wxMOD_NONE || rows.empty()) {
        event.Skip();
        return;
    }
    // The row and column of the control that had the key; another window
    // (the list itself) counts as the first row's panel.
    int row = 0, column = 0;
    _locate(event.GetEventObject(), row, column);
    int const last = static_cast<int>(rows.size()) - 1;
    // A row not laid out yet has no height: a page is then one row.
    int const rowHeight = rows.front().rowPanel->GetSize().GetHeight();
    // A client height of 200 and rows of 24 give 200 / 24 = 8 rows a page. The lower bound of 1
    // keeps the page keys moving when a row is taller than the list.
    int const page = std::max(1, rowHeight > 0 ? listPanel->GetClientSize().GetHeight() / rowHeight : 1);
    int target = row;
    switch (event.GetKeyCode()) {
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            target = 0;
            break;
        case WXK_END:
        case WXK_NUMPAD_END:
            target = last;
            break;
        case WXK_UP:
        case WXK_NUMPAD_UP:
            target = row - 1;
            break;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
            target = row + 1;
            break;
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP:
            target = row - page;
            break;
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN:
            target = row + page;
            break;
        case WXK_LEFT:
        case WXK_RIGHT:
        case WXK_NUMPAD_LEFT:
        case WXK_NUMPAD_RIGHT: {
            bool const forward = event.GetKeyCode() == WXK_RIGHT || event.GetKeyCode() == WXK_NUMPAD_RIGHT;
            // Moves as Tab and Shift+Tab would. The event isn't skipped afterwards, so the key
            // doesn't move the focus a second time.
            if (auto* sender = dynamic_cast<wxWindow*>(event.GetEventObject()))
                sender->Navigate(forward ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward);
            return;
        }
        default:
            event.Skip();
            return;
    }
    // Steps past either end stop there: page up from row 1 with a page of 8 gives -7 and becomes
    // 0. last is at least 0, because an empty list returned at the top.
    target = std::clamp(target, 0, last);
    // The column is kept, so Down on one row's Delete button lands on the Delete button of the
    // next.
    rows[static_cast<std::size_t>(target)].SetFocus(column);
    // Called directly because the focus may not move at all: Up on the first row sends no focus
    // event, yet a row scrolled out of sight should come back into view.
    showRow(target);
}
