// velmora::u8string from UTF-16 and UTF-32 text.
#include <iterator>

#include "velmora/u16string.h"
#include "velmora/u8string.h"
#include "velmora/utf16.h"

namespace velmora {
namespace {

// Counts the bytes that do not have the form 10xxxxxx. In valid UTF-8 a code point has exactly one
// such byte, its first, so the bytes 41 C3 A9 count as 2.
std::size_t _leads(const std::string& s)
{
    std::size_t n = 0;
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

// As for wide text, the length counts the code points actually stored.
u8string::u8string(const u32string& s, const unicode::policy& pol)
{
    utf8::encode(s.begin(), s.end(), std::back_inserter(_native), pol);
    // Must follow the encoding, because the length is taken from what _native holds by then.
    _setLength(_leads(_native));
}

u8string::u8string(const unsigned short* s, const unicode::policy& pol)
{
    const detail::cstring_adapter<unsigned short> range(s);
    std::wstring points;
    // Decoding runs under a default policy here; pol applies to the encoding step that follows.
    utf16::decode<wchar_t>(range.begin(), range.end(), std::back_inserter(points), unicode::policy());
    utf8::encode(points.begin(), points.end(), std::back_inserter(_native), pol);
    _setLength(_leads(_native));
}

u8string::u8string(const std::basic_string<unsigned short>& s, const unicode::policy& pol)
{
    std::wstring points;
    // Here pol governs both steps, the decoding and the encoding.
    utf16::decode<wchar_t>(s.begin(), s.end(), std::back_inserter(points), pol);
    utf8::encode(points.begin(), points.end(), std::back_inserter(_native), pol);
    _setLength(_leads(_native));
}

u8string::u8string(const u16string& s, const unicode::policy& pol)
{
    const auto& units = s.native();
    // An empty source returns before any conversion and leaves _native and the length as the
    // object started out.
    if (units.empty())
        return;
    std::wstring points;
    utf16::decode<wchar_t>(units.begin(), units.end(), std::back_inserter(points), unicode::policy());
    utf8::encode(points.begin(), points.end(), std::back_inserter(_native), pol);
    _setLength(_leads(_native));
}

}  // namespace velmora
