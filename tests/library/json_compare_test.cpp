// The loose, total comparison of JSON values across kinds and the huge
// integer rules.
#include <velmora/json.h>

#include <gtest/gtest.h>

#include "json_fixtures.h"

#include <cmath>
#include <string>
#include <vector>

using velmora::json_t;
using velmora::u8string;
namespace json = velmora::json;

namespace {

using jsontest::huge;
using jsontest::real;

using jsontest::arr;

// Reduces a result to -1, 0 or 1, so the checks depend on its sign and not its size: for -7 it
// yields 0 - 1 = -1.
int sgn(int v) { return (v > 0) - (v < 0); }

struct row {
    char const* what;
    json_t a;
    json_t b;
    int expect;  // sign of a.compare(b)
};

// Runs each row in both directions, so a pair needs listing only once. NaN does not fit here: the
// NaN test below asserts only that the result is nonzero, not that swapping the operands flips its
// sign.
void check(std::vector<row> const& rows) {
    for (row const& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(sgn(r.a.compare(r.b)), r.expect);
        // A row expecting 1 must give -1 when swapped; a row expecting 0 must give 0 both ways.
        EXPECT_EQ(sgn(r.b.compare(r.a)), -r.expect);
        EXPECT_EQ(r.a == r.b, r.expect == 0);
        EXPECT_EQ(r.a != r.b, r.expect != 0);
    }
}

// Only its address matters, as a non-null pointer; the value is not read here.
int const cell = 0;

}  // namespace

// Equality here is not transitive. Null equals false and false equals "0", yet the order test
// below puts Null before "0". Likewise [] equals Null but sorts before false and "". Don't derive
// a new row by chaining existing ones.
TEST(JsonCompare, EqualAcrossKinds) {
    json_t const null(json::Null);
    check({
        {"Null, false", null, json_t(false), 0},
        {"Null, 0", null, json_t(0), 0},
        {"Null, 0.0", null, real(0.0), 0},
        {"Null, \"\"", null, json_t(""), 0},
        {"Null, []", null, json_t(json::EmptyArray), 0},
        {"Null, {}", null, json_t(json::EmptyObject), 0},
        {"true, 1", json_t(true), json_t(1), 0},
        {"1, 1.0 real", json_t(1), real(1.0), 0},
        {"12, \"12\"", json_t(12), json_t("12"), 0},
        {"false, \"0\"", json_t(false), json_t("0"), 0},
        {"[5], 5", arr({5}), json_t(5), 0},
        {"{a:5}, 5", json::initObject("a", 5), json_t(5), 0},
        {"{a:1,b:2}, [1,2]", json::initObject("a", 1)("b", 2), arr({1, 2}), 0},
        {"NoValue, NoValue", json_t(json::NoValue), json_t(json::NoValue), 0},
        {"huge 10^19, 1e19", huge("10000000000000000000"), json_t(1e19), 0},
        {"huge, same huge", huge("-10000000000000000000"), huge("-10000000000000000000"), 0},
        {"0.5, \"0.5\"", json_t(0.5), json_t("0.5"), 0},
        // NoValue members are not written, and take no part.
        {"{a:novalue}, {}", json::initObject("a", json::NoValue), json_t(json::EmptyObject), 0},
        {"{a:novalue,b:1}, {b:1}", json::initObject("a", json::NoValue)("b", 1), json::initObject("b", 1), 0},
        {"{a:1,b:novalue}, {a:1,c:novalue}", json::initObject("a", 1)("b", json::NoValue),
         json::initObject("a", 1)("c", json::NoValue), 0},
        {"{a:novalue}, Null", json::initObject("a", json::NoValue), null, 0},
        {"{a:novalue,b:5}, 5", json::initObject("a", json::NoValue)("b", 5), json_t(5), 0},
        {"{a:novalue,b:1,c:2}, [1,2]", json::initObject("a", json::NoValue)("b", 1)("c", 2), arr({1, 2}), 0},
    });
}

// A number meets a string as text: 1.5 is a prefix of "1.50" and so comes first, and "-5" beats -4
// because '5' follows '4'. Between objects a differing key decides before its value, so b:2
// precedes c:0. Non-ASCII bytes must count as unsigned: 0xC3 is 195, above 'z' at 122, but would
// be negative as a signed char. The lowest 64-bit integer is written as a subtraction because
// 9223372036854775808 does not fit in a long long.
TEST(JsonCompare, OrderAcrossKinds) {
    json_t const null(json::Null), none(json::NoValue);
    check({
        {"Null < \"0\"", null, json_t("0"), -1},
        {"1.5 < \"1.50\"", json_t(1.5), json_t("1.50"), -1},
        {"NoValue < Null", none, null, -1},
        {"NoValue < false", none, json_t(false), -1},
        {"NoValue < 0", none, json_t(0), -1},
        {"NoValue < \"\"", none, json_t(""), -1},
        {"NoValue < []", none, json_t(json::EmptyArray), -1},
        {"[5,6] > 5", arr({5, 6}), json_t(5), 1},
        {"[] < false", json_t(json::EmptyArray), json_t(false), -1},
        {"[] < \"\"", json_t(json::EmptyArray), json_t(""), -1},
        {"[1] > Null", arr({1}), null, 1},
        {"[a,b] < [a,c]", arr({"a", "b"}), arr({"a", "c"}), -1},
        {"[a,b] > [a]", arr({"a", "b"}), arr({"a"}), 1},
        {"{a:1,b:2} < {a:1,c:0}", json::initObject("a", 1)("b", 2), json::initObject("a", 1)("c", 0), -1},
        {"{a:1,b:2} > {a:1}", json::initObject("a", 1)("b", 2), json::initObject("a", 1), 1},
        {"{a9:1} < {a10:1}", json::initObject("a9", 1), json::initObject("a10", 1), -1},
        {"{a:1} < [2]", json::initObject("a", 1), arr({2}), -1},
        {"-10^19 < -2^63", huge("-10000000000000000000"), json_t(-9223372036854775807LL - 1), -1},
        {"-2^63 < 10^19", json_t(-9223372036854775807LL - 1), huge("10000000000000000000"), -1},
        {"10^19 > true", huge("10000000000000000000"), json_t(true), 1},
        {"-10^19 < Null", huge("-10000000000000000000"), null, -1},
        {"10^19 < 10^20", huge("10000000000000000000"), huge("100000000000000000000"), -1},
        {"-10^20 < -10^19", huge("-100000000000000000000"), huge("-10000000000000000000"), -1},
        {"\"B\" < \"a\"", json_t("B"), json_t("a"), -1},
        {"\"a\" < \"ab\"", json_t("a"), json_t("ab"), -1},
        {"\"z\" < \"\u00e9\"", json_t("z"), json_t("\xC3\xA9"), -1},
        {"2 < 2.5", json_t(2), json_t(2.5), -1},
        {"-1 < Null", json_t(-1), null, -1},
        {"\"-5\" > -4 as text", json_t("-5"), json_t(-4), 1},
    });
}

TEST(JsonCompare, RawDataComparesByPointer) {
    json_t const with(json::Pointer(const_cast<int*>(&cell), 0, false));
    json_t const without(json::Pointer(nullptr, 0, false));
    // Against a boolean, raw data counts as true when its pointer is non-null and false when it is
    // null.
    EXPECT_TRUE(with == json_t(true));
    EXPECT_TRUE(without == json_t(false));
    EXPECT_TRUE(json_t(true) == with);
    json_t const shared = with;
    EXPECT_TRUE(shared == with);
    json_t buffer(json::Pointer(4));
    json_t copy = buffer;
    // Must run before the asPointer call below, while both values still share one buffer.
    EXPECT_TRUE(copy == buffer);
    // Called for its side effect alone; the returned pointer is dropped.
    copy.asPointer<char>();  // its own buffer now
    EXPECT_TRUE(copy != buffer);
    EXPECT_TRUE(with != without);
}

TEST(JsonCompare, SelfAndSharedBodiesAndNaN) {
    json_t const nan(std::nan(""));
    // Being the same object does not make a NaN number equal to itself; the shortcut below applies
    // to arrays and objects.
    EXPECT_NE(nan.compare(nan), 0);
    EXPECT_NE(nan.compare(json_t(1)), 0);
    EXPECT_NE(json_t(1).compare(nan), 0);
    EXPECT_FALSE(nan == nan);
    // Same body: equal without looking at entries, even a NaN inside.
    json_t const a = arr({nan});
    json_t const b = a;
    EXPECT_EQ(a.compare(a), 0);
    EXPECT_EQ(a.compare(b), 0);
    json_t const o = json::initObject("x", nan);
    EXPECT_EQ(o.compare(o), 0);
    // Built on its own, so it shares no body with a; the entries are compared and the NaN makes
    // the arrays differ.
    json_t const separate = arr({nan});
    EXPECT_NE(a.compare(separate), 0);
}

// With equal signs the text length decides first, then the digits: 123 beats 45 by length, 124
// beats 123 by its last digit, and a minus sign reverses the result. The 10^400 rows lie beyond
// the range of a double, which ends near 1.8e308, so they must still order correctly against a
// finite real.
TEST(JsonCompare, HugeIntegerTexts) {
    // Leading zeros make a text longer; the empty text is shorter than "0".
    check({
        {"123 > 45", huge("123"), huge("45"), 1},
        {"123 < 124", huge("123"), huge("124"), -1},
        {"124 = 124", huge("124"), huge("124"), 0},
        {"007 > 7", huge("007"), huge("7"), 1},
        {"-5 < 3", huge("-5"), huge("3"), -1},
        {"-123 < -45", huge("-123"), huge("-45"), -1},
        {"-45 = -45", huge("-45"), huge("-45"), 0},
        {"empty < 0", huge(""), huge("0"), -1},
        {"empty huge < Null", huge(""), json_t(json::Null), -1},
        {"10^400 > 1e300", huge(("1" + std::string(400, '0')).c_str()), real(1e300), 1},
        {"-10^400 < -1e300", huge(("-1" + std::string(400, '0')).c_str()), real(-1e300), -1},
    });
}
