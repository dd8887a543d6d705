// Where the payloads of JSON values live: the heap, or the arena a parsed
// document shares (shared_arena.h). Text payloads and bodies are made and
// freed only through these, so either kind of room is given back the right way.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include <velmora/json.h>
#include <velmora/utf8.h>

#include "shared_arena.h"

namespace velmora::json::detail {

// Room for a text of n bytes, its counts written; the caller puts the bytes
// at _bytes() (or gives the room back with free_text).
inline text_t* start_text(velmora::detail::shared_arena_t* arena, std::size_t n, std::size_t count) {
    return text_t::_start(velmora::detail::unit_alloc(text_t::_room(n), arena), n, count);
}

// A text of bytes whose code points the caller has counted.
inline text_t* new_text(velmora::detail::shared_arena_t* arena, std::string_view bytes, std::size_t count) {
    text_t* const t = start_text(arena, bytes.size(), count);
    if (!bytes.empty()) std::memcpy(t->_bytes(), bytes.data(), bytes.size());
    return t;
}

inline text_t* new_text(velmora::detail::shared_arena_t* arena, u8string const& s) {
    std::string const& b = s.native();
    return new_text(arena, b, s.length());
}

inline text_t* new_text(velmora::detail::shared_arena_t* arena, text_t const& t) {
    return new_text(arena, t.native(), t.length());
}

inline void free_text(text_t* t) noexcept { velmora::detail::unit_free(t); }

// The code points of UTF-8 bytes as u8string counts them under the default
// policy: ill-formed bytes throw its conversion error.
inline std::size_t count_text(char const* p, std::size_t n) {
    std::size_t count = 0;
    if (utf8::detail::_count_valid(p, p + n, count)) return count;
    return u8string::validate(std::string(p, n), unicode::policy());
}

}  // namespace velmora::json::detail
