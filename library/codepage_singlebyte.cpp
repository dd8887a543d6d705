/*
 * Converts between bytes and Unicode characters for the single-byte ISO-8859, Windows and KOI8
 * code pages. The two family bases, iso8859_2 and windows1250, pass the low range through
 * unchanged and look up the rest in the tables that _tables() returns, which each member class
 * supplies from its own data. Tables are built on first need and then shared by the threads and
 * objects that use the class. ISO-8859-9 has no tables, just six exceptions to the identity
 * mapping, and Windows-1252 looks up what lies outside its two unchanged ranges.
 */
#include "velmora/codepages.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

#include "codepage_tables.h"

namespace velmora::codepage {

namespace detail {
namespace {

// Opens the table statics that _lcodepage_t keeps for code page class T, so
// that the family bases can reach the tables of each member class. Never
// constructed.
template <class T>
struct statics_t : _lcodepage_t<T, _sbcs_codepage_t> {
    using base_t = _lcodepage_t<T, _sbcs_codepage_t>;
    using base_t::mInitialized;
    using base_t::mOnceFlag;
    using base_t::sFromUnicode;
    using base_t::sToUnicode;
};

// The tables of class T, built by `build` (the class's _init3) on first need
// under T's once-flag, as _lcodepage_t::_init does for its own class.
template <class T, class Tables, class Build>
Tables lazy_tables(const Build& build)
{
    using S = statics_t<T>;
    // The acquire load pairs with the release store below: a thread that reads true also sees both
    // finished tables and skips call_once. If build() throws, the flag stays false and the next
    // caller builds again.
    if (!S::mInitialized.load(std::memory_order_acquire))
        std::call_once(S::mOnceFlag, [&] {
            build();
            S::mInitialized.store(true, std::memory_order_release);
        });
    return Tables{S::sToUnicode.get(), S::sFromUnicode.get()};
}

// _init3 of class T: the forward table from the constant data that starts at
// byte `first` (0 marks a byte without a character), the reverse table its
// inversion.
template <class T, std::size_t N>
void build_tables(const std::uint16_t (&data)[N], unsigned first)
{
    using S = statics_t<T>;
    // Both tables are completed in locals before the statics take them, so an allocation that
    // fails on the way leaves the statics as they were.
    auto forward = std::make_unique<codepage_t::table_t>();
    forward->reserve(N);
    // Element i belongs to byte first + i: with first 0xA1, element 5 is byte 0xA6. The keys rise
    // with i, so the forward table needs no sorting for _find().
    for (std::size_t i = 0; i < N; ++i)
        if (data[i] != 0)
            forward->emplace_back(static_cast<std::uint16_t>(first + i), data[i]);
    auto reverse = std::make_unique<codepage_t::table_t>();
    codepage_t::_invert(*forward, *reverse);
    S::sToUnicode = std::move(forward);
    S::sFromUnicode = std::move(reverse);
}

}  // namespace
}  // namespace detail

// ---------------------------------------------------------------------------
// ISO-8859 family.

iso8859_2::iso8859_2() : iso8859_2("ISO-8859-2") {}

iso8859_2::iso8859_2(const std::string& name) : _lcodepage_t<iso8859_2, _sbcs_codepage_t>(name) {}

boost::optional<wchar_t> iso8859_2::to_unicode(wchar_t b) const
{
    // These values are the same in both directions and need no table. The limit goes with the data
    // start of 0xA1: a byte that fell between the two would be found nowhere.
    if (b >= 0 && b <= 0xA0)
        return b;
    if (b < 0 || b > 0xFF)
        return boost::none;
    // A byte whose data element is 0 has no entry in the table and gives none.
    return _find(*_tables().forward, b);
}

boost::optional<wchar_t> iso8859_2::from_unicode(wchar_t c) const
{
    if (c >= 0 && c <= 0xA0)
        return c;
    if (c < 0)
        return boost::none;
    return _find(*_tables().reverse, c);
}

codepage_t* iso8859_2::ptr() const { return _safeinit<iso8859_2>(); }

std::uint32_t iso8859_2::codepage_number() const { return 28592; }

void iso8859_2::_init3() const { detail::build_tables<iso8859_2>(detail::iso8859_2_data, 0xA1); }

iso8859_2::_tables_t iso8859_2::_tables() const
{
    return detail::lazy_tables<iso8859_2, _tables_t>([this] { iso8859_2::_init3(); });
}

// Each member class: name, number, its own data and its own tables. The
// qualified _init3 call builds exactly this class's tables.
#define VELMORA_SBCS_MEMBER(cls, family, label, number, first)                                     \
    cls::cls() : family(label) {}                                                                  \
    codepage_t* cls::ptr() const { return _safeinit<cls>(); }                                      \
    std::uint32_t cls::codepage_number() const { return number; }                                  \
    void cls::_init3() const { detail::build_tables<cls>(detail::cls##_data, first); }             \
    cls::_tables_t cls::_tables() const                                                            \
    {                                                                                              \
        return detail::lazy_tables<cls, _tables_t>([this] { cls::_init3(); });                     \
    }

// The last argument is the byte of the first data element and must be one above the family's
// unchanged range, which ends at 0xA0. The class name also picks the data array, as the name
// followed by _data.
VELMORA_SBCS_MEMBER(iso8859_3, iso8859_2, "ISO-8859-3", 28593, 0xA1)
VELMORA_SBCS_MEMBER(iso8859_4, iso8859_2, "ISO-8859-4", 28594, 0xA1)
VELMORA_SBCS_MEMBER(iso8859_5, iso8859_2, "ISO-8859-5", 28595, 0xA1)
VELMORA_SBCS_MEMBER(iso8859_6, iso8859_2, "ISO-8859-6", 28596, 0xA1)
VELMORA_SBCS_MEMBER(iso8859_7, iso8859_2, "ISO-8859-7", 28597, 0xA1)
VELMORA_SBCS_MEMBER(iso8859_8, iso8859_2, "ISO-8859-8", 28598, 0xA1)
VELMORA_SBCS_MEMBER(iso8859_10, iso8859_2, "ISO-8859-10", 28600, 0xA1)
VELMORA_SBCS_MEMBER(iso8859_11, iso8859_2, "TIS-620", 28601, 0xA1)
VELMORA_SBCS_MEMBER(iso8859_13, iso8859_2, "ISO-8859-13", 28603, 0xA1)
VELMORA_SBCS_MEMBER(iso8859_14, iso8859_2, "ISO-8859-14", 28604, 0xA1)
VELMORA_SBCS_MEMBER(iso8859_15, iso8859_2, "ISO-8859-15", 28605, 0xA1)
VELMORA_SBCS_MEMBER(iso8859_16, iso8859_2, "ISO-8859-16", 28606, 0xA1)

// ---------------------------------------------------------------------------
// ISO-8859-9: ISO-8859-1 with six Turkish letters in place of Icelandic ones.

namespace {

// One exchanged byte. The codes lie above 0xFF and the bytes do not, so in from_unicode() a value
// can match a code or a byte but not both.
struct turkish_t {
    wchar_t byte;
    wchar_t code;
};

const turkish_t cTurkish[] = {
    {0xD0, 0x011E}, {0xDD, 0x0130}, {0xDE, 0x015E}, {0xF0, 0x011F}, {0xFD, 0x0131}, {0xFE, 0x015F},
};

}  // namespace

iso8859_9::iso8859_9() : _sbcs_codepage_t("ISO-8859-9") {}

boost::optional<wchar_t> iso8859_9::to_unicode(wchar_t b) const
{
    if (b < 0 || b > 0xFF)
        return boost::none;
    // The exceptions are tried before the identity mapping: 0xD0 gives 0x011E, while 0xE9 matches
    // no row and stays 0xE9.
    for (const turkish_t& t : cTurkish)
        if (t.byte == b)
            return t.code;
    return b;
}

boost::optional<wchar_t> iso8859_9::from_unicode(wchar_t c) const
{
    for (const turkish_t& t : cTurkish) {
        if (t.code == c)
            return t.byte;
        // The character that lost its place to a Turkish letter cannot be written: 0x00D0 passed
        // through as byte 0xD0 would read back as 0x011E.
        if (t.byte == c)
            return boost::none;
    }
    if (c >= 0 && c <= 0xFF)
        return c;
    return boost::none;
}

codepage_t* iso8859_9::ptr() const { return _safeinit<iso8859_9>(); }

std::uint32_t iso8859_9::codepage_number() const { return 28599; }

// ---------------------------------------------------------------------------
// Windows and KOI8 family.

windows1250::windows1250() : windows1250("Windows-1250") {}

windows1250::windows1250(const std::string& name) : _lcodepage_t<windows1250, _sbcs_codepage_t>(name) {}

boost::optional<wchar_t> windows1250::to_unicode(wchar_t b) const
{
    // In this family just ASCII is unchanged; the bytes above come from the tables, whose data
    // starts at 0x80, directly after this limit.
    if (b >= 0 && b <= 0x7F)
        return b;
    if (b < 0 || b > 0xFF)
        return boost::none;
    return _find(*_tables().forward, b);
}

boost::optional<wchar_t> windows1250::from_unicode(wchar_t c) const
{
    if (c >= 0 && c <= 0x7F)
        return c;
    // Turned away before _tables(), so that a negative value does not cause the tables to be
    // built.
    if (c < 0)
        return boost::none;
    return _find(*_tables().reverse, c);
}

codepage_t* windows1250::ptr() const { return _safeinit<windows1250>(); }

std::uint32_t windows1250::codepage_number() const { return 1250; }

void windows1250::_init3() const { detail::build_tables<windows1250>(detail::windows1250_data, 0x80); }

windows1250::_tables_t windows1250::_tables() const
{
    return detail::lazy_tables<windows1250, _tables_t>([this] { windows1250::_init3(); });
}

VELMORA_SBCS_MEMBER(windows1251, windows1250, "Windows-1251", 1251, 0x80)
VELMORA_SBCS_MEMBER(windows1253, windows1250, "Windows-1253", 1253, 0x80)
VELMORA_SBCS_MEMBER(windows1254, windows1250, "Windows-1254", 1254, 0x80)
VELMORA_SBCS_MEMBER(windows1255, windows1250, "Windows-1255", 1255, 0x80)
VELMORA_SBCS_MEMBER(windows1256, windows1250, "Windows-1256", 1256, 0x80)
VELMORA_SBCS_MEMBER(windows1257, windows1250, "Windows-1257", 1257, 0x80)
VELMORA_SBCS_MEMBER(windows1258, windows1250, "Windows-1258", 1258, 0x80)
VELMORA_SBCS_MEMBER(koi8r, windows1250, "KOI8-R", 20866, 0x80)
VELMORA_SBCS_MEMBER(koi8u, windows1250, "KOI8-U", 21866, 0x80)

#undef VELMORA_SBCS_MEMBER

// ---------------------------------------------------------------------------
// Windows-1252.

windows1252::windows1252() : _lcodepage_t<windows1252, _sbcs_codepage_t>("Windows-1252") {}

boost::optional<wchar_t> windows1252::to_unicode(wchar_t b) const
{
    // Outside 0x80 to 0x9F this page agrees with ISO-8859-1, where a byte and its character have
    // the same number.
    if ((b >= 0 && b <= 0x7F) || (b >= 0xA0 && b <= 0xFF))
        return b;
    if (b < 0 || b > 0xFF)
        return boost::none;
    // Must come before sToUnicode is dereferenced, as the pointer is empty until _init3() has run.
    _init();
    return _find(*sToUnicode, b);
}

boost::optional<wchar_t> windows1252::from_unicode(wchar_t c) const
{
    // The same two ranges as in to_unicode(), so that these values survive a round trip: 0xE9
    // becomes byte 0xE9 and comes back, while 0x20AC goes to the reverse table.
    if ((c >= 0 && c <= 0x7F) || (c >= 0xA0 && c <= 0xFF))
        return c;
    if (c < 0)
        return boost::none;
    _init();
    return _find(*sFromUnicode, c);
}

codepage_t* windows1252::ptr() const { return _safeinit<windows1252>(); }

std::uint32_t windows1252::codepage_number() const { return 1252; }

void windows1252::_init3() const { detail::build_tables<windows1252>(detail::windows1252_data, 0x80); }

}  // namespace velmora::codepage
