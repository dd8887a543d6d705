#include "shared_arena.h"

#include <new>

namespace velmora::detail {

namespace {
// Blocks double from the first size up to the largest; a piece larger than
// a quarter of the largest gets a block of its own.
constexpr std::size_t cFirstBlock = 4096;
constexpr std::size_t cLargestBlock = 64 * 1024;
constexpr std::size_t cLink = sizeof(void*);
}  // namespace

shared_arena_t* shared_arena_t::make() { return new shared_arena_t; }

char* shared_arena_t::_fresh(std::size_t need) {
    std::size_t size = _next_size ? _next_size : cFirstBlock;
    // Also alone: a request that does not fit the block that is due.
    bool const alone = need > cLargestBlock / 4 || need > size - cLink;
    if (alone) size = cLink + need;
    else _next_size = size < cLargestBlock ? size * 2 : cLargestBlock;
    auto* b = static_cast<char*>(::operator new(size));
    *reinterpret_cast<void**>(b) = _blocks;
    _blocks = b;
    // A large piece leaves the current block to fill on.
    if (alone) return b + cLink;
    _cur = b + cLink + need;
    _end = b + size;
    return b + cLink;
}

void shared_arena_t::finish() noexcept {
    std::int64_t const d = _taken - cHold;
    if (_live.fetch_add(d, std::memory_order_acq_rel) + d == 0) _destroy();
}

void shared_arena_t::_destroy() noexcept {
    void* b = _blocks;
    while (b) {
        void* const next = *static_cast<void**>(b);
        ::operator delete(b);
        b = next;
    }
    delete this;
}

}  // namespace velmora::detail
