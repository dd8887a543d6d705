/*
 * Converts single characters between Windows-31J bytes and Unicode. ASCII and halfwidth katakana
 * are computed by offset, while the remaining characters are looked up in two tables. Both
 * directions call _init() before they read a table. The tables come from a packed stream of 16-bit
 * words: _init3 expands it into code-to-Unicode pairs, inverts those, and sorts the inverse so
 * that the preferred code for a shared code point comes first.
 */
#include "velmora/codepages.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "codepage_tables.h"
#include "velmora/toss.h"

namespace velmora::codepage {

// Halfwidth katakana: code points and the single bytes that carry them.
const std::pair<unsigned short, unsigned short> cKatakana(0xFF61, 0xFF9F);
// Both ranges hold 63 values in the same order, so one offset converts either way: 0xB1 is 0x10
// past 0xA1 and becomes 0xFF71.
const std::pair<unsigned short, unsigned short> cKatakanaSbcs(0xA1, 0xDF);

namespace detail {

constinit std::span<const std::uint16_t> windows31j_stream(windows31j_data);

namespace {

constexpr std::uint16_t cStartCode = 0x8140;
// These three values are marks wherever a new item begins, so a literal code point in the stream
// cannot have any of them.
constexpr std::uint16_t cGap = 0x0000;
constexpr std::uint16_t cCheckpoint = 0xFFFE;
constexpr std::uint16_t cRun = 0xFFFF;

[[noreturn]] void fail(const std::string& what)
{
    toss(std::runtime_error("codepage::windows31j initialization failed, " + what));
}

// The word at `at`; a stream that ends without its end mark is corrupt.
std::uint16_t word(std::span<const std::uint16_t> stream, std::size_t at)
{
    if (at >= stream.size())
        fail("stream ends without its end mark");
    return stream[at];
}

// Keeps a running code that each item moves forward. At 0x824F, the words 0xFFFF, 0xFF10, 10 map
// 0x824F-0x8258 to 0xFF10-0xFF19 and leave the code at 0x8259. Pairs are appended in code order,
// and unlike the reverse table this one is not sorted afterwards.
void expand(std::span<const std::uint16_t> stream, codepage_t::table_t& forward)
{
    std::uint16_t code = cStartCode;
    std::size_t at = 0;
    for (;;) {
        const std::uint16_t w = word(stream, at);
        if (w == cGap) {
            const std::uint16_t d = word(stream, at + 1);
            at += 2;
            // A gap of length zero is the end mark.
            if (d == 0)
                return;
            code = static_cast<std::uint16_t>(code + d);
        } else if (w == cCheckpoint) {
            const std::uint16_t c = word(stream, at + 1);
            at += 2;
            if (c != code)
                fail("checkpoint " + std::to_string(c) + ", value " + std::to_string(code));
        } else if (w == cRun) {
            const std::uint16_t s = word(stream, at + 1);
            const std::uint16_t n = word(stream, at + 2);
            at += 3;
            for (std::uint16_t i = 0; i < n; ++i)
                forward.emplace_back(static_cast<std::uint16_t>(code + i), static_cast<std::uint16_t>(s + i));
            code = static_cast<std::uint16_t>(code + n);
        } else {
            forward.emplace_back(code, w);
            ++at;
            ++code;
        }
    }
}

// Among the codes that share a code point the encoder writes the first by this
// order: the lowest code, except that the NEC-selected IBM extensions
// (0xED40-0xEEFC) give way to the IBM extensions (0xFA40-0xFC4B), as Windows
// does when it encodes.
std::uint32_t preference(std::uint16_t code)
{
    const bool nec_selected = code >= 0xED40 && code <= 0xEEFC;
    // The added 0x10000 lifts these above every 16-bit code: 0xED40 ranks as 0x1ED40, behind
    // 0xFA40.
    return nec_selected ? 0x10000u + code : code;
}

}  // namespace
}  // namespace detail

windows31j::windows31j() : _lcodepage_t<windows31j, codepage_t>("Windows-31J") {}

// Moves pos past what it read even when it returns none: one byte for an invalid or cut-off lead,
// two for a pair without a mapping. Only empty input leaves pos where it was.
boost::optional<wchar_t> windows31j::to_unicode(std::string::const_iterator& pos,
                                                std::string::const_iterator end) const
{
    if (pos == end)
        return boost::none;
    const unsigned b = static_cast<unsigned char>(*pos);
    ++pos;
    if (b <= 0x7F)
        return static_cast<wchar_t>(b);
    if (b >= cKatakanaSbcs.first && b <= cKatakanaSbcs.second)
        return static_cast<wchar_t>(b - cKatakanaSbcs.first + cKatakana.first);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (!lead || pos == end)
        return boost::none;
    const unsigned t = static_cast<unsigned char>(*pos);
    ++pos;
    _init();
    return _find(*sToUnicode, static_cast<wchar_t>(b * 256 + t));
}

bool windows31j::from_unicode(wchar_t c, std::string& out) const
{
    if (c >= 0 && c <= 0x7F) {
        out.push_back(static_cast<char>(c));
        return true;
    }
    if (c >= cKatakana.first && c <= cKatakana.second) {
        out.push_back(static_cast<char>(c - cKatakana.first + cKatakanaSbcs.first));
        return true;
    }
    // wchar_t is signed on some platforms, and a negative value is no code point.
    if (c < 0)
        return false;
    _init();
    const boost::optional<wchar_t> r = _find(*sFromUnicode, c);
    if (!r)
        return false;
    if (*r < 256) {
        out.push_back(static_cast<char>(*r));
    } else {
        // Lead byte first: 0x8140 is written as 0x81, 0x40.
        out.push_back(static_cast<char>(*r / 256));
        out.push_back(static_cast<char>(*r % 256));
    }
    return true;
}

codepage_t* windows31j::ptr() const { return _safeinit<windows31j>(); }

std::uint32_t windows31j::codepage_number() const { return 932; }

void windows31j::_init3() const
{
    // Built aside and swapped in whole: a stream that fails a checkpoint
    // leaves the tables unbuilt.
    auto forward = std::make_unique<table_t>();
    forward->reserve(7724);
    detail::expand(detail::windows31j_stream, *forward);

    auto reverse = std::make_unique<table_t>();
    _invert(*forward, *reverse);
    // Codes that share a code point stay in the table as neighbours, so their order decides which
    // one is written.
    std::sort(reverse->begin(), reverse->end(), [](const pair_t& a, const pair_t& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return detail::preference(a.value) < detail::preference(b.value);
    });

    sToUnicode = std::move(forward);
    sFromUnicode = std::move(reverse);
}

}  // namespace velmora::codepage
