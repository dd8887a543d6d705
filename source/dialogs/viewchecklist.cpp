/*
 * Shows a checklist as scrolled rows and opens the editor at the row that is double-clicked.
 * _fill() copies the entries into allItems; refill() builds the rows from that copy and records in
 * shownItems which entry each row stands for. rewrap() then fits the texts to the width, again
 * after every resize. Row r must stay entry r of shownItems, because both rewrapping and the
 * double click rely on it. Each row window also carries a pushed handler that must be popped
 * before the window goes.
 */
#include "dialogs/viewchecklist.h"

#include <climits>

#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/generic/statbmpg.h>
#include <wx/generic/stattextg.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "dialogs/viewframe.h"
#include "gui/wxstring.h"
#include "pictures/typeicons.h"
#include "zuzedozav/type.h"

// --- the scrolled area ---

wxScrolledWindowWithFocus::wxScrolledWindowWithFocus(wxWindow* parent, wxWindowID id, wxPoint const& pos,
                                                     wxSize const& size, long style) {
    Create(parent, id, pos, size, style, "scrolledWindow");
}

bool wxScrolledWindowWithFocus::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size,
                                       long style, wxString const& name) {
    bool const made = wxScrolledWindow::Create(parent, id, pos, size, style, name);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    // Sets the scroll step, 10 pixels vertically, with an empty range; the real range comes from
    // FitInside() in rewrap().
    SetScrollbars(1, 10, 0, 0, 0, 0, true);
    return made;
}

// --- the rows' notifier ---

wxBEGIN_EVENT_TABLE(itemnotifier_t, wxEvtHandler)
    EVT_LEFT_DCLICK(itemnotifier_t::onItemSelected)
wxEND_EVENT_TABLE()

void itemnotifier_t::onItemSelected(wxMouseEvent& event) {
    // A mouse event normally stays with its window. Raising the propagation level lets it climb,
    // and Skip() keeps it from counting as handled here; both are needed. The event object remains
    // the row control, by which the panel finds the row.
    event.ResumePropagation(INT_MAX);
    event.Skip();
}

// --- the panel ---

wxIMPLEMENT_DYNAMIC_CLASS(viewchecklist_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewchecklist_t, wxPanel)
    EVT_CHECKBOX(viewchecklist_t::ID_HIDE_COMPLETED, viewchecklist_t::onShowHideCompleted)
    EVT_LEFT_DCLICK(viewchecklist_t::onItemSelected)
wxEND_EVENT_TABLE()

viewchecklist_t::viewchecklist_t() { Init(); }

viewchecklist_t::viewchecklist_t(wxWindow* parent, wxWindowID id, wxString const& caption, wxPoint const& pos,
                                 wxSize const& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

viewchecklist_t::~viewchecklist_t() {
    // The toolkit wants no pushed handler on a window it destroys, and the
    // rows go with the base destructors: pop them now.
    _popNotifiers();
}

bool viewchecklist_t::Create(wxWindow* parent, wxWindowID id, wxString const&, wxPoint const& pos,
                             wxSize const& size, long style) {
    // The panel still handles what reaches it; only events it leaves unhandled are kept from its
    // own parents.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewchecklist_t::Init() {
    scroller = nullptr;
    rowGrid = nullptr;
}

void viewchecklist_t::CreateControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    scroller = new wxScrolledWindowWithFocus(this, ID_SCROLLER, wxDefaultPosition, wxSize(400, 200),
                                             wxVSCROLL | wxBORDER_SUNKEN);
    sizer->Add(scroller, 1, wxEXPAND | wxALL | wxFIXED_MINSIZE, 5);
    rowGrid = new wxFlexGridSizer(0, 2, 0, 0);
    rowGrid->AddGrowableCol(1, 0);
    scroller->SetSizer(rowGrid);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(bottom, 0, wxALIGN_RIGHT | wxALL, 5);
    auto* hide = new wxCheckBox(this, ID_HIDE_COMPLETED, _("&Hide Completed"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "check");
    hide->SetValue(false);
    bottom->Add(hide, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Connected once the grid is in place, since a size event leads to rewrap(), which uses it.
    scroller->Connect(ID_SCROLLER, wxEVT_SIZE, wxSizeEventHandler(viewchecklist_t::onSize), nullptr, this);
    int const h = GetTextExtent("X").GetHeight();
    // A quarter more than the text height, in whole pixels: 16 gives 20, 15 gives 18.
    iconSize = h + h / 4;
    scroller->SetFocus();
}

void viewchecklist_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::checklist_t::data_t const&>(data);
    allItems = d.items;
    // False matches the box, which CreateControls() leaves unticked.
    refill(false);
}

// PopEventHandler(true) also deletes the notifier. The list is emptied on the way, so a repeated
// call does nothing.
void viewchecklist_t::_popNotifiers() {
    while (!notifiedWindows.empty()) {
        notifiedWindows.back()->PopEventHandler(true);
        notifiedWindows.pop_back();
    }
}

void viewchecklist_t::refill(bool hideCompleted) {
    // Once per refill; the catalogue caches them.
    wxBitmap const done = pictures::typeIcon(0xFFFF0027u, iconSize, zuzedozav::icontype::color);
    wxBitmap const open = pictures::typeIcon(0xFFFF0028u, iconSize, zuzedozav::icontype::color);
    // Has to come before Clear(true), which destroys the row windows these handlers sit on.
    _popNotifiers();
    rowGrid->Clear(true);
    shownItems.clear();
    int const border = wxSizerFlags::GetDefaultBorder();
    for (itemdata_t const& entry : allItems) {
        if (hideCompleted && entry.complete) continue;
        // One entry here goes with two grid cells below, so row r fills cells 2r and 2r + 1.
        shownItems.push_back(entry);
        auto* picture = new wxGenericStaticBitmap(scroller, wxID_ANY, entry.complete ? done : open,
                                                  wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
        picture->PushEventHandler(new itemnotifier_t);
        notifiedWindows.push_back(picture);
        rowGrid->Add(picture, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
        // Stored text: an "&" is shown, never taken for a mnemonic.
        auto* text = new wxGenericStaticText(scroller, wxID_ANY, wxControl::EscapeMnemonics(gui::wx(entry.name)),
                                             wxDefaultPosition, wxDefaultSize, 0, "staticText");
        text->PushEventHandler(new itemnotifier_t);
        notifiedWindows.push_back(text);
        rowGrid->Add(text, 1, wxALIGN_CENTER_VERTICAL | wxALL, border);
    }
    rewrap();
}

// Takes off the picture and five borders: two around the picture, two around the text and one
// spare. With an area of 400, a picture of 20 and a border of 5 this gives 355. A very narrow area
// can give a negative width, for which Wrap() does not wrap.
int viewchecklist_t::wrapWidth(int clientWidth) const {
    return clientWidth - iconSize - 5 * wxSizerFlags::GetDefaultBorder();
}

void viewchecklist_t::rewrap() {
    int const width = wrapWidth(scroller->GetClientSize().GetWidth());
    auto* grid = dynamic_cast<wxGridSizer*>(scroller->GetSizer());
    if (!grid) return;
    int const columns = grid->GetCols();
    for (std::size_t r = 0; r < shownItems.size(); ++r) {
        // The last cell of row r holds the text: with two columns, row 0 gives cell 1 and row 3
        // gives cell 7.
        std::size_t const at = (r + 1) * columns - 1;
        if (at >= grid->GetItemCount()) break;
        wxSizerItem* item = grid->GetItem(at);
        if (!item) break;
        if (auto* text = dynamic_cast<wxGenericStaticText*>(item->GetWindow())) {
            // Wrap() puts line breaks into the label, so each pass starts from the full name;
            // otherwise breaks made for a narrower width could remain.
            text->SetLabel(wxControl::EscapeMnemonics(gui::wx(shownItems[r].name)));
            text->Wrap(width);
        }
    }
    // New line breaks change the row heights: Layout() moves the rows, and FitInside() then adapts
    // the scroll range.
    rowGrid->Layout();
    scroller->FitInside();
    Refresh(true);
}

void viewchecklist_t::onShowHideCompleted(wxCommandEvent& event) { refill(event.IsChecked()); }

void viewchecklist_t::onSize(wxSizeEvent& event) {
    rewrap();
    // Lets the scrolled window's own size handling run as well.
    event.Skip();
}

// Finds the cell whose window was clicked, then goes from row to shown entry to uuid to position
// in allItems. The detour is needed because hidden entries shift the rows: with the first of three
// entries hidden, row 0 is position 1 in the full list. A double click outside the rows matches no
// cell and does nothing.
void viewchecklist_t::onItemSelected(wxMouseEvent& event) {
    wxObject* const target = event.GetEventObject();
    auto* grid = dynamic_cast<wxGridSizer*>(scroller->GetSizer());
    if (!grid) return;
    int const columns = grid->GetCols();
    int row = -1;
    bool onPicture = false;
    for (std::size_t r = 0; row < 0; ++r) {
        bool missing = false;
        for (int c = 0; c < columns; ++c) {
            std::size_t const at = r * columns + c;
            wxSizerItem* item = at < grid->GetItemCount() ? grid->GetItem(at) : nullptr;
            // The first cell past the end stops the search: with three rows that is cell 6.
            if (!item) {
                missing = true;
                break;
            }
            if (item->GetWindow() && item->GetWindow() == target) {
                row = static_cast<int>(r);
                onPicture = c == 0;
                break;
            }
        }
        if (missing) break;
    }
    if (row < 0 || static_cast<std::size_t>(row) >= shownItems.size()) return;
    zuzedozav::uuid_t const& id = shownItems[row].uuid;
    // Without a valid uuid the entry cannot be looked up in the full list, so no editor opens.
    if (!id.isValid()) return;
    for (std::size_t i = 0; i < allItems.size(); ++i) {
        if (!(allItems[i].uuid == id)) continue;
        // The viewer holds the panel in its scrolled area.
        auto* frame = dynamic_cast<viewframe_t*>(wxGetTopLevelParent(this));
        if (!frame) return;
        zuzedozav::typedata::checklist_t::extradata_t const extra(static_cast<int>(i), onPicture);
        // The position is a local object, valid only during this call. The panel's members are not
        // used after it, as the call closes the viewer.
        frame->edit(&extra);
        return;
    }
}
