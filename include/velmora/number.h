// Numbers to text and text to numbers, without locales: decimal and
// hexadecimal integers of every width, decimals for double, and strict
// parsers that accept the whole text or throw. All functions are free of
// shared state and safe on any thread.
#pragma once

#include <concepts>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "velmora/toss.h"

namespace velmora {

class u8string;

// Bound of _fstr meaning "not given".
inline constexpr unsigned long unset_digits = ~0ul;

// Decimal digits, zero-padded to at least `min_digits` (0 with minimum 0 is "").
std::string _ustr(unsigned long value, unsigned long min_digits);
// As _ustr for the magnitude, with "-" in front of a negative value.
std::string _sstr(long value, unsigned long min_digits);
// Decimal text with between `min_fraction` and `max_fraction` fraction digits.
std::string _fstr(double value, unsigned long min_fraction, unsigned long max_fraction);
// Hexadecimal digits, zero-padded to at least `min_digits`.
std::string hexstr(unsigned long value, unsigned long min_digits = 1, bool upper = false);

namespace detail {

template <typename T>
concept integer_like = std::is_integral_v<T> || std::is_enum_v<T>;

template <typename T>
struct integer_of {
    using type = T;
};
template <typename T>
    requires std::is_enum_v<T>
struct integer_of<T> {
    using type = std::underlying_type_t<T>;
};

template <integer_like T>
std::string _istr(T value, unsigned long min_digits) {
    using I = typename integer_of<T>::type;
    if constexpr (std::is_signed_v<I>)
        return _sstr(static_cast<long>(static_cast<I>(value)), min_digits);
    else
        return _ustr(static_cast<unsigned long>(static_cast<I>(value)), min_digits);
}

template <typename C>
long _code(C c) {
    if constexpr (std::is_same_v<C, char>)
        return static_cast<signed char>(c);
    else
        return static_cast<long>(c);
}

template <typename C>
bool _isdigit(C c) {
    long v = _code(c);
    return v >= '0' && v <= '9';
}

template <typename U, typename It>
U _uval(It first, It last) {
    static const U cLimit = std::numeric_limits<U>::max() / 10;
    static const U cLastDigitLimit = std::numeric_limits<U>::max() % 10;
    if (first == last) velmora::toss(std::bad_cast());
    U value = 0;
    for (; first != last; ++first) {
        auto c = *first;
        if (!_isdigit(c)) velmora::toss(std::bad_cast());
        U digit = static_cast<U>(_code(c) - '0');
        if (value > cLimit || (value == cLimit && digit > cLastDigitLimit))
            velmora::toss(std::overflow_error("value too big for requested type"));
        value = static_cast<U>(value * 10 + digit);
    }
    return value;
}

// Reads a whole narrow text as a real through a string stream (number.cpp).
float _parse_real(const std::string& text, float*);
double _parse_real(const std::string& text, double*);

template <typename T, typename It>
T _fval(It first, It last) {
    if (first == last) velmora::toss(std::bad_cast());
    std::string narrow;
    for (; first != last; ++first) {
        long c = _code(*first);
        if (c < 1 || c > 127) velmora::toss(std::bad_cast());
        narrow.push_back(static_cast<char>(c));
    }
    return _parse_real(narrow, static_cast<T*>(nullptr));
}

}  // namespace detail

// Decimal text of an integer (or an enumeration's number).
template <detail::integer_like T>
std::string str(T value, unsigned long min_digits = 1) {
    return detail::_istr(value, min_digits);
}

// The same as a u8string; the text is ASCII, so this cannot fail.
template <typename S, detail::integer_like T>
    requires std::same_as<S, u8string>
S str(T value, unsigned long min_digits = 1) {
    return S(detail::_istr(value, min_digits));
}

inline std::string str(double value, unsigned long min_fraction = unset_digits,
                       unsigned long max_fraction = unset_digits) {
    return _fstr(value, min_fraction, max_fraction);
}

template <typename S>
    requires std::same_as<S, u8string>
S str(double value, unsigned long min_fraction = unset_digits, unsigned long max_fraction = unset_digits) {
    return S(_fstr(value, min_fraction, max_fraction));
}

// The number that the whole range spells. Empty text, a stray character or a
// sign where none belongs throw std::bad_cast; a value beyond T throws
// std::overflow_error. No white space is skipped.
template <typename T, typename It>
T val(It first, It last) {
    if constexpr (std::is_floating_point_v<T>) {
        return detail::_fval<T>(first, last);
    } else if constexpr (std::is_signed_v<T>) {
        using U = std::make_unsigned_t<T>;
        if (first == last) velmora::toss(std::bad_cast());
        bool negative = false;
        long c = detail::_code(*first);
        if (c == '-' || c == '+') {
            negative = c == '-';
            ++first;
        }
        U magnitude = detail::_uval<U>(first, last);
        U limit = static_cast<U>(std::numeric_limits<T>::max());
        if (magnitude > limit + (negative ? 1u : 0u))
            velmora::toss(std::overflow_error("value too big for requested type"));
        // Negate in the unsigned type: the most negative value has no positive twin.
        return negative ? static_cast<T>(static_cast<U>(U(0) - magnitude)) : static_cast<T>(magnitude);
    } else {
        return detail::_uval<T>(first, last);
    }
}

// The same over a whole string; the pointer only selects this overload.
template <typename T, typename S>
T val(const S& text, typename S::const_iterator const* = nullptr) {
    return val<T>(text.begin(), text.end());
}

// The same, but any std::exception while parsing gives `fallback`.
template <typename T, typename S>
T val(const S& text, T fallback, typename S::const_iterator const* = nullptr) {
    try {
        return val<T>(text.begin(), text.end());
    } catch (const std::exception&) {
        return fallback;
    }
}

// Value of one hexadecimal digit; anything else throws std::bad_cast.
unsigned char hexdigitvalue(char c);

// The hexadecimal number that the whole range spells (no prefix, no sign).
template <typename T, typename It>
T hexval(It first, It last) {
    using U = std::make_unsigned_t<T>;
    static const U cLimit = static_cast<U>(std::numeric_limits<U>::max() >> 4);
    if (first == last) velmora::toss(std::bad_cast());
    U value = 0;
    for (; first != last; ++first) {
        if (value > cLimit) velmora::toss(std::overflow_error("value too big for requested type"));
        long c = detail::_code(*first);
        if (c < 0 || c > 127) velmora::toss(std::bad_cast());
        value = static_cast<U>((value << 4) | hexdigitvalue(static_cast<char>(c)));
    }
    return static_cast<T>(value);
}

template <typename T>
T hexval(const std::string& text) {
    return hexval<T>(text.begin(), text.end());
}

// A signed value as unsigned long with its sign extended: a negative code
// point lands above every valid one, so one unsigned comparison rejects it.
template <typename T>
    requires std::is_signed_v<T>
unsigned long ucast(T value) {
    return static_cast<unsigned long>(static_cast<long>(value));
}

}  // namespace velmora
