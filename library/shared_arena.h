// Room for the many small pieces of one parsed document (strings, bodies,
// member blocks), carved from a few large blocks that go back to the heap
// together once the last piece is given back.
//
// Every piece starts with a word naming its arena (null for a piece from the
// heap), so whoever frees a piece need not know where it came from: pieces
// outlive the reader that made them, move between values and are freed on
// any thread.
//
// Thread safety: take() only on the thread that made the arena, before it
// calls finish(); unit_free() from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace velmora::detail {

class shared_arena_t {
public:
    // A new arena, held by the caller until finish().
    static shared_arena_t* make();

    shared_arena_t(shared_arena_t const&) = delete;
    shared_arena_t& operator=(shared_arena_t const&) = delete;

    // Room for n bytes, aligned to 8, counted as one piece.
    void* take(std::size_t n) {
        std::size_t const need = cHeader + ((n + 7) & ~std::size_t(7));
        char* p = _cur;
        if (std::size_t(_end - _cur) >= need) _cur += need;
        else p = _fresh(need);
        *reinterpret_cast<shared_arena_t**>(p) = this;
        ++_taken;
        return p + cHeader;
    }
    // The maker lets go; the arena is freed now when no piece is left, else
    // with the last piece.
    void finish() noexcept;
    // One piece back.
    void give() noexcept {
        if (_live.fetch_sub(1, std::memory_order_acq_rel) == 1) _destroy();
    }

    static constexpr std::size_t cHeader = sizeof(void*);

private:
    shared_arena_t() = default;
    ~shared_arena_t() = default;
    // Room for a piece of `need` bytes (header included) in a new block.
    char* _fresh(std::size_t need);
    void _destroy() noexcept;

    // Pieces still out, plus cHold while the maker holds the arena. Pieces
    // given back before finish() only lower the hold; finish() trades the
    // hold for the number taken, so take() never touches the atomic.
    static constexpr std::int64_t cHold = std::int64_t(1) << 62;
    std::atomic<std::int64_t> _live{cHold};
    // Only the maker's thread, until finish().
    std::int64_t _taken = 0;
    char* _cur = nullptr;
    char* _end = nullptr;
    void* _blocks = nullptr;  // newest first, linked through their first word
    std::size_t _next_size = 0;
};

// n bytes from `a`, or from the heap when `a` is null; the result is aligned
// to 8 and goes back through unit_free whichever it came from.
inline void* unit_alloc(std::size_t n, shared_arena_t* a) {
    if (a) return a->take(n);
    auto* p = static_cast<char*>(::operator new(shared_arena_t::cHeader + n));
    *reinterpret_cast<shared_arena_t**>(p) = nullptr;
    return p + shared_arena_t::cHeader;
}

inline void unit_free(void* q) noexcept {
    if (!q) return;
    char* const p = static_cast<char*>(q) - shared_arena_t::cHeader;
    if (shared_arena_t* a = *reinterpret_cast<shared_arena_t**>(p)) a->give();
    else ::operator delete(p);
}

}  // namespace velmora::detail
