// The exact bytes the writers produce, pinned by digest: stored change
// records, settings files and database blobs rely on them, so a faster
// writer must give the same bytes. The inputs are the benchmarks' item
// documents read from text (the layout a parsed document has) and seeded
// random values of every kind built member by member (the layout of values
// made in code), written compact, readable, on a stream with settings of its
// own and in the binary form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <ios>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "velmora/json.h"
#include "velmora/json_binary.h"
#include "velmora/sha1.h"

#include "../../bench/json_items.h"

namespace {

using velmora::json_t;
namespace json = velmora::json;

// Bytes go in by pointer and length, so the zero bytes that the binary form and raw values may
// hold count like any others.
std::string digest(std::string const& bytes) {
    velmora::hash::sha1 h;
    h.add(bytes.data(), bytes.size());
    return h.result();
}

// One value in its four output forms, in the same order as the digest columns of pinned_t.
struct forms_t {
    std::string compact, readable, settings, binary;
};

// Each form is written to a stream of its own. Flags set on a stream stay set, so with a shared
// one the base, sign and precision chosen for the settings form would leak into the writes after
// it.
forms_t write_all(json_t const& v) {
    forms_t f;
    std::ostringstream c, r, s, b;
    c << v;
    r << v.readable();
    // Integers in another base and with a sign, a precision of its own.
    s << std::showpos << std::hex << std::setprecision(3) << v;
    b << v.binary();
    f.compact = c.str();
    f.readable = r.str();
    f.settings = s.str();
    f.binary = b.str();
    return f;
}

// The check does not stop the test: if the parse fails, whatever the value then holds is still
// written and digested, so digest mismatches may follow this failure.
json_t parse(std::string const& text) {
    std::istringstream is(text);
    json_t v(json::Null);
    is >> v;
    EXPECT_FALSE(is.fail());
    return v;
}

// Random values from the raw output of a seeded engine (the standard fixes
// that output; its distributions differ between libraries).
class random_values_t {
public:
    explicit random_values_t(std::uint64_t seed) : mRng(seed) {}

    // Below 50 the draw gives a scalar, 50 to 74 an array and 75 to 99 an object. The draw is made
    // before the depth is tested, so a value at depth 5 also uses it up; swapping the two would
    // shift everything generated later.
    json_t value(int depth) {
        unsigned const k = pick(100);
        if (depth > 4 || k < 50) return scalar();
        // One container in twelve gets 250 to 261 entries, the others 0 to 6. Entries of a big one
        // are made at depth 99, which forces scalars and keeps the document from growing
        // explosively.
        bool const big = pick(12) == 0;
        unsigned const n = big ? 250 + pick(12) : pick(7);
        if (k < 75) {
            json_t a(json::EmptyArray);
            // One entry in ten is a NoValue, so the writers also meet elements that the text forms
            // leave out.
            for (unsigned i = 0; i < n; ++i)
                a.push_back(pick(10) ? value(big ? 99 : depth + 1) : json_t(json::NoValue));
            return a;
        }
        json_t o(json::EmptyObject);
        // Since C++17 the right side of an assignment is evaluated first, so the draws for the
        // value come before those for its key. Splitting the statement the other way round would
        // change the document.
        for (unsigned i = 0; i < n; ++i)
            o[key()] = pick(10) ? value(big ? 99 : depth + 1) : json_t(json::NoValue);
        return o;
    }

private:
    // Gives 0 to n - 1 and uses up exactly one engine output; n must not be zero.
    unsigned pick(unsigned n) { return unsigned(mRng() % n); }

    json_t scalar() {
        // Values at and just past the signed 8-, 16- and 32-bit limits, and both ends of long
        // long.
        static long long const edges[] = {0,
                                          1,
                                          -1,
                                          127,
                                          128,
                                          -128,
                                          -129,
                                          32767,
                                          32768,
                                          -32769,
                                          2147483647LL,
                                          2147483648LL,
                                          -2147483649LL,
                                          std::numeric_limits<long long>::max(),
                                          std::numeric_limits<long long>::min()};
        // Includes negative zero, the smallest subnormal and smallest normal double, the values
        // that are not finite, and whole numbers held as reals.
        static double const reals[] = {0.5,
                                       -0.0,
                                       0.1,
                                       1e300,
                                       5e-324,
                                       2.2250738585072014e-308,
                                       1e21,
                                       1e-7,
                                       123456789012345678.0,
                                       std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       0.1234567,
                                       3.0};
        // Results 8 to 11 fall to the default, so a third of the scalars are strings.
        switch (pick(12)) {
            case 0:
                return json_t(json::Null);
            case 1:
                return json_t(pick(2) == 1);
            case 2:
                return json_t(edges[pick(sizeof edges / sizeof *edges)]);
            case 3:
                // A random shift spreads the magnitudes: without it nearly all values would need
                // close to 64 bits, while a shift by 63 leaves only 0 or -1.
                return json_t(std::int64_t(mRng()) >> pick(64));
            case 4: {
                json::detail::genericnumber_t n;
                n.real = reals[pick(sizeof reals / sizeof *reals)];
                return json_t(n);
            }
            case 5: {
                std::uint64_t bits = mRng();
                double d;
                std::memcpy(&d, &bits, 8);
                json::detail::genericnumber_t n;
                // A bit pattern that is infinite or NaN is replaced by its top 53 bits as an
                // integer, which a double holds exactly, scaled by 2^0 down to 2^-79. The extra
                // draw happens only in that case.
                n.real = std::isfinite(d) ? d : std::ldexp(double(bits >> 11), -int(pick(80)));
                return json_t(n);
            }
            case 6: {
                json_t h(json::Null);
                std::string digits = pick(2) ? "-" : "";
                digits += char('1' + pick(9));
                // With the leading digit this makes 20 to 299 digits, and the first is never zero.
                // As long long ends at 19 digits, the number cannot fit an integer.
                for (unsigned n = 19 + pick(280); n > 0; --n) digits += char('0' + pick(10));
                h._setHuge(velmora::u8string(digits));
                return h;
            }
            case 7: {
                static char sBare;
                // One raw value in four is empty, built either from an address with size 0 or from
                // a size alone. The address is that of a static, so it stays valid after the
                // return.
                unsigned const n = pick(4) ? 1 + pick(300) : 0;
                if (n == 0)
                    return pick(2) ? json_t(json::Pointer(&sBare, 0, false)) : json_t(json::Pointer(0));
                json_t r{json::Pointer(n)};
                for (unsigned i = 0; i < n; ++i) r.asPointer<char>()[i] = char(mRng());
                return r;
            }
            default:
                // Usually 0 to 39 rounds of text(), one time in six 240 to 279.
                return json_t(text(pick(6) ? pick(40) : 240 + pick(40)));
        }
    }

    // Keys with digit runs, so natural order is at work.
    velmora::u8string key() {
        // Gives keys such as k9a and k10a, which natural order sorts by number though '1' comes
        // before '9' as a byte. The tab and quote make some labels need escaping.
        std::string k = "k";
        if (pick(2)) k += std::to_string(pick(300));
        k += std::string(1, char('a' + pick(6)));
        if (pick(3) == 0) k += "\t\"";
        return velmora::u8string(k);
    }

    // ASCII with every escaped character and the other control characters,
    // two-, three- and four-byte sequences.
    velmora::u8string text(unsigned n) {
        // Each round adds one character and, two times in three, a letter after it, so n rounds
        // give n to 2n characters.
        std::wstring w;
        while (n-- > 0) {
            switch (pick(5)) {
                case 0:
                    w += wchar_t(pick(0x80));
                    break;
                case 1:
                    // The literal holds exactly 12 characters before its terminator, so the index
                    // range must change with it.
                    w += wchar_t(" \"\\/\b\f\n\r\t\x01\x1f\x7f"[pick(12)]);
                    break;
                case 2:
                    w += wchar_t(0x80 + pick(0x780));
                    break;
                case 3:
                    // Runs from U+E000 to U+FFFD, which keeps clear of the surrogates below and of
                    // U+FFFE and U+FFFF above.
                    w += wchar_t(0xe000 + pick(0x1ffe));
                    break;
                default:
                    w += wchar_t(0x10000 + pick(0x100000));
                    break;
            }
            if (pick(3)) w += wchar_t('a' + pick(26));
        }
        return velmora::u8string(w);
    }

    // The only state. Adding, dropping or reordering a single draw changes all values generated
    // after it, and with them the pinned digests.
    std::mt19937_64 mRng;
};

struct pinned_t {
    char const* name;
    char const* compact;
    char const* readable;
    char const* settings;
    char const* binary;
};

// The four checks are independent, so a failure shows which of the forms changed while the others
// still match.
void check(pinned_t const& p, json_t const& v) {
    SCOPED_TRACE(p.name);
    forms_t const f = write_all(v);
    EXPECT_EQ(digest(f.compact), p.compact);
    EXPECT_EQ(digest(f.readable), p.readable);
    EXPECT_EQ(digest(f.settings), p.settings);
    EXPECT_EQ(digest(f.binary), p.binary);
}

// The digests of the inputs below, in order.
pinned_t const cPinned[] = {
    {"page", "497aa019e0ad34ef8970dfcc7dd2a48485832e66", "99bc4dfa45522f3a80976e87a16703325b53f62c",
     "48c5e436cd5b1ab389b2d770acbe524bba76feaf", "c2bfd5b377bf5cbedb36411d8374c80086ae301a"},
    {"1000 items", "b3851175ddfbe5a1194e9d3cb1fca22c52732c82", "93e61dded733a49d725ed65fba4cd432380df292",
     "2d514775309b035096a5e43805a012ff4067859e", "7878b56f15567cb083cb19bfcd1c5dc018142761"},
    {"random values", "8b0ed543d2b174f26600aca6981ee46c78066aab", "c0318477eecd62f895af3fa422e360e8d15948b3",
     "a87af533a7c5d44cf897335533364189e65d28e6", "ab6518ef28d14daf048b1955b87c6fb66c64fffa"},
};

// One generator makes all 400 values, so each depends on the draws of those before it; the seed
// and the count are part of the pinned input.
json_t random_document() {
    random_values_t gen(20261215);
    json_t all(json::EmptyArray);
    for (int i = 0; i < 400; ++i) all.push_back(gen.value(0));
    return all;
}

TEST(JsonOutputPin, SameBytesAsBefore) {
    // Matched with cPinned by index: a new input needs its row of digests at the same position.
    json_t const inputs[] = {
        parse(json_bench::page()),
        parse(json_bench::item_maker_t(2).items(1000)),
        random_document(),
    };
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        check(cPinned[i], inputs[i]);
    }
}

}  // namespace
