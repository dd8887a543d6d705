/*
 * Checks case-insensitive comparison, lower-casing, trimming and line reading, on byte strings and
 * on Unicode text. One table of rows serves both comparison tests, and the inputs on which the two
 * forms differ stand in the tests themselves. The narrow line tests go through lines_of, which
 * reads until getline gives no value. One test changes the C locale of the whole process and has
 * to put it back for those that follow.
 */
#include "velmora/textutil.h"

#include <clocale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct compare_row_t {
    const char* a;
    const char* b;
    // Compared for equality, so icompare must return exactly -1, 0 or 1, not just a value of the
    // right sign.
    int expected;
};

// Cases where the byte form and the code-point form agree.
const compare_row_t cCommonRows[] = {
    {"abc", "ABC", 0},
    {"abc", "abd", -1},
    {"ab", "abc", -1},
    {"abc", "ab", 1},
    {"", "", 0},
    {"", "a", -1},
    {"Content-Length", "content-length", 0},
    {"[", "A", -1},  // folded first: '[' (0x5B) against 'a' (0x61)
    {"Zeta", "alpha", 1},
};

TEST(TextUtil, CompareBytes) {
    for (const auto& r : cCommonRows) {
        SCOPED_TRACE(testing::Message() << r.a << " vs " << r.b);
        EXPECT_EQ(velmora::icompare(std::string(r.a), std::string(r.b)), r.expected);
        EXPECT_EQ(velmora::icompare(std::string(r.a), r.b), r.expected);
        EXPECT_EQ(velmora::iequals(std::string(r.a), std::string(r.b)), r.expected == 0);
        EXPECT_EQ(velmora::iless(std::string(r.a), std::string(r.b)), r.expected < 0);
    }
    // Bytes 0x80 and above are negative: they sort before ASCII and never fold.
    EXPECT_EQ(velmora::icompare(std::string("\xc3\xa9"), std::string("a")), -1);
    // As a signed char '\xff' is -1, below 'a' at 97.
    EXPECT_EQ(velmora::icompare(std::string("a"), std::string("\xff")), 1);
    // The two letters differ only in their second byte, 0x89 against 0xA9, and the byte form folds
    // neither.
    EXPECT_NE(velmora::icompare(std::string("\xc3\x89"), std::string("\xc3\xa9")), 0);
    EXPECT_TRUE(velmora::iequals(std::string("Content-Length"), "content-length"));
}

TEST(TextUtil, CompareCodePoints) {
    for (const auto& r : cCommonRows) {
        SCOPED_TRACE(testing::Message() << r.a << " vs " << r.b);
        velmora::u8string a(r.a), b(r.b);
        EXPECT_EQ(velmora::icompare(a, b), r.expected);
        EXPECT_EQ(velmora::iequals(a, b), r.expected == 0);
        EXPECT_EQ(velmora::iless(a, b), r.expected < 0);
    }
    // Code points compare by value: U+00E9 is above 'a', unlike its bytes.
    EXPECT_EQ(velmora::icompare(velmora::u8string("\xc3\xa9"), velmora::u8string("a")), 1);
    // The first letters fold to the same value, so U+20AC against U+1F600 decides.
    EXPECT_EQ(velmora::icompare(velmora::u8string("a\xe2\x82\xac"), velmora::u8string("A\xf0\x9f\x98\x80")),
              -1);
}

// The code-point form follows the C locale's wide lower-casing.
TEST(TextUtil, CompareCodePointsFollowsLocale) {
    const velmora::u8string upper("\xc3\x89t\xc3\x89"), lower("\xc3\xa9t\xc3\xa9");  // ÉTÉ / été
    // The name is copied because a later setlocale call may overwrite the storage the pointer
    // refers to.
    std::string saved = std::setlocale(LC_CTYPE, nullptr);
    EXPECT_NE(velmora::icompare(upper, lower), 0) << "in locale " << saved;
    // A failed setlocale changes nothing, so the skip leaves the locale as it was.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    EXPECT_EQ(velmora::icompare(upper, lower), 0);
    // The check above is an EXPECT, not an ASSERT, so that this line is reached even when it
    // fails.
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(TextUtil, CaseInsensitiveMap) {
    std::map<std::string, int, velmora::functors::iless> headers;
    headers["Content-Type"] = 1;
    // This finds the entry made under the other spelling and changes its value to 2; the key keeps
    // its first spelling.
    headers["content-type"] = 2;
    headers["Accept"] = 3;
    EXPECT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers.at("CONTENT-TYPE"), 2);
    EXPECT_EQ(headers.begin()->first, "Accept");
}

TEST(TextUtil, Tolower) {
    EXPECT_EQ(velmora::tolower('A'), 'a');
    EXPECT_EQ(velmora::tolower('z'), 'z');
    EXPECT_EQ(velmora::tolower('['), '[');
    EXPECT_EQ(velmora::tolower('\xc4'), '\xc4');
    // The literal is split because a hex escape takes in every hex digit that follows: "\x84BC"
    // would be read as one escape.
    EXPECT_EQ(velmora::tolower(std::string("\xc3\x84"
                                           "BC-xY")),
              "\xc3\x84"
              "bc-xy");
    // Only A to Z change here, even in wide text, unlike the locale-dependent folding in the
    // code-point comparison.
    EXPECT_EQ(velmora::tolower(std::wstring(L"\u00c4BC\u0130Z")), L"\u00c4bc\u0130z");
    EXPECT_EQ(velmora::tolower(std::string()), "");
}

TEST(TextUtil, Trim) {
    struct row_t {
        std::string in, out;
    };
    const row_t rows[] = {
        {" \t\r\n \n", ""},
        {" a b ", "a b"},
        {"", ""},
        {"x", "x"},
        {"\tkey: value\r\n", "key: value"},
        {"\va\v", "\va\v"},  // only four spaces count
        {std::string("\0a\0", 3), std::string("\0a\0", 3)},
    };
    // PrintToString makes tabs, line ends and zero bytes readable in a failure message.
    for (const auto& r : rows) EXPECT_EQ(velmora::trim(r.in), r.out) << testing::PrintToString(r.in);
}

// Form 0 uses the defaults, which end a line at '\n' and drop '\r'. Form 1 ends it at ';' and
// keeps '\r', and form 2 names both characters of the default behaviour.
std::vector<std::string> lines_of(const std::string& text, int form) {
    std::istringstream in(text);
    std::vector<std::string> out;
    // The bound turns a getline that never ends into a failure instead of a hang. One round goes
    // to the final empty answer, so a text may have at most 19 lines.
    for (int guard = 0; guard < 20; ++guard) {
        auto line = form == 0   ? velmora::getline(in)
                    : form == 1 ? velmora::getline(in, ';')
                                : velmora::getline(in, '\n', '\r');
        // Only a missing value ends the loop; an empty line is a value and is kept, as "\n\n"
        // shows with its two lines.
        if (!line) return out;
        out.push_back(*line);
    }
    ADD_FAILURE() << "no end";
    return out;
}

TEST(TextUtil, GetlineNarrow) {
    using lines = std::vector<std::string>;
    EXPECT_EQ(lines_of("one\r\ntwo", 0), (lines{"one", "two"}));
    EXPECT_EQ(lines_of("a\rb\n", 0), (lines{"ab"}));
    EXPECT_EQ(lines_of("\n\n", 0), (lines{"", ""}));
    EXPECT_EQ(lines_of("", 0), lines{});
    EXPECT_EQ(lines_of("a\r;b", 1), (lines{"a\r", "b"}));
    EXPECT_EQ(lines_of("x\r\ny\r\n", 2), (lines{"x", "y"}));

    std::istringstream bad("abc");
    // A stream that has already failed gives no line, although characters are waiting in it.
    bad.setstate(std::ios_base::failbit);
    EXPECT_FALSE(velmora::getline(bad));

    // After the last line the stream reports the end as get() left it.
    std::istringstream in("last");
    EXPECT_EQ(*velmora::getline(in), "last");
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(velmora::getline(in));
}

TEST(TextUtil, GetlineWide) {
    // Three reads with different delimiters share this stream: up to the line end, up to ';', then
    // to the end with each 'x' dropped, which leaves "ay" of "xaxy".
    std::wistringstream in(L"\u00e9t\u00e9\r\n\U0001F600;xaxy");
    auto first = velmora::getline(in);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->native(), "\xc3\xa9t\xc3\xa9");
    // The length counts code points, three here, where the UTF-8 form has five bytes.
    EXPECT_EQ(first->length(), 3u);
    auto second = velmora::getline(in, L';');
    ASSERT_TRUE(second);
    EXPECT_EQ(second->native(), "\xf0\x9f\x98\x80");
    auto third = velmora::getline(in, L'\n', L'x');
    ASSERT_TRUE(third);
    EXPECT_EQ(third->native(), "ay");
    EXPECT_FALSE(velmora::getline(in));

    // A lone surrogate has no UTF-8 form, so the conversion must throw rather than return a line.
    std::wstring surrogate(1, static_cast<wchar_t>(0xD800));
    std::wistringstream badin(surrogate + L"\n");
    EXPECT_THROW(velmora::getline(badin), velmora::unicode::conversion_error);
}

}  // namespace
