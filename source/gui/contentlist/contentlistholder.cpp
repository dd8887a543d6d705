#include "gui/contentlist/contentlistholder.h"

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/combotab.h"
#include "gui/contentlist/contentlistwindow.h"

namespace gui {

namespace {

// The focus bar's height, and the room the choice keeps below it for the bar.
constexpr int cBarHeight = 3;
constexpr int cBarRoom = cBarHeight + 1;

}  // namespace

wxBEGIN_EVENT_TABLE(contentlistholder_t, wxPanel)
    EVT_CHOICE(contentlistholder_t::cSortBoxID, contentlistholder_t::onSortChanged)
    EVT_PAINT(contentlistholder_t::onPaint)
wxEND_EVENT_TABLE()

contentlistholder_t::contentlistholder_t(wxWindow* parent, int width)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE)
{
    _sizer = new wxBoxSizer(wxVERTICAL);
    _choice = new wxChoice(this, cSortBoxID, wxDefaultPosition, wxDefaultSize, sortby::names());
    _list = new contentlistwindow_t(this, width);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer(1);
    row->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Sort:")), 0, wxALIGN_CENTER);
    row->Add(_choice, 0, wxBOTTOM, cBarRoom);
    _sizer->Add(row, 0, wxEXPAND);
    _sizer->Add(_list, 1, wxEXPAND);
    SetSizer(_sizer);
    SetMinSize(_sizer->GetMinSize());
    // The theme marks a focused choice faintly if at all: the holder draws
    // a bar under it, so that a Tab onto it shows where the keys go (a bar
    // rather than a ring: nothing stands between "Sort:" and the order it
    // names). The toolkit sends no focus event for a choice (its button
    // inside takes the focus): the bar follows the focus at idle time.
    Bind(wxEVT_IDLE, &contentlistholder_t::onIdle, this);
    _list->SetFocus();
}

void contentlistholder_t::onIdle(wxIdleEvent& event)
{
    event.Skip();
    const bool focused = focusWithin(_choice);
    if (focused == _choiceFocused)
        return;
    _choiceFocused = focused;
    const wxRect choice = _choice->GetRect();
    RefreshRect(wxRect(choice.x, choice.GetBottom() + 1, choice.width, cBarRoom));
}

void contentlistholder_t::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!_choiceFocused)
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    const wxRect choice = _choice->GetRect();
    dc.DrawRectangle(choice.x, choice.GetBottom() + 2, choice.width, cBarHeight);
}

bool contentlistholder_t::setNotebook(const zuzedozav::uuid_t& notebook, zuzedozav::type::type_t type)
{
    return _list->setNotebook(notebook, type);
}

bool contentlistholder_t::setView(zuzedozav::type::type_t type) { return _list->setView(type); }

bool contentlistholder_t::setView(const velmora::u8string& tag) { return _list->setView(tag); }

void contentlistholder_t::SetFocus() { _list->SetFocus(); }

void contentlistholder_t::suspend() { _list->suspend(); }

void contentlistholder_t::setSummaryWindow(summarywindow_t* summary) { _list->setSummaryWindow(summary); }

void contentlistholder_t::onMenuCommand(menuid::type_t id) { _list->onMenuCommand(id); }

void contentlistholder_t::changeSortSelection(sortby::type_t sort) { _choice->SetSelection(static_cast<int>(sort)); }

void contentlistholder_t::onSortChanged(wxCommandEvent& event)
{
    _list->setSorting(static_cast<sortby::type_t>(event.GetSelection()));
}

}  // namespace gui
