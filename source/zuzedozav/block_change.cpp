// Item blocks: change tracking, storing, parent links, and the diff that
// turns a tracked block's snapshot and current JSON into change commands.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/optional.hpp>

#include "zuzedozav/block.h"
#include "zuzedozav/change.h"

namespace zuzedozav {

namespace detail {
namespace {

using velmora::json_t;
using velmora::u8string;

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

void _removeAll(std::vector<uuid_t>& order, uuid_t const& id) {
    order.erase(std::remove(order.begin(), order.end(), id), order.end());
}

// One diff: the record it fills, and the sub-items that stand in arrays of
// either version. A sub-item that leaves one array and appears in another
// of the same item moves: it is removed from the one and added to the
// other, never deleted (which would delete what was just added) nor
// created again.
struct diff_t {
    change_t& change;
    // By identifier text, as the pairing of array elements looks them up.
    std::unordered_map<std::string, json_t> oldArrayed;  // with the old version of each
    std::unordered_set<std::string> newArrayed;
};

// The sub-items that are elements of arrays anywhere inside `value`.
// The bodies are walked in place, as the writers do: a copy of each level
// would be unshared, and so copied, by the walk's own lookups.
void _arrayed(json_t const& value, std::function<void(uuid_t const&, json_t const&)> const& found) {
    if (value.isArray()) {
        for (json_t const& e : value._array().items()) {
            if (boost::optional<uuid_t> id = _getUuid(e)) found(*id, e);
            _arrayed(e, found);
        }
    } else if (value.isObject()) {
        value._object().each_value([&found](json_t const& e) { _arrayed(e, found); });
    }
}

void _change(diff_t& d, uuid_t const& id, json_t const& old, json_t const& neu);

// The elements of a value and their identifiers; false when any element is
// not a sub-item.
bool _subitems(json_t const& value, std::vector<json_t>& elements, std::vector<uuid_t>& ids) {
    const auto take = [&](json_t const& e) {
        boost::optional<uuid_t> id = _getUuid(e);
        if (!id) return false;
        elements.push_back(e);
        ids.push_back(*id);
        return true;
    };
    if (value.isArray()) {
        // Read in place: the walk's lookups would unshare, and so copy, the body.
        elements.reserve(value.size());
        ids.reserve(value.size());
        for (json_t const& e : value._array().items())
            if (!take(e)) return false;
        return true;
    }
    for (auto i = velmora::makeiter(value); i; ++i)
        if (!take(*i)) return false;
    return true;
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
            if (!staying.count(*id) && d.newArrayed.count(id->value())) d.change.remove(owner, key, json_t(id->str()));
            else _detachMoving(d, element, staying);
        }
    } else if (_getUuid(value)) {
        _detachMoving(d, value, staying);
    }
}

// The same for every property of a sub-item that goes.
void _detachMoving(diff_t& d, json_t const& subitem, std::set<uuid_t> const& staying) {
    boost::optional<uuid_t> const owner = _getUuid(subitem);
    if (!owner) return;
    json_t const properties = subitem["properties"];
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
    std::vector<json_t> oldElements, newElements;
    std::vector<uuid_t> oldIds, newIds;
    if (!_subitems(old, oldElements, oldIds) || !_subitems(neu, newElements, newIds)) return false;

    // Each old element pairs with the first new element of its identifier
    // (a repeated new identifier keeps the last old element that paired
    // with it); the index makes that one look-up per element.
    std::unordered_map<std::string, std::int32_t> firstNew;
    firstNew.reserve(newIds.size());
    for (std::size_t j = 0; j < newIds.size(); ++j) firstNew.emplace(newIds[j].value(), std::int32_t(j));
    std::vector<std::int32_t> oldPos(oldIds.size(), cDoesntExist);
    std::vector<std::int32_t> newPos(newIds.size(), cDoesntExist);
    for (std::size_t i = 0; i < oldIds.size(); ++i) {
        auto const found = firstNew.find(oldIds[i].value());
        if (found == firstNew.end()) continue;
        std::size_t const j = std::size_t(found->second);
        oldPos[i] = std::int32_t(j);
        newPos[j] = std::int32_t(i);
        _change(d, uuid_t(), oldElements[i], newElements[j]);
    }

    // The order the commands so far give the array on the service.
    std::vector<uuid_t> order = oldIds;
    for (std::size_t i = 0; i < oldIds.size(); ++i) {
        if (oldPos[i] != cDoesntExist) continue;
        _removeAll(order, oldIds[i]);
        if (d.newArrayed.count(oldIds[i].value())) {
            change.remove(parentId, prop, json_t(oldIds[i].str()));
        } else {
            _detachMoving(d, oldElements[i], {});
            change.deleteBlock(oldIds[i]);
        }
    }
    for (std::size_t j = 0; j < newIds.size(); ++j) {
        if (newPos[j] != cDoesntExist) continue;
        json_t const& element = newElements[j];
        auto const moved = d.oldArrayed.find(newIds[j].value());
        if (moved != d.oldArrayed.end()) {
            _change(d, uuid_t(), moved->second, element);
        } else {
            change.createBlock(type_t(element["type"].asString().native()), u8string(), newIds[j]);
            json_t scratch = element;
            scratch["name"] = u8string();
            scratch["properties"] = velmora::json::Null;
            _change(d, newIds[j], scratch, element);
        }
        change.add(parentId, prop, json_t(newIds[j].str()));
        order.push_back(newIds[j]);
    }
    for (std::size_t k = 0; k < newIds.size(); ++k) {
        // Repeated identifiers can leave the order shorter than the array.
        if (k < order.size() && order[k] == newIds[k]) continue;
        change.move(parentId, prop, json_t(newIds[k].str()), k);
        _removeAll(order, newIds[k]);
        order.insert(order.begin() + std::ptrdiff_t(std::min(k, order.size())), newIds[k]);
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
        std::set<uuid_t> staying;
        _allSubitems(value, staying);
        _detachMovingIn(d, id, key, oldItem, staying);
        change.set(id, key, value);
    }
}

// The commands that turn the properties `old` of the item `id` into `neu`.
void _diff(change_t& change, uuid_t const& id, json_t const& old, json_t const& neu) {
    diff_t d{change, {}, {}};
    _arrayed(old, [&](uuid_t const& s, json_t const& e) { d.oldArrayed.emplace(s.value(), e); });
    _arrayed(neu, [&](uuid_t const& s, json_t const&) { d.newArrayed.insert(s.value()); });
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
