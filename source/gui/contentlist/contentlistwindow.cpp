#include "gui/contentlist/contentlistwindow.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include <boost/optional.hpp>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "gui/debuginfo.h"
#include "gui/activeicon.h"
#include "globals.h"
#include "gui/contentlist/contentlistholder.h"
#include "gui/contentlist/controlribbon.h"
#include "gui/filter.h"
#include "gui/message.h"
#include "gui/quicksearch.h"
#include "gui/scrollbarsize.h"
#include "gui/wxstring.h"
#include "localdb.h"
#include "signals.h"
#include "zuzedozav/block.h"
#include "zuzedozav/quickinfo.h"
#include "zuzedozav/typedata/basetype.h"

namespace gui {

namespace {

// Beyond this many rows written since the last read, all are read again.
constexpr std::size_t cMostChanged = 400;
// Up to this many rows written are moved into place one by one; beyond,
// the rows are sorted and laid out again whole.
constexpr std::size_t cMostMoved = 32;
constexpr std::size_t cNoItem = static_cast<std::size_t>(-1);
// The filters whose matches are kept while the rows stay as they are.
constexpr std::size_t cFiltersKept = 4;

// Queues message 2 only while none waits, so a burst of changes costs one
// rebuild; the beacon keeps a late post from reaching a destroyed list.
struct listchangedfn_t {
    postMessageFn post;
    std::shared_ptr<std::atomic<bool>> pending;

    void operator()() const
    {
        if (pending->exchange(true))
            return;
        post();
    }
};

}  // namespace

wxBEGIN_EVENT_TABLE(contentlistwindow_t, wxScrolled<wxWindow>)
    EVT_MENU(menuid::dataChanged, contentlistwindow_t::onUpdateStats)
    EVT_MENU(menuid::quickSearchChanged, contentlistwindow_t::onQuickSearch)
    EVT_PAINT(contentlistwindow_t::onPaint)
    EVT_SIZE(contentlistwindow_t::onSize)
    EVT_SET_FOCUS(contentlistwindow_t::onSetFocus)
    EVT_KILL_FOCUS(contentlistwindow_t::onKillFocus)
    EVT_KEY_DOWN(contentlistwindow_t::onKeyDown)
    EVT_CHAR(contentlistwindow_t::onChar)
    EVT_LEFT_DOWN(contentlistwindow_t::onLeftClick)
    EVT_LEFT_DCLICK(contentlistwindow_t::onLeftDoubleClick)
    EVT_BUTTON(wxID_ANY, contentlistwindow_t::onIconClicked)
    EVT_CONTEXT_MENU(contentlistwindow_t::onContextMenu)
wxEND_EVENT_TABLE()

contentlistwindow_t::contentlistwindow_t(contentlistholder_t* holder, int width)
    : wxScrolled<wxWindow>(holder, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL), _holder(holder)
{
    _search = new quicksearch_t(holder, this, -1);
    int w = 0, h = 0;
    GetTextExtent("X", &w, &h);
    _lineHeight = h;
    _labelHeight = static_cast<int>(h * 0.75);
    // Never lower than its scroll bar can be laid out.
    _minSize = wxSize(width, std::max(h, leastScrollBarHeight(this)));
    SetMinSize(_minSize);
    SetScrollRate(0, std::max(1, h / 2));
    Show();
}

contentlistwindow_t::~contentlistwindow_t() { _unsubscribe(); }

void contentlistwindow_t::_subscribe()
{
    _unsubscribe();
    const listchangedfn_t slot{postMessageFn(this, menuid::dataChanged, _alive), _pending};
    _dataConnection = dataChanged.connect(slot);
    _alertsConnection = alertsChanged.connect(slot);
}

void contentlistwindow_t::_unsubscribe()
{
    _dataConnection.disconnect();
    _alertsConnection.disconnect();
}

bool contentlistwindow_t::setNotebook(const zuzedozav::uuid_t& notebook, zuzedozav::type::type_t type)
{
    // Each entry into a notebook is a view of its own, the same notebook
    // again after the home screen too.
    _dropFilter();
    _notebook = notebook;
    // An unknown stored order already reads as Date Created.
    _sort = db ? db->sortSetting(notebook) : sortby::created;
    _holder->changeSortSelection(_sort);
    _subscribe();
    return setView(type);
}

void contentlistwindow_t::_dropFilter()
{
    // A filter belongs to the view it was typed in: the next one starts
    // with every row.
    if (!_search)
        return;
    _search->clear();
    if (_search->isActive())
        _search->deactivate();
}

bool contentlistwindow_t::setView(zuzedozav::type::type_t type)
{
    if (type != _viewType || !_tag.empty())
        _dropFilter();
    _viewType = type;
    _tag.clear();
    return collectData(false);
}

bool contentlistwindow_t::setView(const velmora::u8string& tag)
{
    if (tag.empty())
        return setView(static_cast<zuzedozav::type::type_t>(-1));
    if (tag != _tag)
        _dropFilter();
    _viewType = static_cast<zuzedozav::type::type_t>(-1);
    _tag = tag;
    return collectData(false);
}

void contentlistwindow_t::setSorting(sortby::type_t sort)
{
    if (sort == _sort)
        return;
    _sort = sort;
    if (db)
        db->sortSetting(_notebook, sort);
    collectData(true);
    Refresh();
}

void contentlistwindow_t::clearNotebook()
{
    _unsubscribe();
    _notebook.clear();
    _readMark.reset();
    _dropRows();
    _visible._entries.clear();
    _visibleItem.clear();
    _matched.clear();
    _focus = -1;
    _virtualHeight = 0;
    SetVirtualSize(GetClientSize().GetWidth(), 0);
    Refresh();
}

void contentlistwindow_t::suspend()
{
    _unsubscribe();
    _pending->store(false);
    _deferred = false;
    _read.clear();
    _readMark.reset();
}

bool contentlistwindow_t::showingAlerts() const
{
    return _tag.empty() && _viewType == static_cast<zuzedozav::type::type_t>(zuzedozav::type::gui_alerts);
}

bool contentlistwindow_t::showingUnfiled() const { return _notebook.isUnfiled(); }

bool contentlistwindow_t::showingAllNotebooks() const { return _notebook.isAll(); }

bool contentlistwindow_t::collectData(bool keep)
{
    // No notebook set (or cleared): nothing to list.
    if (!_notebook.isValid() || !db)
        return false;
    // This read answers every change so far: a message 2 already queued
    // asks for nothing more.
    _pending->store(false);
    if (!_notebook.isSpecial() && db->index(_notebook) == 0) {
        goHome(this);
        return false;
    }
    zuzedozav::uuid_t keepId;
    if (keep && _focus >= 0 && _focus < static_cast<int>(_visible.size()))
        keepId = _visible[_focus].uuid;
    if (!keep)
        Scroll(0, 0);
    _lineHeight = _minSize.GetHeight();
    _labelHeight = static_cast<int>(_lineHeight * 0.75);

    const unsigned long type = static_cast<unsigned long>(static_cast<std::uint32_t>(_viewType));
    // A notebook's or every item's rows of a type come with their summaries
    // in one statement; a tag's rows and the alerts are listed first.
    const bool listed = !_tag.empty() || showingAlerts();
    std::vector<zuzedozav::uuid_t> ids;
    if (listed) {
        ids = _tag.empty() ? db->getContents(_notebook, type) : db->getContents(_notebook, _tag);
        if (showingAlerts() && std::any_of(ids.begin(), ids.end(), [](const auto& id) { return id.alertIsNew; })) {
            if (db->markAlertsAsSeen(ids)) {
                alertsChanged();
                return false;
            }
        }
    }

    ++_rebuilds;
    const int height = std::max(_lineHeight + 16, _iconSize);
    // Taken before the read: what is written meanwhile is read again next time.
    const database::change_mark_t mark = listed ? database::change_mark_t() : db->changeMark();
    boost::optional<localdb::database_t::contentchanges_t> changes;
    if (!listed && keep && _readMark && _readMark->notebook == _notebook && _readMark->type == type &&
        _readMark->height == height)
        changes = db->contentChanges(_notebook, _readMark->mark);
    if (changes && changes->rows.size() + changes->itemRows.size() > cMostChanged)
        changes.reset();
    if (changes && changes->rows.empty() && changes->itemRows.empty() && _readMark->sort == _sort) {
        // Nothing the rows were read from was written: they stand as they are.
        _readMark->mark = mark;
        ++_partialReads;
        return true;
    }
    if (changes && _readMark->sort == _sort && _applyChanges(changes->rows, changes->itemRows, type, height, keepId)) {
        _readMark->mark = mark;
        ++_partialReads;
        return true;
    }
    _readMark.reset();
    // The last rebuild's rows give back the summaries whose stored bytes
    // are unchanged: only the others are decoded. Rows come in the same
    // order from one read to the next, so the row read before in the same
    // place (or a few places on) is tried first, any other found by name.
    // They live until the new rows are laid out: the visible rows refer to them.
    std::vector<std::unique_ptr<item_t>> previous;
    previous.swap(_items._entries);
    std::vector<storedsummary_t> before;
    before.swap(_read);
    std::size_t expected = 0;
    std::unordered_map<std::string_view, std::size_t> byName;
    const auto known = [&](std::string_view id) -> storedsummary_t* {
        const auto named = [&](std::size_t k) {
            return before[k].item < previous.size() && previous[before[k].item]->uuid.text == id;
        };
        for (std::size_t k = expected; k < std::min(before.size(), expected + 4); ++k)
            if (named(k)) {
                expected = k + 1;
                return &before[k];
            }
        if (byName.empty() && !before.empty()) {
            byName.reserve(before.size());
            for (std::size_t k = 0; k < before.size(); ++k)
                if (before[k].item < previous.size())
                    byName.emplace(previous[before[k].item]->uuid.text, k);
        }
        const auto found = byName.find(id);
        if (found == byName.end() || !named(found->second))
            return nullptr;
        expected = found->second + 1;
        return &before[found->second];
    };
    std::vector<std::unique_ptr<item_t>> rows;
    // A read that throws leaves no visible row referring to the rows gone.
    const struct unlaid_t {
        contentlistwindow_t& list;
        int unwinding = std::uncaught_exceptions();
        ~unlaid_t()
        {
            if (std::uncaught_exceptions() <= unwinding)
                return;
            list._dropRows();
            list._visible._entries.clear();
            list._visibleItem.clear();
            list._focus = -1;
        }
    } unlaid{*this};
    const auto take = [&](std::size_t at, std::string_view bytes) {
        item_t& row = *rows[at];
        storedsummary_t& stored = _read[at];
        storedsummary_t* last = known(row.uuid.text);
        if (last && last->bytes == bytes) {
            row.summary = std::move(previous[last->item]->summary);
            stored.bytes = std::move(last->bytes);
            last->item = static_cast<std::size_t>(-1);  // given: never twice
        } else {
            const velmora::json_t quick = localdb::database_t::decodeQuickInfo(bytes, row.uuid);
            stored.bytes.assign(bytes);
            if (!quick.isNull())
                row.summary = zuzedozav::quickinfo_t::fromQuick(quick);
        }
    };
    _allRewritten = !changes;
    _rewritten.clear();
    const auto add = [&](localdb::database_t::contentrow_t&& read) {
        if (changes)
            _rewritten.insert(read.uuid.text);
        rows.push_back(std::make_unique<item_t>());
        rows.back()->uuid = std::move(read.uuid);
        _read.emplace_back();
        _read.back().row = read.row;
        _read.back().itemRow = read.itemRow;
        take(rows.size() - 1, read.quick);
    };
    bool complete = true;
    if (listed) {
        rows.reserve(ids.size());
        _read.resize(ids.size());
        for (const zuzedozav::uuid_t& id : ids) {
            rows.push_back(std::make_unique<item_t>());
            rows.back()->uuid = id;
        }
        db->readQuickInfo(ids, [&](std::size_t i, std::string_view bytes) { take(i, bytes); });
    } else if (changes) {
        // The rows written since the last read are read again, with every
        // row of an item written since; the others stay as they are.
        const auto written = [](const std::vector<long long>& numbers, long long n) {
            return std::binary_search(numbers.begin(), numbers.end(), n);
        };
        std::vector<zuzedozav::uuid_t> again;
        rows.reserve(before.size() + 16);
        _read.reserve(before.size() + 16);
        for (storedsummary_t& stored : before) {
            if (stored.item >= previous.size())
                continue;
            std::unique_ptr<item_t>& row = previous[stored.item];
            // A row without an item's row is read again each time: the
            // item's row may have come since, under a number not known here.
            if (written(changes->rows, stored.row) || stored.itemRow == 0 || written(changes->itemRows, stored.itemRow)) {
                again.push_back(row->uuid);
                continue;
            }
            rows.push_back(std::move(row));
            _read.push_back(std::move(stored));
            stored.item = static_cast<std::size_t>(-1);
        }
        complete = db->readContents(_notebook, type, changes->rows, again, add);
        ++_partialReads;
    } else {
        rows.reserve(previous.size() + 16);
        _read.reserve(previous.size() + 16);
        complete = db->readContents(_notebook, type, add);
    }
    if (!listed && complete)
        _readMark = readmark_t{_notebook, type, _sort, height, mark};
    ++_itemsChanged;
    // Sorted through their places, which the next rebuild finds them by.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    const auto compare = sortby::sortFunctions[static_cast<int>(_sort)];
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return compare(*rows[a], *rows[b]); });
    _items._entries.reserve(rows.size());
    _itemSlot.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        rows[order[i]]->height = height;
        _items._entries.push_back(std::move(rows[order[i]]));
        _read[order[i]].item = i;
        _itemSlot[i] = order[i];
    }
    recordVisibleLines(keepId);
    return true;
}

bool contentlistwindow_t::_applyChanges(const std::vector<long long>& rows, const std::vector<long long>& itemRows,
                                        unsigned long type, int height, const zuzedozav::uuid_t& focus)
{
    if (!_laidFilter.empty() || (_search && !_search->empty()) || _itemSlot.size() != _items.size() ||
        _visibleItem.size() != _visible.size())
        return false;
    const auto written = [](const std::vector<long long>& numbers, long long n) {
        return std::binary_search(numbers.begin(), numbers.end(), n);
    };
    // The rows read before that were written since, as the whole read
    // would find them: a row without an item's row is read each time.
    std::vector<std::size_t> slots;
    for (std::size_t k = 0; k < _read.size(); ++k) {
        const storedsummary_t& stored = _read[k];
        if (stored.item >= _items.size())
            continue;
        if (written(rows, stored.row) || stored.itemRow == 0 || written(itemRows, stored.itemRow)) {
            if (slots.size() == cMostMoved)
                return false;
            slots.push_back(k);
        }
    }
    std::vector<zuzedozav::uuid_t> again;
    again.reserve(slots.size());
    for (const std::size_t k : slots)
        again.push_back(_items[_read[k].item].uuid);
    struct fresh_t {
        zuzedozav::uuid_t uuid;
        std::string bytes;
        long long row = 0;
        long long itemRow = 0;
        std::size_t slot = cNoItem;
    };
    std::vector<fresh_t> fresh;
    bool many = false;
    const bool complete = db->readContents(_notebook, type, rows, again, [&](localdb::database_t::contentrow_t&& read) {
        if (fresh.size() == cMostMoved) {
            many = true;
            return;
        }
        fresh.push_back({std::move(read.uuid), std::string(read.quick), read.row, read.itemRow});
    });
    if (!complete || many)
        return false;
    // Each row read again finds its place by its identifier; a row read
    // twice counts once, as in the whole read.
    {
        std::unordered_map<std::string_view, std::size_t> slotOf;
        for (const std::size_t k : slots)
            slotOf.emplace(_items[_read[k].item].uuid.text, k);
        std::unordered_map<std::string, std::size_t> seen;
        for (std::size_t f = 0; f < fresh.size(); ++f) {
            const auto [at, first] = seen.emplace(fresh[f].uuid.text, f);
            if (!first) {
                fresh[at->second].uuid.clear();
                at->second = f;
            }
            if (const auto found = slotOf.find(fresh[f].uuid.text); found != slotOf.end())
                fresh[f].slot = found->second;
        }
    }
    ++_itemsChanged;
    const sortby::agepass_t pass;
    boost::optional<int> place;
    if (focus.isValid() && _focus >= 0 && _focus < static_cast<int>(_visible.size()) && _visible[_focus].uuid == focus)
        place = _visible[_focus].pos.y - _viewTop();
    const bool atTop = _viewTop() == 0;
    const auto compare = sortby::sortFunctions[static_cast<int>(_sort)];
    _allRewritten = false;
    _rewritten.clear();
    for (const fresh_t& f : fresh)
        if (f.uuid.isValid())
            _rewritten.insert(f.uuid.text);
    // Spares stand where rows of the layout before stood.
    {
        std::vector<wxWeakRef<wxWindow>> going;
        for (const auto& spare : _spareIcons)
            if (spare.second.use_count() == 1)
                going.emplace_back(spare.second.get());
        for (const auto& spare : _spareRibbons)
            if (spare.use_count() == 1)
                going.emplace_back(spare.get());
        _spareIcons.clear();
        _spareRibbons.clear();
        _destroyNow(going);
    }
    // The rows gone: read before, not found now.
    std::vector<bool> found(slots.size(), false);
    for (const fresh_t& f : fresh)
        if (f.uuid.isValid() && f.slot != cNoItem)
            found[static_cast<std::size_t>(std::find(slots.begin(), slots.end(), f.slot) - slots.begin())] = true;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (found[i])
            continue;
        storedsummary_t& stored = _read[slots[i]];
        _eraseItem(stored.item);
        stored = storedsummary_t();
    }
    const auto summaryOf = [](const fresh_t& f) {
        const velmora::json_t quick = localdb::database_t::decodeQuickInfo(f.bytes, f.uuid);
        return quick.isNull() ? zuzedozav::quickinfo_t() : zuzedozav::quickinfo_t::fromQuick(quick);
    };
    for (fresh_t& f : fresh) {
        if (!f.uuid.isValid())
            continue;
        if (f.slot == cNoItem) {
            // A row new to the list.
            auto row = std::make_unique<item_t>();
            row->uuid = f.uuid;
            row->summary = summaryOf(f);
            row->height = height;
            _read.push_back(storedsummary_t{std::move(f.bytes), cNoItem, f.row, f.itemRow});
            _insertItem(std::move(row), _read.size() - 1);
            continue;
        }
        storedsummary_t& stored = _read[f.slot];
        const std::size_t at = stored.item;
        stored.row = f.row;
        stored.itemRow = f.itemRow;
        item_t& row = _items[at];
        row.uuid = f.uuid;
        if (stored.bytes != f.bytes) {
            row.summary = summaryOf(f);
            stored.bytes = std::move(f.bytes);
        }
        const bool fits = (at == 0 || !compare(row, _items[at - 1])) &&
                          (at + 1 == _items.size() || !compare(_items[at + 1], row));
        if (fits) {
            _relayout(at, at + 1, at + 1);
            continue;
        }
        _insertItem(_eraseItem(at), f.slot);
    }
    _dropCarried();
    _allRewritten = false;
    _rewritten.clear();
    SetVirtualSize(GetClientSize().GetWidth(), _virtualHeight);
    _settle(focus, place, atTop);
    return true;
}

std::unique_ptr<contentlistwindow_t::item_t> contentlistwindow_t::_eraseItem(std::size_t at)
{
    std::unique_ptr<item_t> row = std::move(_items._entries[at]);
    _items._entries.erase(_items._entries.begin() + static_cast<std::ptrdiff_t>(at));
    _itemSlot.erase(_itemSlot.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < _items.size(); ++i)
        _read[_itemSlot[i]].item = i;
    _relayout(at, at + 1, at);
    return row;
}

void contentlistwindow_t::_insertItem(std::unique_ptr<item_t> row, std::size_t slot)
{
    // After the rows it ties with, as any place among them is the sort's.
    const auto compare = sortby::sortFunctions[static_cast<int>(_sort)];
    const auto to = std::upper_bound(_items.begin(), _items.end(), *row, compare);
    const auto at = static_cast<std::size_t>(to - _items.begin());
    _items._entries.insert(_items._entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
    _itemSlot.insert(_itemSlot.begin() + static_cast<std::ptrdiff_t>(at), slot);
    for (std::size_t i = at; i < _items.size(); ++i)
        _read[_itemSlot[i]].item = i;
    _relayout(at, at, at + 1);
}

void contentlistwindow_t::_relayout(std::size_t lo, std::size_t oldHi, std::size_t newHi)
{
    // The item a visible row goes with: a label with the row under it.
    const auto key = [&](std::size_t v) {
        if (_visibleItem[v] == cNoItem && v + 1 < _visible.size())
            return _visibleItem[v + 1];
        return _visibleItem[v];
    };
    const auto firstOf = [&](std::size_t item) {
        std::size_t a = 0, b = _visible.size();
        while (a < b) {
            const std::size_t m = a + (b - a) / 2;
            if (key(m) < item)
                a = m + 1;
            else
                b = m;
        }
        return a;
    };
    const std::size_t vStart = firstOf(lo);
    std::size_t vEnd = firstOf(oldHi);
    std::size_t newEnd = newHi;
    // The row after the stretch is laid again too: its label may change.
    if (vEnd < _visible.size() && key(vEnd) != cNoItem) {
        if (_visibleItem[vEnd] == cNoItem)
            ++vEnd;
        ++vEnd;
        ++newEnd;
    }
    const int oldBottom = vEnd < _visible.size() ? _visible[vEnd].pos.y : _virtualHeight;
    // The stretch's controls wait for its new rows of the same items.
    std::vector<int> live;
    live.reserve(_live.size());
    for (const int i : _live)
        if (i >= 0 && (static_cast<std::size_t>(i) < vStart || static_cast<std::size_t>(i) >= vEnd))
            live.push_back(i);
    _live.swap(live);
    zuzedozav::uuid_t focused;
    const bool focusIn =
        _focus >= 0 && static_cast<std::size_t>(_focus) >= vStart && static_cast<std::size_t>(_focus) < vEnd;
    if (focusIn)
        focused = _visible[static_cast<std::size_t>(_focus)].uuid;
    // Those someone else holds too stay with their holder, and the ones only
    // the row held go now, as in a whole layout.
    std::vector<wxWeakRef<wxWindow>> going;
    for (std::size_t v = vStart; v < vEnd; ++v) {
        item_t& row = _visible[v];
        if (!row.isLabel() && (row.icon || row.ribbon) && row.icon.use_count() <= 1 && row.ribbon.use_count() <= 1) {
            _carried[row.uuid.text] = carried_t{std::move(row.icon), std::move(row.ribbon)};
            continue;
        }
        if (row.icon && row.icon.use_count() == 1)
            going.emplace_back(row.icon.get());
        if (row.ribbon && row.ribbon.use_count() == 1)
            going.emplace_back(row.ribbon.get());
        row.icon.reset();
        row.ribbon.reset();
    }
    _destroyNow(going);
    const std::size_t liveBefore = _live.size();
    data_t data;
    data.listUuid = _ribbonNotebook();
    data.first = lo == 0;
    data.previous = lo > 0 ? &_items[lo - 1] : nullptr;
    data.nextTop = vStart < _visible.size() ? _visible[vStart].pos.y : _virtualHeight;
    data.segment = true;
    data.base = vStart;
    _segment.clear();
    _segmentItems.clear();
    for (std::size_t i = lo; i < newEnd; ++i) {
        _recordRow(&_items[i], i, data);
        data.first = false;
        data.previous = &_items[i];
    }
    const std::size_t oldCount = vEnd - vStart;
    const std::size_t common = std::min(oldCount, _segment.size());
    std::vector<contentlistwindow::shown_t>& shown = _visible._entries;
    for (std::size_t i = 0; i < common; ++i) {
        shown[vStart + i] = std::move(_segment[i]);
        _visibleItem[vStart + i] = _segmentItems[i];
    }
    const auto from = static_cast<std::ptrdiff_t>(vStart + common);
    if (_segment.size() > oldCount) {
        shown.insert(shown.begin() + from, std::make_move_iterator(_segment.begin() + static_cast<std::ptrdiff_t>(common)),
                     std::make_move_iterator(_segment.end()));
        _visibleItem.insert(_visibleItem.begin() + from, _segmentItems.begin() + static_cast<std::ptrdiff_t>(common),
                            _segmentItems.end());
    } else if (_segment.size() < oldCount) {
        shown.erase(shown.begin() + from, shown.begin() + static_cast<std::ptrdiff_t>(vEnd));
        _visibleItem.erase(_visibleItem.begin() + from, _visibleItem.begin() + static_cast<std::ptrdiff_t>(vEnd));
    }
    const std::size_t tail = vStart + _segment.size();
    const auto shift = static_cast<std::ptrdiff_t>(_segment.size()) - static_cast<std::ptrdiff_t>(oldCount);
    const int dy = data.nextTop - oldBottom;
    const auto moved = static_cast<std::ptrdiff_t>(newHi) - static_cast<std::ptrdiff_t>(oldHi);
    _segment.clear();
    _segmentItems.clear();
    // The rows after it move by what the stretch grew, with their controls.
    for (std::size_t k = 0; k < liveBefore; ++k)
        if (static_cast<std::size_t>(_live[k]) >= vEnd)
            _live[k] = static_cast<int>(_live[k] + shift);
    if (dy != 0 || shift != 0 || moved != 0) {
        for (std::size_t v = tail; v < _visible.size(); ++v) {
            item_t& row = _visible[v];
            row.pos.y += dy;
            row.textPos.y += dy;
            row.index = row.isLabel() ? row.index : static_cast<int>(v);
            if (_visibleItem[v] != cNoItem)
                _visibleItem[v] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(_visibleItem[v]) + moved);
            if (row.icon || row.ribbon)
                _shiftControls(row);
        }
    }
    _virtualHeight += dy;
    if (focusIn) {
        _focus = -1;
        for (std::size_t v = vStart; v < tail; ++v)
            if (_visible[v].uuid == focused) {
                _focus = static_cast<int>(v);
                break;
            }
    } else if (_focus >= 0 && static_cast<std::size_t>(_focus) >= vEnd) {
        _focus = static_cast<int>(_focus + shift);
    }
}

const std::vector<std::uint32_t>& contentlistwindow_t::_match(const velmora::u8string& filter)
{
    if (_matchedAt != _itemsChanged) {
        _matched.clear();
        _matchedAt = _itemsChanged;
    }
    for (auto at = _matched.begin(); at != _matched.end(); ++at)
        if (at->filter == filter) {
            std::rotate(at, at + 1, _matched.end());
            return _matched.back().rows;
        }
    // A filter contained in this one matched every row this one matches:
    // the longest of them narrows the search.
    const matched_t* wider = nullptr;
    for (const matched_t& m : _matched)
        if (containsAsciiNoCase(filter.string(), m.filter.string()) &&
            (!wider || m.filter.string().size() > wider->filter.string().size()))
            wider = &m;
    matched_t found{filter, {}};
    const auto test = [&](std::uint32_t i) {
        if (containsAsciiNoCase(_items[i].summary.title.string(), filter.string()))
            found.rows.push_back(i);
    };
    if (wider) {
        for (const std::uint32_t i : wider->rows)
            test(i);
    } else {
        for (std::size_t i = 0; i < _items.size(); ++i)
            test(static_cast<std::uint32_t>(i));
    }
    if (_matched.size() >= cFiltersKept)
        _matched.erase(_matched.begin());
    _matched.push_back(std::move(found));
    return _matched.back().rows;
}

bool contentlistwindow_t::recordVisibleLines(bool keep)
{
    if (keep && _focus >= 0 && _focus < static_cast<int>(_visible.size()))
        return recordVisibleLines(zuzedozav::uuid_t(_visible[_focus].uuid));
    return recordVisibleLines(zuzedozav::uuid_t());
}

bool contentlistwindow_t::recordVisibleLines(const zuzedozav::uuid_t& focus)
{
    const sortby::agepass_t pass;
    // Where the focused row stands on screen: rows coming or going above it
    // must not move it.
    boost::optional<int> place;
    if (focus.isValid() && _focus >= 0 && _focus < static_cast<int>(_visible.size()) &&
        _visible[_focus].uuid == focus)
        place = _visible[_focus].pos.y - _viewTop();
    // A list shown from its top stays so while the focused row stays in
    // view: rows that come in at the top (a new item) are seen.
    const bool atTop = _viewTop() == 0;
    data_t data;
    if (_search)
        data.filter = _search->content();
    data.listUuid = _ribbonNotebook();
    _laidFilter = data.filter;
    _dropRows(true);
    _visibleItem.resize(_visible.size());
    bool hidden = false;
    bool laid = false;
    const auto lay = [&](std::size_t i) {
        if (_recordRow(&_items[i], i, data)) {
            data.first = false;
            data.previous = &_items[i];
            laid = true;
        } else {
            hidden = true;
        }
    };
    if (data.filter.empty()) {
        _visible._entries.reserve(_items.size() + 64);
        for (std::size_t i = 0; i < _items.size(); ++i)
            lay(i);
    } else {
        // The rows the filter matches, found among those a filter it
        // contains matched (every row of a text typed again passes), are
        // laid out; the others are hidden.
        const std::vector<std::uint32_t>& matched = _match(data.filter);
        const velmora::u8string filter = std::move(data.filter);
        data.filter.clear();
        for (const std::uint32_t i : matched)
            lay(i);
        data.filter = filter;
        hidden = matched.size() < _items.size();
    }
    bool result = true;
    if (hidden) {
        if (!laid)
            result = false;
        data.filter.clear();
        const item_t more(static_cast<zuzedozav::type::type_t>(zuzedozav::type::gui_ellipses), _lineHeight,
                          _iconSize);
        recordVisibleLines(&more, data);
    }
    // The entries left over go, with the labels they held.
    const auto kept = static_cast<std::ptrdiff_t>(std::min(data.rows, _visible.size()));
    _visible._entries.erase(_visible._entries.begin() + kept, _visible._entries.end());
    _visibleItem.resize(_visible.size());
    _dropCarried();
    // A later layout without a read in between finds every item as it was.
    _allRewritten = false;
    _rewritten.clear();
    _virtualHeight = data.nextTop;
    SetVirtualSize(GetClientSize().GetWidth(), _virtualHeight);
    _settle(focus, place, atTop);
    return result;
}

void contentlistwindow_t::_settle(const zuzedozav::uuid_t& focus, const boost::optional<int>& place, bool atTop)
{
    _laying = true;
    struct layingdone_t {
        bool& laying;
        ~layingdone_t() { laying = false; }
    } layingDone{_laying};
    // The focused row where it already stands, else wherever it went.
    const bool kept = _focus >= 0 && _focus < static_cast<int>(_visible.size()) && _visible[_focus].uuid == focus;
    if (!_visible.empty() && focus.isValid()) {
        if (kept ? (setFocusItem(_focus, true), true) : setFocusItem(focus, true)) {
            // Once the rebuild's old row controls are gone: scrolling moves
            // every child, and a hidden one cannot be moved. Those left for
            // the next turn (a handler was running) queue their deletion on
            // the application, which serves its queue in order: the scroll
            // goes there behind them, not on the list's own queue, which the
            // application may serve first.
            const wxWeakRef<contentlistwindow_t> self(this);
            wxTheApp->CallAfter([self, focus, place, atTop] {
                contentlistwindow_t* list = self.get();
                if (!list || list->_focus < 0 || list->_focus >= static_cast<int>(list->_visible.size()) ||
                    !(list->_visible[list->_focus].uuid == focus))
                    return;
                const item_t& row = list->_visible[list->_focus];
                if (atTop && row.pos.y + row.height <= list->GetClientSize().GetHeight())
                    list->Scroll(list->GetViewStart().x, 0);
                else if (place)
                    list->_keepPlace(*place);
                list->_scrollIntoView(list->_focus);
            });
        } else {
            resetFocusItem();
        }
    } else {
        resetFocusItem();
    }
    Refresh();
}

void contentlistwindow_t::_dropRows(bool carry)
{
    // The controls that the rows alone hold go with them.
    std::vector<wxWeakRef<wxWindow>> going;
    auto note = [&](const auto& control) {
        if (control && control.use_count() == 1)
            going.emplace_back(control.get());
    };
    for (item_t& row : _visible) {
        if (carry && !row.isLabel() && (row.icon || row.ribbon) && row.icon.use_count() <= 1 &&
            row.ribbon.use_count() <= 1) {
            _carried[row.uuid.text] = carried_t{std::move(row.icon), std::move(row.ribbon)};
            continue;
        }
        note(row.icon);
        note(row.ribbon);
    }
    for (const auto& spare : _spareIcons)
        note(spare.second);
    for (const auto& spare : _spareRibbons)
        note(spare);
    // The rows stay, for the next layout to assign over.
    for (item_t& row : _visible) {
        row.icon.reset();
        row.ribbon.reset();
    }
    _dropSpares();
    _destroyNow(going);
}

void contentlistwindow_t::_dropCarried()
{
    std::vector<wxWeakRef<wxWindow>> going;
    for (const auto& [id, carried] : _carried) {
        if (carried.icon && carried.icon.use_count() == 1)
            going.emplace_back(carried.icon.get());
        if (carried.ribbon && carried.ribbon.use_count() == 1)
            going.emplace_back(carried.ribbon.get());
    }
    _carried.clear();
    _destroyNow(going);
}

void contentlistwindow_t::_destroyNow(const std::vector<wxWeakRef<wxWindow>>& going) const
{
    // They are hidden now and their deletion queued. GTK cannot place a
    // hidden child when the list scrolls, as the new layout's size or the
    // focused row's kept place makes it do next: unless a control's handler
    // may be running, they go at once.
    if (_busy > 0)
        return;
    for (const wxWeakRef<wxWindow>& control : going)
        if (wxWindow* window = control.get())
            window->Destroy();
}

bool contentlistwindow_t::recordVisibleLines(const item_t* row, data_t& data)
{
    return _recordRow(row, cNoItem, data);
}

bool contentlistwindow_t::_recordRow(const item_t* row, std::size_t item, data_t& data)
{
    if (!data.filter.empty() && !containsAsciiNoCase(row->summary.title.string(), data.filter.string()))
        return false;
    const auto labels = sortby::labelFunctions[static_cast<int>(_sort)];
    const boost::optional<wxString> label =
        labels(data.first || !data.previous ? boost::optional<const item_t&>() : boost::optional<const item_t&>(*data.previous),
               *row);
    std::vector<contentlistwindow::shown_t>& out = data.segment ? _segment : _visible._entries;
    std::vector<std::size_t>& outItems = data.segment ? _segmentItems : _visibleItem;
    const auto next = [&](std::size_t at) -> contentlistwindow::shown_t& {
        if (data.rows < out.size()) {
            outItems[data.rows] = at;
        } else {
            out.emplace_back();
            outItems.push_back(at);
        }
        return out[data.rows++];
    };
    // A row of the entry's own: the one it held before is assigned over.
    const auto hold = [](contentlistwindow::shown_t& entry, item_t&& value) -> item_t& {
        if (entry.own)
            *entry.own = std::move(value);
        else
            entry.own = std::make_unique<item_t>(std::move(value));
        entry.row = entry.own.get();
        return *entry.row;
    };
    if (label) {
        item_t& labelRow = hold(next(cNoItem), item_t(utf(*label), _labelHeight));
        labelRow.pos = labelRow.textPos = wxPoint(0, data.nextTop);
        data.nextTop += labelRow.height;
    }
    contentlistwindow::shown_t& entry = next(item);
    if (item == cNoItem) {
        hold(entry, item_t(*row));
    } else {
        entry.own.reset();
        entry.row = &_items[item];
    }
    item_t& shown = *entry.row;
    shown.pos = wxPoint(0, data.nextTop);
    shown.index = static_cast<int>(data.base + data.rows - 1);
    data.nextTop += shown.height;
    if (!_carried.empty() && !shown.isLabel())
        _carryControls(shown, data.listUuid);
    return true;
}

void contentlistwindow_t::onUpdateStats(wxCommandEvent&)
{
    // Answered already (a rebuild since it was posted, or the list hidden).
    if (!_pending->exchange(false))
        return;
    // A control's handler is running: its row must outlive it.
    if (_busy > 0) {
        _deferred = true;
        return;
    }
    collectData(true);
}

void contentlistwindow_t::handlerDone()
{
    if (--_busy > 0 || !_deferred)
        return;
    _deferred = false;
    if (!_pending->exchange(true))
        postMessage(this, menuid::dataChanged, tracker::remote_t(_alive));
}

controlribbon_t* contentlistwindow_t::_focusedRibbon() const
{
    if (_focus < 0 || _focus >= static_cast<int>(_visible.size()))
        return nullptr;
    return _visible[_focus].ribbon.get();
}

void contentlistwindow_t::onMenuCommand(menuid::type_t id)
{
    if (id < menuid::itemView || id > menuid::itemDebugInfoFull)
        throw std::logic_error("contentlistwindow_t::onMenuCommand is missing a handler");
    if (_focus < 0 || _focus >= static_cast<int>(_visible.size()))
        return;
    const listhandler_t running(this);
    // The row's ribbon stays alive for the call whatever the call does.
    const boost::shared_ptr<controlribbon_t> ribbon = _visible[_focus].ribbon;
    switch (id) {
    case menuid::itemView: selectItem(_focus); break;
    case menuid::itemEdit: editItem(_focus); break;
    case menuid::itemToggleComplete: mainIconClicked(_focus); break;
    case menuid::itemDebugInfo: showDebugInfo(_focus, false); break;
    case menuid::itemDebugInfoFull: showDebugInfo(_focus, true); break;
    default:
        if (!ribbon)
            return;
        switch (id) {
        case menuid::itemRemove: ribbon->removeFromNotebook(false); break;
        case menuid::itemShred: ribbon->shred(false); break;
        case menuid::itemFlag: ribbon->toggleFlagged(); break;
        case menuid::itemNotebooks: ribbon->editNotebooks(); break;
        case menuid::itemTags: ribbon->editTags(); break;
        case menuid::itemAttachments: ribbon->editAttachments(); break;
        default: break;
        }
    }
}

void contentlistwindow_t::editItem(int row)
{
    if (row < 0 || row >= static_cast<int>(_visible.size()))
        return;
    setFocusItem(row, false);
    const zuzedozav::uuid_t uuid = _visible[row].uuid;
    zuzedozav::typedata::canedit_t::xedit(uuid);
}

void contentlistwindow_t::mainIconClicked(int row)
{
    if (row < 0 || row >= static_cast<int>(_visible.size()))
        return;
    item_t& item = _visible[row];
    if (item.summary.type != static_cast<std::uint32_t>(zuzedozav::type::task)) {
        setFocusItem(row, false);
        return;
    }
    const bool complete = !item.summary.complete;
    item.summary.complete = complete;
    if (item.icon)
        item.icon->state(complete);
    refreshItem(row);
    const zuzedozav::uuid_t uuid = item.uuid;
    zuzedozav::block_t block(uuid, zuzedozav::override::local);
    if (block.isNull())
        return;
    block.startTracking();
    block.prop("complete") = velmora::json_t(complete);
}

wxString contentlistwindow_t::debugText(const zuzedozav::uuid_t& uuid, bool full)
{
    const zuzedozav::block_t block(uuid, zuzedozav::override::local);
    std::string text = "UUID: " + uuid.value();
    if (uuid.isUnfiled())
        text += " special(no)";
    else if (uuid.isAddNotebook())
        text += " special(add)";
    else if (uuid.isAll())
        text += " special(all)";
    else if (uuid.isEllipses())
        text += " special(ellipses)";
    else if (uuid.isSpecial())
        text += " special(?)";
    else if (!uuid.isValid())
        text += " invalid";
    text += "\n";
    text += "Type: " + block.type().rawstr();
    if (full)
        text += "\n\n" + block.str(true);
    return wx(text);
}

void contentlistwindow_t::showDebugInfo(int row, bool full)
{
    if (row < 0 || row >= static_cast<int>(_visible.size()))
        return;
    auto* info = new debuginfo_t(this, debuginfo_t::ID_DIALOG, wxGetTranslation("Debugging Info"),
                                 wxDefaultPosition, wxSize(400, 300),
                                 wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    info->text()->SetValue(debugText(_visible[row].uuid, full));
    info->Show();
}

}  // namespace gui
