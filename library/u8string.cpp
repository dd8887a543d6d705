// velmora::u8string: construction, positions, appending and output.
#include "velmora/u8string.h"

#include <iterator>
#include <ostream>
#include <stdexcept>

#include "velmora/codepage.h"

namespace velmora {
namespace {

// A view of the string's own storage, not a copy: it is no longer valid once the string changes.
// Unsigned bytes keep values from 0x80 up from turning negative.
const unsigned char* _bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Code points in bytes the encoder wrote: they are well-formed, so every
// byte that is not a continuation byte starts one.
std::size_t _leads(const std::string& s, std::size_t from = 0)
{
    // The bytes 61 C3 A9 E2 82 AC give 3: A9, 82 and AC have 10 as their top bits and add 0, the
    // others add 1.
    std::size_t n = 0;
    for (std::size_t i = from; i < s.size(); ++i)
        n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    return n;
}

}  // namespace

// The policy is not consulted, as the text is copied from a string that already exists.
u8string::u8string(const u8string& o, const unicode::policy&) : base(o) {}

u8string::u8string(const char* s, const unicode::policy& pol) : base(std::string(s), npos)
{
    // The bytes are kept just as they came; validate only counts. A policy that does not throw can
    // therefore leave broken bytes in _native, and begin() has to skip any at the front.
    _setLength(validate(_native, pol));
}

u8string::u8string(const std::string& s, const unicode::policy& pol) : base(s, npos)
{
    _setLength(validate(_native, pol));
}

u8string::u8string(std::string&& s, const unicode::policy& pol) : base(std::move(s), npos)
{
    _setLength(validate(_native, pol));
}

// The count is taken as given and not compared with the bytes here; substr uses this to avoid
// counting again.
u8string::u8string(std::size_t count, const std::string& bytes) : base(bytes, count) {}

u8string::u8string(std::size_t count, std::string&& bytes) : base(std::move(bytes), count) {}

u8string::u8string(wchar_t c)
{
    push_back(c);
}

// The length is the number of code points actually stored: a dropping or
// stopping policy leaves fewer than the encoder read.
u8string::u8string(const wchar_t* s, const unicode::policy& pol)
{
    const detail::cstring_adapter<wchar_t> range(s);
    utf8::encode(range.begin(), range.end(), std::back_inserter(_native), pol);
    _setLength(_leads(_native));
}

u8string::u8string(const std::wstring& s, const unicode::policy& pol)
{
    utf8::encode(s.begin(), s.end(), std::back_inserter(_native), pol);
    _setLength(_leads(_native));
}

u8string::u8string(const_iterator first, const_iterator last, const unicode::policy& pol)
{
    utf8::encode(first, last, std::back_inserter(_native), pol);
    _setLength(npos);
    // The bytes just written are read back for the count, so a code point the policy dropped is
    // not included.
    _setLength(validate(_native, pol));
}

std::size_t u8string::validate(const std::string& bytes, const unicode::policy& pol)
{
    std::size_t n = 0;
    // Well-formed text is counted in one pass without the policy. Otherwise the partial count is
    // dropped and the decoder starts again from the first byte, so that the policy sees the
    // errors; its output goes to a null iterator.
    if (utf8::detail::_count_valid(bytes.data(), bytes.data() + bytes.size(), n))
        return n;
    return utf8::decode<wchar_t>(bytes.begin(), bytes.end(), detail::null_output_iterator<wchar_t>(), pol);
}

wchar_t u8string::operator[](std::size_t i) const
{
    if (i >= length())
        return 0;
    // Going through unsigned char stops sign extension: 0xE9 gives 233, not -23.
    if (_specialCase())
        return static_cast<wchar_t>(static_cast<unsigned char>(_native[i]));
    return *_nearest(i);
}

wchar_t u8string::at(std::size_t i) const
{
    if (i >= length())
        toss<std::range_error>(std::range_error("out of range"));
    return (*this)[i];
}

u8string u8string::substr(std::size_t pos, std::size_t n) const
{
    const std::size_t len = length();
    if (pos >= len || n == 0)
        return u8string();
    const std::size_t e = (n == npos || n > len - pos) ? len : pos + n;
    // Reached first so that it can be the hint for the second end, which is then at most n steps
    // away.
    const const_iterator first = _nearest(pos);
    const const_iterator last = _nearest(e, first);
    const auto* b = reinterpret_cast<const char*>(first._ptr());
    const auto* f = reinterpret_cast<const char*>(last._ptr());
    // Both ends lie on code points of one walk; a count given unchecked by a
    // caller may still disagree with the bytes: never cut backwards.
    if (f < b)
        f = b;
    return u8string(e - pos, std::string(b, f));
}

u8string::const_iterator u8string::_nearest(std::size_t n) const
{
    const std::size_t len = length();
    // A position past the end becomes the end, which also keeps len - n below from wrapping
    // around.
    if (n > len)
        n = len;
    if (_specialCase())
        return const_iterator(_bytes(_native) + n, n, len, true, _bytes(_native), _bytes(_native) + _native.size());
    // Starts from the closer end: with len = 10, n = 2 goes 2 forward from begin() and n = 7 goes
    // 3 back from end(). A tie starts from end().
    if (n < len - n)
        return begin() + static_cast<long>(n);
    return end() - static_cast<long>(len - n);
}

u8string::const_iterator u8string::_nearest(std::size_t n, const const_iterator& hint) const
{
    const std::size_t len = length();
    if (n > len)
        n = len;
    if (_specialCase())
        return const_iterator(_bytes(_native) + n, n, len, true, _bytes(_native), _bytes(_native) + _native.size());
    const std::size_t h = hint._index();
    // Larger minus smaller, as the positions are unsigned and the hint may lie on either side. The
    // hint must be an iterator of this string, because the result is made by moving it.
    const std::size_t d = n < h ? h - n : n - h;
    if (d < n && d < len - n)
        return n < h ? hint - static_cast<long>(d) : hint + static_cast<long>(d);
    if (n < len - n)
        return begin() + static_cast<long>(n);
    return end() - static_cast<long>(len - n);
}

void u8string::push_back(wchar_t c)
{
    const wchar_t one[1] = {c};
    // Encoded under the default policy, and before the length is raised, so that a throw leaves
    // the count unchanged.
    utf8::encode(one, one + 1, std::back_inserter(_native), unicode::policy());
    _incLength();
}

const unsigned char* u8string::_first_start() const
{
    const unsigned char* p = _bytes(_native);
    const unsigned char* const e = p + _native.size();
    // Steps over leading bytes at which the codec finds no sequence. If there is none at all, p
    // stops at e and begin() points to the same place as end().
    while (p < e && !utf8::detail::codec_t::_length(p, e))
        ++p;
    return p;
}

u8string::const_iterator u8string::begin() const
{
    const std::size_t len = length();
    if (_specialCase()) {
        const unsigned char* b = _bytes(_native);
        return const_iterator(b, 0, len, true, b, b + _native.size());
    }
    const unsigned char* b = _first_start();
    // The first start, not the first byte, is also the lower bound of the iterator, so a walk back
    // from the end has the same limit.
    return const_iterator(b, 0, len, false, b, _bytes(_native) + _native.size());
}

u8string::const_iterator u8string::end() const
{
    const std::size_t len = length();
    const unsigned char* e = _bytes(_native) + _native.size();
    // Must be the same lower bound as in begin(), or the two iterators would describe different
    // ranges.
    const unsigned char* b = _specialCase() ? _bytes(_native) : _first_start();
    return const_iterator(e, len, len, _specialCase(), b, e);
}

std::wstring u8string::wstring() const
{
    const std::string& bytes = native();
    std::wstring out;
    out.reserve(length());
    // Uses the default policy whatever policy the string was made with, so broken bytes that were
    // let in then are an error here.
    utf8::decode<wchar_t>(bytes.begin(), bytes.end(), std::back_inserter(out), unicode::policy());
    return out;
}

std::string u8string::codepage(const codepage_t& cp, const unicode::policy& pol) const
{
    // The stored bytes are returned unchanged and pol is not used.
    if (cp.is_utf8())
        return native();
    if (cp.is_utf16() || cp.is_utf32())
        toss<std::runtime_error>(std::runtime_error("u8string::native cannot encode to multi-byte characters"));
    std::string out;
    unsigned long number = 0;
    // number counts code points along with the iterator, so an error names a character position
    // and not a byte offset.
    for (const_iterator it = begin(), last = end(); it != last; ++it, ++number) {
        if (!cp.from_unicode(*it, out)) {
            const unicode::invalid_codepoint err(number);
            if (!pol.on_error<u8string>(std::back_inserter(out), err))
                break;
        }
    }
    return out;
}

std::ostream& operator<<(std::ostream& os, const u8string& s)
{
    // Printing uses a replacing policy instead of the default one, so a character missing from the
    // system code page does not make the output throw.
    const unicode::policy_replace replace(0xFFFD);
    return os << s.codepage(codepage::system(), replace);
}

}  // namespace velmora
