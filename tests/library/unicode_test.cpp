// Error policies, conversion errors, toss and the code-point validity test.
#include "velmora/unicode.h"

#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "velmora/u8string.h"
#include "velmora/utf8.h"

namespace {

using namespace velmora;

// Answers nothing: the conversion stops without an exception.
class policy_stop : public unicode::policy {
public:
    boost::optional<wchar_t> _on_error(const base_e&) const override { return boost::none; }
};

// Returns what was written once the decoder comes back. When the policy throws, the partial output
// is lost with the local string, so a test that needs it must call the decoder directly.
std::wstring decode_all(const std::string& bytes, const unicode::policy& pol)
{
    std::wstring out;
    utf8::decode<wchar_t>(bytes.begin(), bytes.end(), std::back_inserter(out), pol);
    return out;
}

TEST(UnicodeValid, ScalarValuesOnly)
{
    // The values sit on both sides of each border. 1D800 and 1DFFF share their low sixteen bits
    // with surrogates yet are valid, so a check that masks off the upper bits would fail here.
    const struct {
        long long value;
        bool valid;
    } cases[] = {
        {-1, false},      {0, true},        {0xD7FF, true},      {0xD800, false},  {0xDFFF, false},
        {0xE000, true},   {0x1D800, true},  {0x1DFFF, true},     {0x10FFFF, true}, {0x110000, false},
        {0x7FFFFFFF, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicode::valid(static_cast<wchar_t>(c.value)), c.valid) << "value " << std::hex << c.value;
    // Read as a signed value of its own type.
    EXPECT_FALSE(unicode::valid(static_cast<unsigned int>(0xFFFFFFFFu)));
    // In sixteen bits FFFF reads as -1 and is refused like the -1 in the table.
    EXPECT_FALSE(unicode::valid(static_cast<unsigned short>(0xFFFF)));
}

// Catches by reference to the common base, so typeid sees the class that was really thrown and
// would show a copy cut down to a base. E must be constructible from a position alone.
template <class E>
void expect_error(unsigned long pos, const char* message)
{
    SCOPED_TRACE(typeid(E).name());
    try {
        toss<E>(E(pos));
        FAIL() << "toss returned";
    } catch (const std::runtime_error& caught) {
        // The exception keeps its own class, under the common bases.
        EXPECT_TRUE(typeid(caught) == typeid(E));
        const auto* conv = dynamic_cast<const unicode::conversion_error*>(&caught);
        // Must stop the function on failure, because the next line reads through the pointer.
        ASSERT_NE(conv, nullptr);
        EXPECT_EQ(conv->position(), pos);
        EXPECT_STREQ(caught.what(), message);
    }
}

TEST(UnicodeErrors, ClassesMessagesAndPositions)
{
    expect_error<unicode::invalid_codepoint>(3, "invalid unicode codepoint");
    expect_error<unicode::will_not_fit>(4, "value too large for container");
    expect_error<utf8::invalid_byte>(5, "invalid UTF-8 byte sequence");
    expect_error<utf8::premature_end>(6, "premature end of input while decoding UTF-8 sequence");
    expect_error<utf8::overlong_sequence>(7, "overlong UTF-8 sequence");
    expect_error<utf8::disallowed_surrogate_pair_byte>(
        8, "disallowed UTF-8 value (leading byte of UTF-16 surrogate pair)");
    expect_error<utf16::invalid_first_byte>(9, "invalid value, can only appear as second byte of surrogate pair");
    expect_error<utf16::premature_end>(10, "premature end of input while decoding UTF-16 surrogate pair");
    expect_error<utf16::invalid_second_byte>(11, "invalid second byte in UTF-16 surrogate pair");

    // The base class takes its message as an argument, unlike the derived errors above, which
    // supply their own.
    const unicode::conversion_error base(0, "no known system-default conversion class");
    EXPECT_STREQ(base.what(), "no known system-default conversion class");
    EXPECT_EQ(base.position(), 0u);
}

TEST(UnicodeToss, ThrowsTheNamedClassNotTheDynamicOne)
{
    const utf8::invalid_byte err(2);
    const unicode::conversion_error& as_base = err;
    try {
        // The argument refers to an invalid_byte, but the class named in the template decides what
        // is thrown: a plain runtime_error that keeps the message and loses the position. The
        // conversion_error handler has to stand first, since the runtime_error one would catch
        // that too.
        toss<std::runtime_error>(as_base);
    } catch (const unicode::conversion_error&) {
        FAIL() << "the copy should be a plain runtime_error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(typeid(e) == typeid(std::runtime_error));
        EXPECT_STREQ(e.what(), "invalid UTF-8 byte sequence");
    }
    EXPECT_THROW(toss<std::logic_error>(std::logic_error("x")), std::logic_error);
}

TEST(UnicodePolicy, DefaultThrowsAndKeepsEarlierOutput)
{
    const std::string input = "A\xFF";
    std::wstring out;
    try {
        utf8::decode<wchar_t>(input.begin(), input.end(), std::back_inserter(out), unicode::policy());
        FAIL() << "no exception for A FF";
    } catch (const utf8::invalid_byte& e) {
        EXPECT_EQ(e.position(), 1u);
        EXPECT_STREQ(e.what(), "invalid UTF-8 byte sequence");
    }
    // The A was written before the decoder met FF, and the exception does not take it back.
    EXPECT_EQ(out, L"A");
}

TEST(UnicodePolicy, ReplaceDropAndStop)
{
    // Two faults: 80 is a continuation byte with no lead before it, and C3 is a lead byte cut off
    // by the end of the input.
    const std::string input = "A\x80" "B\xC3";
    EXPECT_EQ(decode_all(input, unicode::policy_replace(0xFFFD)), L"A\xFFFD" L"B\xFFFD");
    // 110000, one past the last code point, tells policy_replace to write nothing and carry on.
    EXPECT_EQ(decode_all(input, unicode::policy_replace(0x110000)), L"AB");
    EXPECT_EQ(decode_all(input, policy_stop()), L"A");

    // The encoder receives a replacement as UTF-8 bytes.
    const std::wstring points = {L'A', static_cast<wchar_t>(0xD800)};
    std::string bytes;
    utf8::encode(points.begin(), points.end(), std::back_inserter(bytes), unicode::policy_replace(0xFFFD));
    EXPECT_EQ(bytes, "A\xEF\xBF\xBD");
}

TEST(UnicodePolicy, UnencodableReplacementThrowsItsOwnError)
{
    const std::string input = "\x80";
    try {
        // The error thrown describes the replacement, a surrogate, and not the stray byte 80, but
        // its position is still that of the byte that needed replacing.
        decode_all(input, unicode::policy_replace(0xD800));
        FAIL() << "replacement D800 accepted";
    } catch (const utf8::disallowed_surrogate_pair_byte& e) {
        EXPECT_EQ(e.position(), 0u);
    }
    // 110001 lies just above the value that means drop, so it is an error and not a second way to
    // drop.
    for (const long long bad : {-1LL, 0x110001LL}) {
        SCOPED_TRACE(bad);
        try {
            decode_all(input, unicode::policy_replace(static_cast<wchar_t>(bad)));
            FAIL() << "replacement accepted";
        } catch (const unicode::invalid_codepoint& e) {
            EXPECT_EQ(e.position(), 0u);
        }
    }
}

TEST(UnicodePolicy, NativeFormWritesCodeUnitsOfTheStringClass)
{
    // Through a discarding iterator a replacement vanishes; through a
    // back-inserter it lands after what was already there.
    const unicode::policy_replace pol(0x20AC);
    const utf8::overlong_sequence err(0);
    std::string out = "x";
    EXPECT_TRUE(pol.on_error<u8string>(std::back_inserter(out), err));
    EXPECT_EQ(out, "x\xE2\x82\xAC");
    EXPECT_TRUE(pol.on_error<u8string>(detail::null_output_iterator<wchar_t>(), err));

    std::vector<wchar_t> points;
    // The extra wchar_t argument selects code points as the output form, so 20AC arrives as one
    // element instead of the three bytes above.
    EXPECT_TRUE(pol.on_error<u8string>(std::back_inserter(points), err, wchar_t()));
    EXPECT_EQ(points, std::vector<wchar_t>{0x20AC});
}

TEST(UnicodeIterators, CstringAdapterAndNullOutput)
{
    const wchar_t empty[] = {0};
    const detail::cstring_adapter<wchar_t> none(empty);
    EXPECT_TRUE(none.begin() == none.end());

    const wchar_t two[] = {L'a', L'b', 0};
    const detail::cstring_adapter<wchar_t> ab(two);
    EXPECT_EQ(std::wstring(ab.begin(), ab.end()), L"ab");

    const unsigned short units[] = {0x41, 0xD800, 0};
    const detail::cstring_adapter<unsigned short> u(units);
    // The adapter only looks for the terminating 0 and decodes nothing, so a lone surrogate counts
    // as a unit like any other.
    EXPECT_EQ(std::distance(u.begin(), u.end()), 2);

    // Writing and advancing must work for any number of steps, as no storage stands behind the
    // iterator.
    detail::null_output_iterator<wchar_t> sink;
    for (int i = 0; i < 1000; ++i) {
        *sink = static_cast<wchar_t>(i);
        ++sink;
    }
    *sink++ = L'x';
}

}  // namespace
