// u8string under the conversion policies. The first byte picks the input
// form (UTF-8 bytes, UTF-16 units, 32-bit code points) and the policy; the
// rest is the input. The throwing policy must agree with an independent
// strict UTF-8 check; a replacing policy never throws; every string made
// walks from begin() to end() in length() steps, both ways, and converts to
// UTF-16 and 32-bit code points and back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "velmora/u16string.h"
#include "velmora/u8string.h"
#include "velmora/unicode.h"

using velmora::u16string;
using velmora::u8string;

namespace {

// Code points of well-formed UTF-8 (RFC 3629), or -1.
long strictCount(std::string const& s)
{
    long n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        std::size_t len;
        unsigned long cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, cp = b & 0x07;
        } else {
            return -1;
        }
        if (i + len > s.size())
            return -1;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return -1;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        i += len;
    }
    return n;
}

// Steps and positions of any string made, under any policy.
void walk(u8string const& s)
{
    const std::size_t n = s.length();
    std::size_t steps = 0;
    for (auto it = s.begin(); it != s.end() && steps <= n; ++it, ++steps)
        (void)*it;
    FUZZ_CHECK(steps == n);
    steps = 0;
    for (auto it = s.end(); it != s.begin() && steps <= n; --it, ++steps) {
    }
    FUZZ_CHECK(steps == n);
    FUZZ_CHECK(s[n] == 0);
    if (n > 0) {
        (void)s[n / 2];
        (void)s[n - 1];
        const u8string tail = s.substr(n / 2);
        FUZZ_CHECK(tail.length() == n - n / 2);
        const u8string mid = s.substr(n / 3, n / 2);
        FUZZ_CHECK(mid.length() == std::min(n / 2, n - n / 3));
    }
}

// A string of well-formed UTF-8: code points the same every way they are read.
void checkWellFormed(u8string const& s)
{
    const long n = strictCount(s.native());
    FUZZ_CHECK(n >= 0 && static_cast<std::size_t>(n) == s.length());
    walk(s);
    std::size_t i = 0;
    for (auto it = s.begin(); it != s.end(); ++it, ++i)
        FUZZ_CHECK(*it == s[i]);
    const std::wstring wide = s.wstring();
    FUZZ_CHECK(wide.size() == s.length());
    FUZZ_CHECK(u8string(wide).native() == s.native());
    const u16string utf16(s);
    FUZZ_CHECK(u8string(utf16).native() == s.native());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned mode = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const wchar_t replacements[] = {0xFFFD, velmora::unicode::drop, L'?', 0x10FFFF};
    const velmora::unicode::policy throwing;
    const velmora::unicode::policy_replace replacing(replacements[(mode >> 2) & 3]);
    const bool replace = (mode & 1) != 0;
    const velmora::unicode::policy& pol = replace ? static_cast<const velmora::unicode::policy&>(replacing) : throwing;

    switch ((mode >> 4) % 3) {
        case 0: {  // UTF-8 bytes, kept as they are
            const long strict = strictCount(bytes);
            try {
                const u8string s(bytes, pol);
                FUZZ_CHECK(replace || strict >= 0);
                FUZZ_CHECK(s.native() == bytes);
                if (strict >= 0)
                    checkWellFormed(s);
                else
                    walk(s);
            } catch (const velmora::unicode::conversion_error&) {
                FUZZ_CHECK(!replace && strict < 0);
            }
            break;
        }
        case 1: {  // UTF-16 units
            std::basic_string<unsigned short> units;
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
                units.push_back(static_cast<unsigned short>(static_cast<unsigned char>(bytes[i]) << 8 |
                                                            static_cast<unsigned char>(bytes[i + 1])));
            try {
                checkWellFormed(u8string(units, pol));
            } catch (const velmora::unicode::conversion_error&) {
                FUZZ_CHECK(!replace);
            }
            break;
        }
        default: {  // 32-bit code points, any value
            std::wstring wide;
            for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
                wide.push_back(static_cast<wchar_t>(
                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 24 |
                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 16 |
                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 8 |
                    static_cast<unsigned char>(bytes[i + 3])));
            try {
                checkWellFormed(u8string(wide, pol));
            } catch (const velmora::unicode::conversion_error&) {
                FUZZ_CHECK(!replace);
            }
            break;
        }
    }
    return 0;
}
