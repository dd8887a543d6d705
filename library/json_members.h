// Members gathered by the JSON readers before they become an object's body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <velmora/json.h>

#include "shared_arena.h"

namespace velmora::json::detail {

// Members in the order they were read; their keys already interned.
using flat_run_t = std::vector<flat_member_t>;

// The objects of one shape (the records of an array, say) list the same keys
// in the same order, and the same keys sort the same way: the order found
// for one is kept for the next that lists exactly those keys. Keys are
// interned, so the addresses of their bytes tell. Shapes with a repeated key
// are not kept.
class shape_cache_t {
public:
    // Fills order[0..n) with the run's positions in key order when its
    // shape is kept.
    bool find(flat_run_t const& run, std::size_t* order) const;
    void keep(flat_run_t const& run, std::size_t const* order);

private:
    static constexpr std::size_t cSlots = 64;
    static constexpr std::size_t cMostMembers = 64;
    struct shape_t {
        std::vector<char const*> keys;
        std::vector<std::size_t> order;
    };
    static std::size_t _slot(flat_run_t const& run) noexcept {
        std::size_t const n = run.size();
        auto h = std::uint64_t(n) * 0x9E3779B97F4A7C15ull;
        h ^= reinterpret_cast<std::uintptr_t>(run[0].key) * 0xFF51AFD7ED558CCDull;
        h ^= reinterpret_cast<std::uintptr_t>(run[n - 1].key) * 0xC4CEB9FE1A85EC53ull;
        return std::size_t(h >> 58) % cSlots;
    }
    shape_t _shapes[cSlots];
};

// A new object body from the run: in key order, a repeated key keeping its
// first place and taking its last value, the members right behind the body
// in one allocation from `arena` (which holds the keys). The run is left with
// moved-from members. `shapes`, when given, remembers orders across calls.
ObjectWithCount* build_flat(flat_run_t& run, velmora::detail::shared_arena_t* arena, shape_cache_t* shapes = nullptr);

// A new array body of the gathered elements, moved right behind the body in
// one allocation from `arena`; the vector is left with moved-from elements.
ArrayWithCount* build_array(std::vector<json_t>& gathered, velmora::detail::shared_arena_t* arena);

// An interned key: bytes in the document's arena, their length and code points.
struct key_ref_t {
    char const* bytes = nullptr;
    std::uint32_t size = 0;
    std::uint32_t points = 0;
};

// The keys of one document. A document repeats a few key names over and
// over: each distinct key's bytes are stored once, in the document's arena,
// and every member refers to them.
class key_interner_t {
public:
    key_interner_t() = default;
    key_interner_t(key_interner_t const&) = delete;
    key_interner_t& operator=(key_interner_t const&) = delete;

    // The stored copy of the n bytes at p (with `points` code points);
    // std::length_error for a key of 4 GiB or more.
    key_ref_t intern(velmora::detail::shared_arena_t* arena, char const* p, std::size_t n, std::size_t points);

private:
    struct slot_t {
        std::uint64_t hash;
        key_ref_t key;  // bytes null: empty slot
    };

    static std::uint64_t _hash(char const* p, std::size_t n) noexcept {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
        std::uint64_t w = 0;
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 < n; i += 8) {
                std::memcpy(&w, p + i, 8);
                h = (h ^ w) * 0xFF51AFD7ED558CCDull;
                h ^= h >> 32;
            }
            std::memcpy(&w, p + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            w = (std::uint64_t(a) << 32) | b;
        } else {
            for (std::size_t i = 0; i < n; ++i) w = (w << 8) | static_cast<unsigned char>(p[i]);
        }
        h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 29);
    }
    // Keys are short: compared in place rather than through a call.
    static bool _same(char const* a, char const* b, std::size_t n) noexcept {
        std::uint64_t x, y;
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 < n; i += 8) {
                std::memcpy(&x, a + i, 8);
                std::memcpy(&y, b + i, 8);
                if (x != y) return false;
            }
            std::memcpy(&x, a + n - 8, 8);
            std::memcpy(&y, b + n - 8, 8);
            return x == y;
        }
        if (n >= 4) {
            std::uint32_t u, v, w, z;
            std::memcpy(&u, a, 4);
            std::memcpy(&v, b, 4);
            std::memcpy(&w, a + n - 4, 4);
            std::memcpy(&z, b + n - 4, 4);
            return u == v && w == z;
        }
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    void _grow();

    static constexpr std::size_t cMostKeys = std::size_t(1) << 16;

    std::vector<slot_t> _slots;
    std::size_t _used = 0;
};

}  // namespace velmora::json::detail
