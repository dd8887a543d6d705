/*
 * Shows notebooks as coloured, filterable rows. `entries` holds the notebooks, while `visible`
 * maps each row to an index in `entries`, with a negative value for a row that has no notebook.
 * set and insert replace the entries and have _refilter build the rows again, whereas remove
 * adjusts both lists by hand. The two must stay in step, because drawing and lookup go through
 * `visible`.
 */
#include "dialogs/editnotebookitem.h"

#include <set>

#include <wx/dc.h>
#include <wx/settings.h>

#include "gui/titlebar.h"
#include "gui/wxstring.h"

wxIMPLEMENT_DYNAMIC_CLASS(editnotebookitem_t, wxVListBox);

wxBEGIN_EVENT_TABLE(editnotebookitem_t, gui::baseclicklist_t)
wxEND_EVENT_TABLE()

editnotebookitem_t::editnotebookitem_t() { Init(); }

editnotebookitem_t::editnotebookitem_t(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

void editnotebookitem_t::Init() { selection = 0; }

bool editnotebookitem_t::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    gui::baseclicklist_t::Create(parent, id, pos, size, style);
    // Measured once, after the window exists, as the extent depends on its font.
    textHeight = GetTextExtent("X").y;
    return true;
}

void editnotebookitem_t::set(const std::vector<zuzedozav::notebook_t>& notebooks)
{
    entries = notebooks;
    SetItemCount(0);
    selection = 0;
    _refilter();
}

// Gathers the wanted ids first, then refills the entries in the notebook list's order. An id
// already present is not doubled, and a notebook missing from that list is not added.
void editnotebookitem_t::insert(const zuzedozav::notebook_t& notebook)
{
    std::set<zuzedozav::uuid_t> wanted{notebook.uuid};
    for (const zuzedozav::notebook_t& entry : entries)
        wanted.insert(entry.uuid);
    // Its indices point into `entries`, which is about to be emptied.
    visible.clear();
    entries.clear();
    for (const zuzedozav::notebook_t& known : zuzedozav::getNotebooks())
        if (wanted.count(known.uuid))
            entries.push_back(known);
    _refilter();
}

void editnotebookitem_t::remove(int row)
{
    if (row < 0 || row >= int(visible.size()) || visible[row] < 0)
        return;
    selection = GetSelection(true);
    const int index = visible[row];
    entries.erase(entries.begin() + index);
    // Later entries have moved down by one. With rows 0, 2, 4, removing row 1 erases entry 2, and
    // the rows become 0, 3.
    for (int& shown : visible)
        if (shown > index)
            --shown;
    visible.erase(visible.begin() + row);
    SetItemCount(visible.size());
    const int rows = int(visible.size());
    // Removing the last row selects the one before it; an empty list goes through -1 back to 0.
    if (selection >= rows)
        selection = rows - 1;
    if (selection < 0)
        selection = 0;
    if (focused && selection < rows)
        SetSelection(selection);
    Refresh();
}

boost::optional<zuzedozav::notebook_t> editnotebookitem_t::get(int row) const
{
    if (row < 0 || row >= int(visible.size()) || visible[row] < 0)
        return boost::none;
    return entries[visible[row]];
}

// The 2 leaves a pixel above and below the bar, matching the inset in OnDrawItem.
wxCoord editnotebookitem_t::OnMeasureItem(size_t) const { return textHeight + 2; }

void editnotebookitem_t::OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const
{
    const wxRect inner(rect.GetLeft() + 1, rect.GetTop() + 1, rect.GetWidth() - 2, rect.GetHeight() - 2);
    if (inner.GetWidth() <= 0 || inner.GetHeight() <= 0 || row >= visible.size())
        return;
    // Must return before the lookup below, since this row's value is no index into `entries`.
    if (_isMore(int(row))) {
        const bool current = int(row) == GetSelection(false);
        dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
        dc.SetTextForeground(wxSystemSettings::GetColour(current ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
        dc.SetTextBackground(wxSystemSettings::GetColour(current ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW));
        dc.DrawText(wxGetTranslation("(more...)", ""), inner.GetTopLeft());
        return;
    }
    const zuzedozav::notebook_t& notebook = entries[visible[row]];
    const wxBitmap bar = gui::titleBarColor(inner.GetWidth(), inner.GetHeight(), notebook.accentBg(), 0);
    dc.DrawBitmap(bar, inner.GetTopLeft(), true);
    dc.SetTextForeground(notebook.accentFg());
    // Lets the bar show through behind the name.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(gui::wx(notebook.name), inner.GetTopLeft());
}
