// UTF-16 codec: `velmora::utf16::decode` turns 16-bit units into code points,
// `encode` / `iencode` turn code points into 16-bit units. Strict: unpaired
// surrogates are errors in both directions, reported through the caller's
// policy (which throws by default).
// Thread-safety: stateless; any number of conversions may run at once.
#pragma once

#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>

#include "velmora/unicode.h"

namespace velmora {

class u16string;

namespace utf16 {
namespace detail {

// An input element as a signed value: narrow and wide characters are
// sign-extended, unsigned units zero-extended; class types (proxies, toolkit
// characters) go through their conversion to wchar_t.
template <class V>
inline long long _signed_value(const V& v)
{
    if constexpr (std::is_integral_v<V>)
        return static_cast<long long>(v);
    else
        return static_cast<long long>(static_cast<wchar_t>(v));
}

// A code point widened with its sign and read as unsigned, so that every
// negative value lies far above U+10FFFF.
template <class V>
inline std::uint64_t _widen(const V& v)
{
    return static_cast<std::uint64_t>(_signed_value(v));
}

}  // namespace detail

// Decodes [first, last) into code points of type T written to `out`.
// Returns the number of code points converted (replacements not counted).
// Error positions are offsets in input elements (see the codec's contract:
// invalid_codepoint and invalid_first_byte at the unit, premature_end and
// invalid_second_byte at i + 1, will_not_fit after the code point's units).
template <class T, class InIt, class OutIt>
unsigned long decode(InIt first, InIt last, OutIt out, const unicode::policy& policy = unicode::policy())
{
    static const std::uint64_t limit = std::numeric_limits<std::make_unsigned_t<T>>::max();
    unsigned long position = 0;
    unsigned long count = 0;
    while (first != last) {
        const long long u = detail::_signed_value(*first);
        ++first;
        const unsigned long at = position++;
        if (u < 0 || u > 0xFFFF) {
            if (!policy.on_error<u16string>(out, unicode::invalid_codepoint(at), T()))
                return count;
            continue;
        }
        std::uint32_t cp = static_cast<std::uint32_t>(u);
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (u >= 0xDC00) {
                if (!policy.on_error<u16string>(out, invalid_first_byte(at), T()))
                    return count;
                continue;
            }
            if (first == last) {
                if (!policy.on_error<u16string>(out, premature_end(position), T()))
                    return count;
                continue;
            }
            const long long w = detail::_signed_value(*first);
            if (w < 0xDC00 || w > 0xDFFF) {
                // The second element stays in the input and is decoded next.
                if (!policy.on_error<u16string>(out, invalid_second_byte(position), T()))
                    return count;
                continue;
            }
            ++first;
            ++position;
            cp = static_cast<std::uint32_t>(u * 0x400 + w - 0x35FDC00);
        }
        if (cp > limit) {
            if (!policy.on_error<u16string>(out, unicode::will_not_fit(position), T()))
                return count;
            continue;
        }
        *out = static_cast<T>(cp);
        ++out;
        ++count;
    }
    return count;
}

// Encodes the code points of [first, last) as UTF-16 units written to `out`.
// The first argument only names the input element type. Returns the number of
// code points converted (replacements not counted). A surrogate value, a
// negative value or one above U+10FFFF is unicode::invalid_codepoint at the
// code point's index + 1.
template <class E, class InIt, class OutIt>
unsigned long iencode(E, InIt first, InIt last, OutIt out, const unicode::policy& policy = unicode::policy())
{
    unsigned long position = 0;
    unsigned long count = 0;
    while (first != last) {
        const std::uint64_t v = detail::_widen(*first);
        ++first;
        ++position;
        if (v <= 0xFFFF && (v < 0xD800 || v > 0xDFFF)) {
            *out = static_cast<unsigned short>(v);
            ++out;
        } else if (v >= 0x10000 && v <= 0x10FFFF) {
            *out = static_cast<unsigned short>(0xD7C0 + (v >> 10));
            ++out;
            *out = static_cast<unsigned short>(0xDC00 + (v & 0x3FF));
            ++out;
        } else {
            if (!policy.on_error<u16string>(out, unicode::invalid_codepoint(position)))
                return count;
            continue;
        }
        ++count;
    }
    return count;
}

template <class InIt, class OutIt>
unsigned long encode(InIt first, InIt last, OutIt out, const unicode::policy& policy = unicode::policy())
{
    if (first == last)
        return 0;
    return iencode(*first, first, last, out, policy);
}

}  // namespace utf16
}  // namespace velmora

// The codec's fault path builds a u16string for a policy's replacement.
#include "velmora/u16string.h"
