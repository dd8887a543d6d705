// The JSON value's storage: construction, copying, sharing and unsharing of
// bodies, kind tests and sizes, the natural key order, the stream debug word
// and iteration over a value.
#include <velmora/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ios>
#include <istream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <velmora/toss.h>

#include "json_members.h"
#include "json_storage.h"

namespace velmora {

namespace json {

char const* const detail::novalue_t::cStr = "novalue";
char const* const detail::null_t::cStr = "null";
char const* const Bool::cTrueStr = "true";
char const* const Bool::cFalseStr = "false";

namespace detail {

bool holds(json_t const& v, json_t const* p) {
    if (!(v.isArray() || v.isObject()) || !v.is_unique()) return false;
    std::less<json_t const*> const before;
    // Containers still to search below the one at hand; values holding only
    // scalars allocate nothing.
    std::vector<json_t const*> todo;
    auto more = [&todo](json_t const& e) {
        if ((e.isArray() || e.isObject()) && e.is_unique()) todo.push_back(&e);
    };
    for (json_t const* c = &v;;) {
        if (c->isArray()) {
            std::span<json_t const> const a = c->_array().items();
            if (!a.empty() && !before(p, a.data()) && before(p, a.data() + a.size())) return true;
            for (json_t const& e : a) more(e);
        } else {
            bool found = false;
            c->_object().each_value([&](json_t const& e) {
                found = found || &e == p;
                more(e);
            });
            if (found) return true;
        }
        if (todo.empty()) return false;
        c = todo.back();
        todo.pop_back();
    }
}

namespace {

bool is_digit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

int sign(int v) noexcept { return (v > 0) - (v < 0); }

// The token walk from byte `from`, where both keys agree on everything
// before and `from` is not inside a digit run.
int compare_from(std::string_view a, std::string_view b, std::size_t from) noexcept {
    std::size_t const na = a.size(), nb = b.size();
    std::size_t i = from, j = from;
    for (;;) {
        if (i == na || j == nb) {
            if (i != na) return 1;
            if (j != nb) return -1;
            if (na != nb) return na < nb ? -1 : 1;
            // Same tokens, same length: only zeros in different runs differ.
            return sign(a.compare(b));
        }
        unsigned char const ca = static_cast<unsigned char>(a[i]);
        unsigned char const cb = static_cast<unsigned char>(b[j]);
        bool const da = is_digit(ca), db = is_digit(cb);
        if (da && db) {
            while (i < na && a[i] == '0') ++i;
            while (j < nb && b[j] == '0') ++j;
            std::size_t const si = i, sj = j;
            while (i < na && is_digit(static_cast<unsigned char>(a[i]))) ++i;
            while (j < nb && is_digit(static_cast<unsigned char>(b[j]))) ++j;
            std::size_t const la = i - si, lb = j - sj;
            if (la != lb) return la < lb ? -1 : 1;
            if (int c = std::memcmp(a.data() + si, b.data() + sj, la)) return sign(c);
            continue;
        }
        if (da) return 1;
        if (db) return -1;
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
}

}  // namespace

int key_compare(std::string_view a, std::string_view b) noexcept {
    // Bytes before the first difference are the same tokens in both keys, so
    // the walk can start there (backed up to the start of a digit run).
    std::size_t const n = a.size() < b.size() ? a.size() : b.size();
    std::size_t k = 0;
    while (k < n && a[k] == b[k]) ++k;
    if (k == n) {
        // One key is a prefix of the other (or they are equal): it sorts first.
        if (a.size() == b.size()) return 0;
        return a.size() < b.size() ? -1 : 1;
    }
    bool const in_run = k > 0 && is_digit(static_cast<unsigned char>(a[k - 1]));
    if (!in_run && !is_digit(static_cast<unsigned char>(a[k])) && !is_digit(static_cast<unsigned char>(b[k])))
        return static_cast<unsigned char>(a[k]) < static_cast<unsigned char>(b[k]) ? -1 : 1;
    while (k > 0 && is_digit(static_cast<unsigned char>(a[k - 1]))) --k;
    return compare_from(a, b, k);
}

int key_compare(u8string const& a, u8string const& b) { return key_compare(std::string_view(a.native()), std::string_view(b.native())); }

namespace {

// Positions into the run in key order, each repeated key once: at its first
// place, holding its last value. Returns how many are kept.
std::size_t sort_positions(flat_run_t& run, std::size_t* order) {
    std::size_t const n = run.size();
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    auto const before = [&run](std::size_t a, std::size_t b) {
        return key_compare(run[a].key_bytes(), run[b].key_bytes()) < 0;
    };
    // Text written by the library is already in key order; short runs out of
    // order are insertion-sorted. Both keep repeated keys in reading order.
    if (n <= 32) {
        for (std::size_t i = 1; i < n; ++i) {
            std::size_t const m = order[i];
            if (!before(m, order[i - 1])) continue;
            std::size_t j = i;
            for (; j > 0 && before(m, order[j - 1]); --j) order[j] = order[j - 1];
            order[j] = m;
        }
    } else if (!std::is_sorted(order, order + n, before)) {
        std::stable_sort(order, order + n, before);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Interned keys with the same bytes share them: equal pointers settle most.
        flat_member_t& last = run[order[kept ? kept - 1 : 0]];
        flat_member_t& here = run[order[i]];
        if (kept && (last.key == here.key || key_compare(last.key_bytes(), here.key_bytes()) == 0))
            last.value.swap(here.value);
        else order[kept++] = order[i];
    }
    return kept;
}

// The arena pieces a value the reader made holds: one per text, a body's
// count for a body (all the reader's bodies are flat or empty).
std::uint64_t pieces_in(json_t const& v) noexcept {
    switch (v.type()) {
    case type::string:
    case type::huge:
        return 1;
    case type::array:
        return v._array().mPieces;
    case type::object:
        return v._object().mPieces;
    default:
        return 0;
    }
}

json_t const& value_of(json_t const& e) noexcept { return e; }
json_t const& value_of(flat_member_t const& e) noexcept { return e.value; }

// A body with n entries moved in right behind it (entry(i) gives the i-th),
// in one allocation from `arena`: what reads the body reads its first
// entries with it, and the body's release gives both back.
template <class Body, class Entry, class Get>
Body* body_with_run(velmora::detail::shared_arena_t* arena, std::size_t n, Get entry) {
    static_assert(sizeof(Body) % alignof(Entry) == 0);
    void* const room = arena->take(sizeof(Body) + n * sizeof(Entry));
    auto* const body = ::new (room) Body;
    auto* const out = reinterpret_cast<Entry*>(body + 1);
    std::uint64_t pieces = 1;
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = entry(i);
        pieces += pieces_in(value_of(e));
        ::new (out + i) Entry(std::move(e));
    }
    body->_adopt_run(out, n);
    body->mPieces = pieces;
    return body;
}

// A map key from a member's key bytes.
u8string make_key(flat_member_t const& m) {
    std::size_t const points = m.points == flat_member_t::cUncounted ? u8string::npos : std::size_t(m.points);
    return u8string(points, std::string(m.key, m.bytes));
}

// Walks a flat run, each member handed out as a map member: the value
// copied, or moved when Move.
template <bool Move>
struct flat_walk_t {
    flat_member_t* at;
    u8string* keys;  // made beforehand, or null
    std::pair<u8string, json_t> operator*() const {
        u8string k = keys ? std::move(*keys) : make_key(*at);
        if constexpr (Move) return {std::move(k), std::move(at->value)};
        else return {std::move(k), at->value};
    }
    flat_walk_t& operator++() {
        ++at;
        if (keys) ++keys;
        return *this;
    }
};

}  // namespace

bool shape_cache_t::find(flat_run_t const& run, std::size_t* order) const {
    std::size_t const n = run.size();
    if (n == 0 || n > cMostMembers) return false;
    shape_t const& s = _shapes[_slot(run)];
    if (s.keys.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (s.keys[i] != run[i].key) return false;
    std::copy(s.order.begin(), s.order.end(), order);
    return true;
}

void shape_cache_t::keep(flat_run_t const& run, std::size_t const* order) {
    std::size_t const n = run.size();
    if (n == 0 || n > cMostMembers) return;
    shape_t& s = _shapes[_slot(run)];
    s.keys.resize(n);
    for (std::size_t i = 0; i < n; ++i) s.keys[i] = run[i].key;
    s.order.assign(order, order + n);
}

ObjectWithCount* build_flat(flat_run_t& run, velmora::detail::shared_arena_t* arena, shape_cache_t* shapes) {
    std::size_t const n = run.size();
    if (n == 0) return new (arena) ObjectWithCount;
    std::size_t small[32];
    std::vector<std::size_t> large;
    std::size_t* order = small;
    if (n > std::size(small)) {
        large.resize(n);
        order = large.data();
    }
    std::size_t kept = n;
    if (!shapes || !shapes->find(run, order)) {
        kept = sort_positions(run, order);
        if (shapes && kept == n) shapes->keep(run, order);
    }
    return body_with_run<ObjectWithCount, flat_member_t>(arena, kept, [&](std::size_t i) -> flat_member_t& {
        return run[order[i]];
    });
}

key_ref_t key_interner_t::intern(velmora::detail::shared_arena_t* arena, char const* p, std::size_t n,
                                 std::size_t points) {
    if (n == 0) return key_ref_t{"", 0, 0};
    if (n >= flat_member_t::cUncounted) toss(std::length_error("object key of 4 GiB or more"));
    std::uint32_t const counted = points == u8string::npos ? flat_member_t::cUncounted : std::uint32_t(points);
    // A document of that many distinct keys is a table, not records: its
    // keys are stored as they come rather than looked up in an ever larger index.
    if (_used >= cMostKeys) {
        auto* b = static_cast<char*>(arena->take_uncounted(n));
        std::memcpy(b, p, n);
        return key_ref_t{b, std::uint32_t(n), counted};
    }
    if (2 * (_used + 1) > _slots.size()) _grow();
    std::uint64_t const h = _hash(p, n);
    std::size_t const mask = _slots.size() - 1;
    for (std::size_t i = std::size_t(h) & mask;; i = (i + 1) & mask) {
        slot_t& s = _slots[i];
        if (!s.key.bytes) {
            auto* b = static_cast<char*>(arena->take_uncounted(n));
            std::memcpy(b, p, n);
            s.hash = h;
            s.key = key_ref_t{b, std::uint32_t(n), counted};
            ++_used;
            return s.key;
        }
        if (s.hash == h && s.key.size == n && _same(s.key.bytes, p, n)) return s.key;
    }
}

void key_interner_t::_grow() {
    std::vector<slot_t> old(_slots.empty() ? 64 : 2 * _slots.size(), slot_t{0, key_ref_t{}});
    old.swap(_slots);
    std::size_t const mask = _slots.size() - 1;
    for (slot_t const& s : old) {
        if (!s.key.bytes) continue;
        std::size_t i = std::size_t(s.hash) & mask;
        while (_slots[i].key.bytes) i = (i + 1) & mask;
        _slots[i] = s;
    }
}

// --- the two forms of an object body ---

ObjectWithCount::~ObjectWithCount() {
    flat_member_t* const run = mFlat;
    if (!run) return;
    // The run lies behind the body and goes with it.
    velmora::detail::release_ahead<json_t>(
        std::size_t(mFlatSize), [run](std::size_t i) -> json_t const& { return run[i].value; },
        [run](std::size_t i) { run[i].value.~json_t(); });
}

object_map_t ObjectWithCount::copy() const {
    if (!mFlat) return mValue;
    object_map_t m;
    m._assign_sorted(flat_walk_t<false>{mFlat, nullptr}, std::size_t(mFlatSize));
    return m;
}

void ObjectWithCount::_open() {
    std::size_t const n = std::size_t(mFlatSize);
    // Values move into the map one by one, so nothing may fail once the
    // first has moved: keys too long to be held in place are made first.
    std::vector<u8string> keys;
    for (std::size_t i = 0; i < n; ++i) {
        if (mFlat[i].bytes > 15) {
            keys.reserve(n);
            for (std::size_t j = 0; j < n; ++j) keys.push_back(make_key(mFlat[j]));
            break;
        }
    }
    mValue._assign_sorted(flat_walk_t<true>{mFlat, keys.empty() ? nullptr : keys.data()}, n);
    // What is left of the run (moved-from values) holds nothing; its room
    // goes with the body.
    for (std::size_t i = 0; i < n; ++i) mFlat[i].value.~json_t();
    _drop_run();
}

// --- the two forms of an array body ---

ArrayWithCount::~ArrayWithCount() {
    json_t* const run = mFlat;
    if (!run) return;
    velmora::detail::release_ahead<json_t>(
        std::size_t(mFlatSize), [run](std::size_t i) -> json_t const& { return run[i]; },
        [run](std::size_t i) { run[i].~json_t(); });
}

void ArrayWithCount::_open() {
    std::size_t const n = std::size_t(mFlatSize);
    // Room first: nothing may fail once the first element has moved.
    mValue.reserve(n);
    for (std::size_t i = 0; i < n; ++i) mValue.emplace_back(std::move(mFlat[i]));
    for (std::size_t i = 0; i < n; ++i) mFlat[i].~json_t();
    _drop_run();
}

ArrayWithCount* build_array(std::vector<json_t>& gathered, velmora::detail::shared_arena_t* arena) {
    std::size_t const n = gathered.size();
    if (n == 0) return new (arena) ArrayWithCount;
    return body_with_run<ArrayWithCount, json_t>(arena, n, [&](std::size_t i) -> json_t& { return gathered[i]; });
}

int debugjson_index() {
    static int const index = std::ios_base::xalloc();
    return index;
}

void setDebugFlag(std::ios_base& s, bool on) { s.iword(debugjson_index()) = on ? 1 : 0; }

bool hasDebugFlag(std::ios_base& s) { return s.iword(debugjson_index()) != 0; }

}  // namespace detail

std::istream& operator>>(std::istream& is, debug const& d) {
    detail::setDebugFlag(is, d.mOn);
    return is;
}

std::wistream& operator>>(std::wistream& is, debug const& d) {
    detail::setDebugFlag(is, d.mOn);
    return is;
}

namespace detail {

void* body_storage::operator new(std::size_t n) { return velmora::detail::unit_alloc(n, nullptr); }
void* body_storage::operator new(std::size_t n, velmora::detail::shared_arena_t* a) {
    return velmora::detail::unit_alloc(n, a);
}
void body_storage::operator delete(void* p) noexcept { velmora::detail::unit_free(p); }
void body_storage::operator delete(void* p, velmora::detail::shared_arena_t*) noexcept { velmora::detail::unit_free(p); }

void body_storage::_share() const noexcept {
    if (velmora::detail::shared_arena_t* a = velmora::detail::arena_of(this)) a->share();
}

raw_t::raw_t(Pointer const& p) : data(p.data), size(p.size), owned(p.owned), count(1) {
    if (!data && size) {
        data = new unsigned char[size];
        owned = true;
    }
}

raw_t::raw_t(raw_t const& o) : data(o.data), size(o.size), owned(false), count(1) {
    if (o.data && o.size) {
        data = new unsigned char[o.size];
        std::memcpy(data, o.data, o.size);
        owned = true;
    }
}

raw_t::~raw_t() {
    if (owned && size && data) delete[] static_cast<unsigned char*>(data);
}

}  // namespace detail
}  // namespace json

namespace kind = json::detail::type;

// --- construction ---

json_t::json_t(json::detail::emptyarray_t const&) : mType(kind::array), mData{0} { mData.a = new json::detail::ArrayWithCount; }

json_t::json_t(json::detail::emptyobject_t const&) : mType(kind::object), mData{0} {
    mData.o = new json::detail::ObjectWithCount;
}

// UTF-8 bytes are checked and counted where they lie, then copied once.
json_t::json_t(char const* s) : mType(kind::string), mData{0} {
    std::size_t const n = std::strlen(s);
    mData.s = json::detail::new_text(nullptr, std::string_view(s, n), json::detail::count_text(s, n));
}
json_t::json_t(std::string const& s) : mType(kind::string), mData{0} {
    mData.s = json::detail::new_text(nullptr, s, json::detail::count_text(s.data(), s.size()));
}
json_t::json_t(std::wstring const& s) : mType(kind::string), mData{0} { mData.s = json::detail::new_text(nullptr, u8string(s)); }
json_t::json_t(u8string const& s) : mType(kind::string), mData{0} { mData.s = json::detail::new_text(nullptr, s); }
json_t::json_t(u8string&& s) : mType(kind::string), mData{0} { mData.s = json::detail::new_text(nullptr, s); }

json_t::json_t(array_t const& elements) : mType(kind::array), mData{0} {
    mData.a = new json::detail::ArrayWithCount(elements);
}

json_t::json_t(json::detail::emptyarray_t const&, array_t& elements) : mType(kind::array), mData{0} {
    mData.a = new json::detail::ArrayWithCount;
    mData.a->mValue.swap(elements);
}

json_t::json_t(json::detail::emptyobject_t const&, object_map_t& members) : mType(kind::object), mData{0} {
    mData.o = new json::detail::ObjectWithCount;
    mData.o->mValue.swap(members);
}

json_t::json_t(json::Pointer const& p) : mType(kind::raw), mData{0} { mData.p = new json::detail::raw_t(p); }

json_t::json_t(json::detail::genericnumber_t const& n) : mType(kind::null), mData{0} {
    if (n.integer) {
        mType = kind::integer;
        mData.i = *n.integer;
    } else if (n.real) {
        mType = kind::real;
        mData.r = *n.real;
    } else {
        mData.s = json::detail::new_text(nullptr, n.text);
        mType = kind::huge;
    }
}

json_t::json_t(json_t const& o) : mType(o.mType), mData(o.mData) {
    switch (mType) {
    case kind::string:
    case kind::huge:
        mData.s = json::detail::new_text(nullptr, *o.mData.s);
        break;
    // A body of a parsed document held from outside it: see release_body.
    case kind::array:
        if (mData.a->attach() == 2) mData.a->_share();
        break;
    case kind::object:
        if (mData.o->attach() == 2) mData.o->_share();
        break;
    case kind::raw:
        ++mData.p->count;
        break;
    default:
        break;
    }
}

json_t& json_t::operator=(json_t const& o) {
    // Asked before copying, while the bodies on the way down are unique.
    bool const inside = json::detail::holds(o, this);
    // Copy first: `o` may live inside the body released below.
    json_t t(o);
    // Sharing o's body would make it contain itself: take a copy of its own.
    if (inside) t.make_unique(false);
    swap(t);
    return *this;
}

json_t& json_t::operator=(json::detail::novalue_t const&) noexcept {
    _release();
    mType = kind::novalue;
    return *this;
}

json_t& json_t::operator=(json::detail::null_t const&) noexcept {
    _release();
    return *this;
}

json_t& json_t::operator=(json::Bool b) noexcept {
    _release();
    mType = kind::boolean;
    mData.i = b.mValue ? 1 : 0;
    return *this;
}

namespace {

template <class Body>
void release_body(Body* b) noexcept {
    velmora::detail::shared_arena_t* const a = velmora::detail::arena_of(b);
    // All below a flat body is as read and the arena's; unless something
    // outside holds a piece of the document, nothing below it need be
    // visited: its pieces go back as a count (a whole document: its blocks).
    if (a && b->flat() && !a->shared()) {
        velmora::detail::give_back(a, std::int64_t(b->mPieces));
        return;
    }
    velmora::detail::give_batch_t batch(a);
    delete b;
}

}  // namespace

void json_t::_release() noexcept {
    type_t const t = mType;
    data_t const d = mData;
    mType = kind::null;
    mData.i = 0;
    switch (t) {
    case kind::string:
    case kind::huge:
        json::detail::free_text(d.s);
        break;
    case kind::array:
        if (d.a->detach()) release_body(d.a);
        break;
    case kind::object:
        if (d.o->detach()) release_body(d.o);
        break;
    case kind::raw:
        if (d.p->count-- <= 1) delete d.p;
        break;
    default:
        break;
    }
}

void json_t::_setUnsigned(unsigned long long v) {
    if (v <= 9223372036854775807ULL) {
        mType = kind::integer;
        mData.i = std::int64_t(v);
    } else {
        std::string const digits = std::to_string(v);
        mData.s = json::detail::new_text(nullptr, digits, digits.size());
        mType = kind::huge;
    }
}

void json_t::_setReal(double x) noexcept {
    // Exactly whole and inside [-2^63, 2^63): the conversion is exact.
    if (std::floor(x) == x && x >= -9223372036854775808.0 && x < 9223372036854775808.0) {
        mType = kind::integer;
        mData.i = std::int64_t(x);
    } else {
        mType = kind::real;
        mData.r = x;
    }
}

void json_t::_setHuge(u8string const& digits) {
    json_t t(digits);
    t.mType = kind::huge;
    swap(t);
}

// --- sharing ---

bool json_t::is_unique() const noexcept {
    switch (mType) {
    case kind::array:
        return mData.a->is_unique();
    case kind::object:
        return mData.o->is_unique();
    case kind::raw:
        return mData.p->count <= 1;
    default:
        return true;
    }
}

bool json_t::make_unique(bool shallow) {
    bool copied = false;
    if (mType == kind::object) mData.o->mFormer.reset();
    switch (mType) {
    case kind::array:
        if (!mData.a->is_unique()) {
            auto* n = new json::detail::ArrayWithCount(mData.a->items());
            mData.a->detach();  // shared, so never the last holder
            mData.a = n;
            copied = true;
        }
        if (!shallow)
            for (json_t& e : mData.a->_items()) copied = e.make_unique(false) || copied;
        break;
    case kind::object:
        if (!mData.o->is_unique()) {
            auto* n = new json::detail::ObjectWithCount(mData.o->copy());
            mData.o->detach();
            mData.o = n;
            copied = true;
        }
        if (!shallow) mData.o->each_value([&copied](json_t& e) { copied = e.make_unique(false) || copied; });
        break;
    case kind::raw:
        if (mData.p->count > 1) {
            auto* n = new json::detail::raw_t(*mData.p);
            --mData.p->count;
            mData.p = n;
            copied = true;
        }
        break;
    default:
        break;
    }
    return copied;
}

void* json_t::_rawData() const noexcept { return mData.p->data; }

// --- tests and sizes ---

bool json_t::empty() const noexcept {
    switch (mType) {
    case kind::null:
    case kind::novalue:
        return true;
    case kind::array:
        return mData.a->empty();
    case kind::object:
        return mData.o->empty();
    case kind::raw:
        return mData.p->data == nullptr;
    default:
        return false;
    }
}

json_t::size_type json_t::size() const noexcept {
    switch (mType) {
    case kind::null:
    case kind::novalue:
        return 0;
    case kind::array:
        return mData.a->size();
    case kind::object:
        return mData.o->size();
    default:
        return 1;
    }
}

json_t::size_type json_t::sizeWithoutNoValues() const noexcept {
    size_type n = 0;
    switch (mType) {
    case kind::array:
        for (json_t const& e : mData.a->items()) n += !e.isNoValue();
        return n;
    case kind::object:
        std::as_const(*mData.o).each_value([&n](json_t const& e) { n += !e.isNoValue(); });
        return n;
    default:
        return size();
    }
}

json_t::size_type json_t::psize() const noexcept { return mType == kind::raw ? mData.p->size : 0; }

// --- iteration ---

json_t::_base_iterator::_base_iterator(json_t* v, bool at_begin) : mValue(v) {
    switch (v->mType) {
    case kind::object: {
        v->make_unique(true);
        object_map_t& m = v->_obj();
        mMember = at_begin ? m.begin() : m.end();
        mBody = v->mData.o;
        mAtEnd = false;
        break;
    }
    case kind::array:
        v->make_unique(true);
        mElement = at_begin ? 0 : v->_arr().size();
        mAtEnd = false;
        break;
    case kind::null:
    case kind::novalue:
        mAtEnd = true;
        break;
    default:
        mAtEnd = !at_begin;
        break;
    }
}

void json_t::_base_iterator::_reseat() const {
    if (mValue->mType == kind::object) {
        if (mValue->mData.o == mBody && mValue->mData.o->is_unique()) return;
        bool const at_end = mMember._current() == nullptr;
        std::uint64_t const pos = at_end ? 0 : std::uint64_t(mMember.index());
        mValue->make_unique(true);
        object_map_t& m = mValue->_obj();
        mMember = at_end ? m.end() : m.index(pos);
        mBody = mValue->mData.o;
    } else if (mValue->mType == kind::array) {
        mValue->make_unique(true);
    }
}

json_t& json_t::_base_iterator::_deref() const {
    switch (mValue->mType) {
    case kind::object:
        _reseat();
        return mMember->second;
    case kind::array:
        _reseat();
        return mValue->_arr().at(mElement);
    case kind::null:
    case kind::novalue:
        toss(std::runtime_error("can't dereference"));
    default:
        if (mAtEnd) toss(std::runtime_error("can't dereference"));
        return *mValue;
    }
}

void json_t::_base_iterator::_inc() {
    switch (mValue->mType) {
    case kind::object:
        ++mMember;
        break;
    case kind::array:
        ++mElement;
        break;
    case kind::null:
    case kind::novalue:
        toss(std::runtime_error("can't increment"));
    default:
        if (mAtEnd) toss(std::runtime_error("can't increment"));
        mAtEnd = true;
        break;
    }
}

void json_t::_base_iterator::_add(difference_type n) {
    switch (mValue->mType) {
    case kind::object:
        mMember += n;
        break;
    case kind::array:
        mElement = std::uint64_t(difference_type(mElement) + n);
        break;
    default:
        _inc();
        break;
    }
}

void json_t::_base_iterator::_sub(difference_type n) {
    switch (mValue->mType) {
    case kind::object:
        mMember -= n;
        break;
    case kind::array:
        mElement = std::uint64_t(difference_type(mElement) - n);
        break;
    case kind::null:
    case kind::novalue:
        toss(std::runtime_error("can't decrement"));
    default:
        if (!mAtEnd) toss(std::runtime_error("can't decrement"));
        mAtEnd = false;
        break;
    }
}

json_t::_base_iterator::difference_type json_t::_base_iterator::_position() const {
    switch (mValue->mType) {
    case kind::object:
        return mMember.index();
    case kind::array:
        return difference_type(mElement);
    case kind::null:
    case kind::novalue:
        return 0;
    default:
        return mAtEnd ? 1 : 0;
    }
}

json_t::_base_iterator::difference_type json_t::_base_iterator::_distance(_base_iterator const& from) const {
    return _position() - from._position();
}

u8string json_t::_base_iterator::key() const {
    switch (mValue->mType) {
    case kind::object: {
        u8string const& k = mMember->first;
        std::string const& b = k.native();
        // Keys made by push_back show as the position key.
        if (b.size() >= 4 && b.compare(0, 4, "\xF4\x8F\xBF\xBF") == 0) return json_t::_key(std::uint64_t(mMember.index()));
        return k;
    }
    case kind::array:
        return json_t::_key(mElement);
    default:
        return u8string();
    }
}

json_t::iterator json_t::begin() { return iterator(this, true); }
json_t::iterator json_t::end() { return iterator(this, false); }
json_t::const_iterator json_t::begin() const { return const_iterator(this, true); }
json_t::const_iterator json_t::end() const { return const_iterator(this, false); }

void json_t::erase(iterator const& it) { erase(const_iterator(it)); }

void json_t::erase(const_iterator const& it) {
    json_t* v = it.mValue;
    if (!v) return;
    switch (v->mType) {
    case kind::object:
        it._reseat();
        v->_obj().erase(it.mMember);
        it.mMember = object_map_t::iterator();
        break;
    case kind::array:
        it._reseat();
        if (it.mElement < v->_arr().size()) v->_arr()[it.mElement] = json::NoValue;
        break;
    default:
        *v = json::NoValue;
        break;
    }
}

}  // namespace velmora
