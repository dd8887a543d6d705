// velmora::u16string (the text as UTF-16 units, indexed and cut by code
// point) and velmora::u32string (one wchar_t per code point: the string for
// indexing, searching and editing by code point), with their conversions to
// and from the other string forms and into code pages.
// Thread-safety: each string is a value. Const members fill the length cache
// when it is deferred (a u32string after insert or erase), so such a string
// must have its length counted once before two threads read it. Writes need
// outside locking.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iosfwd>
#include <iterator>
#include <string>

#include "velmora/codepage.h"
#include "velmora/u8string.h"
#include "velmora/unicode.h"
#include "velmora/utf16.h"
#include "velmora/utf8.h"

namespace velmora {

class u32string;

namespace utf16 {
namespace detail {

// Steps of the u16string iterator. Moves clamp at both ends of the text and
// pass a surrogate pair as one step; the buffer bounds keep every step and
// decode inside the units, also for text that was stored unchecked.
struct codec_t {
    // A unit that begins a code point: anything but a low surrogate.
    static bool _first(unsigned short u) { return (u & 0xFC00) != 0xDC00; }
};

class base_iterator_t : public velmora::bounded_units_iterator_t<unsigned short, codec_t> {
public:
    using bounded_units_iterator_t<unsigned short, codec_t>::bounded_units_iterator_t;

    static bool _first(unsigned short u) { return codec_t::_first(u); }

    wchar_t _value() const
    {
        if (_pos >= _end)
            return 0;
        const unsigned u = *_pos;
        if ((u & 0xFC00) == 0xD800 && _pos + 1 < _end && (_pos[1] & 0xFC00) == 0xDC00)
            return static_cast<wchar_t>(u * 0x400 + _pos[1] - 0x35FDC00);
        return static_cast<wchar_t>(u);
    }
};

}  // namespace detail
}  // namespace utf16

class u16string : public specialized_string_t<u16string, std::basic_string<unsigned short>> {
    using base = specialized_string_t<u16string, std::basic_string<unsigned short>>;

public:
    using value_type = wchar_t;
    using size_type = std::size_t;
    using units_type = std::basic_string<unsigned short>;

    // Read-only iterator over the code points.
    using const_iterator = code_point_iterator_t<utf16::detail::base_iterator_t, unsigned short>;

    u16string() = default;
    u16string(const u16string&) = default;
    u16string(u16string&&) noexcept = default;
    u16string& operator=(const u16string&) = default;
    u16string& operator=(u16string&&) noexcept = default;

    // Code points (zero-terminated, or a wide string, or a u32string) encoded
    // under the policy; invalid ones (surrogates included) go to the policy.
    u16string(const wchar_t* s, const unicode::policy& pol = unicode::policy());
    u16string(const std::wstring& s, const unicode::policy& pol = unicode::policy());
    u16string(const u32string& s, const unicode::policy& pol = unicode::policy());
    // UTF-8 text decoded and encoded under the policy.
    u16string(const u8string& s, const unicode::policy& pol = unicode::policy());
    // Units with a count the caller knows; neither checked nor counted.
    u16string(std::size_t count, const units_type& units);
    u16string(std::size_t count, units_type&& units);

    using base::validate;
    // Decodes the units for their count only, under the throwing policy.
    static std::size_t validate(const units_type& units, const unicode::policy& pol);
    static std::size_t _calculate_length(const units_type& units, const unicode::policy& pol)
    {
        return validate(units, pol);
    }

    // Every code point is one unit: positions are unit offsets.
    bool _specialCase() const { return length() == _native.size(); }

    const_iterator begin() const;
    const_iterator end() const;
    const_iterator _nearest(std::size_t i) const;
    const_iterator _nearest(std::size_t i, const const_iterator& hint) const;

    // The code point at an index; 0 past the end.
    wchar_t operator[](std::size_t i) const;
    // As operator[], but throws std::range_error "out of range" past the end.
    wchar_t at(std::size_t i) const;
    u16string substr(std::size_t pos = 0, std::size_t n = npos) const;

    // Throws unicode::invalid_codepoint (position 1) for a surrogate, a
    // negative value or one above U+10FFFF; nothing is appended then.
    void push_back(wchar_t c);

    std::string string() const;
    std::wstring wstring() const;

    // The text in a code page; code points it cannot hold go to the policy,
    // whose replacement is appended as one byte (its low eight bits).
    std::string codepage(const codepage_t& cp, const unicode::policy& pol = unicode::policy()) const;

private:
    template <class InIt>
    void _encode(InIt first, InIt last, const unicode::policy& pol);
};

class u32string : public specialized_string_t<u32string, std::wstring> {
    using base = specialized_string_t<u32string, std::wstring>;

public:
    using value_type = wchar_t;
    using size_type = std::size_t;

    // Read-only view of one element: what indexing and mutable iterators yield.
    class codepoint_proxy_t {
    public:
        explicit codepoint_proxy_t(const wchar_t* p) : _p(p) {}
        operator wchar_t() const { return *_p; }
        bool operator==(wchar_t c) const { return *_p == c; }
        bool operator>(wchar_t c) const { return *_p > c; }

    private:
        const wchar_t* _p;
    };

    class iterator : public specialized_string_iterator_t<wchar_t> {
    public:
        iterator() = default;
        explicit iterator(const wchar_t* p) : specialized_string_iterator_t<wchar_t>(p) {}
        codepoint_proxy_t operator*() const { return codepoint_proxy_t(_pos); }
        iterator& operator++()
        {
            ++_pos;
            return *this;
        }
        iterator operator++(int)
        {
            iterator old(*this);
            ++_pos;
            return old;
        }
        iterator& operator+=(long n)
        {
            _pos += n;
            return *this;
        }
        iterator operator+(long n) const { return iterator(_pos + n); }
        long operator-(const iterator& o) const { return static_cast<long>(_pos - o._pos); }
    };

    class const_iterator : public specialized_string_iterator_t<wchar_t> {
    public:
        const_iterator() = default;
        explicit const_iterator(const wchar_t* p) : specialized_string_iterator_t<wchar_t>(p) {}
        const_iterator(const iterator& it) : specialized_string_iterator_t<wchar_t>(it._ptr()) {}
        const wchar_t& operator*() const { return *_pos; }
        const_iterator& operator++()
        {
            ++_pos;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old(*this);
            ++_pos;
            return old;
        }
        long operator-(const const_iterator& o) const { return static_cast<long>(_pos - o._pos); }
    };

    u32string() = default;
    u32string(const u32string&) = default;
    u32string(u32string&&) noexcept = default;
    u32string& operator=(const u32string&) = default;
    u32string& operator=(u32string&&) noexcept = default;

    // One code point; throws unicode::invalid_codepoint (position 0) when invalid.
    explicit u32string(wchar_t c);
    // UTF-8 bytes, decoded under the policy.
    u32string(const char* s, const unicode::policy& pol = unicode::policy());
    u32string(const std::string& s, const unicode::policy& pol = unicode::policy());
    u32string(const u8string& s, const unicode::policy& pol = unicode::policy());
    // UTF-16 units, decoded under the policy.
    u32string(const unsigned short* s, const unicode::policy& pol = unicode::policy());
    u32string(const std::basic_string<unsigned short>& s, const unicode::policy& pol = unicode::policy());
    u32string(const u16string& s, const unicode::policy& pol = unicode::policy());
    // Code points, validated under the policy: a non-throwing policy keeps
    // invalid elements as they are.
    u32string(const wchar_t* s, const unicode::policy& pol = unicode::policy());
    u32string(const std::wstring& s, const unicode::policy& pol = unicode::policy());
    template <class It>
    u32string(It first, It last, const unicode::policy& pol = unicode::policy());

    static std::size_t _calculate_length(const std::wstring& s) { return s.size(); }
    using base::validate;
    // Hands each invalid element to the policy (elements never change);
    // returns the index at which the walk ended.
    static std::size_t validate(const std::wstring& s, const unicode::policy& pol);
    // Throws unicode::invalid_codepoint at `pos` unless c is a valid code point.
    static void _check(wchar_t c, std::size_t pos);

    // Appends [first, last), given in the code page `cp`.
    template <class It>
    void check_input(It first, It last, const codepage_t& cp, const unicode::policy& pol);
    void check_input(const char* s, const codepage_t& cp, const unicode::policy& pol);

    iterator begin() { return iterator(empty() ? nullptr : _native.data()); }
    iterator end() { return iterator(empty() ? nullptr : _native.data() + length()); }
    const_iterator begin() const { return const_iterator(empty() ? nullptr : _native.data()); }
    const_iterator end() const { return const_iterator(empty() ? nullptr : _native.data() + length()); }

    // No bounds check: i must be below length().
    codepoint_proxy_t operator[](std::size_t i) const { return codepoint_proxy_t(_native.data() + i); }

    void push_back(wchar_t c);
    iterator insert(iterator it, wchar_t c);
    iterator erase(iterator it);

    std::size_t find(wchar_t c, std::size_t pos = 0) const { return _native.find(c, pos); }
    std::size_t rfind(wchar_t c, std::size_t pos = npos) const { return _native.rfind(c, pos); }
    // Validated again under the throwing policy: an invalid element in the
    // range throws with its offset from pos.
    u32string substr(std::size_t pos = 0, std::size_t n = npos) const;

    std::string string() const;
    const std::wstring& wstring() const { return native(); }

    // The text in a code page; code points it cannot hold go to the policy,
    // whose replacement is appended as one byte (its low eight bits).
    std::string codepage(const codepage_t& cp, const unicode::policy& pol = unicode::policy()) const;

private:
    template <class It>
    void _check_input(It first, It last, const codepage_t& cp, const unicode::policy& pol);
    void _check_bytes(const std::string& bytes, const codepage_t& cp, const unicode::policy& pol);
    static std::size_t _validate(const wchar_t* first, const wchar_t* last, const unicode::policy& pol);
};

std::wostream& operator<<(std::wostream& os, const u32string& s);

template <class It>
u32string::u32string(It first, It last, const unicode::policy& pol)
{
    _check_input(first, last, codepage::utf32(), pol);
}

template <class It>
void u32string::check_input(It first, It last, const codepage_t& cp, const unicode::policy& pol)
{
    _check_input(first, last, cp, pol);
}

template <class It>
void u32string::_check_input(It first, It last, const codepage_t& cp, const unicode::policy& pol)
{
    auto out = std::back_inserter(_native);
    if (cp.is_utf8()) {
        utf8::decode<wchar_t>(first, last, out, pol);
        _setLength(_native.size());
    } else if (cp.is_utf16()) {
        utf16::decode<wchar_t>(first, last, out, pol);
        _setLength(_native.size());
    } else if (cp.is_utf32()) {
        const std::size_t start = _native.size();
        for (; first != last; ++first)
            _native.push_back(static_cast<wchar_t>(*first));
        _setLength(_native.size());
        _validate(_native.data() + start, _native.data() + _native.size(), pol);
    } else {
        std::string bytes;
        for (; first != last; ++first)
            bytes.push_back(static_cast<char>(*first));
        _check_bytes(bytes, cp, pol);
    }
}

}  // namespace velmora
