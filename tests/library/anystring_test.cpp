// velmora::anystring_t: every text form becomes one owned u8string before
// the called function runs.
#include "velmora/anystring.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// A value that is not text but has a text form.
struct labelled_t {
    std::string label;
};

}  // namespace

template <>
struct velmora::convertible_to_anystring<labelled_t> {
    using type = void;
    static velmora::u8string convert(const labelled_t& v) { return velmora::u8string("label:" + v.label); }
};

namespace {

using namespace velmora;

int calls = 0;

// Stands for any interface that takes text.
u8string take(const anystring_t& text)
{
    ++calls;
    return *text;
}

TEST(AnyString, EveryFormGivesTheSameText)
{
    const u8string expected(L"\x00E9t\x00E9");
    const std::string bytes = expected.native();
    EXPECT_EQ(take(bytes.c_str()), expected);
    EXPECT_EQ(take(bytes), expected);
    EXPECT_EQ(take(std::wstring(L"\x00E9t\x00E9")), expected);
    EXPECT_EQ(take(expected), expected);
    EXPECT_EQ(take(labelled_t{"x"}), u8string("label:x"));

    const anystring_t wide(std::wstring(1, 0xE9));
    EXPECT_EQ(wide->native(), "\xC3\xA9");
    EXPECT_EQ(wide->length(), 1u);
}

TEST(AnyString, EmptyForms)
{
    for (const anystring_t& a : {anystring_t(), anystring_t(""), anystring_t(std::string())}) {
        EXPECT_TRUE(a->empty());
        EXPECT_EQ(a->length(), 0u);
    }
}

TEST(AnyString, CopiesTheCachedLengthOfAU8string)
{
    // A deferred length stays deferred: the copy counts nothing.
    const u8string deferred(u8string::npos, std::string("ab"));
    const anystring_t a(deferred);
    EXPECT_TRUE(a->_lengthDeferred());
    EXPECT_EQ(a->length(), 2u);
}

TEST(AnyString, IllFormedTextThrowsBeforeTheCall)
{
    calls = 0;
    const std::string bad = "\xC3\x28";
    try {
        take(bad);
        FAIL() << "C3 28 accepted";
    } catch (const utf8::invalid_byte& e) {
        EXPECT_EQ(e.position(), 1u);
    }
    EXPECT_THROW(take(bad.c_str()), utf8::invalid_byte);
    EXPECT_THROW(take(std::wstring(1, static_cast<wchar_t>(0xD800))), utf8::disallowed_surrogate_pair_byte);
    EXPECT_EQ(calls, 0);

    // With a replacing policy, UTF-8 is kept as it is and wide text repaired.
    const anystring_t kept(bad, unicode::policy_replace(0xFFFD));
    EXPECT_EQ(kept->native(), bad);
    const anystring_t repaired(std::wstring{L'a', static_cast<wchar_t>(0xD800)}, unicode::policy_replace(0xFFFD));
    EXPECT_EQ(repaired->native(), "a\xEF\xBF\xBD");
}

}  // namespace
