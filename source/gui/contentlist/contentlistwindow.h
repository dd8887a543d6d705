// gui::contentlistwindow_t: the owner-drawn, vertically scrolled list of one
// notebook's or special view's items, sorted, grouped under labels and
// narrowed by the quick-search text. It follows every change of the data:
// dataChanged and alertsChanged post message 2 (one pending at a time), and
// the message rebuilds the rows from the database with the focus kept. A
// hidden list (suspend) holds no subscription and does no work. The item
// commands of the Items menu act on the focused row.
// GUI thread only; the signals' slots only post.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/iterator/iterator_adaptor.hpp>
#include <boost/optional.hpp>
#include <boost/signals2/connection.hpp>
#include <wx/scrolwin.h>
#include <wx/weakref.h>

#include "gui/contentlistitem.h"
#include "gui/menuid.h"
#include "gui/sortby.h"
#include "utility/database_mark.h"
#include "velmora/tracker.h"
#include "velmora/u8string.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

namespace gui {

class contentlistholder_t;
class contentlistwindow_t;
class quicksearch_t;
class summarywindow_t;

namespace contentlistwindow {

// Rows in order, read as rows of item_t, each kept as an entry that leads to
// it (`*entry` is the row): the list's items own theirs, and a laid-out row
// refers to its item's row rather than holding a copy of it.
template <class Entry>
class rows_t {
    template <class Row, class Base>
    class iter_t : public boost::iterator_adaptor<iter_t<Row, Base>, Base, Row, boost::use_default, Row&> {
    public:
        iter_t() = default;
        explicit iter_t(Base at) : iter_t::iterator_adaptor_(at) {}

    private:
        friend class boost::iterator_core_access;
        Row& dereference() const { return **this->base(); }
    };

public:
    using iterator = iter_t<item_t, typename std::vector<Entry>::iterator>;
    using const_iterator = iter_t<const item_t, typename std::vector<Entry>::const_iterator>;

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    item_t& operator[](std::size_t i) { return *_entries[i]; }
    const item_t& operator[](std::size_t i) const { return *_entries[i]; }
    item_t& front() { return *_entries.front(); }
    const item_t& front() const { return *_entries.front(); }
    item_t& back() { return *_entries.back(); }
    const item_t& back() const { return *_entries.back(); }
    iterator begin() { return iterator(_entries.begin()); }
    iterator end() { return iterator(_entries.end()); }
    const_iterator begin() const { return const_iterator(_entries.begin()); }
    const_iterator end() const { return const_iterator(_entries.end()); }

private:
    friend class gui::contentlistwindow_t;
    std::vector<Entry> _entries;
};

// A laid-out row: an item's row of the list's items, or a label or the
// "more..." row that the entry holds itself. The row's place, index and
// controls are kept in the row referred to: an item is laid out once at most.
struct shown_t {
    item_t* row = nullptr;
    std::unique_ptr<item_t> own;
    item_t& operator*() const { return *row; }
};

}  // namespace contentlistwindow

class contentlistwindow_t : public wxScrolled<wxWindow> {
public:
    using item_t = contentlistwindow::item_t;

    // The state of one layout pass.
    struct data_t {
        int nextTop = 0;
        bool first = true;
        velmora::u8string filter;
        const item_t* previous = nullptr;
        // Rows laid so far: the shown rows' entries are reused in turn, and
        // the labels they hold assigned over.
        std::size_t rows = 0;
        // The notebook the rows' ribbons act in.
        zuzedozav::uuid_t listUuid;
        // Laying a stretch of rows anew (see _relayout): they go to the
        // segment, and the first of them takes the visible index `base`.
        bool segment = false;
        std::size_t base = 0;
    };

    contentlistwindow_t(contentlistholder_t* holder, int width);
    ~contentlistwindow_t() override;

    void setSummaryWindow(summarywindow_t* summary) { _summary = summary; }
    summarywindow_t* summaryWindow() const { return _summary; }

    bool setNotebook(const zuzedozav::uuid_t& notebook, zuzedozav::type::type_t type);
    bool setView(zuzedozav::type::type_t type);
    bool setView(const velmora::u8string& tag);
    void setSorting(sortby::type_t sort);
    void clearNotebook();
    // The list is hidden: its subscriptions end and a rebuild already queued
    // does nothing (so a hidden Alerts list marks nothing seen); the rows and
    // the view stay. The next setNotebook reads the database once and
    // subscribes again.
    void suspend();

    bool showingAlerts() const;
    bool showingUnfiled() const;
    bool showingAllNotebooks() const;

    bool collectData(bool keep);
    bool recordVisibleLines(bool keep);
    bool recordVisibleLines(const zuzedozav::uuid_t& focus);
    // The one-row step for a row of no item of the list: the visible rows
    // keep a copy of it.
    bool recordVisibleLines(const item_t* row, data_t& data);

    // The item commands 36 to 46 on the focused row; any other id throws
    // std::logic_error.
    void onMenuCommand(menuid::type_t id);
    void editItem(int row);
    void mainIconClicked(int row);
    void showDebugInfo(int row, bool full);
    // The debugging text of a row's item (what showDebugInfo shows).
    static wxString debugText(const zuzedozav::uuid_t& uuid, bool full);

    // --- painting, focus and input ---
    int itemAt(int x, int y, int direction) const;
    int lineHeight() const { return _lineHeight; }
    int labelHeight() const { return _labelHeight; }
    wxPoint adjustForScrolling(const wxPoint& pt) const;
    void setFocusItem(int row, bool noScroll);
    bool setFocusItem(const zuzedozav::uuid_t& uuid, bool noScroll);
    void resetFocusItem();
    void moveFocusItem(int step);
    int moveFocusItem(int from, int step, bool clamp) const;
    void refreshItem(int row);
    void selectItem(int row);
    void selectItemNotify();
    void startQuickSearch(wchar_t ch);
    void stopQuickSearch(bool hide);

    // --- state, for the holder and for tests ---
    const zuzedozav::uuid_t& notebook() const { return _notebook; }
    zuzedozav::type::type_t viewType() const { return _viewType; }
    const velmora::u8string& tag() const { return _tag; }
    sortby::type_t sorting() const { return _sort; }
    using itemrows_t = contentlistwindow::rows_t<std::unique_ptr<item_t>>;
    using shownrows_t = contentlistwindow::rows_t<contentlistwindow::shown_t>;
    const itemrows_t& items() const { return _items; }
    const shownrows_t& visibleRows() const { return _visible; }
    int focusIndex() const { return _focus; }
    bool hasFocus() const { return _hasFocus; }
    quicksearch_t* quickSearch() const { return _search; }
    // The laid-out rows' height: the list's virtual height.
    int virtualHeight() const { return _virtualHeight; }
    // The rebuilds from the database so far (message 2 and view changes).
    unsigned long rebuilds() const { return _rebuilds; }
    // Those of them that read only the rows written since the one before.
    unsigned long partialReads() const { return _partialReads; }
    // While positive, message 2 waits: a control's handler is running and
    // its row must not go under it. Balanced by handlerDone.
    void handlerStarted() { ++_busy; }
    void handlerDone();

    // The handlers.
    void onUpdateStats(wxCommandEvent& event);
    void onQuickSearch(wxCommandEvent& event);
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onChar(wxKeyEvent& event);
    void onLeftClick(wxMouseEvent& event);
    void onLeftDoubleClick(wxMouseEvent& event);
    void onIconClicked(wxCommandEvent& event);
    void onContextMenu(wxContextMenuEvent& event);

private:
    void _subscribe();
    void _unsubscribe();
    // A new view starts with every row: the search text and box go.
    void _dropFilter();
    void _pageMove(bool down);
    int _viewTop() const;
    // Scrolls the least that shows the row (a label right above it too).
    void _scrollIntoView(int row);
    // Scrolls so the focused row's top is `offset` pixels under the view's.
    void _keepPlace(int offset);
    controlribbon_t* _focusedRibbon() const;
    // Row controls live only within a screen of the view: rows further away
    // give theirs up, and rows coming within a screen get them while still
    // out of sight (see _arrangeControls).
    void _scheduleArrange();
    void _arrangeControls();
    // A change of a few rows, applied to the sorted rows and their layout
    // in place of a whole read, sort and layout: false when it cannot be
    // (too many rows written, a filter shown, a read failed), nothing
    // changed then.
    bool _applyChanges(const std::vector<long long>& rows, const std::vector<long long>& itemRows, unsigned long type,
                       int height, const zuzedozav::uuid_t& focus);
    // The rows of _items that `filter` matches, in order.
    const std::vector<std::uint32_t>& _match(const velmora::u8string& filter);
    // The one-row step for items[item], or, with cNoItem, for a row the
    // visible rows hold a copy of (the "more..." row).
    bool _recordRow(const item_t* row, std::size_t item, data_t& data);
    // Takes items[at] out and lays out what changes; the row is handed back
    // once no visible row refers to it.
    std::unique_ptr<item_t> _eraseItem(std::size_t at);
    void _insertItem(std::unique_ptr<item_t> row, std::size_t slot);
    // Items [lo, newHi) of _items took the place of the old items [lo,
    // oldHi): their visible rows are laid anew, with the next row's (its
    // label may change), and the rows after them move.
    void _relayout(std::size_t lo, std::size_t oldHi, std::size_t newHi);
    // A row that moved takes its controls along, renumbered.
    void _shiftControls(item_t& row);
    // Moves a row's control to `at` (unscrolled), leaving its hover first.
    void _placeControl(wxWindow* control, const wxPoint& at, bool hovered);
    // The end of a layout: the focus found again and the view kept still.
    void _settle(const zuzedozav::uuid_t& focus, const boost::optional<int>& place, bool atTop);
    // The visible rows [first, last) within a screen of the view.
    std::pair<std::size_t, std::size_t> _band() const;
    // The notebook a row's ribbon acts in: none for the alerts, all items
    // and the unfiled ones.
    zuzedozav::uuid_t _ribbonNotebook() const;
    // Gives a row the spare controls that fit it, its own first.
    void _reuseControls(item_t& row, const zuzedozav::uuid_t& listUuid);
    // Takes a row's controls back as spares, unless someone else holds them.
    void _spare(item_t& row);
    // A new layout: the spares stand where rows of the old one stood.
    void _dropSpares();
    // The rows go, and the controls that only they held; with `carry`, those
    // wait in _carried for the new layout's rows of the same items.
    void _dropRows(bool carry = false);
    // Gives a row of the new layout the controls its item had in the old one.
    void _carryControls(item_t& row, const zuzedozav::uuid_t& listUuid);
    // The controls no row of the new layout took.
    void _dropCarried();
    // Destroys the dropped controls still alive, unless a handler runs.
    void _destroyNow(const std::vector<wxWeakRef<wxWindow>>& going) const;

    contentlistholder_t* _holder;
    summarywindow_t* _summary = nullptr;
    wxSize _minSize;
    zuzedozav::uuid_t _notebook;
    zuzedozav::type::type_t _viewType = static_cast<zuzedozav::type::type_t>(-1);
    velmora::u8string _tag;
    sortby::type_t _sort = sortby::title;
    itemrows_t _items;
    shownrows_t _visible;
    // In the order the last rebuild read the rows: the stored bytes each
    // row's summary was read from and the row's place in _items. A rebuild
    // decodes only the summaries whose bytes changed and takes the others
    // from the rows it replaces.
    struct storedsummary_t {
        std::string bytes;
        std::size_t item = static_cast<std::size_t>(-1);
        long long row = 0;      // the row's number in the table it was read from
        long long itemRow = 0;  // the item's in the items table, 0 for none
    };
    std::vector<storedsummary_t> _read;
    // What the last read of a notebook's rows covered and where it stood in
    // the database's writes: the next rebuild of the same rows reads again
    // only the rows written since. Unset: the next one reads them all.
    struct readmark_t {
        zuzedozav::uuid_t notebook;
        unsigned long type = 0;
        sortby::type_t sort = sortby::title;
        int height = 0;
        database::change_mark_t mark;
    };
    boost::optional<readmark_t> _readMark;
    // The _read slot of each of _items, and the place in _items of each
    // visible row (npos for labels and the "more..." row).
    std::vector<std::size_t> _itemSlot;
    std::vector<std::size_t> _visibleItem;
    // The filter the visible rows were laid out with.
    velmora::u8string _laidFilter;
    std::vector<contentlistwindow::shown_t> _segment;
    std::vector<std::size_t> _segmentItems;
    // The places in _items of the rows recent filters matched, the newest
    // last, while the rows stay as they are (_itemsChanged counts their
    // changes): a longer text searches only what a shorter one matched,
    // and a text typed again nothing.
    struct matched_t {
        velmora::u8string filter;
        std::vector<std::uint32_t> rows;
    };
    std::vector<matched_t> _matched;
    unsigned long _itemsChanged = 0;
    unsigned long _matchedAt = 0;
    // Set while the rows are laid out anew: their whole repaint follows, so
    // a focus change within paints nothing on its own.
    bool _laying = false;
    int _iconSize = 72;
    int _focus = -1;
    bool _hasFocus = false;
    quicksearch_t* _search = nullptr;
    boost::signals2::connection _dataConnection;
    boost::signals2::connection _alertsConnection;
    int _lineHeight = 0;
    int _labelHeight = 0;
    int _virtualHeight = 0;

    // Message 2 is queued only while none waits, and rebuilds only while a
    // rebuild is still wanted (one made since answers it).
    std::shared_ptr<std::atomic<bool>> _pending = std::make_shared<std::atomic<bool>>(false);
    int _busy = 0;
    bool _deferred = false;
    // The visible rows that hold controls, or held them at the last paint.
    std::vector<int> _live;
    bool _arrangePending = false;
    // Controls that rows far from the view gave up, still where those rows
    // are: icons with the row they showed, and ribbons.
    std::vector<std::pair<int, boost::shared_ptr<activeicon_t>>> _spareIcons;
    std::vector<boost::shared_ptr<controlribbon_t>> _spareRibbons;
    // A layout's rows get the controls their items' rows had in the one
    // before: only the items whose rows the last read found written (every
    // one after a whole read) have their ribbons filled again.
    struct carried_t {
        boost::shared_ptr<activeicon_t> icon;
        boost::shared_ptr<controlribbon_t> ribbon;
    };
    std::unordered_map<std::string, carried_t> _carried;
    std::unordered_set<std::string> _rewritten;
    bool _allRewritten = true;
    unsigned long _rebuilds = 0;
    unsigned long _partialReads = 0;
    tracker::beacon_t _alive;

    wxDECLARE_EVENT_TABLE();
};

// Marks a control's handler as running on the list for its scope.
class listhandler_t {
public:
    explicit listhandler_t(contentlistwindow_t* list) : _list(list)
    {
        if (_list)
            _list->handlerStarted();
    }
    ~listhandler_t()
    {
        if (_list)
            _list->handlerDone();
    }
    listhandler_t(const listhandler_t&) = delete;
    listhandler_t& operator=(const listhandler_t&) = delete;

private:
    contentlistwindow_t* _list;
};

}  // namespace gui
