#include "shared_arena.h"

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VELMORA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VELMORA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VELMORA_POISON(p, n) ((void)(p), (void)(n))
#define VELMORA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace velmora::detail {

namespace {
// Blocks double from the first size up to the largest; a piece larger than
// a quarter of the largest gets a block of its own. The largest stays below
// the C library's smallest mmap threshold, so every block comes from the
// heap and goes back there.
constexpr std::size_t cFirstBlock = 4096;
constexpr std::size_t cLargestBlock = 64 * 1024;
// Each block starts with the link to the next and its size.
constexpr std::size_t cLink = 2 * sizeof(void*);

struct block_head_t {
    void* next;
    std::size_t size;
};
block_head_t& head(void* b) noexcept { return *static_cast<block_head_t*>(b); }

// Freed blocks of the largest size, kept per thread for the next document.
// Only a few, but the highest in the heap: while they stay taken, the
// C library cannot merge what a released document gave back below them into
// the top of its heap and trim it, so the next document's blocks come from
// pages already in memory instead of fresh ones that each cost a fault.
constexpr unsigned cKept = 4;
struct block_cache_t {
    void* blocks[cKept];
    unsigned count;
    bool closed;  // the thread is ending: nothing more is kept
};
// Trivially destructible, so a document released by a later thread-exit
// destructor still finds it; the closer below empties it first.
thread_local block_cache_t tCache{};

struct cache_closer_t {
    // Touching the thread's closer constructs it, so its destructor runs
    // when the thread ends.
    void arm() noexcept {}
    ~cache_closer_t() {
        tCache.closed = true;
        for (unsigned i = 0; i < tCache.count; ++i) {
            VELMORA_UNPOISON(tCache.blocks[i], cLargestBlock);
            ::operator delete(tCache.blocks[i]);
        }
        tCache.count = 0;
    }
};
thread_local cache_closer_t tCloser;

void* take_kept() noexcept {
    if (tCache.count == 0) return nullptr;
    void* const b = tCache.blocks[--tCache.count];
    VELMORA_UNPOISON(b, cLargestBlock);
    return b;
}

// A block of the largest size back: kept when it lies above one kept now
// (that one goes instead) or there is room; freed otherwise.
void keep_or_free(void* b) noexcept {
    if (tCache.closed) {
        ::operator delete(b);
        return;
    }
    if (tCache.count < cKept) {
        tCloser.arm();
        VELMORA_POISON(b, cLargestBlock);
        tCache.blocks[tCache.count++] = b;
        return;
    }
    unsigned low = 0;
    for (unsigned i = 1; i < cKept; ++i)
        if (std::uintptr_t(tCache.blocks[i]) < std::uintptr_t(tCache.blocks[low])) low = i;
    if (std::uintptr_t(b) < std::uintptr_t(tCache.blocks[low])) {
        ::operator delete(b);
        return;
    }
    void* const out = tCache.blocks[low];
    VELMORA_UNPOISON(out, cLargestBlock);
    ::operator delete(out);
    VELMORA_POISON(b, cLargestBlock);
    tCache.blocks[low] = b;
}
}  // namespace

shared_arena_t* shared_arena_t::make() { return new shared_arena_t; }

char* shared_arena_t::_fresh(std::size_t need) {
    std::size_t size = _next_size ? _next_size : cFirstBlock;
    // Also alone: a request that does not fit the block that is due.
    bool const alone = need > cLargestBlock / 4 || need > size - cLink;
    if (alone) size = cLink + need;
    else _next_size = size < cLargestBlock ? size * 2 : cLargestBlock;
    void* kept = !alone && size == cLargestBlock ? take_kept() : nullptr;
    auto* b = static_cast<char*>(kept ? kept : ::operator new(size));
    head(b) = {_blocks, size};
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
        void* const next = head(b).next;
        if (head(b).size == cLargestBlock) keep_or_free(b);
        else ::operator delete(b);
        b = next;
    }
    delete this;
}

}  // namespace velmora::detail
