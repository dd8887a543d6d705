// Fast path of UTF-8 validation and counting over contiguous bytes.
#include "velmora/utf8.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace velmora::utf8::detail {
namespace {

// A shift-based automaton over the rules of the strict decoder (shortest
// form only, no surrogates, nothing above U+10FFFF). A state is a bit offset
// in 0..48; row[b] holds, for every state s, the next state in bits
// s..s+5, so one step is (row[b] >> s) & 63. The rows depend on the byte
// alone, so the only chain from byte to byte is one shift (the state keeps
// higher bits between steps; only its low six bits count).
enum : unsigned {
    reject = 0,
    accept = 6,
    need1 = 12,   // one continuation byte 80..BF to go
    need2 = 18,
    need3 = 24,
    after_e0 = 30, // A0..BF, then one more
    after_ed = 36, // 80..9F, then one more
    after_f0 = 42, // 90..BF, then two more
    after_f4 = 48, // 80..8F, then two more
};

constexpr std::uint64_t edge(unsigned from, unsigned to)
{
    return static_cast<std::uint64_t>(to) << from;
}

constexpr std::array<std::uint64_t, 256> make_rows()
{
    std::array<std::uint64_t, 256> rows{};
    for (unsigned b = 0; b < 256; ++b) {
        std::uint64_t r = 0;  // every unlisted move goes to reject (0)
        if (b < 0x80) {
            r |= edge(accept, accept);
        } else if (b < 0xC0) {
            r |= edge(need1, accept) | edge(need2, need1) | edge(need3, need2);
            if (b >= 0xA0)
                r |= edge(after_e0, need1);
            if (b < 0xA0)
                r |= edge(after_ed, need1);
            if (b >= 0x90)
                r |= edge(after_f0, need2);
            if (b < 0x90)
                r |= edge(after_f4, need2);
        } else if (b >= 0xC2 && b <= 0xDF) {
            r |= edge(accept, need1);
        } else if (b == 0xE0) {
            r |= edge(accept, after_e0);
        } else if (b == 0xED) {
            r |= edge(accept, after_ed);
        } else if (b >= 0xE1 && b <= 0xEF) {
            r |= edge(accept, need2);
        } else if (b == 0xF0) {
            r |= edge(accept, after_f0);
        } else if (b >= 0xF1 && b <= 0xF3) {
            r |= edge(accept, need3);
        } else if (b == 0xF4) {
            r |= edge(accept, after_f4);
        }
        rows[b] = r;
    }
    return rows;
}

constexpr std::array<std::uint64_t, 256> rows = make_rows();

inline bool ascii16(const unsigned char* p)
{
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    return ((a | b) & 0x8080808080808080ULL) == 0;
}

}  // namespace

bool _count_valid(const char* first, const char* last, std::size_t& count) noexcept
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(first);
    const unsigned char* const e = reinterpret_cast<const unsigned char*>(last);
    std::size_t n = 0;
    std::uint64_t state = accept;
    while (p < e) {
        // ASCII runs go sixteen bytes at a time between characters.
        if ((state & 63) == accept && e - p >= 16 && ascii16(p)) {
            p += 16;
            n += 16;
            continue;
        }
        if (e - p >= 32) {
            // A whole block: the automaton alone per byte; the count by
            // words (every byte but a continuation byte starts a code point).
            std::uint64_t w[4];
            std::memcpy(w, p, 32);
            for (const std::uint64_t x : w)
                n += 8 - static_cast<std::size_t>(std::popcount(x & ~(x << 1) & 0x8080808080808080ULL));
            for (int k = 0; k < 32; ++k)
                state = rows[p[k]] >> (state & 63);
            p += 32;
        } else {
            for (; p < e; ++p) {
                const unsigned b = *p;
                state = rows[b] >> (state & 63);
                n += (b & 0xC0) != 0x80;
            }
        }
        if ((state & 63) == reject)
            return false;
    }
    if ((state & 63) != accept)
        return false;
    count = n;
    return true;
}

}  // namespace velmora::utf8::detail
