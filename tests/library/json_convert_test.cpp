// Conversions of JSON values to text, Boolean, integers and reals, and the
// generic number's helpers.
#include <velmora/json.h>

#include <gtest/gtest.h>

#include "json_fixtures.h"

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

using velmora::json_t;
using velmora::u8string;
namespace json = velmora::json;

namespace {

using jsontest::huge;
using jsontest::real;

using jsontest::arr;

// Passes no default, so a NoValue row comes back as empty text; the form that takes a default is
// checked apart from the table.
std::string text(json_t const& v) { return v.asString().native(); }

// Static storage keeps the address valid for each value built from it. Only a non-null address
// matters here: the raw rows expect 1 or true from it, while a null raw pointer reads as "0".
int const raw_cell = 0;
json_t raw_with_pointer() { return json_t(json::Pointer(const_cast<int*>(&raw_cell), 0, false)); }

}  // namespace

// The fallback passed is 7, a number no row holds, so an expected 7 means the conversion was
// refused and any other number came from the value.
TEST(JsonConvert, SignedIntegers) {
    struct row {
        char const* what;
        json_t v;
        long long expect;
    };
    double const nan = std::nan("");
    // Text must be a whole integer: "-0012" gives -12, but a plus sign, a space, a fraction or
    // trailing letters give the fallback. The limits are exact: 2^63 - 1 and -2^63 convert, one
    // step beyond either does not. Reals lose their fraction toward zero, so -2.9 gives -2. An
    // array converts through its first element, yet [NoValue] gives 0 where a bare NoValue gives
    // the fallback.
    row const rows[] = {
        {"NoValue", json_t(json::NoValue), 7},
        {"Null", json_t(json::Null), 0},
        {"[]", json_t(json::EmptyArray), 0},
        {"{}", json_t(json::EmptyObject), 0},
        {"[NoValue]", arr({json_t(json::NoValue)}), 0},
        {"true", json_t(true), 1},
        {"\"12\"", json_t("12"), 12},
        {"\"-0012\"", json_t("-0012"), -12},
        {"\"12abc\"", json_t("12abc"), 7},
        {"\"+12\"", json_t("+12"), 7},
        {"\"1e3\"", json_t("1e3"), 7},
        {"\"12.0\"", json_t("12.0"), 7},
        {"\" 12\"", json_t(" 12"), 7},
        {"\"-\"", json_t("-"), 7},
        {"\"\"", json_t(""), 7},
        {"\"9223372036854775807\"", json_t("9223372036854775807"), 9223372036854775807LL},
        {"\"-9223372036854775808\"", json_t("-9223372036854775808"), std::numeric_limits<long long>::min()},
        {"\"9223372036854775808\"", json_t("9223372036854775808"), 7},
        {"\"-9223372036854775809\"", json_t("-9223372036854775809"), 7},
        {"huge 10^19", huge("10000000000000000000"), 7},
        {"2.9", json_t(2.9), 2},
        {"-2.9", json_t(-2.9), -2},
        {"NaN", json_t(nan), 7},
        {"1e19", json_t(1e19), 7},
        {"2^63", json_t(9223372036854775808.0), 7},
        {"[42, 1]", arr({42, 1}), 42},
        {"[\"x\"]", arr({json_t("x")}), 7},
        {"raw", raw_with_pointer(), 1},
    };
    // The row's label is streamed so that a failure names the value, since all rows share this one
    // line.
    for (row const& r : rows) EXPECT_EQ(r.v.asInteger(7), r.expect) << r.what;
    EXPECT_FALSE(json_t(json::NoValue).asIntOrNone<long long>());
    EXPECT_EQ(json_t(-5).asIntOr<long>(7), -5L);
}

TEST(JsonConvert, UnsignedAndNarrowIntegers) {
    // Unsigned targets accept one leading plus, which the signed conversion refuses; "++1" is
    // still refused.
    EXPECT_EQ(json_t("+12").asIntOr<unsigned long>(7), 12u);
    EXPECT_EQ(json_t("-12").asIntOr<unsigned long>(7), 7u);
    EXPECT_EQ(json_t(-1).asIntOr<unsigned long>(7), 7u);
    EXPECT_EQ(json_t("18446744073709551615").asIntOr<unsigned long>(7), 18446744073709551615UL);
    EXPECT_EQ(json_t("18446744073709551616").asIntOr<unsigned long>(7), 7u);
    EXPECT_EQ(json_t("++1").asIntOr<unsigned long>(7), 7u);
    // 10^19 lies between 2^63 - 1 (about 9.2e18) and 2^64 - 1 (about 1.8e19), so the same huge
    // value fits unsigned long but yields nothing for long long.
    EXPECT_EQ(huge("10000000000000000000").asIntOr<unsigned long>(7), 10000000000000000000UL);
    EXPECT_FALSE(huge("10000000000000000000").asIntOrNone<long long>());
    // 2^32 is one past the range and must give the fallback; wrapping would give 0.
    EXPECT_EQ(json_t(4294967296LL).asIntOr<unsigned int>(7), 7u);
    EXPECT_EQ(json_t(4294967295LL).asIntOr<unsigned int>(7), 4294967295u);
    EXPECT_EQ(json_t(1.8e19).asIntOr<unsigned long>(7), 18000000000000000000UL);
    // A negative real is refused even though dropping its fraction would leave 0.
    EXPECT_EQ(json_t(-0.5).asIntOr<unsigned long>(7), 7u);
    EXPECT_EQ(json_t(3000000000LL).asIntOr<int>(7), 7);
}

// The fallback is -1.0, so that result marks a refused conversion.
TEST(JsonConvert, Reals) {
    struct row {
        char const* what;
        json_t v;
        double expect;
    };
    // Unlike asInteger, asReal takes the leading number of a text: "12abc" gives 12. A bare "abc"
    // gives the fallback, but an array holding it gives 0.0.
    row const rows[] = {
        {"NoValue", json_t(json::NoValue), -1.0},
        {"Null", json_t(json::Null), 0.0},
        {"true", json_t(true), 1.0},
        {"3", json_t(3), 3.0},
        {"\"12abc\"", json_t("12abc"), 12.0},
        {"\"-1.5e2\"", json_t("-1.5e2"), -150.0},
        {"\"abc\"", json_t("abc"), -1.0},
        {"\"\"", json_t(""), -1.0},
        {"huge", huge("123456789012345678901"), 1.23456789012345e20},
        {"negative huge", huge("-123456789012345678901"), -1.23456789012345e20},
        // Beyond the double range: the largest double of that sign.
        {"huge of 400 digits", huge(std::string(400, '9').c_str()), std::numeric_limits<double>::max()},
        {"negative huge of 400 digits", huge(("-" + std::string(400, '9')).c_str()), -std::numeric_limits<double>::max()},
        {"[\"abc\"]", arr({json_t("abc")}), 0.0},
        {"[]", json_t(json::EmptyArray), 0.0},
        {"raw", raw_with_pointer(), 1.0},
    };
    // The comparison is exact, with no tolerance, so even a last-bit difference in a huge value's
    // conversion fails.
    for (row const& r : rows) EXPECT_EQ(r.v.asReal(-1.0), r.expect) << r.what;
    EXPECT_THROW(json_t(json::NoValue).asRealOrThrow(), std::bad_cast);
    EXPECT_THROW(json_t("x").asRealOrThrow(), std::bad_cast);
    EXPECT_EQ(json_t(0.25).asRealOrThrow(), 0.25);
}

TEST(JsonConvert, Text) {
    struct row {
        char const* what;
        json_t v;
        char const* expect;
    };
    // Arrays and objects are written as their first value. In [NoValue, 5] that is the NoValue, so
    // the text is empty and 5 is not reached. For the object, key order decides: a comes before b
    // although b was added first, giving "1".
    row const rows[] = {
        {"Null", json_t(json::Null), ""},
        {"NoValue", json_t(json::NoValue), ""},
        {"0.1", json_t(0.1), "0.1"},
        {"1/3", json_t(1.0 / 3.0), "0.3333333333333333"},
        {"1e100", json_t(1e100), "1e+100"},
        {"true", json_t(true), "1"},
        {"false", json_t(false), "0"},
        {"-42", json_t(-42), "-42"},
        {"huge", huge("-123456789012345678901"), "-123456789012345678901"},
        {"[NoValue, 5]", arr({json_t(json::NoValue), 5}), ""},
        {"[7, 8]", arr({7, 8}), "7"},
        {"{b:2, a:1}", json::initObject("b", 2)("a", 1), "1"},
        {"raw", raw_with_pointer(), "1"},
        {"null raw", json_t(json::Pointer(nullptr, 0, false)), "0"},
    };
    for (row const& r : rows) EXPECT_EQ(text(r.v), r.expect) << r.what;
    // Null counts as a value with empty text, so only NoValue takes the default here.
    EXPECT_EQ(json_t(json::NoValue).asString("d").native(), "d");
    EXPECT_EQ(json_t(json::Null).asString("d").native(), "");
}

TEST(JsonConvert, Booleans) {
    struct row {
        char const* what;
        json_t v;
        bool expect;
    };
    // The fallback is true, so each false row must come from the value itself. Text "0" and "" are
    // false, other listed texts true. real(0.0) is needed to test the real kind, as json_t(0.0)
    // would hold an integer.
    row const rows[] = {
        {"NoValue", json_t(json::NoValue), true},
        {"Null", json_t(json::Null), false},
        {"\"0\"", json_t("0"), false},
        {"\"1\"", json_t("1"), true},
        {"\"\"", json_t(""), false},
        {"\"true\"", json_t("true"), true},
        {"[0]", arr({0}), false},
        {"[]", json_t(json::EmptyArray), false},
        {"0.0", real(0.0), false},
        {"NaN", json_t(std::nan("")), true},
        {"huge", huge("10000000000000000000"), true},
        {"raw", raw_with_pointer(), true},
        {"-3", json_t(-3), true},
    };
    for (row const& r : rows) EXPECT_EQ(r.v.asBool(true), r.expect) << r.what;
}

TEST(JsonConvert, GenericNumbers) {
    using json::detail::genericnumber_t;
    // Digits past the fifteenth count as zeros and are not rounded: 123456789012345|678901 gives
    // 1.23456789012345e20, where rounding would end in 346.
    EXPECT_EQ(genericnumber_t::huge_to_real(u8string("123456789012345678901")), 1.23456789012345e20);
    EXPECT_EQ(genericnumber_t::huge_to_real(u8string("123")), 123.0);
    genericnumber_t n;
    EXPECT_TRUE(n.set(u8string("12abc")));
    // ASSERT stops the test here, because the next check dereferences the result.
    ASSERT_TRUE(n.isInteger());
    EXPECT_EQ(*n.isInteger(), 12);
    EXPECT_EQ(n.toReal(), 12.0);
    genericnumber_t r;
    EXPECT_TRUE(r.set(u8string("2.5")));
    EXPECT_TRUE(r.isReal());
    EXPECT_EQ(r.toReal(), 2.5);
    genericnumber_t h;
    EXPECT_TRUE(h.set(u8string("99999999999999999999")));
    // Twenty nines exceed 2^64 - 1, so the number is neither integer nor real and keeps its digits
    // as text.
    EXPECT_FALSE(h.isInteger() || h.isReal());
    EXPECT_EQ(h.toHuge().native(), "99999999999999999999");
    // Fifteen nines are kept and five zeros follow; rounding would have given 1e20.
    EXPECT_EQ(h.toReal(), 99999999999999900000.0);
    genericnumber_t bad;
    EXPECT_FALSE(bad.set(u8string("x")));
}

TEST(JsonConvert, IntegerScan) {
    using json::detail::string_to_int;
    // min holds only the magnitude; the sign is the third argument. The same digits therefore fit
    // when it is true and overflow when it is false.
    std::string const max = "9223372036854775807", min = "9223372036854775808";
    EXPECT_EQ(*string_to_int<long long>(max.begin(), max.end(), false), 9223372036854775807LL);
    EXPECT_EQ(*string_to_int<long long>(min.begin(), min.end(), true), std::numeric_limits<long long>::min());
    EXPECT_FALSE(string_to_int<long long>(min.begin(), min.end(), false));
    // Leading zeros must not count toward overflow, so a check on the number of digits alone would
    // wrongly refuse this 1.
    std::string const zeros = "0000000000000000000000001";
    EXPECT_EQ(*string_to_int<long long>(zeros.begin(), zeros.end(), false), 1);
    std::string const umax = "18446744073709551615", uover = "18446744073709551616";
    EXPECT_EQ(*string_to_int<unsigned long>(umax.begin(), umax.end(), false), 18446744073709551615UL);
    EXPECT_FALSE(string_to_int<unsigned long>(uover.begin(), uover.end(), false));
    std::string const empty;
    // An empty run of digits scans as 0, so a caller of the iterator form must itself reject text
    // without digits, as the u8string form does for "-".
    EXPECT_EQ(*string_to_int<long>(empty.begin(), empty.end(), false), 0);
    std::wstring const wide = L"-12";
    // This form reads the sign from the text instead of taking it as an argument.
    EXPECT_EQ(*string_to_int(u8string(wide)), -12);
    EXPECT_FALSE(string_to_int(u8string("-")));
}
