// UTF-8 codec: strict single-pass decoding of UTF-8 units into code points
// and encoding of code points into UTF-8 bytes, every fault reported to the
// caller's policy (the default throws).
// Thread-safety: reentrant; no shared mutable state.
#pragma once

#include <cstddef>
#include <limits>
#include <type_traits>

#include "velmora/unicode.h"

namespace velmora {

class u8string;

namespace utf8 {

// Decodes [first, last) into code points of type T written to `out`; returns
// the number of code points decoded (replacements written by the policy are
// not counted). The two booleans are reserved and must be false.
template <class T, bool A = false, bool B = false, class InIt, class OutIt>
unsigned long idecode(InIt first, InIt last, OutIt out, const unicode::policy& pol = unicode::policy())
{
    static_assert(!A && !B, "only the strict decoder exists");
    using limit_type = std::make_unsigned_t<T>;
    static const unsigned long long limit = std::numeric_limits<limit_type>::max();

    unsigned long p = 0;  // offset of the current sequence's lead unit
    unsigned long n = 0;
    while (first != last) {
        const long long raw = static_cast<long long>(*first);
        const unsigned b0 = static_cast<unsigned>(raw) & 0xFFu;
        ++first;
        unsigned long consumed = 1;
        unsigned len;
        unsigned long long v;
        if (b0 < 0x80) {
            len = 1;
            v = static_cast<unsigned long long>(raw);
        } else if (b0 < 0xC0 || b0 >= 0xF8) {
            const invalid_byte err(p);
            if (!pol.template on_error<u8string>(out, err, T()))
                return n;
            p += consumed;
            continue;
        } else if (b0 < 0xE0) {
            len = 2;
            v = b0 & 0x1F;
        } else if (b0 < 0xF0) {
            len = 3;
            v = b0 & 0x0F;
        } else {
            len = 4;
            v = b0 & 0x07;
        }

        bool broken = false;
        for (unsigned k = 1; k < len; ++k) {
            if (first == last) {
                const premature_end err(p);
                if (!pol.template on_error<u8string>(out, err, T()))
                    return n;
                broken = true;
                break;
            }
            const unsigned c = static_cast<unsigned>(static_cast<long long>(*first)) & 0xFFu;
            if ((c & 0xC0) != 0x80) {
                // The offending unit is not consumed: it starts the next sequence.
                const invalid_byte err(p + k);
                if (!pol.template on_error<u8string>(out, err, T()))
                    return n;
                broken = true;
                break;
            }
            v = (v << 6) | (c & 0x3F);
            ++first;
            ++consumed;
        }
        if (broken) {
            p += consumed;
            continue;
        }

        bool bad = false;
        if (len == 2 && v <= 0x7F) {
            const overlong_sequence err(p);
            bad = true;
            if (!pol.template on_error<u8string>(out, err, T()))
                return n;
        } else if (len == 3 && v <= 0x7FF) {
            const overlong_sequence err(p);
            bad = true;
            if (!pol.template on_error<u8string>(out, err, T()))
                return n;
        } else if (len == 3 && v >= 0xD800 && v <= 0xDFFF) {
            const disallowed_surrogate_pair_byte err(p);
            bad = true;
            if (!pol.template on_error<u8string>(out, err, T()))
                return n;
        } else if (len == 4 && v <= 0xFFFF) {
            const overlong_sequence err(p);
            bad = true;
            if (!pol.template on_error<u8string>(out, err, T()))
                return n;
        } else if (len == 4 && v > 0x10FFFF) {
            const unicode::invalid_codepoint err(p);
            bad = true;
            if (!pol.template on_error<u8string>(out, err, T()))
                return n;
        } else if (v > limit) {
            const unicode::will_not_fit err(p);
            bad = true;
            if (!pol.template on_error<u8string>(out, err, T()))
                return n;
        }
        if (!bad) {
            *out = static_cast<T>(v);
            ++out;
            ++n;
        }
        p += consumed;
    }
    return n;
}

template <class T, class InIt, class OutIt>
unsigned long decode(InIt first, InIt last, OutIt out, const unicode::policy& pol = unicode::policy())
{
    return idecode<T, false, false>(first, last, out, pol);
}

// Encodes the code points of [first, last) as UTF-8 bytes (char) written to
// `out`; returns the number of input elements read. The first argument only
// names the element type; the two booleans are reserved and must be false.
template <bool A = false, bool B = false, class E, class InIt, class OutIt>
unsigned long iencode(E, InIt first, InIt last, OutIt out, const unicode::policy& pol = unicode::policy())
{
    static_assert(!A && !B, "only the strict encoder exists");
    unsigned long i = 0;
    unsigned long n = 0;
    while (first != last) {
        // Widened with its sign: every negative element lies far above U+10FFFF.
        const unsigned long long v = static_cast<unsigned long long>(static_cast<long long>(static_cast<E>(*first)));
        ++first;
        ++n;
        if (v < 0x80) {
            *out = static_cast<char>(v);
            ++out;
        } else if (v < 0x800) {
            *out = static_cast<char>(0xC0 | (v >> 6));
            ++out;
            *out = static_cast<char>(0x80 | (v & 0x3F));
            ++out;
        } else if (v >= 0xD800 && v <= 0xDFFF) {
            const disallowed_surrogate_pair_byte err(i);
            if (!pol.template on_error<u8string>(out, err))
                return n;
        } else if (v < 0x10000) {
            *out = static_cast<char>(0xE0 | ((v >> 12) & 0x0F));
            ++out;
            *out = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            ++out;
            *out = static_cast<char>(0x80 | (v & 0x3F));
            ++out;
        } else if (v <= 0x10FFFF) {
            *out = static_cast<char>(0xF0 | ((v >> 18) & 0x07));
            ++out;
            *out = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
            ++out;
            *out = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            ++out;
            *out = static_cast<char>(0x80 | (v & 0x3F));
            ++out;
        } else {
            const unicode::invalid_codepoint err(i);
            if (!pol.template on_error<u8string>(out, err))
                return n;
        }
        ++i;
    }
    return n;
}

template <class InIt, class OutIt>
unsigned long encode(InIt first, InIt last, OutIt out, const unicode::policy& pol = unicode::policy())
{
    if (first == last)
        return 0;
    return iencode<false, false>(*first, first, last, out, pol);
}

namespace detail {

// Fast validation and count over contiguous bytes: true with the number of
// code points when [first, last) is well-formed UTF-8, false otherwise (the
// caller then runs the decoder for the exact fault and the policy).
bool _count_valid(const char* first, const char* last, std::size_t& count) noexcept;

}  // namespace detail
}  // namespace utf8
}  // namespace velmora

// The codec's fault path builds a u8string for a policy's replacement.
#include "velmora/u8string.h"
