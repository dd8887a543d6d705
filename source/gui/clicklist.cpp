/*
 * Maps list rows to entries through a vector of indexes, and rebuilds that vector whenever the
 * filter or the entries change. Keys are offered to the quick search first; a change of its text
 * comes back as a menu event, which runs _refilter. The chosen row lives in the list box while the
 * list has the focus and in `selection` while it does not, so code that changes rows first reads
 * it through GetSelection and then clamps it. Clicks and removals are only queued as events; the
 * owner acts on them.
 */
#include "gui/clicklist.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "gui/filter.h"
#include "gui/message.h"
#include "gui/quicksearch.h"
#include "gui/wxstring.h"

namespace gui {

namespace {

constexpr int cQuickSearchChanged = 7;
constexpr int cRemoveCommand = 38;

bool isNavigationKey(int code)
{
    switch (code) {
    case WXK_HOME:
    case WXK_END:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_NUMPAD_HOME:
    case WXK_NUMPAD_END:
    case WXK_NUMPAD_PAGEUP:
    case WXK_NUMPAD_PAGEDOWN:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_RIGHT:
        return true;
    default:
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------- base

wxBEGIN_EVENT_TABLE(baseclicklist_t, wxVListBox)
    EVT_SET_FOCUS(baseclicklist_t::onSetFocus)
    EVT_KILL_FOCUS(baseclicklist_t::onKillFocus)
    EVT_LEFT_DOWN(baseclicklist_t::onLeftDown)
    EVT_KEY_DOWN(baseclicklist_t::onKeyDown)
    EVT_CHAR(baseclicklist_t::onChar)
    EVT_CHAR_HOOK(baseclicklist_t::onCharHook)
    EVT_MENU(cQuickSearchChanged, baseclicklist_t::onQuickSearch)
wxEND_EVENT_TABLE()

baseclicklist_t::baseclicklist_t() = default;

baseclicklist_t::baseclicklist_t(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, pos, size, style);
}

baseclicklist_t::~baseclicklist_t() = default;

bool baseclicklist_t::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    const bool created = wxVListBox::Create(parent, id, pos, size, style, wxVListBoxNameStr);
    if (!search) {
        search = new quicksearch_t(parent, this, -1);
        // The list keeps the focus and feeds the box: in a dialog the box
        // would lose the focus again at once, and with it its text.
        search->takesFocus(false);
    }
    return created;
}

// Needs Create to have run: after the default constructor alone there is no search box yet.
velmora::u8string baseclicklist_t::filterText() const { return search->content(); }

int baseclicklist_t::GetSelection(bool zeroWhenUnfocused) const
{
    // With no row selected the list box gives -1, which becomes 0 below. Return in a fresh list
    // therefore acts on the first row, and in an empty list click() drops that 0 as out of range.
    int row = focused ? wxVListBox::GetSelection() : (zeroWhenUnfocused ? 0 : selection);
    return row < 0 ? 0 : row;
}

void baseclicklist_t::click(int row)
{
    if (row < 0 || row >= int(GetItemCount()))
        return;
    if (_isMore(row)) {
        _closeSearch();
        return;
    }
    wxCommandEvent event(wxEVT_COMMAND_CHOICE_SELECTED, GetId());
    event.SetEventObject(this);
    event.SetInt(row);
    postMessage(this, event);
}

void baseclicklist_t::_closeSearch()
{
    // Clearing a non-empty text posts 7 back here, which shows every entry.
    search->clear();
    search->deactivate();
}

void baseclicklist_t::onSetFocus(wxFocusEvent&)
{
    focused = true;
    if (selection >= 0 && selection < int(GetItemCount()))
        SetSelection(selection);
}

void baseclicklist_t::onKillFocus(wxFocusEvent&)
{
    // The row is saved before the list box's selection is cleared; in the other order the
    // remembered row would always be 0.
    const int row = wxVListBox::GetSelection();
    selection = row < 0 ? 0 : row;
    SetSelection(wxNOT_FOUND);
    focused = false;
}

void baseclicklist_t::onLeftDown(wxMouseEvent& event)
{
    const int row = VirtualHitTest(event.GetPosition().y);
    if (row != wxNOT_FOUND)
        click(row);
    // Skipped so that the list box still does its own selecting and focusing after the click is
    // queued.
    event.Skip();
}

void baseclicklist_t::onCharHook(wxKeyEvent& event)
{
    // A dialog takes Escape as Cancel from this hook, before the key reaches
    // the list: a filter is cleared first, and only Escape without one
    // cancels.
    if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers() && !filterText().empty()) {
        _closeSearch();
        return;
    }
    event.Skip();
}

void baseclicklist_t::onKeyDown(wxKeyEvent& event)
{
    if (search->takeKey(event))
        return;
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
        click(GetSelection(false));
        return;
    case WXK_SPACE:
        // While a filter is typed a space is part of it.
        if (search->isActive())
            break;
        click(GetSelection(false));
        return;
    case WXK_ESCAPE:
        if (!filterText().empty()) {
            _closeSearch();
            return;
        }
        break;
    case WXK_BACK:
    case WXK_DELETE:
        if (!search->isActive()) {
            postMessage(this, cRemoveCommand);
            return;
        }
        break;
    default:
        // The list box would move to a row that does not exist.
        if (isNavigationKey(event.GetKeyCode()) && GetItemCount() == 0)
            return;
        break;
    }
    // Without the skip the toolkit would neither move the selection nor produce the character
    // event that onChar feeds to the search.
    event.Skip();
}

void baseclicklist_t::onChar(wxKeyEvent& event)
{
    // Typing goes into the search, the open box's text growing with each
    // character; a space with no search open was the key-down's click.
    if (event.GetUnicodeKey() == ' ' && !search->isActive())
        return;
    if (!search->takeChar(event))
        event.Skip();
}

void baseclicklist_t::onQuickSearch(wxCommandEvent&)
{
    const bool matched = _refilter();
    search->setSearchFailed(!matched);
    if (!matched)
        wxBell();
}

bool baseclicklist_t::_refilter()
{
    // Must be read before the rows change. An unfocused list gives 0 here, so refiltering it also
    // resets its remembered row to the first.
    selection = GetSelection(true);
    visible.clear();
    const std::string filter = filterText().string();
    bool matched = true;
    if (filter.empty()) {
        visible.reserve(_entryCount());
        for (std::size_t i = 0; i < _entryCount(); ++i)
            visible.push_back(int(i));
    } else {
        // If the filter matches entries 0 and 2 of three, `visible` becomes {0, 2, -1}. If it
        // matches none, it is {-1}: the "more" row still offers a way back, and the result is
        // false.
        bool hidden = false;
        for (std::size_t i = 0; i < _entryCount(); ++i) {
            if (containsAsciiNoCase(_entryText(i).string(), filter))
                visible.push_back(int(i));
            else
                hidden = true;
        }
        matched = !visible.empty();
        if (hidden)
            visible.push_back(-1);
    }
    SetItemCount(visible.size());
    const int rows = int(visible.size());
    // Row 4 of a list cut to two rows becomes row 1. The selection keeps its row number, not its
    // entry. With no rows at all it becomes -1, which equals wxNOT_FOUND and which GetSelection
    // reports as 0.
    if (selection >= rows) {
        selection = rows - 1;
        if (focused)
            SetSelection(selection);
    }
    Refresh();
    return matched;
}

bool baseclicklist_t::_isMore(int row) const { return row >= 0 && row < int(visible.size()) && visible[row] < 0; }

// ---------------------------------------------------------------- plain text

clicklist_t::clicklist_t(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : baseclicklist_t(parent, id, pos, size, style), itemHeight(GetTextExtent("X").y)
{
}

void clicklist_t::insert(const velmora::u8string& text, bool sort)
{
    entries.push_back(text);
    if (sort)
        std::sort(entries.begin(), entries.end());
    // Sorting moves entries under the indexes held in `visible`, so the rows are rebuilt even when
    // the new text does not pass the filter.
    _refilter();
}

void clicklist_t::set(const std::vector<velmora::u8string>& list, bool sort)
{
    entries = list;
    if (sort)
        std::sort(entries.begin(), entries.end());
    // Clears the list box before refiltering, as _refilter starts by reading the selection and
    // would otherwise carry the old list's row over to the new one.
    SetItemCount(0);
    SetSelection(wxNOT_FOUND);
    selection = 0;
    _refilter();
}

boost::optional<velmora::u8string> clicklist_t::getVisible(int row) const
{
    if (row < 0 || row >= int(visible.size()) || visible[row] < 0)
        return boost::none;
    return entries[visible[row]];
}

int clicklist_t::findAnywhere(const velmora::u8string& text) const
{
    auto found = std::find(entries.begin(), entries.end(), text);
    return found == entries.end() ? -1 : int(found - entries.begin());
}

int clicklist_t::findVisible(const velmora::u8string& text) const
{
    // The "more" row holds -1, so the sign is tested before the value is used as an index.
    for (std::size_t row = 0; row < visible.size(); ++row)
        if (visible[row] >= 0 && entries[visible[row]] == text)
            return int(row);
    return -1;
}

void clicklist_t::removeAnywhere(int index)
{
    if (index < 0 || index >= int(entries.size()))
        return;
    // An entry hidden by the filter has no row; -1 then tells _remove to leave the rows alone.
    auto shown = std::find(visible.begin(), visible.end(), index);
    _remove(shown == visible.end() ? -1 : int(shown - visible.begin()), index);
}

void clicklist_t::removeVisible(int row)
{
    if (row < 0 || row >= int(visible.size()))
        return;
    _remove(row, visible[row]);
}

// Takes out a row, an entry or both; -1 for either means there is none. Rows are not refiltered,
// so later indexes are shifted by hand: removing row 0 and entry 0 from {0, 2, -1} leaves {2, -1}
// and then {1, -1}. The "more" marker is never above `index` and stays -1.
void clicklist_t::_remove(int row, int index)
{
    selection = GetSelection(true);
    if (row >= 0)
        visible.erase(visible.begin() + row);
    if (index >= 0) {
        entries.erase(entries.begin() + index);
        for (int& shown : visible)
            if (shown > index)
                --shown;
    }
    SetItemCount(visible.size());
    const int rows = int(visible.size());
    if (selection >= rows)
        selection = rows - 1;
    // Removing the last row brings the clamp above to -1; the remembered row goes back to 0, while
    // the list box gets wxNOT_FOUND as there is no row to select.
    if (selection < 0)
        selection = 0;
    if (focused)
        SetSelection(selection < rows ? selection : wxNOT_FOUND);
    Refresh();
}

void clicklist_t::OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const
{
    // Only the focused list shows its row as chosen: in a dialog of two
    // lists the other's remembered row would look selected too.
    const bool current = focused && int(row) == GetSelection(false);
    dc.SetTextForeground(wxSystemSettings::GetColour(current ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
    dc.SetTextBackground(wxSystemSettings::GetColour(current ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW));
    // The text background colour is painted only in solid mode; a transparent one would lose the
    // highlight behind the chosen row's text.
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    // The "more" row is tested first because its -1 must not index the entries.
    const wxString text = _isMore(int(row)) ? wxString(_("(more...)")) : wx(entries[visible[row]]);
    // A little room from the box's edge, as the toolkit's own lists have.
    dc.DrawText(text, rect.GetLeft() + 3, rect.GetTop());
}

// Every row has the height of one text line, measured once in the constructor; a font set later
// does not change it.
wxCoord clicklist_t::OnMeasureItem(size_t) const { return itemHeight; }

}  // namespace gui
