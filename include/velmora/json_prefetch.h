// Hints that ask for a value's memory ahead of a walk that reads it: a
// large document is a tree of small pieces spread over the heap, and a walk
// that asks for the next entries' pieces while it works on the current one
// overlaps the waits. Only hints: nothing is changed, and the addresses
// asked for need not hold anything. Safe on any thread that may read the
// value.
#pragma once

#include <velmora/json.h>

namespace velmora::json::detail {

// A text's or body's first line (the kinds whose payload is a pointer).
inline void prefetch_payload(json_t const& v) noexcept {
    switch (v.type()) {
        case type::string:
        case type::huge:
        case type::array:
        case type::object:
        case type::raw:
            __builtin_prefetch(v._payload());
            break;
        default:
            break;
    }
}

// One step further, once the payload has arrived: a text's bytes past the
// line its counts share with the first of them, an array's elements.
inline void prefetch_contents(json_t const& v) {
    switch (v.type()) {
        case type::string:
        case type::huge:
            __builtin_prefetch(static_cast<char const*>(v._payload()) + 64);
            break;
        case type::array:
            // A parsed body's elements lie right behind it.
            __builtin_prefetch(static_cast<char const*>(v._payload()) + sizeof(ArrayWithCount));
            __builtin_prefetch(v._array().data());
            break;
        case type::object: {
            // A parsed body's first members lie right behind it; asking for
            // them needs no read of the body. A map's nodes need the body's
            // word for where they are.
            char const* const run = static_cast<char const*>(v._payload()) + sizeof(ObjectWithCount);
            __builtin_prefetch(run);
            ObjectWithCount const& o = v._object();
            if (o.flat()) {
                // The rest of a short run: a sought member may be its last.
                std::size_t const n = o.mFlatSize < 8 ? std::size_t(o.mFlatSize) : 8;
                for (char const* at = run + 64; at < run + n * sizeof(flat_member_t); at += 64) __builtin_prefetch(at);
                break;
            }
            if (auto const* at = static_cast<char const*>(o.mValue._tree()._storage())) {
                using node_t = object_map_t::set_type::node_t;
                std::size_t const n = o.mValue.size() < 8 ? std::size_t(o.mValue.size()) : 8;
                char const* const end = at + 64 + n * sizeof(node_t);
                for (; at < end; at += 64) velmora::detail::prefetch_line(at);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace velmora::json::detail
