// What the text and binary writers share: walks that ask for an entry's
// payload (text, body) a few entries before it is written, and short copies.
//
// A large document is a tree of small pieces spread over the heap, and a
// plain walk spends most of its time waiting for each piece in turn; with
// the next payloads already on their way, the waits overlap the work on the
// current entry. The walks only read the value being written; nothing in it
// changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <velmora/json.h>
#include <velmora/json_prefetch.h>

namespace velmora::json::detail {

// n bytes from p to d. Most pieces a writer copies are short (keys,
// numbers, words): those are moved in place rather than through a call.
inline void copy_bytes(char* d, char const* p, std::size_t n) noexcept {
    if (n >= 8 && n <= 16) {
        std::memcpy(d, p, 8);
        std::memcpy(d + n - 8, p + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(d, p, 4);
        std::memcpy(d + n - 4, p + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) d[i] = p[i];
    } else {
        std::memcpy(d, p, n);
    }
}

// Entries ahead of the one written whose payload is asked for, and half as
// many whose contents are.
constexpr std::size_t cLookAhead = 4;
constexpr std::size_t cContentsAhead = cLookAhead / 2;

// f(e) for every element, in order.
template <class F>
void each_element(std::span<json_t const> a, F&& f) {
    std::size_t const n = a.size();
    json_t const* const p = a.data();
    for (std::size_t i = 0; i < n && i < cLookAhead; ++i) prefetch_payload(p[i]);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + cLookAhead < n) prefetch_payload(p[i + cLookAhead]);
        if (i + cContentsAhead < n) prefetch_contents(p[i + cContentsAhead]);
        f(p[i]);
    }
}

// The reader lays out what it makes for an array or object (texts, bodies,
// member blocks) in the order it meets it, each container's body
// and members after its contents: the bytes just below the body hold most
// of what a walk over the value reads. Those are asked for in one go, down to
// `floor` when it lies below (the body of the entry read before, where this
// one's contents start), at most cRegionBytes. Only a hint: the addresses are
// never read, and one that holds something else costs a cache line.
constexpr std::uintptr_t cRegionBytes = 8192;
inline void prefetch_region(json_t const& v, void const* floor = nullptr) noexcept {
    // Only a reader's bodies have it there; a body built by hand was made
    // before its parts.
    if (!(v.type() == type::object && v._object().flat()) && !(v.type() == type::array && v._array().flat())) return;
    std::uintptr_t const at = reinterpret_cast<std::uintptr_t>(v._payload()) & ~std::uintptr_t(63);
    std::uintptr_t low = at > cRegionBytes ? at - cRegionBytes : 0;
    std::uintptr_t const f = reinterpret_cast<std::uintptr_t>(floor);
    if (f > low && f < at) low = f & ~std::uintptr_t(63);
    for (std::uintptr_t k = at - low + 64; k; k -= 64) velmora::detail::prefetch_line(reinterpret_cast<char const*>(low + k - 64));
}

// f(m) for every member, in key order. Members come one at a time from the
// map's own walk, so each is held back until the next few have been seen.
template <class F>
void each_member(object_map_t const& m, F&& f) {
    using member_t = object_map_t::value_type;
    member_t const* ring[cLookAhead];
    std::size_t n = 0;
    m._tree()._for_each([&](member_t const& e) {
        prefetch_payload(e.second);
        if (n >= cContentsAhead) prefetch_contents(ring[(n - cContentsAhead) % cLookAhead]->second);
        member_t const*& slot = ring[n % cLookAhead];
        if (n >= cLookAhead) f(*slot);
        slot = &e;
        ++n;
    });
    for (std::size_t i = n > cLookAhead ? n - cLookAhead : 0; i < n; ++i) {
        if (i + cContentsAhead < n) prefetch_contents(ring[(i + cContentsAhead) % cLookAhead]->second);
        f(*ring[i % cLookAhead]);
    }
}

// A member of a flat run as the member walks hand it out: `first` reads
// like a map key (native() and string() give its bytes), `second` is the value.
struct flat_key_t {
    std::string_view bytes;
    std::string_view native() const noexcept { return bytes; }
    std::string_view string() const noexcept { return bytes; }
};
struct flat_entry_t {
    flat_key_t first;
    json_t const& second;
};

// f(m) for every member of an object body, in key order, whichever its form.
template <class F>
void each_member(ObjectWithCount const& o, F&& f) {
    if (!o.flat()) return each_member(o.mValue, f);
    std::size_t const n = std::size_t(o.mFlatSize);
    flat_member_t const* const p = o.mFlat;
    // Members lie side by side, so the walk can look further ahead than
    // through a map.
    constexpr std::size_t ahead = 2 * cLookAhead, contents = 2 * cContentsAhead;
    for (std::size_t i = 0; i < n && i < ahead; ++i) prefetch_payload(p[i].value);
    for (std::size_t i = 0; i < n && i < contents; ++i) prefetch_contents(p[i].value);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + ahead < n) prefetch_payload(p[i + ahead].value);
        if (i + contents < n) prefetch_contents(p[i + contents].value);
        f(flat_entry_t{flat_key_t{p[i].key_bytes()}, p[i].value});
    }
}

}  // namespace velmora::json::detail
