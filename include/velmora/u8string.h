// The system's text type velmora::u8string (validated UTF-8 bytes plus the
// length in code points, counted once and cached), the string base shared
// with u16string and u32string, and the argument holders through which the
// string's own operations take text.
// Thread-safety: a string is a value. Concurrent reads are safe once its
// length is known; a string made deferred by append must have its length
// counted once before two threads read it. Writes need outside locking.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

#include "velmora/unicode.h"
#include "velmora/utf8.h"

namespace velmora {

class u8string;
class u16string;
class u32string;
class codepage_t;

namespace detail {

template <class T>
struct _isstringtype {};
template <>
struct _isstringtype<char*> {
    using type = void;
};
template <>
struct _isstringtype<const char*> {
    using type = void;
};
template <>
struct _isstringtype<std::string> {
    using type = void;
};
template <>
struct _isstringtype<std::wstring> {
    using type = void;
};
template <>
struct _isstringtype<u8string> {
    using type = void;
};

template <class T>
struct _ischarpointer {};
template <>
struct _ischarpointer<char*> {
    using type = void;
};
template <>
struct _ischarpointer<const char*> {
    using type = void;
};

template <class S>
class base_anystring_t;

}  // namespace detail

// Has a nested `type` only for the text types the converters accept: char
// pointers (zero-terminated UTF-8; char arrays decay to them), std::string
// (UTF-8), std::wstring (32-bit code points) and u8string.
template <class T>
struct isstringtype : detail::_isstringtype<std::remove_cv_t<std::decay_t<T>>> {};

// Base of the strings' code-point iterators: every string iterator yields
// code points, whatever its code unit. Equality compares positions only.
template <class Unit>
class specialized_string_iterator_t {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = wchar_t;
    using difference_type = long;
    using pointer = wchar_t*;
    using reference = wchar_t&;

    specialized_string_iterator_t() = default;
    explicit specialized_string_iterator_t(const Unit* pos) : _pos(pos) {}

    bool operator==(const specialized_string_iterator_t& o) const { return _pos == o._pos; }
    bool operator!=(const specialized_string_iterator_t& o) const { return _pos != o._pos; }

    const Unit* _ptr() const { return _pos; }

protected:
    const Unit* _pos = nullptr;
};

// Position, index and buffer bounds of a code-point iterator over units of
// one encoding, with the moves both string iterators share. Moves clamp at
// both ends of the text and never leave the buffer. `Codec::_first(unit)`
// tells whether a unit begins a code point; a codec that also has
// `Codec::_length(p, end)` (the units of a whole code point at p, 0 when none
// begins there) steps over units that begin none, so that walks from either
// end of units kept ill-formed meet the same code points.
template <class Unit, class Codec>
class bounded_units_iterator_t : public specialized_string_iterator_t<Unit> {
public:
    bounded_units_iterator_t() = default;
    bounded_units_iterator_t(const Unit* pos, std::size_t index, std::size_t count, bool single,
                             const Unit* buf_begin, const Unit* buf_end)
        : specialized_string_iterator_t<Unit>(count ? pos : nullptr), _index_(count ? index : 0), _count(count),
          _single(single), _begin(count ? buf_begin : nullptr), _end(count ? buf_end : nullptr)
    {
    }

    std::size_t _index() const { return _index_; }

    void _inc(long n)
    {
        if (n < 0)
            return _dec(-n);
        if (_single) {
            const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), _count - _index_);
            this->_pos += k;
            _index_ += k;
            return;
        }
        while (n > 0 && _index_ != _count) {
            if (this->_pos < _end) {
                const std::size_t k = _units_at(this->_pos, _end);
                this->_pos += k ? k : 1;
            }
            while (this->_pos < _end && !_units_at(this->_pos, _end))
                ++this->_pos;
            ++_index_;
            --n;
        }
        // Units stored unchecked can hold more sequence starts than counted
        // code points: the last one still ends at the end of the units, so
        // that an iteration from begin() always meets end().
        if (_index_ == _count)
            this->_pos = _end;
    }

    void _dec(long n)
    {
        if (n < 0)
            return _inc(-n);
        if (_single) {
            const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), _index_);
            this->_pos -= k;
            _index_ -= k;
            return;
        }
        while (n > 0 && _index_ != 0) {
            if (this->_pos > _begin)
                --this->_pos;
            while (this->_pos > _begin && !_units_at(this->_pos, _end))
                --this->_pos;
            --_index_;
            --n;
        }
        if (_index_ == 0)
            this->_pos = _begin;
    }

    static std::size_t _units_at(const Unit* p, const Unit* end)
    {
        if constexpr (requires { Codec::_length(p, end); })
            return Codec::_length(p, end);
        else
            return Codec::_first(*p) ? 1 : 0;
    }

protected:
    std::size_t _index_ = 0;
    std::size_t _count = 0;
    bool _single = false;
    const Unit* _begin = nullptr;
    const Unit* _end = nullptr;
};

// Native storage plus the cached length in code points (npos: deferred,
// counted on first use), with comparison and concatenation on the raw units.
template <class Derived, class Native>
class specialized_string_t {
public:
    using native_type = Native;
    static constexpr std::size_t npos = std::string::npos;

    class autoconverter_t;
    class silent_autoconverter_t;

    specialized_string_t() = default;
    specialized_string_t(const Native& native, std::size_t length) : _native(native), _length(length) {}
    specialized_string_t(Native&& native, std::size_t length) : _native(std::move(native)), _length(length) {}

    const Native& native() const
    {
        validate();
        return _native;
    }
    void validate() const { (void)length(); }

    std::size_t length() const
    {
        if (_length == npos) {
            if constexpr (requires { Derived::_calculate_length(_native); })
                _length = Derived::_calculate_length(_native);
            else
                _length = Derived::_calculate_length(_native, unicode::policy());
        }
        return _length;
    }
    std::size_t size() const { return length(); }
    bool empty() const { return _length == npos ? _native.empty() : _length == 0; }

    Derived& clear()
    {
        _native.clear();
        _length = 0;
        return cast();
    }

    Derived& cast() { return static_cast<Derived&>(*this); }
    const Derived& cast() const { return static_cast<const Derived&>(*this); }

    void _setLength(std::size_t n) const { _length = n; }
    void _incLength() const
    {
        if (_length != npos)
            ++_length;
    }
    bool _lengthDeferred() const { return _length == npos; }

    friend bool operator==(const Derived& a, const Derived& b) { return a.native() == b.native(); }
    friend bool operator!=(const Derived& a, const Derived& b) { return a.native() != b.native(); }
    friend bool operator<(const Derived& a, const Derived& b) { return a.native() < b.native(); }

    // Comparison with a char string never throws: its bytes are taken as
    // they are (see silent_autoconverter_t).
    friend bool operator==(const Derived& a, const silent_autoconverter_t& s) { return a.native() == (*s).native(); }
    friend bool operator!=(const Derived& a, const silent_autoconverter_t& s) { return !(a == s); }
    template <class C>
        requires std::is_convertible_v<const C&, const char*>
    friend bool operator==(const Derived& a, const C& s)
    {
        return a == silent_autoconverter_t(static_cast<const char*>(s));
    }
    template <class C>
        requires std::is_convertible_v<const C&, const char*>
    friend bool operator!=(const Derived& a, const C& s)
    {
        return !(a == s);
    }

    Derived& append(const autoconverter_t& a);
    Derived& operator+=(const autoconverter_t& a) { return append(a); }
    Derived operator+(const autoconverter_t& a) const
    {
        Derived r(cast());
        r += a;
        return r;
    }

protected:
    // Appends the other string's raw units; its length, known or deferred,
    // carries over.
    Derived& _append(const Derived& o)
    {
        const std::size_t other = o._length;
        _native += o._native;
        if (other == npos)
            _length = npos;
        else if (_length != npos)
            _length += other;
        return cast();
    }

    Native _native;
    mutable std::size_t _length = 0;
};

namespace utf8 {
namespace detail {

// Steps of the u8string iterator. Moves clamp at both ends of the text; the
// buffer bounds keep every step and decode inside the bytes, also for bytes
// kept ill-formed under a replacing policy. Such bytes are stepped over:
// the code points are the well-formed sequences, the same ones the decoder
// counts for the length, so the iterator, operator[] and substr agree.
struct codec_t {
    static bool _first(unsigned char b) { return (b & 0xC0) != 0x80; }
    // The bytes of a well-formed sequence at p, 0 when none begins there.
    static std::size_t _length(const unsigned char* p, const unsigned char* end)
    {
        const unsigned b0 = *p;
        if (b0 < 0x80)
            return 1;
        std::size_t len;
        unsigned v;
        if (b0 < 0xC2)  // a continuation byte, or an overlong two-byte lead
            return 0;
        if (b0 < 0xE0)
            len = 2, v = b0 & 0x1Fu;
        else if (b0 < 0xF0)
            len = 3, v = b0 & 0x0Fu;
        else if (b0 < 0xF5)
            len = 4, v = b0 & 0x07u;
        else
            return 0;
        if (static_cast<std::size_t>(end - p) < len)
            return 0;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return 0;
            v = (v << 6) | (p[k] & 0x3Fu);
        }
        if (len == 3 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF)))
            return 0;
        if (len == 4 && (v < 0x10000 || v > 0x10FFFF))
            return 0;
        return len;
    }
};

class base_iterator_t : public bounded_units_iterator_t<unsigned char, codec_t> {
public:
    using bounded_units_iterator_t<unsigned char, codec_t>::bounded_units_iterator_t;

    static bool _first(unsigned char b) { return codec_t::_first(b); }

    wchar_t _value() const
    {
        const unsigned char* p = _pos;
        if (p >= _end)
            return 0;
        const unsigned b0 = *p;
        if (b0 < 0x80)
            return static_cast<wchar_t>(b0);
        const std::size_t avail = static_cast<std::size_t>(_end - p);
        auto at = [&](std::size_t k) -> unsigned { return k < avail ? (p[k] & 0x3Fu) : 0u; };
        if ((b0 & 0xE0) == 0xC0)
            return static_cast<wchar_t>(((b0 & 0x1Fu) << 6) | at(1));
        if ((b0 & 0xF0) == 0xE0)
            return static_cast<wchar_t>(((b0 & 0x0Fu) << 12) | (at(1) << 6) | at(2));
        return static_cast<wchar_t>(((b0 & 0x07u) << 18) | (at(1) << 12) | (at(2) << 6) | at(3));
    }
};

}  // namespace detail
}  // namespace utf8

// The read-only code-point iterator of a string over `Base`'s units: the
// stepping and arithmetic operators, with the decoded value kept as scratch.
template <class Base, class Unit>
class code_point_iterator_t : public Base {
public:
    code_point_iterator_t() = default;
    code_point_iterator_t(const Unit* pos, std::size_t index, std::size_t count, bool single,
                          const Unit* buf_begin, const Unit* buf_end)
        : Base(pos, index, count, single, buf_begin, buf_end)
    {
    }
    // The decoded value is scratch: copies carry only the position state.
    code_point_iterator_t(const code_point_iterator_t& o) : Base(o) {}
    code_point_iterator_t& operator=(const code_point_iterator_t& o)
    {
        Base::operator=(o);
        return *this;
    }

    code_point_iterator_t& operator++()
    {
        this->_inc(1);
        return *this;
    }
    code_point_iterator_t operator++(int)
    {
        code_point_iterator_t old(*this);
        this->_inc(1);
        return old;
    }
    code_point_iterator_t& operator--()
    {
        this->_dec(1);
        return *this;
    }
    code_point_iterator_t operator--(int)
    {
        code_point_iterator_t old(*this);
        this->_dec(1);
        return old;
    }
    code_point_iterator_t& operator+=(long n)
    {
        this->_inc(n);
        return *this;
    }
    code_point_iterator_t& operator-=(long n)
    {
        this->_dec(n);
        return *this;
    }
    code_point_iterator_t operator+(long n) const
    {
        code_point_iterator_t r(*this);
        r._inc(n);
        return r;
    }
    code_point_iterator_t operator-(long n) const
    {
        code_point_iterator_t r(*this);
        r._dec(n);
        return r;
    }
    long operator-(const code_point_iterator_t& o) const
    {
        return static_cast<long>(this->_index()) - static_cast<long>(o._index());
    }
    const wchar_t& operator*()
    {
        _current = this->_value();
        return _current;
    }

private:
    wchar_t _current = 0;
};

class u8string : public specialized_string_t<u8string, std::string> {
    using base = specialized_string_t<u8string, std::string>;

public:
    using value_type = wchar_t;
    using size_type = std::size_t;

    // Read-only iterator over the code points (there is no mutable one).
    using const_iterator = code_point_iterator_t<utf8::detail::base_iterator_t, unsigned char>;
    using iterator = const_iterator;

    u8string() = default;
    u8string(const u8string&) = default;
    u8string(u8string&&) noexcept = default;
    u8string& operator=(const u8string&) = default;
    u8string& operator=(u8string&&) noexcept = default;

    // Copy; the policy is not used.
    u8string(const u8string& o, const unicode::policy& pol);
    // UTF-8 bytes, stored unchanged and counted under the policy: under the
    // default policy ill-formed bytes throw, under a replacing one they are
    // kept as they are.
    u8string(const char* s, const unicode::policy& pol = unicode::policy());
    u8string(const std::string& s, const unicode::policy& pol = unicode::policy());
    u8string(std::string&& s, const unicode::policy& pol = unicode::policy());
    // Bytes with a count the caller knows; neither checked nor counted.
    u8string(std::size_t count, const std::string& bytes);
    u8string(std::size_t count, std::string&& bytes);
    // One code point; throws for a surrogate or a value above U+10FFFF.
    explicit u8string(wchar_t c);
    // 32-bit code points, encoded under the policy.
    u8string(const wchar_t* s, const unicode::policy& pol = unicode::policy());
    u8string(const std::wstring& s, const unicode::policy& pol = unicode::policy());
    // The code points of [first, last) of another u8string.
    u8string(const_iterator first, const_iterator last, const unicode::policy& pol = unicode::policy());
    // UTF-32 and UTF-16 text.
    u8string(const u32string& s, const unicode::policy& pol = unicode::policy());
    u8string(const unsigned short* s, const unicode::policy& pol = unicode::policy());
    u8string(const std::basic_string<unsigned short>& s, const unicode::policy& pol = unicode::policy());
    u8string(const u16string& s, const unicode::policy& pol = unicode::policy());

    using base::validate;
    // Decodes the bytes for their count only; the first fault goes to the policy.
    static std::size_t validate(const std::string& bytes, const unicode::policy& pol);
    static std::size_t _calculate_length(const std::string& bytes, const unicode::policy& pol)
    {
        return validate(bytes, pol);
    }

    // Every code point is one byte: positions are byte offsets.
    bool _specialCase() const { return length() == _native.size(); }

    // The code point at an index; 0 past the end.
    wchar_t operator[](std::size_t i) const;
    // As operator[], but throws std::range_error "out of range" past the end.
    wchar_t at(std::size_t i) const;
    u8string substr(std::size_t pos = 0, std::size_t n = npos) const;

    const_iterator _nearest(std::size_t n) const;
    const_iterator _nearest(std::size_t n, const const_iterator& hint) const;

    void push_back(wchar_t c);

    const_iterator begin() const;
    const_iterator end() const;
    // Where the first code point begins: the first byte, unless bytes kept
    // ill-formed stand before it.
    const unsigned char* _first_start() const;

    const std::string& string() const { return native(); }
    std::wstring wstring() const;

    // The text in a code page; code points it cannot hold go to the policy.
    std::string codepage(const codepage_t& cp, const unicode::policy& pol = unicode::policy()) const;
};

namespace detail {

// Holds one converted string; the caller's value is not referred to after
// construction, so temporaries may be passed.
template <class S>
class base_anystring_t {
public:
    base_anystring_t() = default;
    base_anystring_t(const wchar_t& c) : _s(c) {}
    template <class T>
    base_anystring_t(const T& v, typename isstringtype<T>::type* = nullptr) : _s(v)
    {
    }
    template <class T>
    base_anystring_t(const T& v, const unicode::policy& pol, typename isstringtype<T>::type* = nullptr)
        : _s(v, pol)
    {
    }
    explicit base_anystring_t(S&& s) : _s(std::move(s)) {}
    ~base_anystring_t() = default;

    const S& operator*() const { return _s; }
    S& operator*() { return _s; }
    const S* operator->() const { return &_s; }

private:
    S _s;
};

}  // namespace detail

// The string's own argument type: text converted under the throwing policy.
template <class Derived, class Native>
class specialized_string_t<Derived, Native>::autoconverter_t : public detail::base_anystring_t<u8string> {
public:
    template <class T>
    autoconverter_t(const T& v, typename isstringtype<T>::type* = nullptr)
        : detail::base_anystring_t<u8string>(v)
    {
    }
    autoconverter_t(wchar_t c) : detail::base_anystring_t<u8string>(c) {}
    ~autoconverter_t() = default;
};

// A char string for comparison: bytes kept as they are, counted under a
// replacing policy, so ill-formed bytes never throw.
template <class Derived, class Native>
class specialized_string_t<Derived, Native>::silent_autoconverter_t : public detail::base_anystring_t<u8string> {
public:
    template <class T>
    silent_autoconverter_t(const T& v, typename detail::_ischarpointer<std::remove_cv_t<std::decay_t<T>>>::type* = nullptr)
        : detail::base_anystring_t<u8string>(v, unicode::policy_replace(0xFFFD))
    {
    }
    ~silent_autoconverter_t() = default;
};

template <class Derived, class Native>
Derived& specialized_string_t<Derived, Native>::append(const autoconverter_t& a)
{
    if constexpr (std::is_same_v<Derived, u8string>)
        return _append(*a);
    else
        return _append(Derived(*a));
}

// Writes the text in the current code page; characters it cannot hold are
// replaced by U+FFFD, so this never throws a conversion error.
std::ostream& operator<<(std::ostream& os, const u8string& s);

}  // namespace velmora

template <>
struct std::hash<velmora::u8string> {
    std::size_t operator()(const velmora::u8string& s) const
    {
        return std::hash<std::string>()(s.native());
    }
};
