/*
 * Shows a record's contact entries as editable rows and writes them back. `_fill` makes a row for
 * each entry of a known kind and puts the others in `mKept`; `fetch` rebuilds the record's list
 * from both. Handlers find a row by dividing a window's id by 4, so the order of `mRows`, the
 * order in `mListSizer` and the ids must change together. Adding, deleting, key moves and drags
 * all end in `_moveSelected`, which lays the list out again and brings the selected row into view.
 * `onTick` scrolls during a drag and repeats that visibility check a little later.
 */
#include "dialogs/epanel_contactinfo.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "gui/combotab.h"
#include "gui/menuid.h"
#include "gui/prompt.h"
#include "gui/wxstring.h"
#include "pictures/typeicons.h"
#include "signals.h"
#include "zuzedozav/type.h"

using zuzedozav::typedata::parts::contactinfo_t;

namespace {

// Upper limit, in pixels, for the label column that `_fill` sets: a widest label of 130 gives 130,
// one of 240 gives 200.
constexpr int cMaxLabelWidth = 200;

// The menu's entries, in its order.
struct kind_t {
    int id;
    char const* label;
    contactinfo_t::item_t (*make)();
};
// `newMenu` and `onAddNew` both read this table, so a new kind needs one line here, and an
// EVT_MENU line below to get its click to `onAddNew`.
kind_t const kinds[] = {
    {menuid::contactNewAddress, "&Address", &contactinfo_t::newaddr},
    {menuid::contactNewEmail, "&Email", &contactinfo_t::newemail},
    {menuid::contactNewIM, "&IM", &contactinfo_t::newim},
    {menuid::contactNewPhone, "&Phone/Fax", &contactinfo_t::newphone},
    {menuid::contactNewWebsite, "&Website", &contactinfo_t::newwebsite},
};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(epanel_contactinfo_t, wxPanel);

// The table is searched from the top, so ID_NEW must stand before the wxID_ANY entry; the other
// way round, a click on "&New..." would go to the delete handler. The rows' delete buttons have
// changing ids, hence the catch-all.
wxBEGIN_EVENT_TABLE(epanel_contactinfo_t, wxPanel)
    EVT_BUTTON(epanel_contactinfo_t::ID_NEW, epanel_contactinfo_t::onNewContactInfo)
    EVT_BUTTON(wxID_ANY, epanel_contactinfo_t::onDeleteContactButton)
    EVT_MOTION(epanel_contactinfo_t::onMouseMotion)
    EVT_LEFT_UP(epanel_contactinfo_t::onMouseUp)
    EVT_MOUSE_CAPTURE_LOST(epanel_contactinfo_t::onMouseCaptureLost)
    EVT_MENU(menuid::contactNewAddress, epanel_contactinfo_t::onAddNew)
    EVT_MENU(menuid::contactNewEmail, epanel_contactinfo_t::onAddNew)
    EVT_MENU(menuid::contactNewIM, epanel_contactinfo_t::onAddNew)
    EVT_MENU(menuid::contactNewPhone, epanel_contactinfo_t::onAddNew)
    EVT_MENU(menuid::contactNewWebsite, epanel_contactinfo_t::onAddNew)
wxEND_EVENT_TABLE()

epanel_contactinfo_t::epanel_contactinfo_t() { Init(); }

epanel_contactinfo_t::epanel_contactinfo_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size,
                                           long style) {
    // `Init` must come first: `CreateControls` stores its windows in fields that `Init` sets to
    // null.
    Init();
    Create(parent, id, pos, size, style);
}

epanel_contactinfo_t::~epanel_contactinfo_t() {
    // The tick must not reach a half-destroyed panel.
    mTick.disconnect();
    // A window must not be destroyed while it holds the mouse capture, which it does if the panel
    // closes in the middle of a drag.
    if (HasCapture()) ReleaseMouse();
}

bool epanel_contactinfo_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size,
                                  long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void epanel_contactinfo_t::Init() {
    mNewButton = nullptr;
    mList = nullptr;
    mListSizer = nullptr;
    mControlHeight = 0;
    // -1 means "not measured yet"; `setBasics` tests it to run its body once.
    mPitch = -1;
    mLabelMinWidth = 0;
    mLabelWidth = 0;
    mMinListWidth = 0;
    mSelected = 0;
    mVisibleCountdown = 0;
    mSizedOnce = false;
    mScrollSpeed = 0;
    mDrag.reset();
    mTick = tick10.connect([this] { onTick(); });
}

void epanel_contactinfo_t::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    top->Add(header, 0, wxGROW | wxALL, 5);
    header->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Contact Information:")), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // This spacer has proportion 1, so it takes the spare width and pushes the button to the right
    // edge.
    header->Add(5, 5, 1, wxALL, 5);
    mNewButton = new wxButton(this, ID_NEW, wxGetTranslation("&New..."), wxDefaultPosition, wxDefaultSize,
                              wxBU_EXACTFIT);
    mNewButton->SetToolTip(wxGetTranslation("Add a new Contact Info field"));
    header->Add(mNewButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    mList = new wxScrolledWindow(this, ID_LIST, wxDefaultPosition, wxSize(100, 100),
                                 wxVSCROLL | wxSUNKEN_BORDER | wxTAB_TRAVERSAL, "panel");
    // One scroll unit is 10 pixels; `getScroll` and `setScroll` convert between units and pixels.
    mList->SetScrollbars(10, 10, 0, 0);
    mListSizer = new wxBoxSizer(wxVERTICAL);
    mList->SetSizer(mListSizer);
    mList->FitInside();
    top->Add(mList, 1, wxGROW, 0);
}

wxMenu* epanel_contactinfo_t::newMenu() {
    auto* menu = new wxMenu;
    for (kind_t const& k : kinds) menu->Append(k.id, wxGetTranslation(k.label));
    return menu;
}

// Measures two throwaway controls to get the sizes that rows are built from, and loads the icons.
// It has to run before the first `_newItem`, which uses the label width and the bitmaps; later
// calls return at once.
void epanel_contactinfo_t::setBasics() {
    if (mPitch != -1) return;
    auto* combo = new wxComboBox(mList, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_DROPDOWN);
    auto* text = new wxTextCtrl(mList, wxID_ANY, wxString());
    mControlHeight = std::max(combo->GetSize().y, text->GetSize().y);
    mPitch = mControlHeight + 10;
    mLabelMinWidth = combo->GetMinSize().x;
    mLabelWidth = mLabelMinWidth;
    // Label plus 10, the wider of the two minimum widths for the value, then one square of the
    // control height each for the button and the grip, with gaps of 5. With label 80, text 100 and
    // height 24: 90 + 100 + 5 + 24 + 5 + 24 + 5 = 253.
    mMinListWidth = (mLabelMinWidth + 10) + std::max(text->GetMinSize().x, combo->GetMinSize().x) + 5 +
                    mControlHeight + 5 + mControlHeight + 5;
    mList->SetMinSize(wxSize(mMinListWidth, 3 * mPitch));
    combo->Destroy();
    text->Destroy();
    // The icon is 10 pixels smaller than the control, but not less than half of it: a height of 30
    // gives 20, a height of 16 gives 8 and not 6.
    int const s = std::max(mControlHeight - 10, mControlHeight / 2);
    using zuzedozav::type;
    mDeleteBitmap = pictures::typeIcon(type::gui_trashcan, s, zuzedozav::icontype::grey);
    mDeleteHoverBitmap = pictures::typeIcon(type::gui_trashcan, s, zuzedozav::icontype::color);
    mGripBitmap = pictures::typeIcon(type::gui_grip, mControlHeight, zuzedozav::icontype::grey);
    mSelected = 0;
}

// Only builds the row's windows. The caller must put the result in `mRows` and in `mListSizer` at
// position `index`, because the ids are computed from it: index 2 gives ids 8 to 11.
epanel_contactinfo_t::item_t epanel_contactinfo_t::_newItem(int index, entry_t const& entry) {
    item_t row(entry);
    row.panel = new wxPanel(mList, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                            "panel");
    row.panel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    row.panel->SetSizer(sizer);

    wxArrayString choices;
    for (wxString const& c : entry.choices) choices.Add(c);
    row.label = new wxComboBox(row.panel, 4 * index, gui::wx(entry.label), wxDefaultPosition,
                               wxSize(mLabelWidth, -1), choices, wxCB_DROPDOWN);
    // Tab goes from the label to the value.
    gui::tabPastButton(row.label);
    row.value = new wxTextCtrl(row.panel, 4 * index + 1, wxString());
    editfamily::setLimited(row.value, gui::wx(entry.value));
    auto* remove = new wxBitmapButton(row.panel, 4 * index + 2, mDeleteBitmap);
    remove->SetBitmapHover(mDeleteHoverBitmap);
    remove->SetBitmapFocus(mDeleteHoverBitmap);
    remove->SetToolTip(wxGetTranslation("Delete item, with confirmation"));
    auto* grip = new wxStaticBitmap(row.panel, 4 * index + 3, mGripBitmap);
    grip->SetToolTip(wxGetTranslation("Click and drag to move item\n(Hotkeys: Ctrl+Up, Ctrl+Down)"));
    sizer->Add(row.label, 0, wxALIGN_CENTER_VERTICAL, 0);
    sizer->Add(row.value, 1, wxALIGN_CENTER_VERTICAL, 0);
    sizer->Add(remove, 0, wxALIGN_CENTER_VERTICAL, 0);
    sizer->Add(grip, 0, wxALIGN_CENTER_VERTICAL, 0);
    row.shownLabel = row.label->GetValue();
    row.shownValue = row.value->GetValue();

    // Key and focus events do not travel up to parent windows, so each control is bound on its
    // own.
    for (wxWindow* w : {static_cast<wxWindow*>(row.label), static_cast<wxWindow*>(row.value),
                        static_cast<wxWindow*>(remove)}) {
        thisConnect(w, wxEVT_KEY_DOWN, &epanel_contactinfo_t::onChildKeyEvent);
        thisConnect(w, wxEVT_SET_FOCUS, &epanel_contactinfo_t::onChildFocus);
    }
    // Only the press is bound on the grip; motion and release reach the panel itself through the
    // mouse capture taken in `onGripMouseDown`.
    thisConnect(grip, wxEVT_LEFT_DOWN, &epanel_contactinfo_t::onGripMouseDown);

    row.panel->Layout();
    // The value box may not shrink below the label's width; the second `Layout` applies this new
    // minimum.
    row.value->SetMinSize(wxSize(std::max(row.label->GetSize().x, row.value->GetMinSize().x),
                                 row.value->GetSize().y));
    row.panel->Layout();
    return row;
}

void epanel_contactinfo_t::_fill(zuzedozav::typedata::basedata_t const& data,
                                 zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<contactinfo_t::data_t const&>(data);
    setBasics();
    for (std::size_t k = 0; k < d.items.size(); ++k) {
        entry_t const& entry = d.items[k];
        // A row's edits would be lost on an entry the writer keeps as it came.
        if (!entry.isKnownKind()) {
            // The place saved is the one in the record's list, counting entries with and without
            // rows, and places are stored in rising order; `fetch` depends on both.
            mKept.emplace_back(k, entry);
            continue;
        }
        // The index is the row count, not `k`, as skipped entries take no ids: if entry 2 is
        // skipped, entry 3 becomes row 2.
        item_t const row = _newItem(static_cast<int>(mRows.size()), entry);
        mRows.push_back(row);
        mListSizer->Add(row.panel, 0, wxGROW, 0);
    }
    Layout();
    // All labels get one common width, the widest found between the measured minimum and the cap,
    // so that the value boxes line up.
    mLabelWidth = mLabelMinWidth;
    for (item_t const& row : mRows) mLabelWidth = std::max(mLabelWidth, row.label->GetSize().x);
    mLabelWidth = std::min(mLabelWidth, cMaxLabelWidth);
    for (item_t const& row : mRows) row.label->SetMinSize(wxSize(mLabelWidth, row.label->GetSize().y));

    // Room for the scroll bar is included, so that it does not take width from the rows when it
    // appears.
    int width = mListSizer->GetMinSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    int height = mList->GetMinSize().y;
    // The first fill asks for at least three and a half rows: a pitch of 33 gives 99 + 16 = 115
    // pixels. Later fills keep the height already set.
    if (!mSizedOnce) height = std::max(height, 3 * mPitch + mPitch / 2);
    mSizedOnce = true;
    // Never narrower than one row needs, also with no rows yet.
    mList->SetMinSize(wxSize(std::max(width, mMinListWidth), height));
    mList->FitInside();
    // Minimum sizes are passed outwards, list first, then this panel, then its parent, since each
    // sizer computes its own from its children's.
    SetMinSize(GetSizer()->GetMinSize());
    if (GetParent() && GetParent()->GetSizer()) GetParent()->SetMinSize(GetParent()->GetSizer()->GetMinSize());
}

// Rebuilds the list in the current row order, then inserts the kept entries by rising place. From
// A, X, B, Y with X and Y kept at 1 and 3, the rows give A, B; X goes in at 1, then Y at 3, which
// restores the order. With both rows deleted, the places are cut to 0 and 1.
void epanel_contactinfo_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<contactinfo_t::data_t&>(data);
    d.items.clear();
    for (item_t const& row : mRows) {
        entry_t entry = row.entry;
        wxString const label = row.label->GetValue();
        wxString const value = row.value->GetValue();
        if (label != row.shownLabel) entry.label = gui::utf(label);
        if (value != row.shownValue) entry.value = gui::utf(value);
        d.items.push_back(entry);
    }
    // Back at their places, as far as the list now reaches.
    for (auto const& [place, entry] : mKept)
        d.items.insert(d.items.begin() + static_cast<std::ptrdiff_t>(std::min(place, d.items.size())), entry);
}

void epanel_contactinfo_t::onNewContactInfo(wxCommandEvent&) {
    wxMenu* menu = newMenu();
    // `PopupMenu` returns once the menu has closed and does not take ownership, so the delete
    // belongs after it.
    PopupMenu(menu, mNewButton->GetRect().GetBottomLeft());
    delete menu;
}

void epanel_contactinfo_t::onAddNew(wxCommandEvent& event) {
    for (kind_t const& k : kinds)
        if (k.id == event.GetId()) {
            _newItemFromUser(k.make());
            return;
        }
}

void epanel_contactinfo_t::_newItemFromUser(entry_t const& entry) {
    // Needed here too, for a panel where a row is added before any fill.
    setBasics();
    // Taken before the push, so that it is the new row's index.
    mSelected = static_cast<int>(mRows.size());
    item_t const row = _newItem(mSelected, entry);
    mRows.push_back(row);
    mListSizer->Add(row.panel, 0, wxGROW, 0);
    _moveSelected(0);
    // The label is the kind's own until the user picks another; what is
    // typed next is the value.
    row.value->SetFocus();
}

void epanel_contactinfo_t::onDeleteContactButton(wxCommandEvent& event) {
    int const index = event.GetId() / 4;
    // A negative id must be caught by itself, since -1 / 4 is 0 in C++ and would point at the
    // first row. The upper check drops buttons that belong to no row.
    if (event.GetId() < 0 || index >= static_cast<int>(mRows.size())) return;
    wxString const text = wxGetTranslation("Delete item labeled '") + mRows[index].label->GetValue() +
                          wxGetTranslation("'?");
    if (gui::prompt().ask(nullptr, wxGetTranslation("Confirm delete"), text, wxYES_NO, wxICON_QUESTION) != wxYES)
        return;
    // A copy, because the erase below removes the element; the window pointers in it stay valid.
    item_t const row = mRows[index];
    mRows.erase(mRows.begin() + index);
    mListSizer->Detach(row.panel);
    // The clicked button's own handler is still running: its row goes after it.
    row.panel->Hide();
    // The lambda holds just the window pointer, as `row` is gone by the time it runs.
    wxPanel* const panel = row.panel;
    CallAfter([panel] { panel->Destroy(); });
    // After the erase, `index` is the row that followed the deleted one. Each later row drops by 4
    // ids: with row 1 deleted, ids 8 to 11 become 4 to 7.
    for (std::size_t j = index; j < mRows.size(); ++j)
        for (wxSizerItem* child : mRows[j].panel->GetSizer()->GetChildren())
            if (wxWindow* w = child->GetWindow()) w->SetId(w->GetId() - 4);
    // The selection stays at its index unless that is now past the end; with no rows left it is
    // -1, which `_ensureSelectedIsVisible` accepts.
    mSelected = std::min(mSelected, static_cast<int>(mRows.size()) - 1);
    if (mSelected < 0)
        mNewButton->SetFocus();
    else
        mRows[mSelected].panel->SetFocus();
    _moveSelected(0);
}

// Keeps `mSelected` on the row that has the focus, which is the row the hotkeys move. `Skip` lets
// the control do its own focus handling.
void epanel_contactinfo_t::onChildFocus(wxFocusEvent& event) {
    if (auto* w = dynamic_cast<wxWindow*>(event.GetEventObject())) mSelected = w->GetId() / 4;
    event.Skip();
}

// A handled move is not skipped, so the combo box does not also act on the arrow key. Other keys,
// and a move past either end, go on to the control. Ctrl must be the only modifier held.
void epanel_contactinfo_t::onChildKeyEvent(wxKeyEvent& event) {
    int const key = event.GetKeyCode();
    if (event.GetModifiers() == wxMOD_CONTROL) {
        if (key == WXK_UP && mSelected > 0 && mSelected < static_cast<int>(mRows.size())) {
            _moveSelected(-1);
            return;
        }
        if (key == WXK_DOWN && mSelected >= 0 && mSelected < static_cast<int>(mRows.size()) - 1) {
            _moveSelected(1);
            return;
        }
    }
    event.Skip();
}

// Moves the selected row by one place, or with 0 only lays out again. The caller must make sure
// that the target index exists. For rows A, B, C with B selected, -1 gives B, A, C in `mRows` and
// in the sizer, swaps the ids of A and B, and leaves B selected at 0.
void epanel_contactinfo_t::_moveSelected(int direction) {
    if (std::abs(direction) > 1) throw std::logic_error("abs(direction) <= 1");
    if (direction != 0) {
        int const from = mSelected, to = mSelected + direction;
        std::swap(mRows[from], mRows[to]);
        wxPanel* const moved = mRows[to].panel;
        wxSizerItem* const slot = mListSizer->GetItem(moved);
        // Read before `Detach`, which deletes the sizer item.
        int const proportion = slot->GetProportion(), flag = slot->GetFlag(), border = slot->GetBorder();
        mListSizer->Detach(moved);
        mListSizer->Insert(to, moved, proportion, flag, border);
        wxSizerItemList& a = mRows[to].panel->GetSizer()->GetChildren();
        wxSizerItemList& b = mRows[from].panel->GetSizer()->GetChildren();
        for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end(); ++i, ++j) {
            wxWindow* wa = (*i)->GetWindow();
            wxWindow* wb = (*j)->GetWindow();
            if (!wa || !wb) continue;
            int const id = wa->GetId();
            wa->SetId(wb->GetId());
            wb->SetId(id);
        }
        mSelected = to;
    }
    // Layout is done with the list scrolled to its origin, then the old view start is restored;
    // both calls work in scroll units, so no conversion is needed.
    wxPoint const start = mList->GetViewStart();
    mList->Scroll(0, 0);
    mList->FitInside();
    mList->Layout();
    mList->Scroll(start);
    _ensureSelectedIsVisible();
    // `onTick` counts this down and checks visibility once more on the third tick without
    // auto-scroll.
    mVisibleCountdown = 3;
}

// Compares row and view in unscrolled pixels and scrolls just as far as needed. At scroll 0 with a
// view height of 100, a row with top 111 and height 30 has its bottom at 140, so the list scrolls
// to 40.
void epanel_contactinfo_t::_ensureSelectedIsVisible() {
    if (mSelected < 0 || mSelected >= static_cast<int>(mRows.size())) return;
    wxRect const rect = mRows[mSelected].panel->GetRect();
    int const top = mList->CalcUnscrolledPosition(rect.GetTopLeft()).y;
    int const s = getScroll();
    int const h = mList->GetClientSize().y;
    int const bottom = top + rect.GetHeight() - 1;
    if (top < s)
        setScroll(top);
    else if (bottom > s + h)
        setScroll(bottom - h);
}

int epanel_contactinfo_t::getScroll() const {
    if (!mList) return 0;
    int x = 0, y = 0, px = 0, py = 0;
    mList->GetViewStart(&x, &y);
    mList->GetScrollPixelsPerUnit(&px, &py);
    return y * py;
}

void epanel_contactinfo_t::setScroll(int y) {
    if (!mList) return;
    int px = 0, py = 0;
    mList->GetScrollPixelsPerUnit(&px, &py);
    // Rounds down to whole units: 47 pixels become 4 units. A unit of 0 would divide by zero,
    // hence the test.
    mList->Scroll(0, py > 0 ? y / py : 0);
}

void epanel_contactinfo_t::onGripMouseDown(wxMouseEvent& event) {
    event.Skip();
    if (mDrag) return;
    auto* grip = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!grip) return;
    int const index = grip->GetId() / 4;
    if (grip->GetId() < 0 || index >= static_cast<int>(mRows.size())) return;
    mSelected = index;
    // The press is converted to panel coordinates because captured motion events arrive in them. A
    // press at 150 on a row at 60 gives offset 90, so a pointer at 160 puts the row at 70.
    wxPoint const at = ScreenToClient(grip->ClientToScreen(event.GetPosition()));
    mDrag.emplace(at.y - mRows[index].panel->GetPosition().y);
    if (!HasCapture()) CaptureMouse();
}

// Moves the dragged row with the pointer and swaps it with a neighbour after half a row. With rows
// of height 30 at 30, 60 and 90, the middle one moves up when its top is below 45 and down when it
// is above 75.
void epanel_contactinfo_t::onMouseMotion(wxMouseEvent& event) {
    event.Skip();
    if (!mDrag || mSelected < 0 || mSelected >= static_cast<int>(mRows.size())) return;
    int const n = static_cast<int>(mRows.size());
    int const top = event.GetPosition().y - mDrag->offset;
    mRows[mSelected].panel->Move(0, top);
    // One move at most; it lays the rows out again until the next motion
    // puts the dragged one back under the pointer.
    bool moved = false;
    if (mSelected > 0) {
        wxRect const above = mRows[mSelected - 1].panel->GetRect();
        if (top < above.y + above.height / 2) {
            _moveSelected(-1);
            moved = true;
        }
    }
    if (!moved && mSelected < n - 1) {
        wxRect const below = mRows[mSelected + 1].panel->GetRect();
        if (top > below.y - below.height / 2) _moveSelected(1);
    }
    int const y = mList->ScreenToClient(ClientToScreen(event.GetPosition())).y;
    int const hc = mList->GetClientSize().y;
    // The speed is the distance past the list's edge in percent of two rows: with a pitch of 33,
    // 33 pixels above gives -50. It is kept between motions, so the list goes on scrolling while
    // the pointer rests outside.
    if (y < 0)
        mScrollSpeed = y * 100 / (2 * mPitch);
    else if (y > hc)
        mScrollSpeed = (y - hc) * 100 / (2 * mPitch);
    else
        mScrollSpeed = 0;
}

void epanel_contactinfo_t::onMouseUp(wxMouseEvent&) { ungrab(); }

// wxWidgets requires a window that captures the mouse to handle this event; the drag then ends as
// on a release.
void epanel_contactinfo_t::onMouseCaptureLost(wxMouseCaptureLostEvent&) { ungrab(); }

// Ends a drag, and does nothing without one. `mDrag` is cleared before the capture is released, so
// an event caused by the release finds no drag. The final `_moveSelected(0)` puts the row back in
// its slot.
void epanel_contactinfo_t::ungrab() {
    if (!mDrag) return;
    if (mSelected >= 0 && mSelected < static_cast<int>(mRows.size())) mRows[mSelected].panel->SetFocus();
    mDrag.reset();
    if (HasCapture()) ReleaseMouse();
    mScrollSpeed = 0;
    _moveSelected(0);
}

// Auto-scroll comes first and holds the countdown, as bringing the selected row into view would
// work against it. The speed is limited to 100 percent of three tenths of a row: with a pitch of
// 40, a speed of 250 asks for 12 pixels per tick.
void epanel_contactinfo_t::onTick() {
    if (mScrollSpeed != 0) {
        int const limited = std::clamp(mScrollSpeed, -100, 100);
        setScroll(getScroll() + limited * (mPitch * 3 / 10) / 100);
    } else if (mVisibleCountdown > 0) {
        if (--mVisibleCountdown == 0) _ensureSelectedIsVisible();
    }
}
