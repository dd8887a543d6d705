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

// A new object body from the run: in key order, a repeated key keeping its
// first place and taking its last value, the members right behind the body
// in one piece from `arena` (which holds the keys). The run is left with
// moved-from members.
ObjectWithCount* build_flat(flat_run_t& run, velmora::detail::shared_arena_t* arena);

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
        while (n >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
            p += 8;
            n -= 8;
        }
        if (n) {
            std::uint64_t w = 0;
            std::memcpy(&w, p, n);
            h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
        }
        return h ^ (h >> 29);
    }
    void _grow();

    static constexpr std::size_t cMostKeys = std::size_t(1) << 16;

    std::vector<slot_t> _slots;
    std::size_t _used = 0;
};

}  // namespace velmora::json::detail
