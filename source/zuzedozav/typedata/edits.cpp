#include "zuzedozav/typedata/edits.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "velmora/iter.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"

namespace zuzedozav::typedata::edits {

namespace {

using velmora::json_t;
using velmora::u8string;

using ids_t = std::set<std::string>;

void collectIds(json_t const& value, ids_t& ids) {
    if (value.isObject()) {
        if (json_t const* id = value.peek("uuid"); id && id->isString()) ids.insert(id->asString().native());
        for (auto i = velmora::makeiter(value); i; ++i) collectIds(*i, ids);
    } else if (value.isArray()) {
        for (auto i = velmora::makeiter(value); i; ++i) collectIds(*i, ids);
    }
}

bool absent(json_t const* value) {
    return !value || value->isNoValue();
}

json_t const* member(json_t const& object, std::string const& key) {
    return object.isObject() ? object.peek(key) : nullptr;
}

std::set<std::string> keysOf(json_t const& a, json_t const& b) {
    std::set<std::string> keys;
    for (json_t const* side : {&a, &b}) {
        if (!side->isObject()) continue;
        for (auto i = velmora::makeiter(*side); i; ++i)
            if (!i->isNoValue()) keys.insert(i.key().native());
    }
    return keys;
}

// Two identifiers the opened block never held were both made by the writes.
bool sameId(json_t const& a, json_t const& b, ids_t const& known) {
    if (a == b) return true;
    if (!a.isString() || !b.isString()) return false;
    return !known.count(a.asString().native()) && !known.count(b.asString().native());
}

bool same(json_t const& a, json_t const& b, ids_t const& known) {
    if (a.isObject() && b.isObject()) {
        for (std::string const& key : keysOf(a, b)) {
            json_t const* x = member(a, key);
            json_t const* y = member(b, key);
            if (absent(x) || absent(y)) {
                if (absent(x) != absent(y)) return false;
                continue;
            }
            if (key == "uuid" ? !sameId(*x, *y, known) : !same(*x, *y, known)) return false;
        }
        return true;
    }
    if (a.isArray() && b.isArray()) {
        if (a.size() != b.size()) return false;
        for (json_t::size_type n = 0; n < a.size(); ++n)
            if (!same(a[n], b[n], known)) return false;
        return true;
    }
    return a == b;
}

// The same sub-item, or plain objects on each side: merged member by member.
bool sameHolder(json_t const& a, json_t const& b) {
    if (!a.isObject() || !b.isObject()) return false;
    json_t const* x = a.peek("uuid");
    json_t const* y = b.peek("uuid");
    if (absent(x) && absent(y)) return true;
    return !absent(x) && !absent(y) && *x == *y;
}

std::size_t merge(json_t& current, json_t const& before, json_t const& after, ids_t const& known);

// --- lists

// "/UUID(x)/" and "x" name one item: lists of identifiers come in either form.
std::string unwrapped(std::string const& text) {
    std::size_t const n = text.size();
    if (n < 8 || text.compare(n - 2, 2, ")/") != 0) return text;
    static std::string const prefix = "/uuid(";
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char const c = text[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != prefix[i]) return text;
    }
    return text.substr(6, n - 8);
}

json_t const* subitemId(json_t const& value) {
    json_t const* id = member(value, "uuid");
    return id && !id->isNoValue() && !id->isNull() ? id : nullptr;
}

// An entry of a list and what it is known by on every side: a sub-item by
// its identifier, any other value by itself; each counted among the equal
// ones before it, so that a value held twice is two entries.
struct entry_t {
    std::string key;
    json_t value = json_t(velmora::json::Null);
    bool fresh = false;  // a sub-item the writes made
};
using entries_t = std::vector<entry_t>;

entries_t entriesOf(json_t const& list, ids_t const& known) {
    entries_t out;
    if (!list.isArray()) return out;
    std::map<std::string, std::size_t> seen;
    for (json_t::size_type n = 0; n < list.size(); ++n) {
        entry_t e;
        e.value = list[n];
        // Each key is its kind's mark and then its text (appended, not
        // inserted: GCC 12 misreads an insert's bound in optimised builds).
        if (json_t const* id = subitemId(e.value)) {
            std::string const text = id->asString().native();
            e.key.assign(1, '@').append(unwrapped(text));
            e.fresh = !known.count(text);
        } else if (e.value.isString()) {
            e.key.assign(1, '\'').append(unwrapped(e.value.asString().native()));
        } else {
            std::ostringstream text;
            text << e.value;
            e.key.assign(1, '=').append(text.str());
        }
        if (std::size_t const earlier = seen[e.key]++) e.key += '\0' + std::to_string(earlier);
        out.push_back(std::move(e));
    }
    return out;
}

// A sub-item both writes made for one entry carries a new identifier on
// each side: the untouched one takes the user's, so the two pair up.
void pairFresh(entries_t& before, entries_t const& after, ids_t const& known) {
    std::vector<bool> taken(after.size(), false);
    for (entry_t& b : before) {
        if (!b.fresh) continue;
        for (std::size_t j = 0; j < after.size(); ++j) {
            if (taken[j] || !after[j].fresh || !same(b.value, after[j].value, known)) continue;
            taken[j] = true;
            b.key = after[j].key;
            break;
        }
    }
}

// Which of `sequence` (distinct numbers) lie on one longest increasing run.
std::vector<bool> onLongestRun(std::vector<std::size_t> const& sequence) {
    std::vector<std::size_t> tails;  // positions in `sequence`
    std::vector<std::ptrdiff_t> previous(sequence.size(), -1);
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        auto const at = std::lower_bound(tails.begin(), tails.end(), sequence[i],
                                         [&](std::size_t t, std::size_t v) { return sequence[t] < v; });
        if (at != tails.begin()) previous[i] = std::ptrdiff_t(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> on(sequence.size(), false);
    for (std::ptrdiff_t i = tails.empty() ? -1 : std::ptrdiff_t(tails.back()); i >= 0;
         i = previous[std::size_t(i)])
        on[std::size_t(i)] = true;
    return on;
}

// `current`'s list with the user's change from `before` to `after`, entry by
// entry: what the user removed goes, what the user added comes in after the
// entry it follows in the user's list, what the user moved goes there too,
// and an entry the user changed takes the change member by member. Whatever
// else `current` holds (another device's entries, names and order) stays;
// an entry that is gone from `current` is not made again.
json_t mergedList(json_t const& current, json_t const& before, json_t const& after, ids_t const& known) {
    entries_t beforeList = entriesOf(before, known);
    entries_t const afterList = entriesOf(after, known);
    entries_t const currentList = entriesOf(current, known);
    pairFresh(beforeList, afterList, known);

    std::unordered_map<std::string, std::size_t> inBefore, inAfter, inCurrent;
    for (std::size_t i = 0; i < beforeList.size(); ++i) inBefore.emplace(beforeList[i].key, i);
    for (std::size_t j = 0; j < afterList.size(); ++j) inAfter.emplace(afterList[j].key, j);
    for (std::size_t k = 0; k < currentList.size(); ++k) inCurrent.emplace(currentList[k].key, k);

    // The user moved the kept entries that leave before's order: those off
    // a longest run of them that keeps it.
    std::vector<std::size_t> keptAt;  // positions in `after`, in before's order
    for (entry_t const& b : beforeList)
        if (auto const j = inAfter.find(b.key); j != inAfter.end()) keptAt.push_back(j->second);
    std::vector<bool> const staying = onLongestRun(keptAt);
    std::vector<bool> placed(afterList.size(), false);  // by the user's list
    for (std::size_t n = 0; n < keptAt.size(); ++n)
        if (!staying[n]) placed[keptAt[n]] = true;
    for (std::size_t j = 0; j < afterList.size(); ++j)
        if (!inBefore.count(afterList[j].key) && !inCurrent.count(afterList[j].key)) placed[j] = true;

    // `current`'s entry with the user's change of it.
    auto withChange = [&](std::size_t k) {
        json_t value = currentList[k].value;
        auto const b = inBefore.find(currentList[k].key);
        auto const a = inAfter.find(currentList[k].key);
        if (b != inBefore.end() && a != inAfter.end()) {
            json_t const& from = beforeList[b->second].value;
            json_t const& to = afterList[a->second].value;
            if (!same(from, to, known)) merge(value, from, to, known);
        }
        return value;
    };

    entries_t merged;
    std::unordered_set<std::string> held;
    for (std::size_t k = 0; k < currentList.size(); ++k) {
        std::string const& key = currentList[k].key;
        auto const a = inAfter.find(key);
        if (a == inAfter.end() ? inBefore.count(key) != 0 : placed[a->second]) continue;
        merged.push_back({key, withChange(k)});
        held.insert(key);
    }
    for (std::size_t j = 0; j < afterList.size(); ++j) {
        if (!placed[j]) continue;
        std::string const& key = afterList[j].key;
        entry_t e{key, afterList[j].value};
        if (inBefore.count(key)) {
            auto const k = inCurrent.find(key);
            if (k == inCurrent.end()) continue;  // gone meanwhile
            e.value = withChange(k->second);
        }
        // After the nearest entry before it in the user's list that is here.
        std::size_t at = 0;
        for (std::size_t p = j; p-- > 0;) {
            if (!held.count(afterList[p].key)) continue;
            auto const found = std::find_if(merged.begin(), merged.end(),
                                            [&](entry_t const& m) { return m.key == afterList[p].key; });
            at = std::size_t(found - merged.begin()) + 1;
            break;
        }
        merged.insert(merged.begin() + std::ptrdiff_t(at), std::move(e));
        held.insert(key);
    }

    json_t list(velmora::json::EmptyArray);
    for (entry_t const& e : merged) list.push_back(e.value);
    return list;
}

// An array, or a list of nothing yet.
bool listLike(json_t const* value) {
    return absent(value) || value->isNull() || value->isArray();
}

// A plain object, or the null that a sub-item's empty properties are
// stored as.
bool plainOrNull(json_t const* value) {
    return value && (value->isNull() || (value->isObject() && !subitemId(*value)));
}

std::size_t merge(json_t& current, json_t const& before, json_t const& after, ids_t const& known) {
    std::size_t written = 0;
    for (std::string const& key : keysOf(before, after)) {
        json_t const* b = member(before, key);
        json_t const* a = member(after, key);
        if (absent(a) && absent(b)) continue;
        if (!absent(a) && !absent(b) && same(*b, *a, known)) continue;
        json_t const* held = member(current, key);
        if (listLike(held) && listLike(b) && listLike(a) && ((b && b->isArray()) || (a && a->isArray()))) {
            json_t const none(velmora::json::Null);
            bool const holding = held && held->isArray();
            json_t list =
                mergedList(holding ? *held : none, absent(b) ? none : *b, absent(a) ? none : *a, known);
            if (list.empty() && !(holding && !absent(a) && a->isArray())) {
                // Nothing left: as the user left it, unless nothing was there.
                if (!holding) continue;
                if (absent(a)) {
                    current.erase(u8string(key));
                    ++written;
                    continue;
                }
                list = *a;
            }
            if (!holding || list != *held) {
                current[u8string(key)] = list;
                ++written;
            }
            continue;
        }
        if (absent(a)) {
            if (current.peek(key)) {
                current.erase(u8string(key));
                ++written;
            }
            continue;
        }
        json_t& target = current[u8string(key)];
        if (!absent(b) && sameHolder(*b, *a) && sameHolder(target, *a)) {
            written += merge(target, *b, *a, known);
        } else if (!absent(b) && plainOrNull(b) && plainOrNull(a) && plainOrNull(&target)) {
            // Members set or cleared one by one, as between two objects.
            json_t const empty(velmora::json::EmptyObject);
            json_t merged = target.isNull() ? empty : target;
            std::size_t const changed =
                merge(merged, b->isNull() ? empty : *b, a->isNull() ? empty : *a, known);
            if (a->isNull() && merged.sizeWithoutNoValues() == 0) merged = *a;
            if (changed) {
                target = merged;
                written += changed;
            }
        } else {
            target = *a;
            ++written;
        }
    }
    return written;
}

}  // namespace

std::size_t apply(block_t const& opened, block_t const& before, block_t const& after, block_t& current) {
    ids_t known;
    collectIds(opened.json(), known);
    std::size_t written = 0;
    if (before.name() != after.name()) {
        current.name(after.name());
        ++written;
    }
    json_t const beforeProps = before.props();
    json_t const afterProps = after.props();
    if (same(beforeProps, afterProps, known)) return written;
    // Written through a copy so that the block sees one assignment and is
    // marked dirty, as its own setters would.
    json_t props = std::as_const(current).props();
    if (!props.isObject()) props = json_t(velmora::json::EmptyObject);
    std::size_t const changed = merge(props, beforeProps, afterProps, known);
    if (changed) current.props() = props;
    return written + changed;
}

}  // namespace zuzedozav::typedata::edits
