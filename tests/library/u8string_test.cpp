// velmora::u8string: construction and its length cache, positions,
// substrings, appending, comparison, conversions and code-page output.
#include "velmora/u8string.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "velmora/codepage.h"
#include "velmora/u16string.h"

namespace {

using namespace velmora;

// Exercises u8string from construction through indexing, iteration, substrings, appending,
// comparison and conversion to other encodings. Bytes are checked through native() and the stored
// code point count through length(), usually side by side, because an operation can get one right
// and the other wrong. Faulty input is either expected to throw or is given a policy that
// replaces, drops or stops. The last two tests keep ill-formed bytes inside a string and compare
// iterators, indexing and substrings with what the decoder makes of the same bytes.
const std::size_t npos = u8string::npos;

// Returning boost::none ends a conversion at the first fault without an exception, so what came
// before it stays: a, DC00, b encodes to just "a".
class policy_stop : public unicode::policy {
public:
    boost::optional<wchar_t> _on_error(const base_e&) const override { return boost::none; }
};

// "aé€😀": 1 + 2 + 3 + 4 bytes.
const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

TEST(U8String, EmptyString)
{
    const u8string s;
    EXPECT_EQ(s.length(), 0u);
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.begin() == s.end());
    // Index 0 equals the length here, and operator[] answers 0 at that position; at() throws for
    // the same index.
    EXPECT_EQ(s[0], 0);
    EXPECT_TRUE(s.substr(0, 5).empty());
    try {
        s.at(0);
        // Reached only if at() returns, so a missing exception is reported instead of passing
        // unnoticed.
        FAIL() << "at(0) on an empty string";
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "out of range");
    }
}

TEST(U8String, IndexAndSubstrCases)
{
    // pos and n count code points, while bytes holds the expected UTF-8. For {mixed, 1, 2} the
    // one-byte a is skipped and the next two code points take 2 + 3 = 5 bytes, with length 2. An n
    // beyond the end is cut to what remains, and a pos equal to the length gives an empty string.
    const struct {
        std::string text;
        std::size_t pos;
        std::size_t n;
        std::string bytes;
        std::size_t length;
    } cases[] = {
        {"hello", 1, 3, "ell", 3},
        {"hello", 3, npos, "lo", 2},
        {"hello", 3, 100, "lo", 2},
        {"hello", 5, 1, "", 0},
        {"hello", 0, 0, "", 0},
        {mixed, 1, 2, "\xC3\xA9\xE2\x82\xAC", 2},
        {mixed, 2, 1, "\xE2\x82\xAC", 1},
        {mixed, 3, npos, "\xF0\x9F\x98\x80", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("substr(" + std::to_string(c.pos) + ", " + std::to_string(c.n) + ") of " + c.text);
        const u8string sub = u8string(c.text).substr(c.pos, c.n);
        EXPECT_EQ(sub.native(), c.bytes);
        EXPECT_EQ(sub.length(), c.length);
    }

    const u8string hello("hello");
    // True for this text of one byte per character, and false below for mixed, where 10 bytes hold
    // 4 code points; both kinds must index alike.
    EXPECT_TRUE(hello._specialCase());
    EXPECT_EQ(hello[1], L'e');

    const u8string m(mixed);
    EXPECT_FALSE(m._specialCase());
    EXPECT_EQ(m.length(), 4u);
    EXPECT_EQ(m.size(), 4u);
    EXPECT_EQ(m.native().size(), 10u);
    EXPECT_EQ(m[3], 0x1F600);
    // Index 4 is the length, so it reads as 0, while at(4) below throws.
    EXPECT_EQ(m[4], 0);
    EXPECT_EQ(m.at(2), 0x20AC);
    EXPECT_THROW(m.at(4), std::range_error);
}

// Every position, substring and move agrees with the same text as a wide
// string: this exercises the walks from the beginning, the end and a hint.
TEST(U8String, PositionsAgreeWithWideReference)
{
    std::wstring wide;
    for (int i = 0; i < 20; ++i)
        wide.push_back(static_cast<wchar_t>(0x100 + i));  // twenty two-byte code points
    // The literal is split after 10FFFF because b and c are hex digits and would be taken into the
    // escape. The text mixes all four UTF-8 widths, with 7FF the last two-byte code point, 800 the
    // first three-byte one and 10FFFF the last of all.
    const std::wstring mixed_wide = L"a\x00E9\x20AC\x1F600z\x07FF\x10FFFF" L"bc\x0800";

    for (const std::wstring& ref : {wide, mixed_wide, std::wstring(L"plain ascii")}) {
        const u8string s(ref);
        const std::size_t len = ref.size();
        ASSERT_EQ(s.length(), len);
        // i runs up to and including len, since the end is a valid position that reads as 0.
        for (std::size_t i = 0; i <= len; ++i) {
            SCOPED_TRACE("index " + std::to_string(i) + " of a text of " + std::to_string(len));
            EXPECT_EQ(s[i], i < len ? ref[i] : 0);
            // The same position is reached from the front, from the back and through _nearest. The
            // counts are cast to long because moves are signed.
            EXPECT_TRUE(s.begin() + static_cast<long>(i) == s._nearest(i));
            EXPECT_TRUE(s.end() - static_cast<long>(len - i) == s._nearest(i));
            EXPECT_EQ(s._nearest(i) - s.begin(), static_cast<long>(i));
            // Hints before, at and after the target must all lead to the same place, so a hint may
            // change the path of the walk but not its result.
            for (std::size_t h = 0; h <= len; ++h)
                ASSERT_TRUE(s._nearest(i, s._nearest(h)) == s._nearest(i)) << "hint " << h;
            for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(3), len, npos}) {
                // std::wstring::substr also cuts an n that is too large, npos included, so it can
                // serve as the reference.
                const std::wstring expected = i < len ? ref.substr(i, n) : std::wstring();
                const u8string sub = s.substr(i, n);
                ASSERT_EQ(sub.wstring(), expected) << "n " << n;
                ASSERT_EQ(sub.length(), expected.size()) << "n " << n;
            }
        }
        // Moves clamp at both ends, and a negative count moves the other way.
        EXPECT_TRUE(s.begin() + 100 == s.end());
        EXPECT_TRUE(s.end() - 100 == s.begin());
        EXPECT_TRUE(s.end() + -1 == s.end() - 1);
        EXPECT_TRUE(s.begin() - -2 == s.begin() + 2);
        EXPECT_EQ(s.end() - s.begin(), static_cast<long>(len));

        std::wstring walked;
        for (const wchar_t c : s)
            walked.push_back(c);
        EXPECT_EQ(walked, ref);
        std::wstring back;
        // The iterator is moved back before it is read, because end() itself is no character;
        // inserting at the front restores the reading order.
        for (auto it = s.end(); it != s.begin();)
            back.insert(back.begin(), *--it);
        EXPECT_EQ(back, ref);
    }

    // In twenty two-byte code points, substr(8, 3) holds exactly 8, 9 and 10.
    const u8string twenty(wide);
    // Code point 8 starts at byte 16, and the three characters take 6 of the 40 bytes.
    EXPECT_EQ(twenty.substr(8, 3).wstring(), (std::wstring{0x108, 0x109, 0x10A}));
}

TEST(U8String, FromUtf8Bytes)
{
    const u8string good(mixed);
    EXPECT_EQ(good.native(), mixed);
    EXPECT_EQ(good.length(), 4u);
    EXPECT_EQ(u8string(mixed.c_str()).length(), 4u);

    // C3 opens a two-byte sequence but 28 is no continuation byte. The reported position is that
    // of the byte that breaks the sequence, 1, not of the lead byte at 0.
    const std::string bad = "\xC3\x28";
    try {
        u8string s(bad);
        FAIL() << "C3 28 accepted";
    } catch (const utf8::invalid_byte& e) {
        EXPECT_EQ(e.position(), 1u);
    }
    EXPECT_THROW(u8string(bad.c_str()), utf8::invalid_byte);
    // C0 80 spends two bytes on U+0000, ED A0 80 spells the surrogate D800, F4 90 80 80 works out
    // to 110000, one past the last code point, and E2 82 lacks its third byte. Each fault has its
    // own exception class.
    EXPECT_THROW(u8string(std::string("\xC0\x80")), utf8::overlong_sequence);
    EXPECT_THROW(u8string(std::string("\xED\xA0\x80")), utf8::disallowed_surrogate_pair_byte);
    EXPECT_THROW(u8string(std::string("\xF4\x90\x80\x80")), unicode::invalid_codepoint);
    EXPECT_THROW(u8string(std::string("ab\xE2\x82")), utf8::premature_end);

    // Under a replacing policy the bytes stay as they are; the length is
    // what the decoder decoded itself.
    const u8string kept(bad, unicode::policy_replace(0xFFFD));
    EXPECT_EQ(kept.native(), bad);
    // C3 adds nothing to the count and 28 reads as an opening parenthesis, so two stored bytes
    // have length 1.
    EXPECT_EQ(kept.length(), 1u);
}

TEST(U8String, FromCodePoints)
{
    const std::wstring e_acute(1, 0xE9);
    const u8string a(e_acute);
    EXPECT_EQ(a.native(), "\xC3\xA9");
    EXPECT_EQ(a.length(), 1u);
    EXPECT_EQ(u8string(L"a\x00E9").native(), "a\xC3\xA9");
    // The cast to wchar_t picks the constructor for a single code point.
    EXPECT_EQ(u8string(static_cast<wchar_t>(0x20AC)).native(), "\xE2\x82\xAC");
    EXPECT_THROW(u8string(static_cast<wchar_t>(0xD800)), utf8::disallowed_surrogate_pair_byte);
    EXPECT_THROW(u8string(static_cast<wchar_t>(0x110000)), unicode::invalid_codepoint);

    const std::wstring with_surrogate = {L'a', static_cast<wchar_t>(0xDC00), L'b'};
    try {
        u8string s(with_surrogate);
        FAIL() << "surrogate encoded";
    } catch (const utf8::disallowed_surrogate_pair_byte& e) {
        // The position is the index of the surrogate in the input, counted from 0.
        EXPECT_EQ(e.position(), 1u);
    }
    // The stored length is the number of code points actually written,
    // whatever the policy did with the fault.
    const struct {
        const char* name;
        // The temporary policies bound here by the braced initializer live as long as the cases
        // array, so the loop can use them. Giving the struct a constructor that takes the
        // reference would end their lives before the loop.
        const unicode::policy& pol;
        std::string bytes;
    } cases[] = {
        {"replace", unicode::policy_replace(0xFFFD), "a\xEF\xBF\xBD" "b"},
        {"drop", unicode::policy_replace(0x110000), "ab"},
        {"stop", policy_stop(), "a"},
    };
    for (const auto& c : cases) {
        const u8string s(with_surrogate, c.pol);
        EXPECT_EQ(s.native(), c.bytes) << c.name;
        // The expected count comes from decoding the expected bytes afresh: 3, 2 and 1 for the
        // three policies, although the input has three elements each time.
        EXPECT_EQ(s.length(), u8string(c.bytes).length()) << c.name;
    }
}

TEST(U8String, RangeConstructorAndPushBack)
{
    const u8string text(L"a\x00E9\x20AC");
    // Iterators move by code points, so begin() + 1 skips the one-byte a and the range covers 5
    // bytes with length 2.
    const u8string part(text.begin() + 1, text.end());
    EXPECT_EQ(part.native(), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(part.length(), 2u);
    EXPECT_TRUE(u8string(text.begin(), text.begin()).empty());

    u8string s("a");
    s.push_back(0xE9);
    EXPECT_EQ(s.native(), "a\xC3\xA9");
    EXPECT_EQ(s.length(), 2u);
    EXPECT_THROW(s.push_back(0x110000), unicode::invalid_codepoint);
    EXPECT_THROW(s.push_back(0xDFFF), utf8::disallowed_surrogate_pair_byte);
    // A push_back that throws must leave both the bytes and the length as they were.
    EXPECT_EQ(s.native(), "a\xC3\xA9");
    EXPECT_EQ(s.length(), 2u);
}

TEST(U8String, AppendAndConcatenate)
{
    u8string s("ab\xE2\x82\xAC");
    // Source and target are the same object, so the append must not read a size or count it has
    // already changed: 5 bytes and 3 code points become 10 and 6.
    s += s;
    EXPECT_EQ(s.native(), "ab\xE2\x82\xAC" "ab\xE2\x82\xAC");
    EXPECT_EQ(s.length(), 6u);

    const u8string left("x");
    const u8string joined = left + "y" + std::string("z") + static_cast<wchar_t>(0xE9);
    // operator+ builds a new string and leaves its left operand unchanged.
    EXPECT_EQ(left.native(), "x");
    EXPECT_EQ(joined.native(), "xyz\xC3\xA9");
    EXPECT_EQ(joined.length(), 4u);
    EXPECT_THROW(s += "\xFF", utf8::invalid_byte);
    // The rejected byte FF must not have touched the stored length.
    EXPECT_EQ(s.length(), 6u);

    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.native(), "");
}

TEST(U8String, DeferredLengthIsCountedOnFirstUse)
{
    // The (count, bytes) constructor takes the count on trust; npos defers it.
    const u8string good(npos, std::string("\xC3\xA9"));
    EXPECT_TRUE(good._lengthDeferred());
    EXPECT_FALSE(good.empty());  // answered without counting
    EXPECT_TRUE(good._lengthDeferred());

    u8string s("a");
    s += good;
    // One known character plus an uncounted string gives an unknown sum, so the deferral passes on
    // to the result.
    EXPECT_TRUE(s._lengthDeferred());
    // The first call to length() counts the bytes and stores the result, which ends the deferral.
    EXPECT_EQ(s.length(), 2u);
    EXPECT_FALSE(s._lengthDeferred());

    u8string bad("a");
    bad += u8string(npos, std::string("\xC3\x28"));
    EXPECT_THROW(bad.length(), utf8::invalid_byte);
    // A count that fails leaves the length deferred, so the next use meets the same fault again;
    // native() throws as well and does not hand out the bytes.
    EXPECT_TRUE(bad._lengthDeferred());
    EXPECT_THROW(bad.native(), utf8::invalid_byte);
    bad.clear();
    // An empty string has a known length of 0, so clear() also ends a deferral whose count could
    // not succeed.
    EXPECT_FALSE(bad._lengthDeferred());
}

TEST(U8String, Comparison)
{
    EXPECT_TRUE(u8string("Z") < u8string("a"));
    // Holds only if bytes compare as unsigned: z is 7A and the accented letter starts with C3,
    // which as a signed char would be negative and sort first.
    EXPECT_TRUE(u8string("z") < u8string("\xC3\xA9"));
    EXPECT_TRUE(u8string("ab") < u8string("abc"));
    EXPECT_FALSE(u8string("abc") < u8string("ab"));
    EXPECT_TRUE(u8string("ab") == u8string(L"ab"));
    EXPECT_TRUE(u8string("ab") != u8string("abc"));

    const u8string im("IM");
    EXPECT_TRUE(im == "IM");
    EXPECT_TRUE("IM" == im);
    EXPECT_FALSE(im != "IM");
    const char* ff = "\xFF";
    EXPECT_FALSE(im == ff);  // ill-formed literal: false, no exception
    EXPECT_TRUE(im != "\xFF");
    EXPECT_TRUE(im == std::string("IM"));

    // Equal strings must hash alike however they were built, here one from bytes and one from wide
    // characters, or the set would keep both.
    std::unordered_set<u8string> set{u8string("x"), u8string(L"x")};
    EXPECT_EQ(set.size(), 1u);
}

TEST(U8String, OtherStringForms)
{
    const u8string m(mixed);
    EXPECT_EQ(m.wstring(), (std::wstring{L'a', 0xE9, 0x20AC, 0x1F600}));
    EXPECT_EQ(m.string(), mixed);

    // The two units form one surrogate pair: 10000 + (3D << 10) + 200 = 1F600, so the length is 1.
    const std::basic_string<unsigned short> pair = {0xD83D, 0xDE00};
    const u8string from16(pair);
    EXPECT_EQ(from16.native(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(from16.length(), 1u);
    const unsigned short zt[] = {0x41, 0xD83D, 0xDE00, 0};
    EXPECT_EQ(u8string(zt).native(), "A\xF0\x9F\x98\x80");
    EXPECT_EQ(u8string(u16string(m)).native(), mixed);
    EXPECT_EQ(u8string(u32string(m)).native(), mixed);
    EXPECT_EQ(u8string(u32string(m)).length(), 4u);
    EXPECT_TRUE(u8string(u16string()).empty());

    const std::basic_string<unsigned short> lone = {0x41, 0xDC00};
    // The braces matter: with parentheses the statement would declare a new empty u8string named
    // lone and throw nothing.
    EXPECT_THROW(u8string{lone}, utf16::invalid_first_byte);
    const u8string replaced(lone, unicode::policy_replace(0xFFFD));
    EXPECT_EQ(replaced.native(), "A\xEF\xBF\xBD");
    EXPECT_EQ(replaced.length(), 2u);
}

TEST(U8String, CodepageOutput)
{
    const u8string e_acute(L"\x00E9");
    try {
        e_acute.codepage(codepage::us_ascii());
        FAIL() << "U+00E9 written to US-ASCII";
    } catch (const unicode::invalid_codepoint& e) {
        EXPECT_EQ(e.position(), 0u);
    }
    EXPECT_EQ(e_acute.codepage(codepage::us_ascii(), unicode::policy_replace(L'?')), "?");
    // The replacement is written as UTF-8 bytes, not through the target code page, so U+FFFD comes
    // out as three bytes even for US-ASCII.
    EXPECT_EQ(e_acute.codepage(codepage::us_ascii(), unicode::policy_replace(0xFFFD)), "\xEF\xBF\xBD");
    EXPECT_EQ(u8string(L"a\x00E9" L"b").codepage(codepage::us_ascii(), unicode::policy_replace(0x110000)), "ab");
    EXPECT_EQ(u8string(L"a\x00E9" L"b").codepage(codepage::us_ascii(), policy_stop()), "a");
    EXPECT_EQ(u8string(L"a\x00E9").codepage(codepage::iso8859_1()), "a\xE9");
    EXPECT_EQ(u8string(mixed).codepage(codepage::utf8()), mixed);

    // The empty string is included because the refusal must depend on the code page, not on there
    // being something to write.
    for (const u8string& s : {u8string(), u8string(mixed)}) {
        // The casts give both list elements one type, which the braced list needs. The list is
        // built anew for each string, so every pointer is deleted once, at the end of its pass.
        for (const codepage_t* cp : {static_cast<const codepage_t*>(new codepage::utf16()),
                                     static_cast<const codepage_t*>(new codepage::utf32())}) {
            try {
                s.codepage(*cp);
                // ADD_FAILURE lets the pass go on to the delete, where FAIL would return from the
                // test first.
                ADD_FAILURE() << "wrote to " << cp->name();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "u8string::native cannot encode to multi-byte characters");
            }
            delete cp;
        }
    }
}

TEST(U8String, StreamOutputThroughTheCurrentCodePage)
{
    std::ostringstream utf8_out;
    utf8_out << u8string(mixed);
    EXPECT_EQ(utf8_out.str(), mixed);

    ASSERT_TRUE(codepage::system::set(codepage::us_ascii()));
    std::ostringstream ascii_out;
    ascii_out << u8string(L"a\x00E9");
    // The current code page would otherwise stay US-ASCII for the tests that run after this one.
    codepage::system::reset();
    // Stream output does not throw for a character the code page lacks; it writes U+FFFD as UTF-8
    // bytes.
    EXPECT_EQ(ascii_out.str(), "a\xEF\xBF\xBD");
}

// The well-formed code points of bytes, by the decoder with a dropping policy.
std::wstring well_formed(const std::string& bytes)
{
    std::wstring out;
    utf8::decode<wchar_t>(bytes.begin(), bytes.end(), std::back_inserter(out), unicode::policy_replace(0x110000));
    return out;
}

// Reads through the iterators on purpose, so that their stepping and dereferencing are what gets
// compared.
std::wstring code_points(const u8string& s)
{
    std::wstring out;
    for (auto it = s.begin(); it != s.end(); ++it)
        out.push_back(*it);
    return out;
}

TEST(U8String, KeptIllFormedBytesReadOneWay)
{
    // Bytes kept under a replacing policy read as their well-formed
    // sequences, the ones the length counts, whichever way they are reached.
    const struct {
        // Literals are split where a letter from a to f follows an escape, since it would be read
        // as another hex digit.
        const char* bytes;
        const wchar_t* want;
    } cases[] = {
        {"\xC3\x28", L"("},
        {"\x80" "ab", L"ab"},
        {"a\xE2\x82" "b\xC3\xA9", L"ab\x00E9"},
        {"\xF0\x9F\x98" "\xC3\xA9\xFF" "c", L"\x00E9" L"c"},
        {"\xED\xA0\x80" "x\xC0\xAFy", L"xy"},
        {"\xF4\x90\x80\x80\xE2\x82\xAC", L"\x20AC"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\x80\x80\xC3\xA9\xC3\xA9", L"\x00E9\x00E9\x00E9\x00E9\x00E9"},
    };
    for (const auto& c : cases) {
        const u8string s(std::string(c.bytes), unicode::policy_replace(0xFFFD));
        const std::wstring want(c.want);
        SCOPED_TRACE(c.bytes);
        // For a, E2 82, b, C3 A9 the cut-off sequence counts for nothing, so 6 bytes have length 3
        // and index 1 is b.
        ASSERT_EQ(s.length(), want.size());
        EXPECT_EQ(code_points(s), want);
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(s[i], want[i]) << i;
            EXPECT_EQ(code_points(s.substr(i, 2)), want.substr(i, 2)) << i;
        }
    }
}

TEST(U8String, KeptIllFormedBytesAreNeverReadOutside)
{
    // Bytes kept under a replacing policy: every step, index and substring
    // stays inside the bytes, and an iteration from begin() meets end();
    // forward and backward walks, indexing and substrings give the same
    // code points, the well-formed ones.
    static const unsigned char pool[] = {0x41, 0x80, 0xBF, 0xC3, 0xA9, 0xE2, 0x82, 0xF0, 0x9F, 0xF8, 0xFF, 0xED};
    // The fixed seed makes a failing round repeat on every run.
    std::mt19937 rng(7);
    for (int round = 0; round < 1500; ++round) {
        std::string bytes;
        // Each text has 0 to 8 bytes, short enough that sequences are often cut off at the end.
        for (int k = static_cast<int>(rng() % 9); k > 0; --k)
            bytes.push_back(static_cast<char>(pool[rng() % std::size(pool)]));
        std::ostringstream hex;
        for (const unsigned char b : bytes)
            hex << std::hex << int(b) << ' ';
        SCOPED_TRACE("bytes: " + hex.str());

        const u8string s(bytes, unicode::policy_replace(0xFFFD));
        // The range checks below compare iterator addresses with this storage, so s must stay
        // unchanged for the whole round.
        const auto* lo = reinterpret_cast<const unsigned char*>(s.native().data());
        const auto* hi = lo + s.native().size();
        const std::size_t len = s.length();
        std::size_t steps = 0;
        for (auto it = s.begin(); it != s.end(); ++it) {
            // Stops the loop after len steps. An iterator that jumped over end() would otherwise
            // run on past the bytes.
            ASSERT_LE(++steps, len);
            ASSERT_TRUE(it._ptr() >= lo && it._ptr() < hi);
            (void)*it;
        }
        const std::wstring want = well_formed(bytes);
        ASSERT_EQ(len, want.size());
        EXPECT_EQ(code_points(s), want);
        std::wstring backward;
        for (auto it = s.end(); it != s.begin();) {
            --it;
            backward.insert(backward.begin(), *it);
        }
        EXPECT_EQ(backward, want);
        for (std::size_t i = 0; i <= len; ++i) {
            const auto it = s._nearest(i);
            // Position len may sit at hi, one past the last byte. A string without a single
            // well-formed code point is left out of the address check.
            ASSERT_TRUE(len == 0 || (it._ptr() >= lo && it._ptr() <= hi));
            EXPECT_EQ(s[i], i < len ? want[i] : 0) << i;
            for (std::size_t n = 0; n <= len; ++n) {
                const u8string sub = s.substr(i, n);
                // A substring may carry ill-formed bytes along, but no more bytes than the source
                // holds.
                ASSERT_LE(sub.native().size(), bytes.size());
                EXPECT_EQ(code_points(sub), want.substr(std::min(i, len), n)) << i << ", " << n;
            }
        }
    }
}

}  // namespace
