// Unicode error policies, the conversion errors, the code-point validity test
// and the small iterator helpers that every text conversion shares.
// Thread-safety: policies and errors are immutable values; one policy object
// may serve any number of conversions on any threads at once.
#pragma once

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <boost/optional.hpp>

#include "velmora/toss.h"

namespace velmora {
namespace unicode {

// Base of every text-conversion error: the message and where the bad input
// lies, as an offset from the start of the converted range in the
// converter's own input elements.
class conversion_error : public std::runtime_error {
public:
    conversion_error(unsigned long position, const std::string& message)
        : std::runtime_error(message), _position(position)
    {
    }
    unsigned long position() const noexcept { return _position; }

private:
    unsigned long _position;
};

class invalid_codepoint : public conversion_error {
public:
    explicit invalid_codepoint(unsigned long position)
        : conversion_error(position, "invalid unicode codepoint")
    {
    }
};

class will_not_fit : public conversion_error {
public:
    explicit will_not_fit(unsigned long position)
        : conversion_error(position, "value too large for container")
    {
    }
};

}  // namespace unicode

namespace utf8 {

class invalid_byte : public unicode::conversion_error {
public:
    explicit invalid_byte(unsigned long position)
        : conversion_error(position, "invalid UTF-8 byte sequence")
    {
    }
};

class premature_end : public unicode::conversion_error {
public:
    explicit premature_end(unsigned long position)
        : conversion_error(position, "premature end of input while decoding UTF-8 sequence")
    {
    }
};

class overlong_sequence : public unicode::conversion_error {
public:
    explicit overlong_sequence(unsigned long position)
        : conversion_error(position, "overlong UTF-8 sequence")
    {
    }
};

class disallowed_surrogate_pair_byte : public unicode::conversion_error {
public:
    explicit disallowed_surrogate_pair_byte(unsigned long position)
        : conversion_error(position, "disallowed UTF-8 value (leading byte of UTF-16 surrogate pair)")
    {
    }
};

}  // namespace utf8

namespace utf16 {

class invalid_first_byte : public unicode::conversion_error {
public:
    explicit invalid_first_byte(unsigned long position)
        : conversion_error(position, "invalid value, can only appear as second byte of surrogate pair")
    {
    }
};

class premature_end : public unicode::conversion_error {
public:
    explicit premature_end(unsigned long position)
        : conversion_error(position, "premature end of input while decoding UTF-16 surrogate pair")
    {
    }
};

class invalid_second_byte : public unicode::conversion_error {
public:
    explicit invalid_second_byte(unsigned long position)
        : conversion_error(position, "invalid second byte in UTF-16 surrogate pair")
    {
    }
};

}  // namespace utf16

namespace unicode {

// True for a Unicode scalar value: 0..0x10FFFF outside the surrogates, with
// c read as a signed value of its own type.
template <class T>
constexpr bool valid(T c)
{
    long long v;
    if constexpr (std::is_integral_v<T>)
        v = static_cast<long long>(static_cast<std::make_signed_t<T>>(c));
    else
        v = static_cast<long long>(c);
    return v >= 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
}

// The answer 0x110000 (one above U+10FFFF) means: drop the bad input.
constexpr wchar_t drop = 0x110000;

// The default policy: every error throws its own class. Converters take a
// policy by const reference, last, and report each fault through on_error.
// Policies live by value and are never deleted through a base pointer, so
// there is no virtual destructor.
class policy {
public:
    // What a policy sees of an error without knowing its class.
    class base_e {
    public:
        [[noreturn]] virtual void t() const = 0;

    protected:
        ~base_e() = default;
    };

    // Carrier of one error; points at the converter's error object.
    template <class E>
    class e final : public base_e {
    public:
        explicit e(const E& err) : _err(&err) {}
        [[noreturn]] void t() const override { velmora::toss<E>(*_err); }

    private:
        const E* _err;
    };

    // The policy's answer to one error: a replacement code point, drop
    // (0x110000), or nothing (stop converting).
    virtual boost::optional<wchar_t> _on_error(const base_e& err) const
    {
        err.t();
        return boost::none;  // not reached: t() always throws
    }

    // Native form: a replacement reaches `out` as code units of S.
    // False: stop converting. True: dealt with, go on.
    template <class S, class OutIt, class E>
    bool on_error(OutIt out, const E& err) const
    {
        const e<E> carrier(err);
        return _on_error<S, OutIt>(out, carrier);
    }

    // Code-point form: a replacement reaches `out` as code points, each
    // converted to T (the third argument only names T).
    template <class S, class OutIt, class E, class T>
    bool on_error(OutIt out, const E& err, T) const
    {
        const e<E> carrier(err);
        return _on_error<S, OutIt, T>(out, carrier, T());
    }

    template <class S, class OutIt>
    bool _on_error(OutIt out, const base_e& err) const
    {
        const boost::optional<wchar_t> answer = _on_error(err);
        if (!answer)
            return false;
        if (*answer == drop)
            return true;
        S s;
        s.push_back(*answer);
        for (auto unit : s.native()) {
            *out = unit;
            ++out;
        }
        return true;
    }

    template <class S, class OutIt, class T>
    bool _on_error(OutIt out, const base_e& err, const T&) const
    {
        const boost::optional<wchar_t> answer = _on_error(err);
        if (!answer)
            return false;
        if (*answer == drop)
            return true;
        S s;
        s.push_back(*answer);
        for (auto it = s.begin(), end = s.end(); it != end; ++it) {
            *out = static_cast<T>(*it);
            ++out;
        }
        return true;
    }
};

// Puts one code point in place of every bad input; 0x110000 drops it.
class policy_replace : public policy {
public:
    explicit policy_replace(wchar_t replacement) : _replacement(replacement) {}

    using policy::_on_error;
    boost::optional<wchar_t> _on_error(const base_e&) const override { return _replacement; }

    wchar_t replacement() const { return _replacement; }

private:
    wchar_t _replacement;
};

}  // namespace unicode

namespace detail {

// Output iterator that discards what it is given: converters run into it
// only for their count and their errors.
template <class T>
class null_output_iterator {
public:
    using iterator_category = std::output_iterator_tag;
    using value_type = T;
    using difference_type = long;
    using pointer = void;
    using reference = void;

    null_output_iterator() = default;
    // The sink is scratch; a copy starts with its own.
    null_output_iterator(const null_output_iterator&) : _sink() {}
    null_output_iterator& operator=(const null_output_iterator&) { return *this; }

    T& operator*() { return _sink; }
    null_output_iterator& operator++() { return *this; }
    null_output_iterator& operator++(int) { return *this; }

private:
    T _sink{};
};

// Forward iterator over a zero-terminated array.
template <class T>
class cstring_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = long;
    using pointer = const T*;
    using reference = const T&;

    cstring_iterator() = default;
    explicit cstring_iterator(const T* p) : _p(p) {}

    cstring_iterator& operator++()
    {
        ++_p;
        return *this;
    }
    cstring_iterator operator++(int)
    {
        cstring_iterator old(*this);
        ++_p;
        return old;
    }
    const T& operator*() const { return *_p; }
    const T* operator->() const { return _p; }
    bool operator==(const cstring_iterator& o) const { return _p == o._p; }
    bool operator!=(const cstring_iterator& o) const { return _p != o._p; }

private:
    const T* _p = nullptr;
};

// A zero-terminated array as the range [first, terminating zero); the end is
// found once, here. `p` must not be null.
template <class T>
class cstring_adapter {
public:
    explicit cstring_adapter(const T* p) : _first(p), _last(_find_end(p)) {}
    cstring_iterator<T> begin() const { return _first; }
    cstring_iterator<T> end() const { return _last; }

private:
    static const T* _find_end(const T* p)
    {
        while (*p != T())
            ++p;
        return p;
    }
    cstring_iterator<T> _first;
    cstring_iterator<T> _last;
};

}  // namespace detail
}  // namespace velmora
