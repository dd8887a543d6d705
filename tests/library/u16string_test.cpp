// velmora::u16string and velmora::u32string: storage, positions, editing,
// conversions between the string forms and output into code pages.
#include "velmora/u16string.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "velmora/codepage.h"
#include "velmora/codepages.h"
#include "velmora/u8string.h"

namespace {

using units_t = std::basic_string<unsigned short>;
using velmora::u16string;
using velmora::u32string;
using velmora::u8string;
using velmora::unicode::invalid_codepoint;
using velmora::unicode::policy;
using velmora::unicode::policy_replace;

// Answers each fault with boost::none, which ends the conversion at that point: the text decoded
// before the fault stays and the rest of the input is not read. Under it the code points 41, -5,
// 42 give just "41".
class stop_policy : public policy {
public:
    using policy::_on_error;
    boost::optional<wchar_t> _on_error(const base_e&) const override { return boost::none; }
};

// Writes the elements as upper-case hex separated by single spaces, so a failed comparison shows
// code units or code points rather than raw text. It works on any range of integer elements; the
// tests use it on 16-bit units and on wide strings.
template <class C>
std::string hex_of(const C& c)
{
    std::string s;
    // Room for the longest case: a separating space, 16 hex digits of a 64-bit long and the
    // terminating zero make 18 characters.
    char buf[24];
    for (auto x : c) {
        // The step through long sign-extends a negative wide character before it becomes unsigned,
        // so such a value prints as a long run of F digits. The separator is left out while the
        // result is still empty.
        std::snprintf(buf, sizeof buf, "%s%lX", s.empty() ? "" : " ", static_cast<unsigned long>(static_cast<long>(x)));
        s += buf;
    }
    return s;
}

// The code points of a string, walked with its own iterators.
template <class S>
std::wstring walk(const S& s)
{
    std::wstring out;
    for (auto it = s.begin(), last = s.end(); it != last; ++it)
        out.push_back(*it);
    return out;
}

// Position of the invalid_codepoint that `f` throws; -1 for none.
template <class F>
long invalid_at(F f)
{
    // An exception of another type is not caught here; it leaves the helper and fails the calling
    // test instead of passing as "no error".
    try {
        f();
    } catch (const invalid_codepoint& e) {
        return static_cast<long>(e.position());
    }
    return -1;
}

// --- u16string ---------------------------------------------------------------

class U16StringSurrogatePair : public ::testing::Test {
protected:
    // Three code points in four units, because U+10000 needs a surrogate pair. The braces need a
    // wchar_t that can hold 0x10000; with a 16-bit one this would be a narrowing error.
    const u16string s{std::wstring{0x41, 0x10000, 0x42}};
};

TEST_F(U16StringSurrogatePair, StorageAndPositions)
{
    EXPECT_EQ(hex_of(s.native()), "41 D800 DC00 42");
    // Both counts are in code points, so they give 3 although the storage holds 4 units.
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(s.size(), 3u);
    // False as soon as a code point takes two units; plain "abc" in SingleUnitCase gives true.
    EXPECT_FALSE(s._specialCase());
    EXPECT_EQ(s[0], 0x41);
    EXPECT_EQ(s[1], 0x10000);
    EXPECT_EQ(s[2], 0x42);
    // Indexing at the length yields 0 without an error, whereas at() with the same position
    // throws.
    EXPECT_EQ(s[3], 0);
    EXPECT_EQ(s.at(1), 0x10000);
    // A try block in place of EXPECT_THROW, because the message is checked as well as the type.
    try {
        s.at(3);
        ADD_FAILURE() << "at(3) did not throw";
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "out of range");
    }
}

TEST_F(U16StringSurrogatePair, SubstringsAndIteration)
{
    // Position and count are in code points: one code point from position 1 copies units 1 and 2,
    // so the pair is not split.
    const u16string one = s.substr(1, 1);
    EXPECT_EQ(hex_of(one.native()), "D800 DC00");
    EXPECT_EQ(one.length(), 1u);
    const u16string rest = s.substr(1, u16string::npos);
    EXPECT_EQ(hex_of(rest.native()), "D800 DC00 42");
    EXPECT_EQ(rest.length(), 2u);
    EXPECT_EQ(hex_of(s.substr(1, 100).native()), "D800 DC00 42");
    // A start equal to the length is allowed and gives an empty string.
    EXPECT_TRUE(s.substr(3, 1).empty());
    EXPECT_TRUE(s.substr(0, 0).empty());

    EXPECT_EQ(hex_of(walk(s)), "41 10000 42");
    EXPECT_EQ(s.end() - s.begin(), 3);
    // Iterator arithmetic stops at either end of the string instead of running past it, so a step
    // of 100 in a string of 3 lands on end() or begin().
    EXPECT_TRUE(s.begin() + 100 == s.end());
    EXPECT_TRUE(s.end() - 100 == s.begin());
    EXPECT_TRUE(s.begin() + 2 - 1 == s.begin() + 1);
    EXPECT_TRUE(s.end() + -1 == s.end() - 1);
    auto it = s.end() - 1;
    EXPECT_EQ(*it, 0x42);
    // Stepping back from 0x42 passes the low surrogate and must stop on the high one, otherwise
    // the read below would not give U+10000.
    it -= 1;
    EXPECT_EQ(*it, 0x10000);
}

TEST(U16String, SubstrFindsItsEndFromItsStart)
{
    // Twenty distinct astral code points: any walk that miscounts shows.
    std::wstring w;
    // The values run from U+10000 to U+11443 (19 * 0x111 = 0x1443), so each takes two units and a
    // unit offset mistaken for a code point offset gives a visibly different value.
    for (wchar_t i = 0; i < 20; ++i)
        w.push_back(0x10000 + i * 0x111);
    const u16string s(w);
    for (std::size_t pos : {0u, 8u, 16u, 17u}) {
        SCOPED_TRACE("substr from " + std::to_string(pos));
        const u16string sub = s.substr(pos, 3);
        // The furthest start is 17, and 17 + 3 = 20 just reaches the end, so each piece has 3 code
        // points in 6 units.
        const std::size_t n = std::min<std::size_t>(3, 20 - pos);
        EXPECT_EQ(sub.length(), n);
        EXPECT_EQ(sub.native().size(), 2 * n);
        EXPECT_EQ(hex_of(walk(sub)), hex_of(w.substr(pos, 3)));
    }
    // Indexing from either end and with a hint agrees with the source.
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(s[i], w[i]) << "index " << i;
    // The hint sits in the middle so that the targets lie on both sides of it: 0 to 11 need a walk
    // back, 13 to 20 a walk forward. The loop includes 20, which is the end position.
    const auto hint = s._nearest(12);
    for (std::size_t i = 0; i <= 20; ++i)
        EXPECT_EQ(s._nearest(i, hint) - s.begin(), static_cast<long>(i)) << "index " << i;
}

TEST(U16String, SingleUnitCase)
{
    const u16string s(L"abc");
    // With one unit per code point the string reports the special case. The clamping and end rules
    // checked below must match those of text with surrogate pairs.
    EXPECT_TRUE(s._specialCase());
    EXPECT_EQ(s[2], L'c');
    EXPECT_EQ(s.substr(1, 5).string(), "bc");
    EXPECT_TRUE(s.begin() + 100 == s.end());
    EXPECT_TRUE(s.end() - 100 == s.begin());
    EXPECT_TRUE(s.end() + -1 == s.end() - 1);
    EXPECT_EQ(*(s.begin() + 1), L'b');

    const u16string empty;
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_TRUE(empty.begin() == empty.end());
    EXPECT_EQ(empty[0], 0);
    EXPECT_TRUE(empty.substr(0, 5).empty());
}

TEST(U16String, BuiltFromCodePointsUnderPolicies)
{
    struct row_t {
        std::wstring in;
        std::string replaced;  // units under policy_replace(0xFFFD)
        std::size_t replaced_length;
        // This position counts code points from one: 0x110000 at index 1 is reported as 2. Units
        // do not matter, so 0xDFFF after the two-unit 0x10FFFF is also at 2.
        long strict_error;  // invalid_codepoint position, -1 for none
    };
    // The pairs follow from UTF-16: 0x10FFFF - 0x10000 = 0xFFFFF, whose upper and lower ten bits
    // are both 0x3FF, giving DBFF DFFF. For 0x1F600 the remainder 0xF600 splits into 0x3D and
    // 0x200, giving D83D DE00.
    const std::vector<row_t> rows = {
        {{0x41, 0x110000}, "41 FFFD", 2, 2},
        {{0x41, 0xD800, 0x42}, "41 FFFD 42", 3, 2},  // lone surrogates are not written
        {{-1}, "FFFD", 1, 1},
        {{0x10FFFF, 0xDFFF}, "DBFF DFFF FFFD", 2, 2},
        {{0x1F600, 0xE9}, "D83D DE00 E9", 2, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("code points " + hex_of(r.in));
        const u16string s(r.in, policy_replace(0xFFFD));
        EXPECT_EQ(hex_of(s.native()), r.replaced);
        EXPECT_EQ(s.length(), r.replaced_length);
        // Without a policy argument the constructor throws at the first bad code point, so the
        // same input serves both the replacing and the strict check.
        EXPECT_EQ(invalid_at([&] { u16string t(r.in); }), r.strict_error);
        // From a u32string kept unchecked under a replacing policy, the same.
        const u32string kept(r.in.begin(), r.in.end(), policy_replace(0xFFFD));
        EXPECT_EQ(hex_of(u16string(kept, policy_replace(0xFFFD)).native()), r.replaced);
    }
    // A replacement above U+FFFF is one code point of two units.
    const u16string astral(std::wstring{0x41, -5}, policy_replace(0x10000));
    EXPECT_EQ(hex_of(astral.native()), "41 D800 DC00");
    EXPECT_EQ(astral.length(), 2u);
    // Dropping and stopping.
    EXPECT_EQ(hex_of(u16string(std::wstring{0x41, -5, 0x42}, policy_replace(0x110000)).native()), "41 42");
    const u16string stopped(std::wstring{0x41, -5, 0x42}, stop_policy());
    EXPECT_EQ(hex_of(stopped.native()), "41");
    EXPECT_EQ(stopped.length(), 1u);
    // Zero-terminated wide text.
    const wchar_t z[] = {0x10000, 0x61, 0};
    EXPECT_EQ(hex_of(u16string(z).native()), "D800 DC00 61");
}

TEST(U16String, PushBack)
{
    u16string s;
    s.push_back(0x10000);
    EXPECT_EQ(hex_of(s.native()), "D800 DC00");
    EXPECT_EQ(s.length(), 1u);
    for (wchar_t bad : {wchar_t(0x110000), wchar_t(-1), wchar_t(0xD800), wchar_t(0xDFFF)}) {
        SCOPED_TRACE("push_back " + hex_of(std::wstring(1, bad)));
        // A refused code point must leave units and length as they were, since the next pass
        // starts from the same string. The position is 1 here, while u32string::push_back reports
        // 0 for such values.
        EXPECT_EQ(invalid_at([&] { s.push_back(bad); }), 1);
        EXPECT_EQ(hex_of(s.native()), "D800 DC00");
        EXPECT_EQ(s.length(), 1u);
    }
}

TEST(U16String, ConversionsToTheOtherForms)
{
    // The seven UTF-8 bytes hold three code points of one, two and four bytes; in UTF-16 they
    // become four units, the last two forming a pair.
    const u16string s(u8string("a\xC3\xA9\xF0\x9F\x98\x80"));
    EXPECT_EQ(hex_of(s.native()), "61 E9 D83D DE00");
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(s.string(), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(hex_of(s.wstring()), "61 E9 1F600");
    EXPECT_EQ(hex_of(u16string(std::wstring{0x41, 0x10000}).wstring()), "41 10000");

    // UTF-8 bytes kept ill-formed under a replacing policy are decoded under
    // the policy given to the u16string.
    const u8string kept("a\xFF" "b", policy_replace(0xFFFD));
    EXPECT_EQ(hex_of(u16string(kept, policy_replace(0xFFFD)).native()), "61 FFFD 62");
    // The braces matter: with parentheses the statement would declare a new variable named kept
    // and convert nothing. No policy is passed, so the byte FF kept in the u8string throws here.
    EXPECT_THROW(u16string{kept}, velmora::utf8::invalid_byte);

    // Comparison and concatenation through the string base.
    u16string t(L"ab");
    // The narrow literal is read as UTF-8: its three bytes are U+20AC, so the length grows by one,
    // not by three.
    t += "\xE2\x82\xAC";
    EXPECT_EQ(hex_of(t.native()), "61 62 20AC");
    EXPECT_EQ(t.length(), 3u);
    EXPECT_TRUE(t == u16string(L"ab\x20AC"));
    EXPECT_TRUE(u16string(L"ab") < t);
}

TEST(U16String, UncheckedUnitsStayInsideTheBuffer)
{
    // Units stored without a check may end on a lone surrogate or start with
    // one; reading them must not leave the buffer (the sanitizer watches).
    const u16string trailing_high(2, units_t{0x41, 0xD800});
    // A high surrogate in the last unit has no partner to read, so it comes back as its own value.
    EXPECT_EQ(trailing_high[1], 0xD800);
    EXPECT_EQ(hex_of(walk(trailing_high)), "41 D800");
    EXPECT_EQ(hex_of(trailing_high.substr(1, 5).native()), "D800");

    const u16string leading_low(2, units_t{0xDC00, 0x41, 0x42});
    std::wstring back;
    // The loop ends only when a step back lands exactly on begin(). The low surrogate in the first
    // unit has no unit before it, so a search for its high half must stop there.
    for (auto it = leading_low.end(); it != leading_low.begin();) {
        it -= 1;
        back.push_back(*it);
    }
    EXPECT_LE(back.size(), 2u);
    EXPECT_TRUE(leading_low.begin() + 5 == leading_low.end());
    EXPECT_TRUE(leading_low.end() - 5 == leading_low.begin());
}

// --- u32string ---------------------------------------------------------------

TEST(U32String, BuiltFromEachForm)
{
    EXPECT_EQ(hex_of(u32string("a\xC3\xA9\xE2\x82\xAC").native()), "61 E9 20AC");
    EXPECT_EQ(u32string(std::string("a\xC3\xA9\xE2\x82\xAC")).length(), 3u);
    EXPECT_EQ(hex_of(u32string(u8string("\xE2\x82\xAC")).native()), "20AC");
    const unsigned short z[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(hex_of(u32string(z).native()), "1F600");
    EXPECT_EQ(hex_of(u32string(units_t{0xD83D, 0xDE00}).native()), "1F600");
    EXPECT_EQ(hex_of(u32string(u16string(L"x\U0001F600")).native()), "78 1F600");
    EXPECT_EQ(hex_of(u32string(wchar_t(0x10FFFF)).native()), "10FFFF");
    const std::vector<wchar_t> v{0x41, 0x42};
    EXPECT_EQ(hex_of(u32string(v.begin(), v.end()).native()), "41 42");
    EXPECT_EQ(u32string(v.begin(), v.end()).length(), 2u);

    // Faults of the source encodings reach the caller's policy.
    EXPECT_THROW(u32string("\xC3\x28"), velmora::utf8::invalid_byte);
    // Only C3 is at fault, because 28 cannot continue it; 28 is then decoded by itself.
    EXPECT_EQ(hex_of(u32string("\xC3\x28", policy_replace(0xFFFD)).native()), "FFFD 28");
    EXPECT_THROW(u32string(units_t{0xDC00}), velmora::utf16::invalid_first_byte);
    // A high surrogate at the end of the input counts as one fault and gives one replacement.
    EXPECT_EQ(hex_of(u32string(units_t{0x41, 0xD800}, policy_replace(0xFFFD)).native()), "41 FFFD");
    EXPECT_EQ(invalid_at([] { u32string(wchar_t(0xD800)); }), 0);
}

TEST(U32String, WideInputIsValidatedButKeptUnderAReplacingPolicy)
{
    const std::wstring w{0x41, 0xD800, 0x42};
    // Here the position is the index from zero, unlike the count from one that the u16string
    // constructor reports.
    EXPECT_EQ(invalid_at([&] { u32string s(w.begin(), w.end()); }), 1);
    EXPECT_EQ(invalid_at([&] { u32string s(w); }), 1);
    const u32string kept(w.begin(), w.end(), policy_replace(0xFFFD));
    // Wide input is already in code points, so a replacing policy merely lets it through: D800
    // stays stored and is not turned into FFFD. Later operations must therefore expect invalid
    // values.
    EXPECT_EQ(hex_of(kept.native()), "41 D800 42");
    EXPECT_EQ(kept.length(), 3u);
    // substr checks the piece it cuts, and the position is relative to that piece: D800 is at 0 in
    // substr(1, 1) and at 1 in substr(0, 3). The piece from 2 leaves it out and succeeds.
    EXPECT_EQ(invalid_at([&] { kept.substr(1, 1); }), 0);
    EXPECT_EQ(invalid_at([&] { kept.substr(0, 3); }), 1);
    EXPECT_EQ(kept.substr(2, 1).length(), 1u);
    EXPECT_THROW(kept.string(), velmora::utf8::disallowed_surrogate_pair_byte);

    // validate reports where the walk ended.
    EXPECT_EQ(u32string::validate(w, policy_replace(0xFFFD)), 3u);
    EXPECT_EQ(u32string::validate(w, stop_policy()), 1u);
    EXPECT_EQ(u32string::validate(std::wstring{0x41, 0x42}, policy()), 2u);
    EXPECT_EQ(invalid_at([] { u32string::validate(std::wstring{0x41, 0x42, 0x110000}, policy()); }), 2);
}

TEST(U32String, PushBackInsertErase)
{
    u32string s(L"AB");
    for (wchar_t bad : {wchar_t(0x110000), wchar_t(0xDFFF), wchar_t(-1)}) {
        SCOPED_TRACE("invalid " + hex_of(std::wstring(1, bad)));
        // The position refers to the code point passed in, not to the place in the string, so it
        // is 0 although two code points are already stored. Both calls must leave "AB" untouched.
        EXPECT_EQ(invalid_at([&] { s.push_back(bad); }), 0);
        EXPECT_EQ(invalid_at([&] { s.insert(s.begin(), bad); }), 0);
        EXPECT_EQ(s.wstring(), L"AB");
        EXPECT_EQ(s.length(), 2u);
    }
    // insert returns an iterator to the new element and erase one to the element after the removed
    // one; the test goes on with these results instead of reusing an iterator from before the
    // edit.
    auto it = s.insert(s.begin() + 1, L'X');
    EXPECT_EQ(s.wstring(), L"AXB");
    EXPECT_EQ(it - s.begin(), 1);
    EXPECT_TRUE(*it == L'X');
    EXPECT_EQ(s.length(), 3u);
    it = s.erase(s.begin());
    EXPECT_EQ(s.wstring(), L"XB");
    EXPECT_TRUE(it == s.begin());
    EXPECT_EQ(s.length(), 2u);
    s.push_back(0x1F600);
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(s.string(), "XB\xF0\x9F\x98\x80");

    u32string e;
    e.insert(e.begin(), L'a');
    EXPECT_EQ(e.wstring(), L"a");
}

TEST(U32String, SearchSubstrAndProxy)
{
    const u32string abab(L"ABAB");
    EXPECT_EQ(abab.find(L'B', 0), 1u);
    EXPECT_EQ(abab.find(L'B', 2), 3u);
    EXPECT_EQ(abab.rfind(L'A', u32string::npos), 2u);
    // The search runs backwards from index 2, so the B at 3 is out of reach and the one at 1 is
    // found.
    EXPECT_EQ(abab.rfind(L'B', 2), 1u);
    EXPECT_EQ(abab.find(L'Z', 0), u32string::npos);

    const u32string abc(L"ABC");
    struct row_t {
        std::size_t pos, n;
        std::wstring expected;
    };
    for (const row_t& r : std::vector<row_t>{{1, u32string::npos, L"BC"}, {3, 1, L""}, {0, 0, L""}, {1, 100, L"BC"}, {0, 2, L"AB"}}) {
        SCOPED_TRACE("substr(" + std::to_string(r.pos) + ", " + std::to_string(r.n) + ")");
        const u32string sub = abc.substr(r.pos, r.n);
        EXPECT_EQ(sub.wstring(), r.expected);
        EXPECT_EQ(sub.length(), r.expected.size());
    }

    const u32string empty;
    EXPECT_TRUE(empty.begin() == empty.end());
    // An empty string hands out iterators around a null pointer, so they may be compared but not
    // dereferenced.
    EXPECT_EQ(empty.begin()._ptr(), nullptr);

    const u32string b(L"b");
    // Indexing a u32string yields a proxy object, and auto keeps it as such; the checks cover its
    // conversion to wchar_t and its own comparisons.
    const auto proxy = b[0];
    EXPECT_EQ(static_cast<wchar_t>(proxy), L'b');
    EXPECT_TRUE(proxy == L'b');
    EXPECT_TRUE(proxy > L'a');
    EXPECT_FALSE(proxy > L'b');

    std::wostringstream out;
    out << u32string(L"x\x20AC");
    EXPECT_EQ(out.str(), L"x\x20AC");
}

TEST(U32String, InputInACodePage)
{
    // Bytes a code page cannot decode go to the policy at their offset, and
    // decoding resumes one byte after the bad one.
    const std::string bytes = "a\x80" "b\xFF";
    SCOPED_TRACE("us_ascii bytes 61 80 62 FF");
    u32string replaced;
    replaced.check_input(bytes.begin(), bytes.end(), velmora::codepage::us_ascii(), policy_replace(0xFFFD));
    EXPECT_EQ(hex_of(replaced.native()), "61 FFFD 62 FFFD");
    EXPECT_EQ(replaced.length(), 4u);

    u32string dropped;
    // This overload takes no end and reads up to the terminating zero. The replacement 0x110000 is
    // no code point, so each bad byte is dropped without a trace.
    dropped.check_input(bytes.c_str(), velmora::codepage::us_ascii(), policy_replace(0x110000));
    EXPECT_EQ(hex_of(dropped.native()), "61 62");

    u32string stopped;
    stopped.check_input(bytes.begin(), bytes.end(), velmora::codepage::us_ascii(), stop_policy());
    EXPECT_EQ(hex_of(stopped.native()), "61");
    EXPECT_EQ(stopped.length(), 1u);

    // The position is the byte offset of 80, the first byte outside ASCII.
    EXPECT_EQ(invalid_at([&] {
                  u32string s;
                  s.check_input(bytes.begin(), bytes.end(), velmora::codepage::us_ascii(), policy());
              }),
              1);

    // ISO 8859-1 gives each of these bytes the code point of the same number, so even the strict
    // policy finds no fault.
    u32string latin;
    latin.check_input(bytes.begin(), bytes.end(), velmora::codepage::iso8859_1(), policy());
    EXPECT_EQ(hex_of(latin.native()), "61 80 62 FF");

    // A lead byte that forms no pair with the next byte is the only byte in
    // error; the next byte decodes on its own.
    const std::string sjis = "\x82\xA0\x81 A\x81";
    u32string japanese;
    japanese.check_input(sjis.begin(), sjis.end(), velmora::codepage::windows31j(), policy_replace(0xFFFD));
    // 82 A0 is a pair and gives U+3042. 81 cannot pair with the space, so it alone is replaced and
    // the space survives; the final 81 has no next byte and is replaced too.
    EXPECT_EQ(hex_of(japanese.native()), "3042 FFFD 20 41 FFFD") << "Windows-31J 82 A0 81 20 41 81";
    EXPECT_EQ(invalid_at([&] {
                  u32string s;
                  s.check_input(sjis.begin(), sjis.end(), velmora::codepage::windows31j(), policy());
              }),
              2);

    // The UTF pseudo code pages select the UTF codecs.
    const units_t units{0xD83D, 0xDE00};
    u32string from16;
    from16.check_input(units.begin(), units.end(), velmora::codepage::utf16(), policy());
    EXPECT_EQ(hex_of(from16.native()), "1F600");
}

// --- output into code pages ---------------------------------------------------

TEST(U16StringCodepage, OutputIntoCodePages)
{
    const u16string s16(L"a\xE9");
    const u32string s32(L"a\xE9");
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "u32string a U+00E9" : "u16string a U+00E9");
        // Sends each check through either string type, so both must give the same bytes and error
        // positions.
        auto out = [&](const velmora::codepage_t& cp, const policy& pol) {
            return wide ? s32.codepage(cp, pol) : s16.codepage(cp, pol);
        };
        EXPECT_EQ(out(velmora::codepage::utf8(), policy()), "a\xC3\xA9");
        EXPECT_EQ(out(velmora::codepage::iso8859_1(), policy()), "a\xE9");
        // A replacement enters a non-UTF-8 page as its low eight bits.
        EXPECT_EQ(out(velmora::codepage::us_ascii(), policy_replace(0xFFFD)), "a\xFD");
        EXPECT_EQ(out(velmora::codepage::us_ascii(), policy_replace(0x3F)), "a?");
        EXPECT_EQ(out(velmora::codepage::us_ascii(), policy_replace(0x110000)), "a");
        EXPECT_EQ(out(velmora::codepage::us_ascii(), stop_policy()), "a");
        // The position is the index from zero for both types, also for u16string, whose
        // constructor counts from one.
        EXPECT_EQ(invalid_at([&] { out(velmora::codepage::us_ascii(), policy()); }), 1);
        const std::string message = wide ? "u32string::native cannot encode to multi-byte characters"
                                         : "u16string::native cannot encode to multi-byte characters";
        for (const velmora::codepage_t* cp : {velmora::codepage::utf16().ptr(), velmora::codepage::utf32().ptr()}) {
            try {
                // The replacing policy does not help here: the error concerns the page itself, not
                // a code point that could be replaced.
                out(*cp, policy_replace(0xFFFD));
                ADD_FAILURE() << "no error for " << cp->name();
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(e.what(), message) << cp->name();
            }
        }
    }
    // An empty string into a UTF-16 page still throws.
    EXPECT_THROW(u16string().codepage(velmora::codepage::utf16()), std::runtime_error);
    EXPECT_THROW(u32string().codepage(velmora::codepage::utf32()), std::runtime_error);
}

}  // namespace
