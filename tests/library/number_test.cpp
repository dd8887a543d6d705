/*
 * Checks number formatting (str, hexstr, _fstr) and parsing (val, hexval, hexdigitvalue, ucast) in
 * both directions. Formatting is compared with fixed rows and, for equal digit bounds, with
 * snprintf over generated values. The integer limit tests join the two halves: str writes a limit
 * as text, bump moves that text one past the limit, and val must accept the first and reject the
 * second. Parse failures are told apart by exception type, std::overflow_error for a value that
 * does not fit and std::bad_cast for malformed integer text.
 */
#include "velmora/number.h"

#include <cmath>
#include <cstdio>
#include <ios>
#include <limits>
#include <random>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "velmora/u8string.h"

namespace {

using velmora::unset_digits;

// The fixed underlying type matters: str must print an enum as the number of that type, here an
// unsigned int.
enum class typecode_t : unsigned int { none = 0, note = 1314148165 };

// The minimum counts digits and not the sign, so -5 with a minimum of 3 becomes -005. It pads but
// never cuts: 12345 with a minimum of 2 stays whole. Zero has no digits of its own, so a minimum
// of 0 yields empty text.
TEST(NumberFormat, DecimalIntegers) {
    struct row_t {
        long long value;
        unsigned long min;
        const char* expected;
    };
    const row_t rows[] = {
        {0, 1, "0"},
        {0, 0, ""},
        {-5, 3, "-005"},
        {7, 2, "07"},
        {12345, 2, "12345"},
        {-1, 1, "-1"},
        {std::numeric_limits<long long>::min(), 1, "-9223372036854775808"},
        {std::numeric_limits<long long>::max(), 1, "9223372036854775807"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " min " << r.min);
        EXPECT_EQ(velmora::str(r.value, r.min), r.expected);
        EXPECT_EQ(velmora::str<velmora::u8string>(r.value, r.min).native(), r.expected);
    }
    EXPECT_EQ(velmora::str(std::numeric_limits<unsigned long>::max()), "18446744073709551615");
    // An unsigned char is written as a number, not as the character with that code.
    EXPECT_EQ(velmora::str(static_cast<unsigned char>(255)), "255");
    EXPECT_EQ(velmora::str(static_cast<unsigned short>(9), 4), "0009");
    EXPECT_EQ(velmora::str(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(velmora::str(typecode_t::note), "1314148165");
    EXPECT_EQ(velmora::str<velmora::u8string>(std::numeric_limits<unsigned long long>::max()).native(),
              "18446744073709551615");
}

TEST(NumberFormat, Hexadecimal) {
    struct row_t {
        unsigned long value;
        unsigned long min;
        bool upper;
        const char* expected;
    };
    // The last row expects sixteen f digits and so relies on a 64-bit unsigned long. As in
    // decimal, zero with a minimum of 0 gives empty text.
    const row_t rows[] = {
        {255, 1, false, "ff"}, {255, 4, true, "00FF"},        {0, 1, false, "0"},
        {0, 0, false, ""},     {0xABCDEF, 2, true, "ABCDEF"}, {~0ul, 1, false, "ffffffffffffffff"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " min " << r.min << " upper " << r.upper);
        EXPECT_EQ(velmora::hexstr(r.value, r.min, r.upper), r.expected);
    }
}

// The bounds limit the digits after the point: zeros are added up to min, and trailing zeros
// beyond min are dropped, so 3.0 with bounds 1 and 3 gives 3.0. A fraction that rounds up fully
// carries into the integer part, as 0.999 with at most two digits gives 1. The sign survives
// rounding to zero, hence -0.
TEST(NumberFormat, Decimals) {
    struct row_t {
        double value;
        unsigned long min, max;
        const char* expected;
    };
    const row_t rows[] = {
        {2.5, 2, unset_digits, "2.50"},
        {-0.001, 2, unset_digits, "-0.00"},
        {1.05, 0, 2, "1.05"},
        {1.5, 0, 2, "1.5"},
        {3.0, 1, 3, "3.0"},
        {0.999, 0, 2, "1"},
        {-1.999, 0, 2, "-2"},
        {0.125, 0, 2, "0.13"},  // tie away from zero on the scaled value
        {0.125, 2, 2, "0.12"},  // the stream's own rounding
        {0.5, unset_digits, unset_digits, "0.5"},
        {3.0, unset_digits, unset_digits, "3"},
        {-0.25, unset_digits, unset_digits, "-0.25"},
        {-0.5, 0, 0, "-0"},
        {12.0, 0, 0, "12"},
        {-0.001, 0, 2, "-0"},
        {1e20, 0, 2, "100000000000000000000"},
        {0.25, 0, 22, "0.25"},  // scaled fraction beyond 64 bits
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " bounds " << r.min << "," << r.max);
        EXPECT_EQ(velmora::str(r.value, r.min, r.max), r.expected);
    }
    EXPECT_EQ(velmora::str<velmora::u8string>(2.5, 2).native(), "2.50");
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity and NaN have no digits to pad, so the bounds must leave no trace in the text.
    EXPECT_EQ(velmora::_fstr(inf, 0, 2), "inf");
    EXPECT_EQ(velmora::_fstr(-inf, 1, 1), "-inf");
    EXPECT_EQ(velmora::_fstr(std::numeric_limits<double>::quiet_NaN(), 0, 3), "nan");
}

// Equal bounds are the fixed form: printf's %.*f is an independent peer.
TEST(NumberFormat, EqualBoundsAgreeWithPrintf) {
    // The fixed seed repeats the same engine sequence on each run, so a mismatch can be
    // reproduced.
    std::mt19937_64 gen(20240611);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 18);
    std::uniform_int_distribution<unsigned long> digits(0, 17);
    // Magnitudes reach at most 1e18, so the longest text is a sign, 19 digits, the point and 17
    // decimals, well within the buffer.
    char buf[512];
    for (int i = 0; i < 5000; ++i) {
        double v = mantissa(gen) * std::pow(10.0, exponent(gen));
        // Every seventh value is moved next to a rounding tie: 1.234 becomes about 1.2345, which
        // at three digits lies almost halfway between 1.234 and 1.235. Binary doubles rarely hold
        // such a tie exactly, so the exact stored value has to decide the rounding.
        if (i % 7 == 0) v = std::round(v * 1000) / 1000 + 0.0005;  // near-ties
        unsigned long d = digits(gen);
        std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(d), v);
        // ASSERT ends the test at the first mismatch instead of reporting thousands, and hexfloat
        // prints the value without rounding.
        ASSERT_EQ(velmora::_fstr(v, d, d), buf) << "value " << std::hexfloat << v << " digits " << d;
    }
}

template <typename T>
std::string dec(T v) {
    return velmora::str(v);
}

// The decimal text one above (or below) a limit, without overflowing.
std::string bump(std::string digits, bool up) {
    // The work is done on text because the wanted number does not fit the type under test.
    bool negative = !digits.empty() && digits[0] == '-';
    std::string mag = negative ? digits.substr(1) : digits;
    // Going up from a positive number or down from a negative one enlarges the magnitude: 255 up
    // gives 256, and -2147483648 down gives -2147483649.
    bool grow = up != negative;
    int i = static_cast<int>(mag.size()) - 1;
    if (grow) {
        while (i >= 0 && mag[i] == '9') mag[i--] = '0';
        // The carry ran off the front, as when 999 has become 000; the inserted 1 makes it 1000.
        if (i < 0)
            mag.insert(0, "1");
        else
            ++mag[i];
    } else {
        while (mag[i] == '0') mag[i--] = '9';
        --mag[i];
    }
    return (negative ? "-" : "") + mag;
}

template <typename T>
void expect_limits() {
    // The trace names the type, since failures from all instantiations share the same source
    // lines.
    SCOPED_TRACE(typeid(T).name());
    const T hi = std::numeric_limits<T>::max(), lo = std::numeric_limits<T>::min();
    EXPECT_EQ(velmora::val<T>(dec(hi)), hi) << dec(hi);
    EXPECT_EQ(velmora::val<T>(dec(lo)), lo) << dec(lo);
    EXPECT_THROW(velmora::val<T>(bump(dec(hi), true)), std::overflow_error) << bump(dec(hi), true);
    // bump oversteps the limit with the same number of digits, whereas the appended zero oversteps
    // it with one more: 2550 for unsigned char.
    EXPECT_THROW(velmora::val<T>(dec(hi) + "0"), std::overflow_error) << dec(hi) + "0";
    // This is a runtime test, so the block compiles for unsigned types too but is skipped there;
    // for those a leading + is a syntax error.
    if (std::is_signed_v<T>) {
        EXPECT_THROW(velmora::val<T>(bump(dec(lo), false)), std::overflow_error) << bump(dec(lo), false);
        EXPECT_EQ(velmora::val<T>("+" + dec(hi)), hi);
    }
    // EXPECT_THROW checks just the type, so the call is repeated to compare the message. If
    // nothing is thrown here, the same call above has already failed the test.
    try {
        velmora::val<T>(bump(dec(hi), true));
    } catch (const std::overflow_error& e) {
        EXPECT_STREQ(e.what(), "value too big for requested type");
    }
}

TEST(NumberParse, IntegerLimits) {
    expect_limits<unsigned char>();
    expect_limits<unsigned short>();
    expect_limits<unsigned int>();
    expect_limits<unsigned long>();
    expect_limits<unsigned long long>();
    expect_limits<int>();
    expect_limits<long>();
    expect_limits<long long>();
    EXPECT_EQ(velmora::val<int>(std::string("-2147483648")), std::numeric_limits<int>::min());
}

TEST(NumberParse, IntegerSyntax) {
    struct row_t {
        const char* text;
        long long expected;  // for int
    };
    const row_t good[] = {{"+7", 7}, {"-0", 0}, {"0000255", 255}, {"42", 42}, {"-17", -17}};
    for (const auto& r : good) EXPECT_EQ(velmora::val<int>(std::string(r.text)), r.expected) << r.text;
    EXPECT_EQ(velmora::val<unsigned char>(std::string("0000255")), 255);
    EXPECT_THROW(velmora::val<unsigned char>(std::string("256")), std::overflow_error);

    // Nothing may surround the digits, neither spaces nor a second sign, and a prefix, point or
    // exponent is refused. The last entry is the UTF-8 form of U+0661.
    const char* bad[] = {"", "-", "+", "--1", "+-1", " 1", "1 ", "1x", "0x10", "1.0", "1e3", "\xd9\xa1"};
    for (const char* t : bad) EXPECT_THROW(velmora::val<int>(std::string(t)), std::bad_cast) << t;
    // Unsigned types take no sign at all, not even a plus.
    const char* ubad[] = {"+1", "-1", " 1", "1 ", ""};
    for (const char* t : ubad) EXPECT_THROW(velmora::val<unsigned char>(std::string(t)), std::bad_cast) << t;
}

TEST(NumberParse, OverCodePoints) {
    EXPECT_EQ(velmora::val<int>(velmora::u8string("-12")), -12);
    EXPECT_EQ(velmora::val<unsigned short>(velmora::u8string("65535")), 65535);
    velmora::u8string text("n=31");
    // The iterator form parses part of a string: skipping two code points passes over n= and
    // leaves 31.
    EXPECT_EQ(velmora::val<unsigned int>(text.begin() + 2, text.end()), 31u);
    // Digits of other scripts are not digits; U+0661 must not pass for '1'.
    EXPECT_THROW(velmora::val<int>(velmora::u8string(L"\u0661")), std::bad_cast);
    // The low byte of U+0131 is 0x31, the code of '1', so cutting code points down to bytes before
    // the digit test would wrongly accept it.
    EXPECT_THROW(velmora::val<int>(velmora::u8string(L"\u0131")), std::bad_cast);
    std::wstring wide = L"123";
    EXPECT_EQ(velmora::val<unsigned int>(wide.begin(), wide.end()), 123u);
}

TEST(NumberParse, Float) {
    EXPECT_EQ(velmora::val<float>(velmora::u8string("1.5")), 1.5f);
    EXPECT_EQ(velmora::val<float>(velmora::u8string("-2.5e2")), -250.0f);
    EXPECT_THROW(velmora::val<float>(velmora::u8string("1.5 ")), std::bad_cast);
    // Text that does not start with a number ends in ios_base::failure, whereas leftovers after a
    // number and empty input end in bad_cast. Callers that catch one type miss the other.
    EXPECT_THROW(velmora::val<float>(velmora::u8string(" 1.5")), std::ios_base::failure);
    EXPECT_THROW(velmora::val<float>(velmora::u8string("abc")), std::ios_base::failure);
    EXPECT_THROW(velmora::val<float>(velmora::u8string("1.5\xc3\xa9")), std::bad_cast);
    EXPECT_THROW(velmora::val<float>(velmora::u8string("")), std::bad_cast);
}

TEST(NumberParse, Hexadecimal) {
    for (const char* t : {"FF", "ff", "0ff", "00000fF"})
        EXPECT_EQ(velmora::hexval<unsigned char>(std::string(t)), 255) << t;
    EXPECT_THROW(velmora::hexval<unsigned char>(std::string("100")), std::overflow_error);
    // The test precedes the character: a stray third character still overflows.
    EXPECT_THROW(velmora::hexval<unsigned char>(std::string("10g")), std::overflow_error);
    EXPECT_THROW(velmora::hexval<unsigned char>(std::string("g")), std::bad_cast);
    EXPECT_THROW(velmora::hexval<unsigned char>(std::string("")), std::bad_cast);
    EXPECT_THROW(velmora::hexval<unsigned char>(std::string("0x1")), std::bad_cast);
    // ff fills all eight bits, so for char the result is the bit pattern of -1 and not an
    // overflow.
    EXPECT_EQ(velmora::hexval<char>(std::string("ff")), static_cast<char>(-1));
    EXPECT_EQ(velmora::hexval<unsigned short>(std::string("ffff")), 0xFFFF);
    EXPECT_THROW(velmora::hexval<unsigned short>(std::string("10000")), std::overflow_error);
    EXPECT_EQ(velmora::hexdigitvalue('a'), 10);
    EXPECT_EQ(velmora::hexdigitvalue('F'), 15);
    EXPECT_EQ(velmora::hexdigitvalue('7'), 7);
    EXPECT_THROW(velmora::hexdigitvalue('G'), std::bad_cast);
}

TEST(NumberParse, FallbackAndUcast) {
    EXPECT_EQ(velmora::val<unsigned short>(std::string("x"), 7), 7);
    EXPECT_EQ(velmora::val<unsigned short>(std::string(""), 7), 7);
    EXPECT_EQ(velmora::val<unsigned short>(std::string("12"), 7), 12);
    // The fallback replaces overflow as well as syntax errors; this number lies above the 64-bit
    // maximum.
    EXPECT_EQ(velmora::val<unsigned long>(std::string("99999999999999999999"), 3ul), 3ul);
    EXPECT_EQ(velmora::ucast(static_cast<wchar_t>(0x41)), 0x41ul);
    // This line and the next rely on a signed wchar_t: negative values widen to huge unsigned
    // ones, beyond the last code point 0x10FFFF, and cannot be mistaken for characters.
    EXPECT_EQ(velmora::ucast(static_cast<wchar_t>(-1)), std::numeric_limits<unsigned long>::max());
    EXPECT_GT(velmora::ucast(std::numeric_limits<wchar_t>::min()), 0x10FFFFul);
}

}  // namespace
