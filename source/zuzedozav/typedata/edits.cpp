#include "zuzedozav/typedata/edits.h"

#include <set>
#include <string>
#include <utility>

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

std::size_t merge(json_t& current, json_t const& before, json_t const& after, ids_t const& known) {
    std::size_t written = 0;
    for (std::string const& key : keysOf(before, after)) {
        json_t const* b = member(before, key);
        json_t const* a = member(after, key);
        if (absent(a) && absent(b)) continue;
        if (!absent(a) && !absent(b) && same(*b, *a, known)) continue;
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
