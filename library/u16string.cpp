/*
 * Stores text as 16-bit units while lengths and positions count code points. The converting
 * constructors end in _encode, which fills _native and then counts what was stored. Iterators
 * carry a unit pointer together with a code point index, and indexing and substr reach their place
 * through _nearest. When _specialCase() holds, the two numbers are the same and a position is
 * reached directly; otherwise it is found by walking from the closest known place.
 */
#include "velmora/u16string.h"

#include <stdexcept>

#include "velmora/toss.h"

namespace velmora {

namespace {

// Code points in well-formed units: every unit but the low surrogates.
std::size_t count_code_points(const std::basic_string<unsigned short>& units)
{
    // The units 0x0041 0xD83D 0xDE00 count as 2: the last one is the second half of a pair and is
    // skipped.
    std::size_t n = 0;
    for (const unsigned short u : units)
        if (utf16::detail::base_iterator_t::_first(u))
            ++n;
    return n;
}

}  // namespace

// The encoder never writes an unpaired surrogate, and a replacement is a
// valid code point (push_back rejects any other), so the stored units are
// well-formed and their code points are the length, replacements included.
template <class InIt>
void u16string::_encode(InIt first, InIt last, const unicode::policy& pol)
{
    utf16::encode(first, last, std::back_inserter(_native), pol);
    _setLength(count_code_points(_native));
}

u16string::u16string(const wchar_t* s, const unicode::policy& pol)
{
    const detail::cstring_adapter<wchar_t> range(s);
    _encode(range.begin(), range.end(), pol);
}

u16string::u16string(const std::wstring& s, const unicode::policy& pol) { _encode(s.begin(), s.end(), pol); }

u16string::u16string(const u32string& s, const unicode::policy& pol)
{
    const std::wstring& elements = s.native();
    _encode(elements.begin(), elements.end(), pol);
}

u16string::u16string(const u8string& s, const unicode::policy& pol)
{
    std::wstring code_points;
    const std::string& bytes = s.native();
    // The policy applies twice: here to broken bytes, then in _encode to any code point the
    // encoder rejects.
    utf8::decode<wchar_t>(bytes.begin(), bytes.end(), std::back_inserter(code_points), pol);
    _encode(code_points.begin(), code_points.end(), pol);
}

// The count is not checked here against the units; it must be their number of code points, because
// end() and _nearest() pair it with the end of the storage.
u16string::u16string(std::size_t count, const units_type& units) : base(units, count) {}

u16string::u16string(std::size_t count, units_type&& units) : base(std::move(units), count) {}

std::size_t u16string::validate(const units_type& units, const unicode::policy&)
{
    // Stored text is always counted under the throwing policy: a length is
    // never made of replacements that were not stored.
    return utf16::decode<wchar_t>(units.begin(), units.end(), detail::null_output_iterator<wchar_t>(),
                                  unicode::policy());
}

u16string::const_iterator u16string::begin() const
{
    const std::size_t n = length();
    const unsigned short* b = _native.data();
    return const_iterator(b, 0, n, _specialCase(), b, b + _native.size());
}

u16string::const_iterator u16string::end() const
{
    const std::size_t n = length();
    const unsigned short* b = _native.data();
    // Pointer and index must name the same place: for one plain unit and one surrogate pair the
    // pointer is 3 units in and the index is 2.
    return const_iterator(b + _native.size(), n, n, _specialCase(), b, b + _native.size());
}

u16string::const_iterator u16string::_nearest(std::size_t i) const
{
    const std::size_t n = length();
    if (_specialCase()) {
        const unsigned short* b = _native.data();
        return const_iterator(b + i, i, n, true, b, b + _native.size());
    }
    // Walks from the closer end: with n = 10 and i = 7 it takes 3 steps back from end(). i must
    // not exceed n, or n - i would wrap around; operator[] and substr make sure of that before
    // they call.
    if (i < n - i)
        return begin() + static_cast<long>(i);
    return end() - static_cast<long>(n - i);
}

u16string::const_iterator u16string::_nearest(std::size_t i, const const_iterator& hint) const
{
    const std::size_t n = length();
    if (_specialCase())
        return _nearest(i);
    const std::size_t h = hint._index();
    const std::size_t d = i < h ? h - i : i - h;
    // The hint is used when it is closer than both ends: with n = 100, the hint at 40 and i = 45,
    // it takes 5 steps from the hint instead of 45 from begin().
    if (d < i && d < n - i)
        return i < h ? hint - static_cast<long>(d) : hint + static_cast<long>(d);
    if (i < n - i)
        return begin() + static_cast<long>(i);
    return end() - static_cast<long>(n - i);
}

wchar_t u16string::operator[](std::size_t i) const
{
    // Out of range gives 0, which looks the same as a stored null character; at() is the one that
    // reports the error.
    if (i >= length())
        return 0;
    if (_specialCase())
        return static_cast<wchar_t>(_native[i]);
    return *_nearest(i);
}

wchar_t u16string::at(std::size_t i) const
{
    if (i >= length())
        toss<std::range_error>(std::range_error("out of range"));
    return (*this)[i];
}

u16string u16string::substr(std::size_t pos, std::size_t n) const
{
    const std::size_t len = length();
    if (pos >= len || n == 0)
        return u16string();
    // Comparing n with what is left, instead of adding first, keeps pos + n from overflowing for a
    // huge n; len - pos cannot wrap because pos < len here.
    const std::size_t e = (n == npos || n >= len - pos) ? len : pos + n;
    const const_iterator first = _nearest(pos);
    // With first as the hint, a short piece from the middle of a long text costs few steps for its
    // second end.
    const const_iterator last = _nearest(e, first);
    return u16string(e - pos, units_type(first._ptr(), last._ptr()));
}

void u16string::push_back(wchar_t c)
{
    const wchar_t one[1] = {c};
    utf16::encode(one, one + 1, std::back_inserter(_native), unicode::policy());
    // One code point more, even when the encoder wrote two units. It comes after the encoding, so
    // a rejected character leaves the length as it was.
    _incLength();
}

std::string u16string::string() const { return u8string(*this).native(); }

std::wstring u16string::wstring() const { return u32string(*this).native(); }

std::string u16string::codepage(const codepage_t& cp, const unicode::policy& pol) const
{
    if (cp.is_utf8())
        return u8string(*this).native();
    if (cp.is_utf16() || cp.is_utf32())
        toss<std::runtime_error>(std::runtime_error("u16string::native cannot encode to multi-byte characters"));
    std::string result;
    unsigned long number = 0;
    for (const_iterator it = begin(), last = end(); it != last; ++it, ++number) {
        const wchar_t c = *it;
        // A character the code page lacks goes to the policy, which may write a substitute to
        // result; when it returns false, the text converted so far is returned. number is the
        // position in code points, not units.
        if (!cp.from_unicode(c, result) &&
            !pol.on_error<u16string>(std::back_inserter(result), unicode::invalid_codepoint(number), char()))
            break;
    }
    return result;
}

}  // namespace velmora
