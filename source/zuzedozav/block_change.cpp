// Item blocks: change tracking, storing, parent links, and the diff that
// turns a tracked block's snapshot and current JSON into change commands.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/optional.hpp>

#include "velmora/json_prefetch.h"
#include "zuzedozav/block.h"
#include "zuzedozav/change.h"

namespace zuzedozav {

namespace detail {
namespace {

using velmora::json_t;
using velmora::u8string;

// The diff reads both versions in place and looks values up only in its
// own copies: a lookup unshares the body it is made on, which would copy
// shared entries and move the texts the tables below point at.

// Marks an element without counterpart in the array diff's position tables.
constexpr std::int32_t cDoesntExist = -1;

// An object whose "uuid" is neither Null nor NoValue is a sub-item, even
// when its text makes no valid identifier. Read without unsharing: the two
// versions share their entries, and a lookup would copy every one of them.
boost::optional<uuid_t> _getUuid(json_t const& value) {
    json_t const* id = value.peek("uuid");
    if (!id || id->isNull()) return boost::none;
    return uuid_t(id->asString().native(), 0, false, u8string());
}

boost::optional<uuid_t> _isSameSubitem(json_t const& a, json_t const& b) {
    boost::optional<uuid_t> ua = _getUuid(a);
    if (!ua) return boost::none;
    boost::optional<uuid_t> ub = _getUuid(b);
    if (!ub || *ua != *ub) return boost::none;
    return ua;
}

u8string _nameOf(json_t const& item) {
    json_t const& name = item["name"];
    return name.isString() ? name.asString() : u8string();
}

void _changeName(change_t& change, uuid_t const& id, json_t const& old, json_t const& neu) {
    u8string const name = _nameOf(neu);
    if (_nameOf(old) != name) change.set(id, "name", json_t(name));
}

// A sub-item's identifier as the pairing compares it: the text uuid_t keeps
// (the member without its "/UUID(" ")/" wrapper), viewed where the value
// holds it, and its hash. Making one allocates nothing, so a list of 10^5
// entries costs a pass over them and no more.
struct idkey_t {
    char const* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t hash = 0;

    std::string_view text() const noexcept { return {data, size}; }
    std::string str() const { return "/UUID(" + std::string(text()) + ")/"; }
    friend bool operator==(idkey_t const& a, idkey_t const& b) noexcept {
        return a.hash == b.hash && a.size == b.size && (a.data == b.data || a.text() == b.text());
    }
};

// An element of an array of sub-items, where the array holds it.
struct element_t {
    idkey_t key;
    json_t const* value;
};
using elements_t = std::vector<element_t>;

// Unwrapped as uuid_t's text constructor does: the prefix in any case, the
// suffix exactly.
std::string_view _unwrapped(std::string_view from) {
    std::size_t const n = from.size();
    if (n < 8 || from.substr(n - 2) != ")/") return from;
    constexpr std::string_view prefix = "/uuid(";
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char const c = from[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != prefix[i]) return from;
    }
    return from.substr(6, n - 8);
}

// Identifiers that are no strings, spelled out once for the keys' views.
using spelled_t = std::deque<std::string>;

// The key of a sub-item whose "uuid" member is `id` (null: none).
boost::optional<idkey_t> _keyOfId(json_t const* id, spelled_t& spelled) {
    if (!id || id->isNull()) return boost::none;
    std::string_view text;
    if (id->isString()) {
        text = id->_text().native();
    } else {
        spelled.push_back(id->asString().native());
        text = spelled.back();
    }
    text = _unwrapped(text);
    return idkey_t{text.data(), std::uint32_t(text.size()), std::uint32_t(std::hash<std::string_view>{}(text))};
}

boost::optional<idkey_t> _keyOf(json_t const& value, spelled_t& spelled) {
    return _keyOfId(value.peek("uuid"), spelled);
}

// A long list is a tree of small pieces spread over the heap, and reading
// one entry waits on each in turn: the entries a few places on are asked
// for meanwhile, step by step as each step's memory arrives (body, then its
// members, then what they point at).
constexpr std::size_t cBodyAhead = 16;
constexpr std::size_t cMembersAhead = 8;
constexpr std::size_t cInnerAhead = 4;

void _askMembers(json_t const& e, bool contents) {
    if (!e.isObject()) return;
    e._object().each_value([contents](json_t const& m) {
        if (contents) velmora::json::detail::prefetch_contents(m);
        else velmora::json::detail::prefetch_payload(m);
    });
}

// For a walk into element j of `items` (up to `end`) and its members.
void _askAhead(std::span<json_t const> items, std::size_t j, std::size_t end) {
    using namespace velmora::json::detail;
    if (j + cBodyAhead < end) prefetch_payload(items[j + cBodyAhead]);
    if (j + cMembersAhead < end) prefetch_contents(items[j + cMembersAhead]);
    if (j + cInnerAhead < end) _askMembers(items[j + cInnerAhead], false);
    if (j + 1 < end) _askMembers(items[j + 1], true);
}

// Positions in a list of elements, found by key: open addressing in one
// flat table whose slots carry their key's hash, so that a probe reads the
// list only on a likely match.
class keyindex_t {
public:
    // Files the elements' keys (the first position of a repeated key stays)
    // and notes for each element the first position of its key. A table of
    // 10^5 keys outgrows the nearer caches: each key's slot is asked for a
    // few elements ahead.
    void fill(elements_t const& elements) {
        std::size_t room = 16;
        while (room < elements.size() + elements.size() / 2) room *= 2;
        mSlots.assign(room, slot_t{});
        mMask = room - 1;
        mElements = &elements;
        mFirst.resize(elements.size());
        constexpr std::size_t ahead = 8;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (i + ahead < elements.size()) __builtin_prefetch(&mSlots[elements[i + ahead].key.hash & mMask], 1);
            slot_t& slot = _slot(elements[i].key);
            if (slot.pos == cDoesntExist) slot = {std::int32_t(i), elements[i].key.hash};
            mFirst[i] = slot.pos;
        }
    }
    // The position filed under `k`, or cDoesntExist.
    std::int32_t find(idkey_t const& k) const { return const_cast<keyindex_t*>(this)->_slot(k).pos; }
    // The first position of the key of the element at `i`.
    std::int32_t firstOf(std::size_t i) const { return mFirst[i]; }

private:
    struct slot_t {
        std::int32_t pos = cDoesntExist;
        std::uint32_t hash = 0;
    };

    // The slot filed under `k`, or the empty one where it would go.
    slot_t& _slot(idkey_t const& k) {
        for (std::size_t at = k.hash & mMask;; at = (at + 1) & mMask) {
            slot_t& s = mSlots[at];
            if (s.pos == cDoesntExist || (s.hash == k.hash && (*mElements)[std::size_t(s.pos)].key == k)) return s;
        }
    }

    std::vector<slot_t> mSlots;
    std::vector<std::int32_t> mFirst;
    std::size_t mMask = 0;
    elements_t const* mElements = nullptr;
};

// The sub-items that are elements of arrays anywhere inside one version, by
// key, the first in pre-order for a repeated one. The diff of one edit in a
// long list asks about a few keys, if any: the first questions are answered
// by one walk that keeps nothing else, later ones from an index of all.
class arrayed_t {
public:
    explicit arrayed_t(json_t const& root) : mRoot(root) {}

    // Makes the answers for `keys` ready.
    void ask(std::span<idkey_t const> keys, spelled_t& spelled) {
        if (mBuilt || keys.empty()) return;
        if (mScanned || keys.size() > cScanKeys) return _build(spelled);
        mScanned = true;
        std::size_t const first = mAnswers.size();
        for (idkey_t const& k : keys) mAnswers.push_back({k, nullptr});
        std::size_t open = keys.size();
        _walk(mRoot, spelled, [&](idkey_t const& k, json_t const& e) {
            for (std::size_t i = first; i < mAnswers.size(); ++i) {
                if (mAnswers[i].value || !(mAnswers[i].key == k)) continue;
                mAnswers[i].value = &e;
                --open;
            }
            return open > 0;
        });
    }
    // The element filed under `k`, or null; valid while the version lives.
    json_t const* find(idkey_t const& k, spelled_t& spelled) {
        if (!mBuilt) {
            for (answer_t const& a : mAnswers)
                if (a.key == k) return a.value;
            if (!mScanned) {
                ask(std::span<idkey_t const>(&k, 1), spelled);
                return mAnswers.back().value;
            }
            _build(spelled);
        }
        std::int32_t const at = mIndex.find(k);
        return at == cDoesntExist ? nullptr : mElements[std::size_t(at)].value;
    }

private:
    // Keys a walk answers by comparing each with every element.
    static constexpr std::size_t cScanKeys = 16;

    struct answer_t {
        idkey_t key;
        json_t const* value;  // null: in no array
    };

    void _build(spelled_t& spelled) {
        mBuilt = true;
        _walk(mRoot, spelled, [this](idkey_t const& k, json_t const& e) {
            mElements.push_back({k, &e});
            return true;
        });
        mIndex.fill(mElements);
    }
    // found(key, element) for each arrayed sub-item in pre-order, while it
    // returns true.
    template <class Found>
    bool _walk(json_t const& value, spelled_t& spelled, Found const& found) {
        if (value.isArray()) {
            std::span<json_t const> const items = value._array().items();
            for (std::size_t j = 0; j < items.size(); ++j) {
                _askAhead(items, j, items.size());
                json_t const& e = items[j];
                if (boost::optional<idkey_t> k = _keyOf(e, spelled))
                    if (!found(*k, e)) return false;
                if (!_walk(e, spelled, found)) return false;
            }
        } else if (value.isObject()) {
            bool more = true;
            value._object().each_value([&](json_t const& e) { more = more && _walk(e, spelled, found); });
            return more;
        }
        return true;
    }

    json_t const& mRoot;
    bool mScanned = false;
    bool mBuilt = false;
    std::vector<answer_t> mAnswers;
    elements_t mElements;
    keyindex_t mIndex;
};

// One diff: the record it fills, and the sub-items that stand in arrays of
// either version. A sub-item that leaves one array and appears in another
// of the same item moves: it is removed from the one and added to the
// other, never deleted (which would delete what was just added) nor
// created again.
struct diff_t {
    diff_t(change_t& c, json_t const& old, json_t const& neu) : change(c), oldArrayed(old), newArrayed(neu) {}

    bool arrayedInNew(idkey_t const& k) { return newArrayed.find(k, spelled) != nullptr; }

    change_t& change;
    spelled_t spelled;
    arrayed_t oldArrayed;  // with the old version of each
    arrayed_t newArrayed;
};

void _change(diff_t& d, uuid_t const& id, json_t const& old, json_t const& neu);

bool _sameBody(json_t const& a, json_t const& b) noexcept {
    return a.isObject() && b.isObject() && a._payload() == b._payload();
}

// The keys of items [begin, end), appended to `out`; false when any is not
// a sub-item.
bool _readKeys(std::span<json_t const> items, std::size_t begin, std::size_t end, elements_t& out,
               spelled_t& spelled) {
    using namespace velmora::json::detail;
    out.reserve(out.size() + (end - begin));
    // The "uuid" members of this entry and the next ones, each found as its
    // text is asked for.
    constexpr std::size_t ring = cInnerAhead + 1;
    json_t const* ids[ring] = {};
    for (std::size_t t = 0; t < cInnerAhead && begin + t < end; ++t) ids[(begin + t) % ring] = items[begin + t].peek("uuid");
    for (std::size_t j = begin; j < end; ++j) {
        if (j + cBodyAhead < end) prefetch_payload(items[j + cBodyAhead]);
        if (j + cMembersAhead < end) prefetch_contents(items[j + cMembersAhead]);
        if (j + cInnerAhead < end) {
            json_t const* id = items[j + cInnerAhead].peek("uuid");
            if (id) prefetch_payload(*id);
            ids[(j + cInnerAhead) % ring] = id;
        }
        boost::optional<idkey_t> k = _keyOfId(ids[j % ring], spelled);
        if (!k) return false;
        out.push_back({*k, &items[j]});
    }
    return true;
}

// The elements of any value (an object's members, a scalar once) and their
// keys; false when any element is not a sub-item.
bool _subitems(json_t const& value, elements_t& out, spelled_t& spelled) {
    if (value.isArray()) {
        std::span<json_t const> const items = value._array().items();
        return _readKeys(items, 0, items.size(), out, spelled);
    }
    for (auto i = velmora::makeiter(value); i; ++i) {
        boost::optional<idkey_t> k = _keyOf(*i, spelled);
        if (!k) return false;
        out.push_back({*k, &*i});
    }
    return true;
}

// The elements of both sides of an array diff. The entries the two arrays
// share at either end (an untouched entry is one body held by both) are
// read once, on the new side: the old side keeps only the ones between.
struct sides_t {
    elements_t news;
    elements_t oldMiddle;  // old elements [head, oldCount - tail)
    std::span<json_t const> oldItems;
    std::size_t oldCount = 0, head = 0, tail = 0;

    // Whether old element i is one both versions share at an end, and then
    // its position on the new side.
    bool shared(std::size_t i) const { return i < head || i >= oldCount - tail; }
    std::size_t newOf(std::size_t i) const { return i < head ? i : i + news.size() - oldCount; }
    element_t oldAt(std::size_t i) const {
        if (shared(i)) return {news[newOf(i)].key, &oldItems[i]};
        return oldMiddle[i - head];
    }
};

// False when the two sides are not both lists of sub-items.
bool _sides(json_t const& old, json_t const& neu, sides_t& s, spelled_t& spelled) {
    if (!old.isArray() || !neu.isArray()) {
        if (!_subitems(old, s.oldMiddle, spelled) || !_subitems(neu, s.news, spelled)) return false;
        s.oldCount = s.oldMiddle.size();
        return true;
    }
    s.oldItems = old._array().items();
    std::span<json_t const> const items = neu._array().items();
    std::size_t const m = s.oldItems.size(), n = items.size();
    s.oldCount = m;
    while (s.head < n && s.head < m && _sameBody(items[s.head], s.oldItems[s.head])) ++s.head;
    while (s.tail < n - s.head && s.tail < m - s.head && _sameBody(items[n - 1 - s.tail], s.oldItems[m - 1 - s.tail]))
        ++s.tail;
    return _readKeys(s.oldItems, s.head, m - s.tail, s.oldMiddle, spelled) && _readKeys(items, 0, n, s.news, spelled);
}

// The identifiers of every sub-item inside `value`, itself included.
void _allSubitems(json_t const& value, std::set<uuid_t>& ids) {
    json_t const v = value;
    if (!v.isArray() && !v.isObject()) return;
    if (boost::optional<uuid_t> id = _getUuid(v)) ids.insert(*id);
    for (auto i = velmora::makeiter(v); i; ++i) _allSubitems(*i, ids);
}

void _detachMoving(diff_t& d, json_t const& subitem, std::set<uuid_t> const& staying);

// Before the property `key` of `owner` goes (removed, replaced, or deleted
// with its owner), the sub-items in it that move to an array elsewhere leave
// it, so that they do not go with it. `staying`: the sub-items of the value
// that replaces it, which go and come back with it.
void _detachMovingIn(diff_t& d, uuid_t const& owner, u8string const& key, json_t const& value,
                     std::set<uuid_t> const& staying) {
    if (value.isArray()) {
        for (auto e = velmora::makeiter(value); e; ++e) {
            json_t const element = *e;
            boost::optional<uuid_t> const id = _getUuid(element);
            if (!id) continue;
            if (!staying.count(*id) && d.arrayedInNew(*_keyOf(element, d.spelled)))
                d.change.remove(owner, key, json_t(id->str()));
            else
                _detachMoving(d, element, staying);
        }
    } else if (_getUuid(value)) {
        _detachMoving(d, value, staying);
    }
}

// The same for every property of a sub-item that goes.
void _detachMoving(diff_t& d, json_t const& subitem, std::set<uuid_t> const& staying) {
    boost::optional<uuid_t> const owner = _getUuid(subitem);
    if (!owner) return;
    json_t const item = subitem;
    json_t const properties = item["properties"];
    for (auto i = velmora::makeiter(properties); i; ++i) {
        json_t const value = *i;
        if (value.isArray() || _getUuid(value)) _detachMovingIn(d, *owner, i.key(), value, staying);
    }
}

// Arrays of sub-items change element by element; false (nothing appended)
// when the two sides are not both lists of sub-items.
bool _changeArray(diff_t& d, uuid_t const& parentId, u8string const& prop, json_t const& oldValue,
                  json_t const& newValue) {
    // Commands need somewhere to go: the caller then sends the whole array.
    if (!parentId.isValid() || prop.empty()) return false;
    change_t& change = d.change;
    json_t const old = oldValue;
    json_t const neu = newValue;
    sides_t sides;
    if (!_sides(old, neu, sides, d.spelled)) return false;
    elements_t const& news = sides.news;
    std::size_t const oldCount = sides.oldCount;
    std::size_t const newCount = news.size();

    // Each old element pairs with the first new element of its identifier
    // (a repeated new identifier keeps the last old element that paired
    // with it); the index makes that one look-up per element.
    keyindex_t firstNew;
    firstNew.fill(news);
    std::vector<std::int32_t> oldPos(oldCount, cDoesntExist);
    std::vector<std::int32_t> newPos(newCount, cDoesntExist);
    std::vector<idkey_t> unpaired;
    for (std::size_t i = 0; i < oldCount; ++i) {
        element_t const e = sides.oldAt(i);
        // An entry both versions share at either end holds the key of its
        // new counterpart, whose first position the index already noted.
        std::int32_t const j = sides.shared(i) ? firstNew.firstOf(sides.newOf(i)) : firstNew.find(e.key);
        if (j == cDoesntExist) {
            unpaired.push_back(e.key);
            continue;
        }
        oldPos[i] = j;
        newPos[std::size_t(j)] = std::int32_t(i);
        _change(d, uuid_t(), *e.value, *news[std::size_t(j)].value);
    }

    // The order the commands so far give the array on the service, as
    // positions of new elements of the same identifier. Every element of an
    // unpaired identifier is unpaired, so the deletions leave the paired
    // ones in their old order.
    std::vector<std::int32_t> order;
    order.reserve(oldCount + newCount);
    for (std::size_t i = 0; i < oldCount; ++i)
        if (oldPos[i] != cDoesntExist) order.push_back(oldPos[i]);
    d.newArrayed.ask(unpaired, d.spelled);
    for (std::size_t i = 0; i < oldCount; ++i) {
        if (oldPos[i] != cDoesntExist) continue;
        element_t const e = sides.oldAt(i);
        if (d.arrayedInNew(e.key)) {
            change.remove(parentId, prop, json_t(e.key.str()));
        } else {
            json_t const element = *e.value;
            _detachMoving(d, element, {});
            change.deleteBlock(*_getUuid(element));
        }
    }
    unpaired.clear();
    for (std::size_t j = 0; j < newCount; ++j)
        if (newPos[j] == cDoesntExist) unpaired.push_back(news[j].key);
    d.oldArrayed.ask(unpaired, d.spelled);
    for (std::size_t j = 0; j < newCount; ++j) {
        if (newPos[j] != cDoesntExist) continue;
        json_t const element = *news[j].value;
        idkey_t const& key = news[j].key;
        if (json_t const* moved = d.oldArrayed.find(key, d.spelled)) {
            _change(d, uuid_t(), *moved, element);
        } else {
            uuid_t const id = *_getUuid(element);
            change.createBlock(type_t(element["type"].asString().native()), u8string(), id);
            json_t scratch = element;
            scratch["name"] = u8string();
            scratch["properties"] = velmora::json::Null;
            _change(d, id, scratch, element);
        }
        change.add(parentId, prop, json_t(key.str()));
        order.push_back(std::int32_t(j));
    }
    for (std::size_t k = 0; k < newCount; ++k) {
        idkey_t const& key = news[k].key;
        // Repeated identifiers can leave the order shorter than the array.
        if (k < order.size() && news[std::size_t(order[k])].key == key) continue;
        change.move(parentId, prop, json_t(key.str()), k);
        order.erase(std::remove_if(order.begin(), order.end(),
                                   [&](std::int32_t o) { return news[std::size_t(o)].key == key; }),
                    order.end());
        order.insert(order.begin() + std::ptrdiff_t(std::min(k, order.size())), std::int32_t(k));
    }
    return true;
}

void _change(diff_t& d, uuid_t const& id, json_t const& oldValue, json_t const& newValue) {
    // One body held by both versions (as every untouched entry of an edited
    // list is) changed in nothing, and need not be read.
    if ((oldValue.isObject() || oldValue.isArray()) && oldValue.type() == newValue.type() &&
        oldValue._payload() == newValue._payload())
        return;
    change_t& change = d.change;
    // Local copies: lookups and iteration unshare bodies, which must not
    // disturb the caller's containers.
    json_t const old = oldValue;
    json_t const neu = newValue;

    if (boost::optional<uuid_t> s = _getUuid(neu)) {
        _changeName(change, *s, old, neu);
        _change(d, *s, old["properties"], neu["properties"]);
        return;
    }

    if (old.empty()) {
        for (auto i = velmora::makeiter(neu); i; ++i) {
            json_t const value = *i;
            if (value.isNoValue()) continue;
            u8string const key = i.key();
            if (value.isArray() && _changeArray(d, id, key, json_t(velmora::json::EmptyArray), value)) continue;
            change.set(id, key, value);
        }
        return;
    }

    for (auto i = velmora::makeiter(old); i; ++i) {
        json_t const value = *i;
        if (value.isNoValue()) continue;
        u8string const key = i.key();
        if (neu.exists(key)) continue;
        _detachMovingIn(d, id, key, value, {});
        change.remove(id, key, value);
    }
    for (auto i = velmora::makeiter(neu); i; ++i) {
        json_t const value = *i;
        if (value.isNoValue()) continue;
        u8string const key = i.key();
        boost::optional<json_t const&> before = old.exists(key);
        if (!before) {
            if (value.isArray() && _changeArray(d, id, key, json_t(velmora::json::NoValue), value)) continue;
            change.set(id, key, value);
            continue;
        }
        json_t const oldItem = *before;
        if (oldItem == value) continue;
        if (boost::optional<uuid_t> s = _isSameSubitem(oldItem, value)) {
            _change(d, *s, oldItem, value);
            continue;
        }
        if (value.isArray() && _changeArray(d, id, key, oldItem, value)) continue;
        // A list of sub-items emptied to null loses its entries one by one:
        // a whole set would also take entries another device added meanwhile.
        if (value.isNull() && oldItem.isArray() &&
            _changeArray(d, id, key, oldItem, json_t(velmora::json::EmptyArray)))
            continue;
        std::set<uuid_t> staying;
        _allSubitems(value, staying);
        _detachMovingIn(d, id, key, oldItem, staying);
        change.set(id, key, value);
    }
}

// The commands that turn the properties `old` of the item `id` into `neu`.
void _diff(change_t& change, uuid_t const& id, json_t const& old, json_t const& neu) {
    diff_t d(change, old, neu);
    _change(d, id, old, neu);
}

// A record of the same commands that queues itself when released.
void _replay(change_t const& draft, change_t& record) {
    for (change_t::item_t const& c : draft.items()) {
        switch (c.command) {
        case change_t::t::create: record.createBlock(c.type, c.name, c.uuid); break;
        case change_t::t::del: record.deleteBlock(c.uuid); break;
        case change_t::t::set: record.set(c.uuid, c.prop, c.value); break;
        case change_t::t::add: record.add(c.uuid, c.prop, c.value); break;
        case change_t::t::remove: record.remove(c.uuid, c.prop, c.value); break;
        case change_t::t::move: record.move(c.uuid, c.prop, c.value, c.index); break;
        }
    }
}

long long _nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace
}  // namespace detail

// --- tracking

void block_t::startTracking() {
    _leaveTracking(true);
    mSnapshot = std::make_shared<detail::tracking_t>(*mJson);
    _clearAllCachedItems();
    mTracking = true;
}

void block_t::cancelTracking() {
    _leaveTracking(false);
}

void block_t::_leaveTracking(bool asReleased) {
    std::shared_ptr<detail::tracking_t> tracking = std::move(mSnapshot);
    bool const tracked = mTracking;
    mTracking = false;
    if (!tracked || !tracking) return;
    if (tracking.use_count() > 1) {
        // The handles that stay record this one's edit with theirs.
        if (asReleased) tracking->fold(*mJson, mErased, mDirty);
        return;
    }
    // The last handle stops without recording; what released copies left
    // is recorded now, as they would have recorded it themselves.
    _recordReleased(*tracking);
}

void block_t::_recordReleased(detail::tracking_t const& tracking) const {
    if (tracking.released.isNoValue()) return;
    try {
        block_t left(tracking.released, false);
        left.mNew = mNew;
        left.mErased = tracking.erased;
        left.mDirty = tracking.dirty;
        left.mSnapshot = std::make_shared<detail::tracking_t>(tracking.snapshot);
        left.mTracking = true;
        // Its release records the change.
    } catch (std::exception const& e) {
        services::logLine(std::string("item change not recorded: ") + e.what());
    }
}

block_t::~block_t() {
    if (!mTracking || !mSnapshot) return;
    try {
        // Tracked copies share the snapshot: the last one records for all,
        // so that one edit gives one change however the block was copied.
        if (mSnapshot.use_count() > 1) {
            mSnapshot->fold(*mJson, mErased, mDirty);
            return;
        }
        _recordChange();
    } catch (std::exception const& e) {
        services::logLine(std::string("item change not recorded: ") + e.what());
    } catch (...) {
        services::logLine("item change not recorded: unknown error");
    }
}

void block_t::_recordChange() {
    // Copies made from here on (the database may take some) are untracked.
    std::shared_ptr<detail::tracking_t> tracking = std::move(mSnapshot);
    mTracking = false;
    mErased = mErased || tracking->erased;
    mDirty = mDirty || tracking->dirty;
    velmora::json_t const snapshot = tracking->snapshot;
    tracking.reset();

    uuid_t const id = uuid();
    // Built inert: a diff that fails half-way must not be sent.
    change_t draft(change_t(), true);
    if (mErased) {
        // A new item never reached the service: nothing to delete there.
        if (!mNew) draft.deleteBlock(id);
    } else {
        if (mNew) {
            velmora::u8string const itemName = name();
            draft.createBlock(type(), itemName, id);
            // Once: the name diff below sets a name the snapshot lacks.
            if (!itemName.empty() && detail::_nameOf(snapshot) == itemName)
                draft.set(id, "name", velmora::json_t(itemName));
            mDirty = true;
        }
        velmora::json_t const current = *mJson;
        detail::_changeName(draft, id, snapshot, current);
        detail::_diff(draft, id, snapshot["properties"], current["properties"]);
    }
    if (draft.empty()) return;

    // The record commits with the item's store (the database's `together`):
    // a kill at any moment keeps both or neither. A store that fails still
    // queues the record, so that the edit reaches the service.
    change_t record;
    detail::_replay(draft, record);
    std::string const what = "item " + id.value();

    bool stored = false;
    {
        services::database_ref_t db = services::database();
        // After every stored item, and never in the past.
        long long newest = 0;
        try {
            if (db) newest = db->getLastModified();
        } catch (std::exception const& e) {
            services::logLine("newest modification time not read (" + std::string(e.what()) + "): " + what +
                                  " stamped with the clock's time",
                              true);
        }
        long long const after = newest < std::numeric_limits<long long>::max() ? newest + 1 : newest;
        modified(date_t(std::max(detail::_nowMilliseconds(), after)));

        if (!db) {
            stored = _write(mErased ? override::local : override::server);
        } else {
            bool handed = false;
            try {
                db->together([&] {
                    stored = false;
                    try {
                        stored = _write(mErased ? override::local : override::server);
                    } catch (std::exception const& e) {
                        services::logLine(what + " not stored in the local database (" + e.what() +
                                          "); its change is queued");
                    }
                    record.queue();
                    handed = true;
                });
            } catch (std::exception const& e) {
                // Nothing of the two was kept: the record goes alone, so the
                // service still hears of the edit and a later sync brings it
                // back.
                services::logLine(what + " and its change not stored together (" + e.what() +
                                  "); its change is queued alone");
                stored = false;
                mDirty = true;
                if (handed) {
                    record = change_t();
                    detail::_replay(draft, record);
                }
            }
        }
    }
    // A record not handed over yet is queued as it is released.
    record = change_t();
    if (!stored) return;
    try {
        services::dataChanged();
    } catch (std::exception const& e) {
        services::logLine("dataChanged after storing " + what + " failed: " + e.what());
    }
}

// --- storing

void block_t::writeChanges(override::type_t mode) const {
    _write(mode);
}

bool block_t::_write(override::type_t mode) const {
    if (!mDirty && mode == override::server) return true;
    services::database_ref_t db = services::database();
    if (!db) return true;
    bool const done = mErased ? db->erase(uuid(), mode) : db->addOrUpdate(*this, mode);
    if (!done) {
        // Still dirty: a later write may succeed.
        services::logLine("item " + uuid().value() + (mErased ? " not erased from" : " not stored in") +
                          " the local database");
        return false;
    }
    mDirty = false;
    return true;
}

void block_t::recordChildItems() const {
    uuid_t const id = uuid();
    if (!id.isValid()) return;
    services::database_ref_t db = services::database();
    if (!db) return;
    auto link = [&](velmora::json_t const& value) {
        if (!value.isObject()) return;
        uuid_t const child = block_t(value, false).uuid();
        if (child.isValid()) db->setparent(child, id, false);
    };
    velmora::json_t const all = props();
    for (auto i = velmora::makeiter(all); i; ++i) {
        velmora::json_t const value = *i;
        if (value.isArray()) {
            for (auto e = velmora::makeiter(value); e; ++e) link(*e);
        } else {
            link(value);
        }
    }
    // A hole or an attachment without identifier would link under "*" alone.
    for (auto const& a : getAttachments()) {
        uuid_t const child = a->uuid();
        if (child.isValid()) db->setparent(child, id, true);
    }
}

bool block_t::updateChildItem(block_t const& child) {
    uuid_t const id = child.uuid();
    // Two missing identifiers compare equal: without this the child would
    // overwrite the first unrelated object that has none.
    if (!id.isValid()) return false;
    if (child.isAttachment()) {
        velmora::json_t all = prop("attachments");
        if (!_updateChildItem(id, child, all)) return false;
        setAttachments(all);
        return true;
    }
    return _updateChildItem(id, child, props());
}

bool block_t::_updateChildItem(uuid_t const& id, block_t const& child, velmora::json_t& container) {
    for (auto i = velmora::makeiter(container); i; ++i) {
        velmora::json_t& value = *i;
        if (value.isArray()) {
            if (_updateChildItem(id, child, value)) return true;
        } else if (value.isObject() && block_t(value, false).uuid() == id) {
            value = child.json();
            return true;
        }
    }
    return false;
}

void block_t::_resetUuid(uuid_t const& id) {
    mUuid.reset();
    (*mJson)["uuid"] = id.str();
    mDirty = true;
}

}  // namespace zuzedozav
