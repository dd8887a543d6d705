/*
 * Shows a checklist as rows in a scrolled list, with the vector items holding them in display
 * order. _fill measures the controls, loads the rows and lets arrangeItemWindows make and place
 * the windows near the view; scrolling, the tick and realize add more later. Handlers that add,
 * move or remove rows change items and then call arrangeItemWindows, so a row's place follows from
 * its index. Focus changes post a message through which selectedItem catches up with the focused
 * row. fetch walks items and reads the controls only where a row has windows.
 */
#include "dialogs/editchecklist.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "gui/menuid.h"
#include "gui/message.h"
#include "gui/prompt.h"
#include "gui/wxstring.h"
#include "pictures/typeicons.h"
#include "signals.h"
#include "zuzedozav/type.h"
#include "zuzedozav/typedata/notes.h"

using zuzedozav::typedata::checklist_t;

namespace {

// An answer other than wxYES counts as a refusal, so callers change nothing unless the user
// agrees.
bool askYes(wxString const& caption, wxString const& text) {
    return gui::prompt().ask(nullptr, caption, text, wxYES_NO, wxICON_QUESTION) == wxYES;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(editchecklist_t, wxPanel);

// Button events travel up the window tree, so the rows' delete buttons arrive in onButton along
// with the three fixed buttons. Mouse motion does not travel up; the panel gets it during a drag
// because it holds the capture.
wxBEGIN_EVENT_TABLE(editchecklist_t, wxPanel)
    EVT_BUTTON(wxID_ANY, editchecklist_t::onButton)
    EVT_SIZE(editchecklist_t::onResize)
    EVT_MOTION(editchecklist_t::onMouseMotion)
    EVT_LEFT_UP(editchecklist_t::onMouseUp)
    EVT_MOUSE_CAPTURE_LOST(editchecklist_t::onMouseCaptureLost)
wxEND_EVENT_TABLE()

editchecklist_t::editchecklist_t() { Init(); }

editchecklist_t::editchecklist_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size,
                                 long style) {
    // Init sets listWindow to null and connects the tick, so it has to run before Create builds
    // the list.
    Init();
    Create(parent, id, pos, size, style);
}

editchecklist_t::~editchecklist_t() {
    // The tick must not reach a half-destroyed panel.
    tickConnection.disconnect();
    // wxWidgets does not allow a window to be destroyed while it holds the mouse capture, and a
    // drag may still be under way here.
    if (HasCapture()) ReleaseMouse();
}

bool editchecklist_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editchecklist_t::Init() {
    listWindow = nullptr;
    controlHeight = 0;
    // -1 marks the row measurements as not taken; setBasics takes them once, and the layout
    // methods return early until then.
    itemHeight = -1;
    minItemWidth = 0;
    selectedItem = 0;
    scrollSpeed = 0;
    // No scroll position equals INT_MIN, so the first tick with a list finds a difference and
    // calls _realizeVisible.
    realizedAt = INT_MIN;
    drag.reset();
    // Assigning to the scoped connection drops an earlier one, so the panel has a single tick
    // handler even if Init runs again. Ticks can arrive before Create, which is why onTick checks
    // listWindow.
    tickConnection = tick10.connect([this] { onTick(); });
}

void editchecklist_t::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    listWindow = new wxScrolledWindow(this, ID_LIST, wxDefaultPosition, wxSize(400, 200),
                                      wxVSCROLL | wxSUNKEN_BORDER | wxALWAYS_SHOW_SB, "panel");
    // One scroll unit is one pixel, so getScroll and setScroll can place the list at any pixel and
    // not just at whole rows.
    listWindow->SetScrollbars(1, 1, 0, 0, 0, 0);
    top->Add(listWindow, 1, wxGROW | wxALL, 5);
    // Rows get their windows as they come near the view.
    for (auto const& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        listWindow->Bind(type, &editchecklist_t::onListScroll, this);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    struct button_t {
        int id;
        char const* label;
        char const* tip;
    };
    for (button_t const& b :
         {button_t{ID_NEW_ITEM, "&New Item", "Insert new item in front of the current one"},
          button_t{ID_CHECK_ALL, "&Check All...", "Mark all items as done, after confirmation"},
          button_t{ID_UNCHECK_ALL, "&Uncheck All...", "Mark all items as not-done, after confirmation"}}) {
        auto* button = new wxButton(this, b.id, wxGetTranslation(b.label));
        button->SetToolTip(wxGetTranslation(b.tip));
        buttons->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
}

// Measures a check box and a text field made only for this, because their sizes depend on the
// platform and font. Later calls return at once. It must run before the first layout, since
// arrangeItemWindows does nothing while itemHeight is not positive.
void editchecklist_t::setBasics() {
    if (itemHeight != -1) return;
    auto* check = new wxCheckBox(listWindow, wxID_ANY, wxString());
    auto* text = new wxTextCtrl(listWindow, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    controlHeight = std::max(check->GetSize().y, text->GetSize().y);
    // Five pixels of margin above and below the tallest control: controls 24 high give a pitch of
    // 34.
    itemHeight = controlHeight + 10;
    // The two controlHeight terms reserve room for the delete button and the grip; the numbers are
    // the gaps between controls and at the edges.
    minItemWidth = check->GetMinSize().x + 10 + text->GetMinSize().x + 5 + controlHeight + 5 + controlHeight + 5;
    listWindow->SetMinSize(wxSize(minItemWidth, 3 * itemHeight));
    check->Destroy();
    text->Destroy();
    // The icon is 10 pixels smaller than the controls but at least half their height: 24 gives
    // max(14, 12) = 14, while 16 gives max(6, 8) = 8.
    int const h = std::max(controlHeight - 10, controlHeight / 2);
    using zuzedozav::type;
    deleteBitmap = pictures::typeIcon(type::gui_trashcan, h, zuzedozav::icontype::grey);
    deleteHoverBitmap = pictures::typeIcon(type::gui_trashcan, h, zuzedozav::icontype::color);
    gripBitmap = pictures::typeIcon(type::gui_grip, controlHeight, zuzedozav::icontype::grey);
}

// Makes the windows at once, unlike a row loaded by _fill, so that the caller can focus the text
// field before any layout. The uuid stays invalid, which is how fetch recognises a new row.
editchecklist_t::item_t editchecklist_t::newItem(wxString const& label, bool complete) {
    item_t row;
    row.name = gui::utf(label);
    row.complete = complete;
    _makeWindows(row);
    return row;
}

// Builds the controls from row.name and row.complete, so both must be set before the call. The
// controls are created in the order in which Tab visits them: check box, text, delete button.
// Position and size are left to arrangeItemWindows.
void editchecklist_t::_makeWindows(item_t& row) {
    row.panel = new wxPanel(listWindow, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER | wxTAB_TRAVERSAL);
    row.panel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    row.check = new wxCheckBox(row.panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0);
    row.check->SetValue(row.complete);
    row.text = new wxTextCtrl(row.panel, wxID_ANY, gui::wx(row.name), wxDefaultPosition, wxDefaultSize,
                              wxWANTS_CHARS);
    // Read back from the field instead of taken from row.name, so that fetch compares the field
    // with itself and sees only what the user changed.
    row.shown = row.text->GetValue();
    row.deleteButton = new wxBitmapButton(row.panel, wxID_ANY, deleteBitmap, wxDefaultPosition, wxDefaultSize, 0);
    row.deleteButton->SetBitmapHover(deleteHoverBitmap);
    row.deleteButton->SetBitmapFocus(deleteHoverBitmap);
    row.deleteButton->SetToolTip(wxGetTranslation("Delete item, with confirmation"));
    row.grip = new wxStaticBitmap(row.panel, wxID_ANY, gripBitmap);
    row.grip->SetToolTip(wxGetTranslation("Click and drag to move item") + "\n" +
                         wxGetTranslation("(Hotkeys: Ctrl+Up, Ctrl+Down)"));

    // The panel receives the rows' events: each handler is one of its own.
    row.check->Bind(wxEVT_SET_FOCUS, &editchecklist_t::onChildFocus, this);
    row.check->Bind(wxEVT_KEY_DOWN, &editchecklist_t::onNonEditKeyEvent, this);
    row.text->Bind(wxEVT_SET_FOCUS, &editchecklist_t::onChildFocus, this);
    row.text->Bind(wxEVT_KEY_DOWN, &editchecklist_t::onEditKeyEvent, this);
    row.deleteButton->Bind(wxEVT_SET_FOCUS, &editchecklist_t::onChildFocus, this);
    row.deleteButton->Bind(wxEVT_KEY_DOWN, &editchecklist_t::onNonEditKeyEvent, this);
    // Only the press is bound to the grip; the rest of the drag reaches the panel through the
    // mouse capture.
    row.grip->Bind(wxEVT_LEFT_DOWN, &editchecklist_t::onGripMouseDown, this);
}

// An index out of range is ignored. The full layout follows because new windows have no place yet
// and must join the Tab order.
void editchecklist_t::realize(int index) {
    if (index < 0 || index >= static_cast<int>(items.size()) || items[index].panel) return;
    _makeWindows(items[index]);
    arrangeItemWindows();
}

// Looks for rows without windows from one screen above the view to one screen below it. With pitch
// 34, a view 200 high and scroll 680, first is 480 / 34 = 14 and last is 1080 / 34 = 31, while
// rows 20 to 25 are in view.
void editchecklist_t::_realizeVisible() {
    if (!listWindow || itemHeight <= 0) return;
    int const s = getScroll();
    realizedAt = s;
    int const h = std::max(listWindow->GetClientSize().y, itemHeight);
    int const first = std::max(0, (s - h) / itemHeight);
    int const last = std::min(static_cast<int>(items.size()) - 1, (s + 2 * h) / itemHeight);
    for (int i = first; i <= last; ++i)
        if (!items[i].panel) {
            // One missing row is enough to stop the loop, as arrangeItemWindows makes the windows
            // for the same range itself.
            arrangeItemWindows();
            return;
        }
}

// Places the check box from the left and the grip and delete button from the right, then gives the
// text field what remains. At width 300 with a check box 16 wide, a grip 24 and a button 30, the
// grip goes to 271, the button to 236, and the text starts at 26 with width 205.
void editchecklist_t::arrangeItemWindows(item_t const& row, int width) {
    // A list not laid out yet can be narrower than a row's buttons: no
    // control is given a width below one pixel.
    width = std::max(width, 1);
    row.panel->SetSize(width, itemHeight);
    int left = 5, right = width - 5;
    wxSize const cs = row.check->GetSize();
    row.check->Move(left, (itemHeight - cs.y) / 2);
    left += cs.x + 5;
    wxSize const gs = row.grip->GetSize();
    row.grip->Move(right - gs.x, (itemHeight - gs.y) / 2);
    right -= gs.x + 5;
    wxSize const bs = row.deleteButton->GetSize();
    row.deleteButton->Move(right - bs.x, (itemHeight - bs.y) / 2);
    right -= bs.x + 5;
    // The vertical offset works out at 5, half of the 10 pixels by which the pitch exceeds the
    // text field's height.
    row.text->SetSize(left, (itemHeight - (itemHeight - 10)) / 2, std::max(right - left, 1), itemHeight - 10);
    row.panel->Refresh();
}

// Makes the missing windows near the view and puts every row that has windows into its slot, index
// times pitch. Call it after each change to the order or number of rows; it keeps the scroll
// position as far as the new length allows.
void editchecklist_t::arrangeItemWindows() {
    if (!listWindow || itemHeight <= 0) return;
    int const s = getScroll();
    // Child windows are positioned relative to the visible area, so the slots computed below are
    // right only while the list is scrolled to the top.
    setScroll(0);
    int const width = std::max(listWindow->GetClientSize().x, minItemWidth);
    int const n = static_cast<int>(items.size());
    // The rows within a screen of the view get their windows; the others
    // only their slots.
    int const h = std::max(listWindow->GetClientSize().y, itemHeight);
    int const first = std::max(0, (s - h) / itemHeight);
    int const last = std::min(n - 1, (s + 2 * h) / itemHeight);
    for (int i = first; i <= last; ++i)
        if (!items[i].panel) _makeWindows(items[i]);
    // The dragged row can be scrolled far from the view, yet onMouseMotion uses its panel without
    // a check.
    if (drag && drag->index >= 0 && drag->index < n && !items[drag->index].panel) _makeWindows(items[drag->index]);
    wxPanel* previous = nullptr;
    for (int i = 0; i < n; ++i) {
        item_t const& row = items[i];
        if (!row.panel) continue;
        arrangeItemWindows(row, width);
        row.panel->Move(0, i * itemHeight);
        // Windows are created in scrolling order and rows can be swapped, so the Tab order is
        // rebuilt to match the display order.
        if (previous) row.panel->MoveAfterInTabOrder(previous);
        previous = row.panel;
    }
    // The virtual size limits how far the list can scroll, so it must be set before the old
    // position is restored.
    listWindow->SetVirtualSize(width, n * itemHeight);
    setScroll(s);
    // Read back instead of copied from s, because a shortened list may not reach the old position.
    realizedAt = getScroll();
    Refresh();
}

// GetViewStart counts in scroll units; the product with the pixels per unit is the pixel offset
// that the rest of the class works with.
int editchecklist_t::getScroll() const {
    if (!listWindow) return 0;
    int x = 0, y = 0, px = 0, py = 0;
    listWindow->GetViewStart(&x, &y);
    listWindow->GetScrollPixelsPerUnit(&px, &py);
    return y * py;
}

void editchecklist_t::setScroll(int y) {
    if (!listWindow) return;
    int px = 0, py = 0;
    listWindow->GetScrollPixelsPerUnit(&px, &py);
    listWindow->Scroll(0, py > 0 ? y / py : 0);
}

// An index in range becomes the current row. Any other value, such as -1, means the row that holds
// the focus, and the old selection stays if no row does. The list then scrolls only if the row
// lies beyond an edge of the view.
void editchecklist_t::setSelectedItem(int index) {
    int const n = static_cast<int>(items.size());
    if (index >= 0 && index < n) {
        selectedItem = index;
    } else {
        wxWindow* const focus = wxWindow::FindFocus();
        if (int const row = _rowOf(focus); row >= 0) selectedItem = row;
    }
    if (selectedItem < 0 || selectedItem >= n || !listWindow) return;
    // The row's slot in unscrolled coordinates (a row may not have windows yet).
    int const top = selectedItem * itemHeight;
    // With pitch 34, row 10 spans 340 to 373; a view 200 high at scroll 0 ends before that, so the
    // list scrolls to 373 - 200 = 173.
    int const bottom = top + itemHeight - 1;
    int const s = getScroll();
    int const h = listWindow->GetClientSize().y;
    if (top < s)
        setScroll(top);
    else if (s + h < bottom)
        setScroll(bottom - h);
    _realizeVisible();
}

// The index must be valid: realize ignores a bad one, but the access after it does not.
void editchecklist_t::_focusText(int index) {
    realize(index);
    items[index].text->SetFocus();
}

void editchecklist_t::_removeRow(int index) {
    // A copy, because the erase destroys the element while its window pointers are still needed
    // below.
    item_t const row = items[index];
    items.erase(items.begin() + index);
    if (!row.panel) return;
    // The row's own handler may still be running: its windows go after it.
    row.panel->Hide();
    wxPanel* const panel = row.panel;
    CallAfter([panel] { panel->Destroy(); });
}

void editchecklist_t::_fill(zuzedozav::typedata::basedata_t const& data,
                            zuzedozav::typedata::extradata_t const* extra) {
    // Must precede the layout, which needs the pitch, and the creation of rows, which needs the
    // bitmaps.
    setBasics();
    auto const& d = dynamic_cast<checklist_t::data_t const&>(data);
    for (checklist_t::itemdata_t const& entry : d.items) {
        item_t row;
        row.uuid = entry.uuid;
        row.name = entry.name;
        row.complete = entry.complete;
        items.push_back(row);
    }
    arrangeItemWindows();
    if (extra) {
        auto const& x = dynamic_cast<checklist_t::extradata_t const&>(*extra);
        if (x.index >= 0 && x.index < static_cast<int>(items.size())) {
            // The wanted row may lie far outside the first screens and have no controls to focus
            // yet.
            realize(x.index);
            if (x.iconColumn)
                items[x.index].check->SetFocus();
            else
                items[x.index].text->SetFocus();
        }
    }
    setSelectedItem(selectedItem);
}

// Rebuilds the record's entries in display order. A row without windows cannot have been edited in
// place, so its stored name and flag are current. A stored entry whose text the user cleared is
// still written, since its uuid is valid.
void editchecklist_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<checklist_t::data_t&>(data);
    d.items.clear();
    for (item_t const& row : items) {
        velmora::u8string name = row.name;
        bool complete = row.complete;
        if (row.panel) {
            wxString const typed = row.text->GetValue();
            if (typed != row.shown) name = gui::utf(typed);
            complete = row.check->GetValue();
        }
        // A row added here and left empty is the place for the next entry,
        // not an entry.
        if (!row.uuid.isValid() && name.empty()) continue;
        d.items.emplace_back(row.uuid, name, complete);
    }
}

// -1 is out of range on purpose: it makes setSelectedItem look up the focused row.
void editchecklist_t::onPostNavigate(wxCommandEvent&) { setSelectedItem(-1); }

void editchecklist_t::onButton(wxCommandEvent& event) {
    int const n = static_cast<int>(items.size());
    switch (event.GetId()) {
    case ID_NEW_ITEM: {
        // The copy in items shares these windows, so row.text remains usable after the insertion.
        item_t const row = newItem(wxString(), false);
        if (items.empty() || selectedItem < 0 || selectedItem >= n)
            items.push_back(row);
        else
            items.insert(items.begin() + selectedItem, row);
        row.text->SetFocus();
        arrangeItemWindows();
        return;
    }
    case ID_CHECK_ALL:
    case ID_UNCHECK_ALL: {
        bool const done = event.GetId() == ID_CHECK_ALL;
        if (!askYes(wxGetTranslation("Confirm"),
                    wxGetTranslation(done ? "Mark all items done?" : "Mark all items not-done?")))
            return;
        for (item_t& row : items) {
            row.complete = done;
            // Rows without windows need only the flag, since _makeWindows sets the check box from
            // it later.
            if (row.check) row.check->SetValue(done);
        }
        return;
    }
    default: break;
    }
    // The fixed ids are handled above, so the sender is now compared with each row's delete
    // button.
    for (int i = 0; i < n; ++i) {
        if (!items[i].deleteButton || event.GetEventObject() != items[i].deleteButton) continue;
        setSelectedItem(i);
        wxString const text = wxGetTranslation("Delete item labeled '") + items[i].text->GetValue() +
                              wxGetTranslation("'?");
        if (!askYes(wxGetTranslation("Confirm delete"), text)) return;
        _removeRow(i);
        arrangeItemWindows();
        // After the removal the same index names the following row, which gets the focus. Only
        // when the last row went does it step back: removing row 2 of 3 leaves 2 rows, so 2
        // becomes 1.
        if (selectedItem >= static_cast<int>(items.size())) --selectedItem;
        if (selectedItem >= 0 && selectedItem < static_cast<int>(items.size())) {
            realize(selectedItem);
            items[selectedItem].deleteButton->SetFocus();
        }
        return;
    }
}

void editchecklist_t::onResize(wxSizeEvent& event) {
    if (listWindow) {
        // The list takes its new size first, so the rows fit it.
        Layout();
        arrangeItemWindows();
        // Keeps the current row in view after the height changed, and moves the selection only if
        // a row has the focus.
        setSelectedItem(-1);
    }
    event.Skip();
}

void editchecklist_t::onListScroll(wxScrollWinEvent& event) {
    event.Skip();
    // The list scrolls only after this handler returns, so the new position is read later.
    CallAfter([this] { _realizeVisible(); });
}

void editchecklist_t::onChildFocus(wxFocusEvent& event) {
    // Posted, not called, so the selection is updated once the focus change is complete.
    if (auto* w = dynamic_cast<wxWindow*>(event.GetEventObject())) gui::postMessage(w, menuid::afterNavigation);
    event.Skip();
}

void editchecklist_t::onNonEditKeyEvent(wxKeyEvent& event) { doOnNonEditKeyEvent(event); }

void editchecklist_t::onEditKeyEvent(wxKeyEvent& event) { doOnEditKeyEvent(event); }

void editchecklist_t::onGripMouseDown(wxMouseEvent& event) { doOnGripMouseDown(event); }

// Left and Right walk between the controls of a check box or button. Text fields use
// doOnEditKeyEvent instead, because there these keys move the caret.
void editchecklist_t::doOnNonEditKeyEvent(wxKeyEvent& event) {
    int const key = event.GetKeyCode();
    if (event.GetModifiers() == wxMOD_NONE && (key == WXK_LEFT || key == WXK_RIGHT)) {
        if (auto* w = dynamic_cast<wxWindow*>(event.GetEventObject()))
            w->Navigate(key == WXK_LEFT ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    doOnChildKeyEvent(event);
}

// Enter goes to the next row's text. On the last row it appends an empty row and goes there, or,
// if the last row is itself empty, removes it and leaves the list, so pressing Enter twice ends
// the typing of entries.
void editchecklist_t::doOnEditKeyEvent(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_RETURN || event.GetModifiers() != wxMOD_NONE) {
        doOnChildKeyEvent(event);
        return;
    }
    _selectSourceRow(event);
    int const n = static_cast<int>(items.size());
    if (n > 0 && selectedItem == n - 1) {
        item_t const& last = items[selectedItem];
        bool const empty = last.text ? last.text->GetValue().empty() : last.name.empty();
        if (empty) {
            int const i = selectedItem;
            // The focus must leave before the row goes, because _removeRow hides the window that
            // holds it.
            Navigate(wxNavigationKeyEvent::IsForward);
            _removeRow(i);
            arrangeItemWindows();
            // With i the old last index, selectedItem + 1 now equals the row count, so the step
            // below is not taken.
            selectedItem = i - 1;
        } else {
            items.push_back(newItem(wxString(), false));
            arrangeItemWindows();
        }
    }
    if (selectedItem + 1 < static_cast<int>(items.size())) {
        setSelectedItem(selectedItem + 1);
        _focusText(selectedItem);
    }
}

// The grip and the row's panel are not matched, and a null control gives -1.
int editchecklist_t::_rowOf(wxObject const* control) const {
    for (int i = 0; control && i < static_cast<int>(items.size()); ++i) {
        item_t const& row = items[i];
        if (row.panel && (control == row.check || control == row.text || control == row.deleteButton)) return i;
    }
    return -1;
}

void editchecklist_t::_selectSourceRow(wxKeyEvent const& event) {
    // The selection follows the focus through a posted message, which can
    // still be queued behind keys typed right after a click.
    if (int const row = _rowOf(event.GetEventObject()); row >= 0) selectedItem = row;
}

void editchecklist_t::doOnChildKeyEvent(wxKeyEvent& event) {
    _selectSourceRow(event);
    int const key = event.GetKeyCode();
    int const mods = event.GetModifiers();
    int const n = static_cast<int>(items.size());
    if ((key == WXK_UP || key == WXK_DOWN) && (mods == wxMOD_NONE || mods == wxMOD_CONTROL)) {
        int const step = key == WXK_UP ? -1 : 1;
        // With 3 rows, Down works from rows 0 and 1 and Up from 1 and 2; at the ends the key is
        // passed on.
        bool const inside = step < 0 ? selectedItem > 0 && selectedItem < n
                                     : selectedItem >= 0 && selectedItem < n - 1;
        if (inside && mods == wxMOD_NONE) {
            int const to = selectedItem + step;
            // The neighbour needs its windows before one of its controls can take the focus.
            realize(to);
            item_t const& from = items[selectedItem];
            item_t const& next = items[to];
            wxObject* const source = event.GetEventObject();
            if (from.panel && source == from.check)
                next.check->SetFocus();
            else if (from.panel && source == from.text)
                next.text->SetFocus();
            else if (from.panel && source == from.deleteButton)
                next.deleteButton->SetFocus();
            return;
        }
        if (inside) {
            // The swap carries the window pointers along, so the focus stays in the same control
            // while its row moves.
            std::swap(items[selectedItem], items[selectedItem + step]);
            selectedItem += step;
            arrangeItemWindows();
            return;
        }
    }
    event.Skip();
}

void editchecklist_t::doOnGripMouseDown(wxMouseEvent& event) {
    event.Skip();
    // A second press during a drag must not replace the row being dragged.
    if (drag) return;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        item_t const& row = items[i];
        if (!row.grip || event.GetEventObject() != row.grip) continue;
        wxPoint const at = ScreenToClient(row.grip->ClientToScreen(event.GetPosition()));
        // Pressing at panel y 60 on a row whose top is 34 stores 26; a pointer at 100 then puts
        // the row's top at 74.
        drag.emplace(i, at.y - row.panel->GetPosition().y);
        if (!HasCapture()) CaptureMouse();
        return;
    }
}

// Moves the dragged row with the pointer and swaps it with a neighbour once it passes half a
// pitch, at most one place per event. Unscrolled with pitch 34, row 1 moves up when y is below 0 +
// 17 and down when y is above 68 - 17 = 51.
void editchecklist_t::onMouseMotion(wxMouseEvent& event) {
    event.Skip();
    if (!drag) return;
    int const n = static_cast<int>(items.size());
    // A reference, so the steps below also move the index kept in drag.
    int& index = drag->index;
    int const y = event.GetPosition().y - drag->offset;
    items[index].panel->Move(0, y);
    int const s = getScroll();
    // Where a row's window stands in the list (its slot when it has none).
    auto topOf = [&](int i) { return items[i].panel ? items[i].panel->GetPosition().y : i * itemHeight - s; };
    if (index > 0 && y < topOf(index - 1) + itemHeight / 2) {
        std::swap(items[index], items[index - 1]);
        --index;
        arrangeItemWindows();
        // The layout has just put the dragged row into its slot, so it is returned to the pointer.
        items[index].panel->Move(0, y);
    } else if (index < n - 1 && y > topOf(index + 1) - itemHeight / 2) {
        std::swap(items[index], items[index + 1]);
        ++index;
        arrangeItemWindows();
        items[index].panel->Move(0, y);
    }
    // Speed is a percentage that grows with the distance past the edge: with pitch 34, 34 pixels
    // above gives -3400 / 68 = -50.
    int const yl = listWindow->ScreenToClient(ClientToScreen(event.GetPosition())).y;
    int const hl = listWindow->GetClientSize().y;
    if (yl < 0)
        scrollSpeed = yl * 100 / (2 * itemHeight);
    else if (yl > hl)
        scrollSpeed = (yl - hl) * 100 / (2 * itemHeight);
    else
        scrollSpeed = 0;
}

void editchecklist_t::onMouseUp(wxMouseEvent&) { ungrab(); }

void editchecklist_t::onMouseCaptureLost(wxMouseCaptureLostEvent&) { ungrab(); }

// Ends a drag for both a released button and a lost capture; without a drag it does nothing. The
// layout then moves the row from the pointer into its slot.
void editchecklist_t::ungrab() {
    if (!drag) return;
    // Copied first, because the reset destroys the drag state that holds it.
    int const index = drag->index;
    drag.reset();
    if (HasCapture()) ReleaseMouse();
    arrangeItemWindows();
    scrollSpeed = 0;
    // The dropped row is current at once, whether or not the focus moves.
    selectedItem = index;
    if (index >= 0 && index < static_cast<int>(items.size()) && items[index].panel) items[index].panel->SetFocus();
}

// Scrolls while a drag is held past the edge, then makes up for scrolling that came without one of
// the bound scroll events.
void editchecklist_t::onTick() {
    if (scrollSpeed != 0) {
        int const limited = std::clamp(scrollSpeed, -100, 100);
        // With pitch 34 the full step is 10 pixels per tick; speed 50 gives 5, and speeds under 10
        // round to 0.
        int const step = itemHeight * 3 / 10;
        setScroll(getScroll() + limited * step / 100);
    }
    if (listWindow && getScroll() != realizedAt) _realizeVisible();
}
