// Where the payloads of JSON values live: the heap, or the arena a parsed
// document shares (shared_arena.h). Text payloads and bodies are made and
// freed only through these, so either kind of room is given back the right way.
#pragma once

#include <new>
#include <utility>

#include <velmora/json.h>

#include "shared_arena.h"

namespace velmora::json::detail {

template <class... A>
u8string* new_text(velmora::detail::shared_arena_t* arena, A&&... args) {
    void* p = velmora::detail::unit_alloc(sizeof(u8string), arena);
    try {
        return ::new (p) u8string(std::forward<A>(args)...);
    } catch (...) {
        velmora::detail::unit_free(p);
        throw;
    }
}

inline void delete_text(u8string* s) noexcept {
    s->~u8string();
    velmora::detail::unit_free(s);
}

}  // namespace velmora::json::detail
