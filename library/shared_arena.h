// Room for the many small pieces of one parsed document (strings, bodies,
// member blocks), carved from a few large blocks that go back to the heap
// together once the last piece is given back (a few of the largest are kept
// per thread for the next document).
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
        char* const p = _bump(cHeader + _rounded(n));
        *reinterpret_cast<shared_arena_t**>(p) = this;
        ++_taken;
        return p + cHeader;
    }
    // Room for n bytes, aligned to 8, that is not counted: it has no header,
    // is never given back on its own and lasts as long as the arena. Only
    // for bytes that counted room of the same arena refers to (the keys a
    // parsed document's members share), which keeps the bytes alive.
    void* take_uncounted(std::size_t n) { return _bump(_rounded(n)); }
    // The maker lets go; the arena is freed now when no piece is left, else
    // with the last piece.
    void finish() noexcept;
    // A piece of the document is now held from outside it too, or the
    // document holds room that is not the arena's: from now on its bodies go
    // back by walking them, never as a count of what they hold.
    void share() noexcept {
        if (!_shared.load(std::memory_order_relaxed)) _shared.store(true, std::memory_order_relaxed);
    }
    bool shared() const noexcept { return _shared.load(std::memory_order_relaxed); }
    // n pieces back.
    void give(std::int64_t n = 1) noexcept {
        if (_live.fetch_sub(n, std::memory_order_acq_rel) == n) _destroy();
    }

    static constexpr std::size_t cHeader = sizeof(void*);

private:
    shared_arena_t() = default;
    ~shared_arena_t() = default;
    static std::size_t _rounded(std::size_t n) noexcept { return (n + 7) & ~std::size_t(7); }
    // `need` bytes (a multiple of 8) from the current block, or a new one.
    char* _bump(std::size_t need) {
        char* const p = _cur;
        if (std::size_t(_end - _cur) < need) return _fresh(need);
        _cur += need;
        return p;
    }
    // Room for a piece of `need` bytes (header included) in a new block.
    char* _fresh(std::size_t need);
    void _destroy() noexcept;

    // Pieces still out, plus cHold while the maker holds the arena. Pieces
    // given back before finish() only lower the hold; finish() trades the
    // hold for the number taken, so take() never touches the atomic.
    static constexpr std::int64_t cHold = std::int64_t(1) << 62;
    std::atomic<std::int64_t> _live{cHold};
    std::atomic<bool> _shared{false};
    // Only the maker's thread, until finish().
    std::int64_t _taken = 0;
    char* _cur = nullptr;
    char* _end = nullptr;
    void* _blocks = nullptr;  // newest first, linked through their first word
    std::size_t _next_size = 0;
};

// The arena a piece from unit_alloc came from; null for the heap.
inline shared_arena_t* arena_of(void const* q) noexcept {
    return *reinterpret_cast<shared_arena_t* const*>(static_cast<char const*>(q) - shared_arena_t::cHeader);
}

// While one lives on a thread, pieces of its arena freed on that thread are
// only counted and go back in one step when it ends: releasing a parsed
// document frees hundreds of thousands of pieces, each an atomic step
// otherwise. The first one made on a thread is the one that counts; later
// ones (nested releases) do nothing.
class give_batch_t {
public:
    explicit give_batch_t(shared_arena_t* a) noexcept {
        if (a && !tCurrent) {
            _arena = a;
            tCurrent = this;
        }
    }
    ~give_batch_t() {
        if (tCurrent != this) return;
        tCurrent = nullptr;
        if (_count) _arena->give(_count);
    }
    give_batch_t(give_batch_t const&) = delete;
    give_batch_t& operator=(give_batch_t const&) = delete;

    // Counts n pieces of `a`; false when this batch is for another arena.
    static bool take(shared_arena_t* a, std::int64_t n = 1) noexcept {
        give_batch_t* const b = tCurrent;
        if (!b || b->_arena != a) return false;
        b->_count += n;
        return true;
    }

private:
    static inline thread_local give_batch_t* tCurrent = nullptr;
    shared_arena_t* _arena = nullptr;
    std::int64_t _count = 0;
};

// n bytes from `a`, or from the heap when `a` is null; the result is aligned
// to 8 and goes back through unit_free whichever it came from.
inline void* unit_alloc(std::size_t n, shared_arena_t* a) {
    if (a) return a->take(n);
    auto* p = static_cast<char*>(::operator new(shared_arena_t::cHeader + n));
    *reinterpret_cast<shared_arena_t**>(p) = nullptr;
    return p + shared_arena_t::cHeader;
}

// n pieces of `a` back, counted by the batch open for it on this thread if any.
inline void give_back(shared_arena_t* a, std::int64_t n) noexcept {
    if (!give_batch_t::take(a, n)) a->give(n);
}

inline void unit_free(void* q) noexcept {
    if (!q) return;
    char* const p = static_cast<char*>(q) - shared_arena_t::cHeader;
    if (shared_arena_t* a = *reinterpret_cast<shared_arena_t**>(p)) {
        if (!give_batch_t::take(a)) a->give();
    } else {
        ::operator delete(p);
    }
}

}  // namespace velmora::detail
