// Click lists: owner-drawn list boxes in which one click, Return or Space on
// a row acts at once, and typing filters the rows through a quick-search box
// (a space, while a filter is typed, goes into it; Escape clears a filter and
// only without one reaches the dialog).
// While a filter hides rows a last row "(more...)" is shown; clicking it
// clears the filter. A click reaches the owner as a queued
// wxEVT_COMMAND_CHOICE_SELECTED event with the list's id and the row as its
// integer; Back or Delete (with no search shown) queue message 38 (remove).
// A navigation key in a list with no rows does nothing.
// Rows pass the filter by containsAsciiNoCase (gui/filter.h).
// GUI thread only.
#pragma once

#include <vector>

#include <boost/optional.hpp>
#include <wx/vlbox.h>

#include "velmora/u8string.h"

namespace gui {

class quicksearch_t;

// The keyboard, mouse, focus and quick-search behaviour; rows are left to a
// derived class.
class baseclicklist_t : public wxVListBox {
public:
    baseclicklist_t();
    baseclicklist_t(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
    ~baseclicklist_t() override;

    // Creates the list box, then (once) the quick-search box as a sibling:
    // a child of `parent`, owned by the parent, with this list as target.
    bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    bool hasFocus() const { return focused; }
    velmora::u8string filterText() const;
    // Focused: the selected row; unfocused: 0 when `zeroWhenUnfocused`,
    // else the remembered row. Never negative.
    int GetSelection(bool zeroWhenUnfocused) const;
    // A row's action: the "more" row clears the filter, another row queues
    // the choice event; rows out of range do nothing.
    void click(int row);

    quicksearch_t* quickSearch() const { return search; }

protected:
    // Rebuilds the shown rows from the filter; true when any row matches.
    bool _refilter();
    bool _isMore(int row) const;
    // The entries the rows show, and the text of each that the filter reads.
    virtual std::size_t _entryCount() const = 0;
    virtual const velmora::u8string& _entryText(std::size_t index) const = 0;

    int selection = 0;
    bool focused = false;
    quicksearch_t* search = nullptr;
    std::vector<int> visible;  // index into the entries per row; -1: the "more" row, always last

private:
    void _closeSearch();
    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onChar(wxKeyEvent& event);
    void onQuickSearch(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// A click list of plain text entries.
class clicklist_t : public baseclicklist_t {
public:
    clicklist_t(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    // Appends `text` (sorting all entries in byte order when asked) and refilters.
    void insert(const velmora::u8string& text, bool sort);
    // Replaces every entry, forgets the selection and refilters.
    void set(const std::vector<velmora::u8string>& list, bool sort);
    const std::vector<velmora::u8string>& get() const { return entries; }
    // The entry shown in `row`; none for the "more" row and rows out of range.
    boost::optional<velmora::u8string> getVisible(int row) const;
    // Index of the first entry equal to `text`, or -1.
    int findAnywhere(const velmora::u8string& text) const;
    // The first row showing an entry equal to `text`, or -1.
    int findVisible(const velmora::u8string& text) const;
    // Remove entry `index` and its row, if shown; out of range: nothing.
    void removeAnywhere(int index);
    // Remove `row` and the entry it shows (the "more" row: only the row).
    void removeVisible(int row);

protected:
    std::size_t _entryCount() const override { return entries.size(); }
    const velmora::u8string& _entryText(std::size_t index) const override { return entries[index]; }
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const override;
    wxCoord OnMeasureItem(size_t row) const override;

private:
    void _remove(int row, int index);

    std::vector<velmora::u8string> entries;
    int itemHeight;
};

}  // namespace gui
