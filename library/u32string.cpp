/*
 * Stores one wchar_t per code point, so a position is a plain index into _native and no walking is
 * needed. Text in other encodings is decoded by the constructors, with the policy deciding about
 * broken input, while push_back and insert refuse an invalid character through _check. Whatever
 * changes _native must also update the length kept beside it.
 */
#include "velmora/u16string.h"

#include <ostream>
#include <stdexcept>

#include "velmora/toss.h"

namespace velmora {

u32string::u32string(wchar_t c) { push_back(c); }

u32string::u32string(const char* s, const unicode::policy& pol) { check_input(s, codepage::utf8(), pol); }

u32string::u32string(const std::string& s, const unicode::policy& pol)
{
    _check_input(s.begin(), s.end(), codepage::utf8(), pol);
}

u32string::u32string(const u8string& s, const unicode::policy& pol)
{
    const std::string& bytes = s.native();
    utf8::decode<wchar_t>(bytes.begin(), bytes.end(), std::back_inserter(_native), pol);
    // Each stored element is one code point, so the size is the length whatever the policy dropped
    // or replaced.
    _setLength(_native.size());
}

u32string::u32string(const unsigned short* s, const unicode::policy& pol)
{
    const detail::cstring_adapter<unsigned short> range(s);
    utf16::decode<wchar_t>(range.begin(), range.end(), std::back_inserter(_native), pol);
    _setLength(_native.size());
}

u32string::u32string(const std::basic_string<unsigned short>& s, const unicode::policy& pol)
{
    utf16::decode<wchar_t>(s.begin(), s.end(), std::back_inserter(_native), pol);
    _setLength(_native.size());
}

u32string::u32string(const u16string& s, const unicode::policy& pol) : u32string(s.native(), pol) {}

u32string::u32string(const wchar_t* s, const unicode::policy& pol)
{
    const detail::cstring_adapter<wchar_t> range(s);
    _check_input(range.begin(), range.end(), codepage::utf32(), pol);
}

u32string::u32string(const std::wstring& s, const unicode::policy& pol)
{
    _check_input(s.begin(), s.end(), codepage::utf32(), pol);
}

std::size_t u32string::_validate(const wchar_t* first, const wchar_t* last, const unicode::policy& pol)
{
    // The result is the number of elements passed over. With 5 elements and a bad one at index 2,
    // a policy that stops gives 2, and one that carries on gives 5, the bad element included.
    // Nothing is written, as replacements go to a null iterator.
    std::size_t i = 0;
    for (; first + i != last; ++i) {
        if (unicode::valid(first[i]))
            continue;
        if (!pol.on_error<u32string>(detail::null_output_iterator<wchar_t>(), unicode::invalid_codepoint(i)))
            break;
    }
    return i;
}

std::size_t u32string::validate(const std::wstring& s, const unicode::policy& pol)
{
    return _validate(s.data(), s.data() + s.size(), pol);
}

void u32string::_check(wchar_t c, std::size_t pos)
{
    if (!unicode::valid(c))
        toss<unicode::invalid_codepoint>(unicode::invalid_codepoint(pos));
}

void u32string::check_input(const char* s, const codepage_t& cp, const unicode::policy& pol)
{
    // s must be a null-terminated string and not a null pointer, since a std::string is built from
    // it.
    const std::string bytes(s);
    _check_input(bytes.begin(), bytes.end(), cp, pol);
}

void u32string::_check_bytes(const std::string& bytes, const codepage_t& cp, const unicode::policy& pol)
{
    const std::string::const_iterator begin = bytes.begin();
    const std::string::const_iterator end = bytes.end();
    std::string::const_iterator pos = begin;
    while (pos != end) {
        // to_unicode moves pos, so the start is kept for the error position and for resuming.
        const std::string::const_iterator start = pos;
        const boost::optional<wchar_t> c = cp.to_unicode(pos, end);
        if (c) {
            push_back(*c);
            continue;
        }
        // The position reported is a byte offset, not a count of characters.
        const unicode::invalid_codepoint err(static_cast<unsigned long>(start - begin));
        if (!pol.on_error<u32string>(std::back_inserter(_native), err))
            break;
        // Retries one byte after the failed start, wherever to_unicode left pos: a failure at
        // offset 4 resumes at 5, so a good character right after a broken lead byte is not lost.
        pos = start + 1;
    }
    // The policy writes replacements straight to _native, past push_back and its length count, so
    // the length is set again from the size.
    _setLength(_native.size());
}

void u32string::push_back(wchar_t c)
{
    _check(c, 0);
    _native.push_back(c);
    _incLength();
}

u32string::iterator u32string::insert(iterator it, wchar_t c)
{
    _check(c, 0);
    // Taken before the insertion, which may move the storage and leave the iterator dangling. The
    // check comes earlier still, so an invalid character changes nothing.
    const long index = it - begin();
    _native.insert(_native.begin() + index, c);
    _setLength(npos);
    return begin() + index;
}

u32string::iterator u32string::erase(iterator it)
{
    // it must point at an element, not at end(). The index survives the erase and afterwards names
    // the element that followed.
    const long index = it - begin();
    _native.erase(_native.begin() + index);
    _setLength(npos);
    return begin() + index;
}

u32string u32string::substr(std::size_t pos, std::size_t n) const
{
    const std::size_t len = length();
    if (pos >= len || n == 0)
        return u32string();
    // With a length of 5 and pos = 3, n = 2 or more gives e = 5; n is never added to pos unless
    // the sum stays below the length.
    const std::size_t e = (n == npos || n >= len - pos) ? len : pos + n;
    return u32string(_native.begin() + static_cast<long>(pos), _native.begin() + static_cast<long>(e));
}

std::string u32string::string() const { return u8string(*this).native(); }

std::string u32string::codepage(const codepage_t& cp, const unicode::policy& pol) const
{
    if (cp.is_utf8())
        return u8string(*this).native();
    if (cp.is_utf16() || cp.is_utf32())
        toss<std::runtime_error>(std::runtime_error("u32string::native cannot encode to multi-byte characters"));
    std::string result;
    const std::wstring& elements = native();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // i serves as the error position directly, because elements and code points are numbered
        // alike.
        if (!cp.from_unicode(elements[i], result) &&
            !pol.on_error<u32string>(std::back_inserter(result), unicode::invalid_codepoint(i)))
            break;
    }
    return result;
}

std::wostream& operator<<(std::wostream& os, const u32string& s) { return os << s.native(); }

}  // namespace velmora
