// The binary form: byte vectors made independently by python3's struct for
// every tag and size class, read and written both ways; malformed and cut
// input; bounded reads; random values round-tripped and checked against the
// text form by a python decoder of the binary form.
#include <velmora/json_binary.h>

#include "json_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

using velmora::json_t;
namespace json = velmora::json;
namespace kind = velmora::json::detail::type;

namespace {

using jsontest::same;

// Each case: name, then the hex of its bytes.
char const* const cVectorScript = R"PY(
import struct

def sized(short, long_, n):
    return short + struct.pack('>B', n) if n <= 254 else long_ + struct.pack('>I', n)
def B(v): return b'B' + struct.pack('>b', v)
def i(v): return b'i' + struct.pack('>h', v)
def I(v): return b'I' + struct.pack('>i', v)
def L(v): return b'L' + struct.pack('>q', v)
def D(v): return b'D' + struct.pack('<d', v)
def s(t):
    b = t.encode('utf-8')
    return sized(b's', b'S', len(b)) + b
def h(t): return sized(b'h', b'H', len(t)) + t.encode('ascii')
def a(*items): return sized(b'a', b'A', len(items)) + b''.join(items)
def o(*pairs): return sized(b'o', b'O', len(pairs)) + b''.join(s(k) + v for k, v in pairs)
def r(data): return sized(b'r', b'R', len(data)) + data

cases = {
    'null': b'Z', 'true': b'T', 'false': b'F', 'novalue': b'N',
    'int 0': B(0), 'int 127': B(127), 'int -128': B(-128), 'int 128': i(128), 'int -129': i(-129),
    'int 32767': i(32767), 'int -32768': i(-32768), 'int 32768': I(32768), 'int -32769': I(-32769),
    'int 2^31-1': I(2**31 - 1), 'int -2^31': I(-2**31), 'int 2^31': L(2**31), 'int -2^31-1': L(-2**31 - 1),
    'int 2^63-1': L(2**63 - 1), 'int -2^63': L(-2**63),
    'real 1.5': D(1.5), 'real -0.1': D(-0.1), 'real 1e300': D(1e300), 'real 2^63': D(2.0**63),
    'real 5e-324': D(5e-324), 'real nan': b'Z', 'real inf': b'Z', 'real -inf': b'Z',
    'huge 2^64-1': h('18446744073709551615'), 'huge -2^63-1': h('-9223372036854775809'), 'huge 300': h('7' * 300),
    'string empty': s(''), 'string 254': s('x' * 254), 'string 255': s('y' * 255), 'string 256': s('z' * 256),
    'string 127 e-acute': s('\u00e9' * 127), 'string 128 e-acute': s('\u00e9' * 128),
    'string mixed': s('a\u00e9\u20ac\U0001F600\u0000z'),
    'array empty': a(), 'array 1,NoValue,2': a(B(1), B(2)),
    'array nested NoValue': a(a(), a(B(1), a(s('x'))), b'Z'),
    'array 254': a(*[b'Z'] * 254), 'array 255': a(*[b'T'] * 255), 'array 256': a(*[B(7)] * 256),
    'object empty': o(), 'object a,b': o(('a', B(1)), ('b', a(b'T'))),
    'object NoValue member': o(('b', B(1))), 'object natural order': o(('k2', b'Z'), ('k10', b'F')),
    'object 255': o(*[('k%d' % n, B(n % 100)) for n in range(255)]),
    'object key 300': o(('q' * 300, b'Z')),
    'raw 3': r(b'\x00\x01\xff'), 'raw 254': r(bytes(range(254))), 'raw 255': r(bytes(255 * [0xAB])),
    'raw empty null': b'F', 'raw bare pointer': b'T',
    # read only
    'd 2.5': b'd' + struct.pack('<f', 2.5), 'd 2.0': b'd' + struct.pack('<f', 2.0), 'D 3.0': D(3.0),
    'D -2^63': D(-2.0**63),
    'open array': b'a\xff' + B(1) + s('x') + b'E',
    'open array nested': b'a\xff' + b'a\xff' + B(1) + b'E' + a(b'Z') + b'E',
    'open object': b'o\xff' + s('k') + B(1) + s('j') + b'Z' + b'E',
    'A 255 counted': b'A' + struct.pack('>I', 255) + b'E' * 255,
    'N skipped': b'NNB\x05', 'E alone': b'E', 'counted E element': b'a\x02E' + B(1),
    'duplicate key': b'o\x03' + s('a') + B(1) + s('b') + B(2) + s('a') + B(3),
    'long forms small': b'A' + struct.pack('>I', 2) + b'S' + struct.pack('>I', 1) + b'x'
        + b'O' + struct.pack('>I', 1) + s('k') + b'H' + struct.pack('>I', 2) + b'12',
    'N inside': a(b'N' + B(1), b'N' + b'Z') + b'', 'N before key': b'o\x01N' + s('k') + b'NT',
    'raw size 0': b'r\x00', 'R 3': b'R' + struct.pack('>I', 3) + b'abc',
}
for name, data in cases.items():
    print(name + '\t' + data.hex())
)PY";

// Bytes of a literal, NULs included.
template <std::size_t N>
std::string lit(char const (&s)[N]) {
    // N counts the literal's closing NUL, hence N - 1. Going by the array's size keeps inner NULs:
    // lit("A\x00\x00") is three bytes, where a plain C string would end after the A.
    return std::string(s, N - 1);
}

// Two hex digits make one byte: 42ff gives 0x42 and 0xff. An unpaired digit at the end is ignored.
std::string unhex(std::string const& h) {
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) out += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

std::string hex(std::string const& b) {
    static char const* const d = "0123456789abcdef";
    std::string out;
    // The loop variable is unsigned so that c >> 4 stays within 0 to 15; 0xC3 gives d[12] and
    // d[3], which is c3.
    for (unsigned char c : b) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

json_t arr(std::vector<json_t> const& v) { return json_t(v); }

// The map sorts by key_less, so the order of the list does not matter, and a repeated key keeps
// its first value.
json_t obj(std::vector<std::pair<std::string, json_t>> const& members) {
    json_t::object_map_t m{json::detail::key_less()};
    for (auto const& [k, v] : members) m.insert(json_t::object_map_t::value_type(velmora::u8string(k), v));
    return json_t(json::EmptyObject, m);
}

json_t raw(std::string const& bytes) {
    json_t v(json::Pointer(bytes.size()));
    std::memcpy(v.asPointer<char>(), bytes.data(), bytes.size());
    return v;
}

std::string binary(json_t const& v) {
    std::ostringstream os;
    os << v.binary();
    return os.str();
}

std::string describe(json_t const& v) {
    std::ostringstream os;
    os << "kind " << int(v.type()) << ": " << v;
    return os.str().substr(0, 200);
}

// How a case is checked: both ways, written only, or read only.
enum class way_t { both, write, read };

// For a written case, value is the input; for a read case it is the result expected; for both it
// is the two at once. A name appears twice, once as written and once as read, where writing loses
// something: real nan is written as Z and reads as Null.
struct vector_case_t {
    char const* name;
    json_t value;
    way_t way;
};

std::vector<vector_case_t> vector_cases() {
    // Static, so the address stored for the bare pointer case stays valid after the function
    // returns.
    static int bare = 0;
    std::vector<json_t> t255(255, json_t(json::True)), n254(254, json_t(json::Null)), s256(256, json_t(7));
    std::vector<json_t> e255(255, json_t(json::NoValue));
    std::vector<std::pair<std::string, json_t>> m255;
    // Must match the script's object 255: keys k0 to k254 and values n % 100, which fit the
    // one-byte integer form.
    for (int n = 0; n < 255; ++n) m255.emplace_back("k" + std::to_string(n), json_t(n % 100));
    std::string e127, e128, r254;
    // Sizes count bytes and not characters: 127 two-byte characters are 254 bytes and take the
    // short size, 128 are 256 bytes and take the long one.
    for (int n = 0; n < 127; ++n) e127 += "\xC3\xA9";
    e128 = e127 + "\xC3\xA9";
    for (int n = 0; n < 254; ++n) r254 += char(n);
    json_t hugeneg(json::Null), huge300(json::Null);
    // This number is one below the smallest long long, so it is given as digits and not as an
    // integer.
    hugeneg._setHuge(velmora::u8string("-9223372036854775809"));
    huge300._setHuge(velmora::u8string(std::string(300, '7')));
    json_t long_forms(json::Null);
    long_forms = arr({json_t("x"), obj({{"k", json_t(json::Null)}})});
    // The H tag has to give a huge value even for 12, which would fit an int, so the Null placed
    // above is turned into one.
    long_forms[std::uint64_t(1)]["k"]._setHuge(velmora::u8string("12"));

    return {
        {"null", json_t(json::Null), way_t::both},
        {"true", json_t(json::True), way_t::both},
        {"false", json_t(json::False), way_t::both},
        {"novalue", json_t(json::NoValue), way_t::write},
        {"int 0", json_t(0), way_t::both},
        {"int 127", json_t(127), way_t::both},
        {"int -128", json_t(-128), way_t::both},
        {"int 128", json_t(128), way_t::both},
        {"int -129", json_t(-129), way_t::both},
        {"int 32767", json_t(32767), way_t::both},
        {"int -32768", json_t(-32768), way_t::both},
        {"int 32768", json_t(32768), way_t::both},
        {"int -32769", json_t(-32769), way_t::both},
        {"int 2^31-1", json_t(2147483647), way_t::both},
        {"int -2^31", json_t(-2147483647LL - 1), way_t::both},
        {"int 2^31", json_t(2147483648LL), way_t::both},
        {"int -2^31-1", json_t(-2147483649LL), way_t::both},
        {"int 2^63-1", json_t(std::numeric_limits<long long>::max()), way_t::both},
        {"int -2^63", json_t(std::numeric_limits<long long>::min()), way_t::both},
        {"real 1.5", json_t(1.5), way_t::both},
        {"real -0.1", json_t(-0.1), way_t::both},
        {"real 1e300", json_t(1e300), way_t::both},
        {"real 2^63", json_t(9223372036854775808.0), way_t::both},
        {"real 5e-324", json_t(5e-324), way_t::both},
        {"real nan", json_t(std::nan("")), way_t::write},
        {"real inf", json_t(std::numeric_limits<double>::infinity()), way_t::write},
        {"real -inf", json_t(-std::numeric_limits<double>::infinity()), way_t::write},
        {"huge 2^64-1", json_t(18446744073709551615ULL), way_t::both},
        {"huge -2^63-1", hugeneg, way_t::both},
        {"huge 300", huge300, way_t::both},
        {"string empty", json_t(""), way_t::both},
        {"string 254", json_t(std::string(254, 'x')), way_t::both},
        {"string 255", json_t(std::string(255, 'y')), way_t::both},
        {"string 256", json_t(std::string(256, 'z')), way_t::both},
        {"string 127 e-acute", json_t(e127), way_t::both},
        {"string 128 e-acute", json_t(e128), way_t::both},
        {"string mixed", json_t(std::string("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 10) + std::string(1, '\0') + "z"),
         way_t::both},
        {"array empty", json_t(json::EmptyArray), way_t::both},
        {"array 1,NoValue,2", arr({json_t(1), json_t(json::NoValue), json_t(2)}), way_t::write},
        {"array nested NoValue",
         arr({arr({json_t(json::NoValue)}), arr({json_t(1), json_t(json::NoValue), arr({json_t(json::NoValue), json_t("x")})}),
              json_t(json::Null)}),
         way_t::write},
        {"array 254", arr(n254), way_t::both},
        {"array 255", arr(t255), way_t::both},
        {"array 256", arr(s256), way_t::both},
        {"object empty", json_t(json::EmptyObject), way_t::both},
        {"object a,b", obj({{"a", json_t(1)}, {"b", arr({json_t(json::True)})}}), way_t::both},
        {"object NoValue member", obj({{"a", json_t(json::NoValue)}, {"b", json_t(1)}}), way_t::write},
        {"object natural order", obj({{"k10", json_t(json::False)}, {"k2", json_t(json::Null)}}), way_t::both},
        {"object 255", obj(m255), way_t::both},
        {"object key 300", obj({{std::string(300, 'q'), json_t(json::Null)}}), way_t::both},
        {"raw 3", raw(std::string("\x00\x01\xff", 3)), way_t::both},
        {"raw 254", raw(r254), way_t::both},
        {"raw 255", raw(std::string(255, '\xAB')), way_t::both},
        {"raw empty null", json_t(json::Pointer(nullptr, 0, false)), way_t::write},
        {"raw bare pointer", json_t(json::Pointer(&bare, 0, false)), way_t::write},
        // What written-only and read-only bytes read as.
        {"real nan", json_t(json::Null), way_t::read},
        {"array 1,NoValue,2", arr({json_t(1), json_t(2)}), way_t::read},
        {"array nested NoValue", arr({json_t(json::EmptyArray), arr({json_t(1), arr({json_t("x")})}), json_t(json::Null)}),
         way_t::read},
        {"object NoValue member", obj({{"b", json_t(1)}}), way_t::read},
        {"raw empty null", json_t(json::False), way_t::read},
        {"raw bare pointer", json_t(json::True), way_t::read},
        {"d 2.5", json_t(2.5), way_t::read},
        {"d 2.0", json_t(2), way_t::read},
        {"D 3.0", json_t(3), way_t::read},
        {"D -2^63", json_t(std::numeric_limits<long long>::min()), way_t::read},
        {"open array", arr({json_t(1), json_t("x")}), way_t::read},
        {"open array nested", arr({arr({json_t(1)}), arr({json_t(json::Null)})}), way_t::read},
        {"open object", obj({{"k", json_t(1)}, {"j", json_t(json::Null)}}), way_t::read},
        {"A 255 counted", arr(e255), way_t::read},
        {"N skipped", json_t(5), way_t::read},
        {"E alone", json_t(json::NoValue), way_t::read},
        {"counted E element", arr({json_t(json::NoValue), json_t(1)}), way_t::read},
        {"duplicate key", obj({{"a", json_t(3)}, {"b", json_t(2)}}), way_t::read},
        {"long forms small", long_forms, way_t::read},
        {"N inside", arr({json_t(1), json_t(json::Null)}), way_t::read},
        {"N before key", obj({{"k", json_t(json::True)}}), way_t::read},
        {"raw size 0", json_t(json::Pointer(std::uint64_t(0))), way_t::read},
        {"R 3", raw("abc"), way_t::read},
    };
}

class JsonBinaryVectors : public ::testing::Test {
protected:
    // Runs once for the suite, so python is started once and its table is kept in the static map.
    static void SetUpTestSuite() {
        auto const r = testsupport::run_python(cVectorScript);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::istringstream lines(r.out);
        std::string line;
        while (std::getline(lines, line)) {
            auto const tab = line.find('\t');
            sBytes[line.substr(0, tab)] = unhex(line.substr(tab + 1));
        }
    }
    static std::map<std::string, std::string> sBytes;
};
std::map<std::string, std::string> JsonBinaryVectors::sBytes;

}  // namespace

TEST_F(JsonBinaryVectors, WrittenAndReadBothWays) {
    // A failed script leaves the table empty; stopping here reports that rather than a missing
    // first name.
    ASSERT_FALSE(sBytes.empty());
    for (auto const& c : vector_cases()) {
        SCOPED_TRACE(c.name);
        auto const b = sBytes.find(c.name);
        ASSERT_NE(b, sBytes.end()) << c.name;
        if (c.way != way_t::read) {
            EXPECT_EQ(hex(binary(c.value)), hex(b->second)) << c.name;
        }
        if (c.way == way_t::write) continue;

        std::istringstream is(b->second);
        json_t v(json::Null);
        is >> v.binary();
        EXPECT_FALSE(is.fail()) << c.name;
        EXPECT_TRUE(same(v, c.value)) << c.name << ": " << describe(v) << " expected " << describe(c.value);
        // Exactly the value's bytes were taken.
        EXPECT_EQ(is.tellg(), std::streampos(std::streamoff(b->second.size()))) << c.name;
        if (c.way == way_t::both) {
            // Writing the value just read must give the same bytes again, which catches a change
            // of form that reading brought in.
            EXPECT_EQ(hex(binary(v)), hex(b->second)) << c.name;
        }
    }
}

TEST(JsonBinary, ReadLeavesFollowingBytesAndNoValueKeepsTarget) {
    // The literals are split because a hex escape takes in the hex digits that follow: \x01
    // directly followed by a would be read as \x1a.
    std::istringstream is(std::string("B\x01" "a\x01Z" "N" "s\x02hi"));
    json_t v(json::Null);
    is >> v.binary();
    EXPECT_TRUE(same(v, json_t(1)));
    EXPECT_EQ(is.peek(), 'a');
    is >> v.binary();
    EXPECT_TRUE(same(v, arr({json_t(json::Null)})));
    is >> v.binary();
    EXPECT_TRUE(same(v, json_t("hi")));
    EXPECT_FALSE(is.fail());

    // NoValue written alone reads back as nothing: the target keeps its value.
    std::istringstream nv(binary(json_t(json::NoValue)));
    json_t keep(7);
    // The single byte N is skipped and the input then ends before a value, so the read fails.
    nv >> keep.binary();
    EXPECT_TRUE(nv.fail());
    EXPECT_TRUE(same(keep, json_t(7)));

    // A stream that is not good is not read, and its state is left as it is:
    // one at its end stays at its end without failing.
    std::istringstream bad("B\x05");
    // Sets eofbit by hand while two bytes are still unread, so the state alone must stop the read.
    bad.clear(std::ios_base::eofbit);
    bad >> keep.binary();
    EXPECT_TRUE(bad.eof());
    EXPECT_FALSE(bad.fail());
    EXPECT_TRUE(same(keep, json_t(7)));
    std::istringstream read_out("B\x05");
    json_t five(json::Null);
    // Takes exactly two bytes and leaves the stream good; the peek below is what meets the end.
    read_out >> five.binary();
    EXPECT_EQ(read_out.peek(), EOF);  // sets eofbit alone
    ASSERT_TRUE(read_out.eof() && !read_out.fail());
    read_out >> five.binary();
    EXPECT_TRUE(read_out.eof());
    // A standard formatted extraction from such a stream would set failbit; this reader does not.
    EXPECT_FALSE(read_out.fail());
    EXPECT_TRUE(same(five, json_t(5)));
    bad.clear(std::ios_base::failbit);
    bad >> keep.binary();
    EXPECT_EQ(bad.rdstate(), std::ios_base::failbit);
    EXPECT_TRUE(same(keep, json_t(7)));

    // The read-write helper writes as the const form does.
    json_t w = arr({json_t(1)});
    std::ostringstream os;
    // w is not const and gets the read-write helper, while binary() takes a const reference and
    // gets the other.
    os << w.binary();
    EXPECT_EQ(hex(os.str()), hex(binary(w)));
}

TEST(JsonBinary, MalformedAndCutInputFailsTheStream) {
    struct case_t {
        char const* what;
        std::string bytes;
        json_t expected;  // what the target (starting at 42) holds afterwards
        bool eof;
    };
    // A target still at 42 shows that the failed read wrote nothing. A cut string, real or huge
    // number leaves it alone; a cut integer does not.
    json_t const untouched(42);
    // Containers keep what was read: a\x03 with B\x01 holds 1 and then a Null for the element
    // whose tag was missing. A failing key adds no member, while a failing value leaves its key
    // with Null. Integers are big-endian with missing bytes taken as 0: i\x01 is 0x0100 = 256, and
    // L with 00 00 00 01 is 1 shifted by 32 bits, 4294967296.
    case_t const cases[] = {
        {"empty input", lit(""), untouched, true},
        {"only N", lit("NNN"), untouched, true},
        {"no tag", lit("X"), untouched, false},
        {"no tag in array", lit("a\x02" "B\x01" "?"), arr({json_t(1), json_t(json::Null)}), false},
        {"open array at end", lit("a\xff" "B\x01"), arr({json_t(1), json_t(json::Null)}), true},
        {"counted array cut", lit("a\x03" "B\x01"), arr({json_t(1), json_t(json::Null)}), true},
        {"array size cut", lit("A\x00\x00"), json_t(json::EmptyArray), true},
        {"key not a string", lit("o\x01" "B\x01" "B\x02"), json_t(json::EmptyObject), false},
        {"second key Null", lit("o\x02" "s\x01" "a" "B\x01" "Z"), obj({{"a", json_t(1)}}), false},
        {"E as key of counted object", lit("o\x01" "E"), json_t(json::EmptyObject), false},
        {"object value cut", lit("o\x01" "s\x01" "a"), obj({{"a", json_t(json::Null)}}), true},
        {"int16 cut: missing bytes are 0", lit("i\x01"), json_t(256), true},
        {"int64 cut", lit("L\x00\x00\x00\x01"), json_t(4294967296LL), true},
        {"real cut", lit("D\x00\x00\x00"), untouched, true},
        {"string cut", lit("s\x05" "ab"), untouched, true},
        {"string size cut", lit("S\x00"), untouched, true},
        {"string in array cut", lit("a\x02" "s\x01" "a" "s\x09" "b"), arr({json_t("a"), json_t(json::Null)}), true},
        {"long string beyond input", lit("S\xff\xff\xff\xf0" "abc"), untouched, true},
        {"raw beyond input", lit("R\xff\xff\xff\xf0" "abc"), untouched, true},
        {"huge cut", lit("h\x03" "12"), untouched, true},
        // A huge integer is an optional "-" and digits; other text is damage.
        {"huge not digits", lit("h\x07" "[1],,5]"), untouched, false},
        {"huge empty", lit("h\x00"), untouched, false},
        {"huge lone sign", lit("h\x01" "-"), untouched, false},
        {"huge plus sign", lit("h\x15" "+10000000000000000000"), untouched, false},
        {"huge digits then space", lit("h\x15" "10000000000000000000 "), untouched, false},
        {"huge in array", lit("a\x02" "B\x01" "h\x02" "1e"), arr({json_t(1), json_t(json::Null)}), false},
    };
    // In the cases with h\x15 the size 21 matches the text, a sign or a space with 20 digits, so
    // the characters themselves are what is refused.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream is(c.bytes);
        json_t v(42);
        is >> v.binary();
        EXPECT_TRUE(is.fail()) << c.what;
        // eofbit separates input that was cut from input that is damaged: the empty text sets it,
        // the unknown tag X does not.
        EXPECT_EQ(is.eof(), c.eof) << c.what;
        EXPECT_TRUE(same(v, c.expected)) << c.what << ": " << describe(v);
    }
}

TEST(JsonBinary, NestingTooDeepFails) {
    std::string deep;
    // Each a\x01 opens an array of one element, so this nests 100,000 deep. The reader has to stop
    // with a failed stream, as recursion that far could exhaust the stack.
    for (int i = 0; i < 100000; ++i) deep += "a\x01";
    // Completes the value, so the depth is the one reason left to fail.
    deep += "Z";
    std::istringstream is(deep);
    json_t v(42);
    is >> v.binary();
    EXPECT_TRUE(is.fail());

    std::string ok;
    for (int i = 0; i < 200; ++i) ok += "a\x01";
    ok += "Z";
    // 200 levels must still pass. A new stream is needed because the first one has failed, but v
    // can be read into again.
    std::istringstream is2(ok);
    is2 >> v.binary();
    EXPECT_FALSE(is2.fail());
    EXPECT_EQ(binary(v), ok);
}

TEST(JsonBinary, IllFormedUtf8ThrowsAndFailsTheStream) {
    // C3 must be followed by a byte from 80 to BF and 28 is not one; ED A0 begins a surrogate; 80
    // cannot follow a plain digit. The long string declares 0x12C = 300 bytes, 299 letters and a
    // C3 left without its second byte.
    std::string const cases[] = {
        lit("s\x02\xC3\x28"),                                   // string
        lit("a\x02" "B\x01" "s\x01\xFF"),                       // string in an array
        lit("o\x01" "s\x02\xED\xA0" "Z"),                       // key: a surrogate
        lit("h\x02" "1\x80"),                                   // huge integer
        lit("S\x00\x00\x01\x2C") + std::string(299, 'a') + "\xC3",  // long, cut sequence
    };
    for (auto const& bytes : cases) {
        SCOPED_TRACE(hex(bytes));
        std::istringstream is(bytes);
        json_t v(42);
        // The error is both thrown and kept in the stream, so a caller that catches it cannot go
        // on reading from the middle of a value unnoticed.
        EXPECT_THROW(is >> v.binary(), velmora::unicode::conversion_error) << hex(bytes);
        EXPECT_TRUE(is.fail()) << hex(bytes);
        // Unlike cut input, which leaves the elements read so far, this leaves the target as it
        // was even for an array or object.
        EXPECT_TRUE(same(v, json_t(42))) << hex(bytes);
    }
}

namespace {

// A stream buffer like a pipe: one byte at a time, nothing buffered ahead, and
// it records the largest block asked of it.
class pipebuf_t : public std::streambuf {
public:
    explicit pipebuf_t(std::string data) : mData(std::move(data)) {}
    // The largest size passed to xsgetn, whether or not that many bytes were there.
    std::streamsize mLargest = 0;

protected:
    // Looks at the next byte without taking it. to_int_type keeps the byte 0xFF distinct from the
    // end of input.
    int_type underflow() override { return mPos < mData.size() ? traits_type::to_int_type(mData[mPos]) : traits_type::eof(); }
    // Takes the byte. The base class version advances the pointer of the get area, and this buffer
    // has no get area, so it is replaced.
    int_type uflow() override {
        return mPos < mData.size() ? traits_type::to_int_type(mData[mPos++]) : traits_type::eof();
    }
    // Gives no hint of how much input is waiting, so a reader cannot check a declared size against
    // it.
    std::streamsize showmanyc() override { return 0; }
    std::streamsize xsgetn(char* s, std::streamsize n) override {
        mLargest = std::max(mLargest, n);
        std::streamsize const k = std::min<std::streamsize>(n, std::streamsize(mData.size() - mPos));
        std::memcpy(s, mData.data() + mPos, std::size_t(k));
        mPos += std::size_t(k);
        return k;
    }

private:
    std::string mData;
    std::size_t mPos = 0;
};

}  // namespace

TEST(JsonBinary, DeclaredSizeBeyondInputAsksForNoMoreThanArrives) {
    for (char tag : {'S', 'R', 'H'}) {
        SCOPED_TRACE(tag);
        // The size bytes declare 4,294,967,280 bytes and 5000 arrive. The filler is a digit so
        // that it would also be valid text for H.
        std::string bytes = std::string(1, tag) + "\xff\xff\xff\xf0" + std::string(5000, '7');
        pipebuf_t buf(bytes);
        std::istream is(&buf);
        json_t v(42);
        is >> v.binary();
        EXPECT_TRUE(is.fail()) << tag;
        EXPECT_TRUE(same(v, json_t(42))) << tag;
        // Allows 10,512 bytes, enough for blocks that grow along with the data received but far
        // below the declared size.
        EXPECT_LE(buf.mLargest, 2 * 5000 + 512) << tag;
    }
    // A large block that does arrive is read whole through the same path.
    for (char tag : {'S', 'R'}) {
        std::string const body(100000, 'k');
        // The size bytes 00 01 86 a0 are 100,000. lit() is needed because they begin with a NUL,
        // and the Z behind the body shows that the read stops at the right byte.
        pipebuf_t buf(std::string(1, tag) + lit("\x00\x01\x86\xa0") + body + "Z");
        std::istream is(&buf);
        json_t v(json::Null);
        is >> v.binary();
        ASSERT_FALSE(is.fail()) << tag;
        EXPECT_TRUE(same(v, tag == 'S' ? json_t(body) : raw(body))) << tag;
        is >> v.binary();
        EXPECT_TRUE(v.isNull() && !v.isNoValue()) << tag;
    }
}

namespace {

class generator_t {
public:
    // withRaw adds byte blobs to the mix; the python decoder below has no branch for them, so its
    // test leaves them out.
    explicit generator_t(unsigned seed, bool withRaw) : mRng(seed), mRaw(withRaw) {}

    json_t value(int depth) {
        // Of 100 draws 55 give a scalar, 23 an array and 22 an object. Past depth 4 scalars are
        // forced, so containers nest at most five deep.
        int const k = pick(0, 99);
        if (depth > 4 || k < 55) return scalar();
        if (k < 78) {
            json_t::array_t e;
            // Now and then a container past the one-byte count, of scalars.
            bool const big = pick(0, 9) == 0;
            // 250 to 260 elements lie on both sides of 254, the last one-byte count. Passing 99 as
            // depth makes the elements of a big container scalars, which keeps the total size
            // bounded. About one element in ten is NoValue.
            for (int n = big ? pick(250, 260) : pick(0, 6); n > 0; --n)
                e.push_back(pick(0, 9) ? value(big ? 99 : depth + 1) : json_t(json::NoValue));
            return json_t(json::EmptyArray, e);
        }
        json_t::object_map_t m{json::detail::key_less()};
        bool const big = pick(0, 9) == 0;
        // Repeated keys are dropped by insert, so the object can end up with fewer than n members.
        for (int n = big ? pick(250, 260) : pick(0, 6); n > 0; --n)
            m.insert(json_t::object_map_t::value_type(text(pick(1, 12)),
                                                      pick(0, 9) ? value(big ? 99 : depth + 1) : json_t(json::NoValue)));
        return json_t(json::EmptyObject, m);
    }

private:
    // Both ends are included. The distribution's algorithm is left to the standard library, so a
    // seed may give other values with another library.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRng); }

    json_t scalar() {
        static long long const edges[] = {0, 127, 128, -128, -129, 32767, 32768, -32768, -32769,
                                          2147483647LL, 2147483648LL, -2147483648LL, -2147483649LL,
                                          std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()};
        switch (pick(0, mRaw ? 9 : 8)) {
            case 0: return json_t(json::Null);
            case 1: return json_t(bool(pick(0, 1)));
            case 2: return json_t(edges[pick(0, 14)]);
            case 3: {
                // Random bits taken as a double reach the whole range of exponents, tiny and huge.
                // Infinities and NaN would be written as null and not come back, so they are
                // replaced by the top 53 bits, which a double holds exactly, times 2^-20.
                std::uint64_t bits = mRng();
                double d;
                std::memcpy(&d, &bits, 8);
                return std::isfinite(d) ? json_t(d) : json_t(std::ldexp(double(bits >> 11), -20));
            }
            // The shift spreads the magnitudes: by 0 it keeps all 64 bits, by 63 just 0 or -1 is
            // left.
            case 4: return json_t(std::int64_t(mRng()) >> pick(0, 63));
            case 5: {
                json_t h(json::Null);
                std::string digits = pick(0, 1) ? "-" : "";
                // The first digit is not 0 and at least 19 follow, so the number is 10^19 or more
                // in size and lies outside the long long range.
                digits += char('1' + pick(0, 8));
                for (int n = pick(19, 300); n > 0; --n) digits += char('0' + pick(0, 9));
                h._setHuge(velmora::u8string(digits));
                return h;
            }
            case 6:
            case 7: return json_t(text(pick(0, 3) ? pick(0, 20) : pick(240, 300)));
            case 8: return json_t(text(pick(0, 4)));
            default: {
                std::string bytes;
                // Holds at least one byte, and in a quarter of the draws 250 to 300, around the
                // limit of the short size.
                for (int n = pick(0, 3) ? pick(1, 20) : pick(250, 300); n > 0; --n) bytes += char(pick(0, 255));
                return raw(bytes);
            }
        }
    }

    velmora::u8string text(int n) {
        // wchar_t holds a whole code point on Linux, so one element is one character. The four
        // branches match the UTF-8 lengths of one to four bytes, and the first includes NUL and
        // control characters.
        std::wstring w;
        while (n-- > 0) {
            switch (pick(0, 3)) {
                case 0: w += wchar_t(pick(0, 0x7f)); break;
                case 1: w += wchar_t(pick(0x80, 0x7ff)); break;
                case 2: {
                    int c = pick(0x800, 0xfffd);
                    // Surrogates have no UTF-8 form, so a fixed character takes their place.
                    w += wchar_t(c >= 0xd800 && c <= 0xdfff ? 0x4e2d : c);
                    break;
                }
                default: w += wchar_t(pick(0x10000, 0x10ffff)); break;
            }
        }
        return velmora::u8string(w);
    }

    std::mt19937_64 mRng;
    bool mRaw;
};

std::string text17(json_t const& v) {
    std::ostringstream os;
    // 17 significant digits are enough to tell two doubles apart and to read the same one back.
    os.precision(17);
    os << v;
    return os.str();
}

}  // namespace

TEST(JsonBinary, RandomValuesRoundTripByteIdentical) {
    generator_t gen(20240607, true);
    for (int i = 0; i < 300; ++i) {
        json_t const v = gen.value(0);
        std::string const b1 = binary(v);
        std::istringstream is(b1);
        // Starts as NoValue, which the generator does not return at the top level, so a read that
        // stored nothing would show.
        json_t back(json::NoValue);
        is >> back.binary();
        ASSERT_FALSE(is.fail()) << "value " << i << ": " << describe(v);
        EXPECT_EQ(is.peek(), std::char_traits<char>::eof()) << "value " << i;
        std::string const b2 = binary(back);
        EXPECT_TRUE(b1 == b2) << "value " << i << ": " << describe(v);
        // v may hold NoValue elements that the binary form drops; the texts still agree because
        // the text form leaves them out too.
        EXPECT_EQ(text17(back), text17(v)) << "value " << i;
    }
}

// A decoder of the binary form written in python from the format's table
// reads our blobs; it must find the value that python's json reads from our
// text form of the same value.
TEST(JsonBinary, PythonDecoderAgreesWithTextForm) {
    // The input has two lines per value, hex and then text. Splitting at the newline alone
    // matters, as a string may hold other characters that splitlines would break at. same()
    // compares types, so 1, 1.0 and True differ, and the order of members counts too. The first
    // three mismatches are printed.
    char const* const script = R"PY(
import json, math, struct, sys

def dec(b, p):
    t = b[p:p+1]; p += 1
    while t == b'N':
        t = b[p:p+1]; p += 1
    def size(short):
        if short:
            return b[p], p + 1
        return struct.unpack('>I', b[p:p+4])[0], p + 4
    if t == b'Z': return None, p
    if t == b'T': return True, p
    if t == b'F': return False, p
    for tag, fmt, n in ((b'B', '>b', 1), (b'i', '>h', 2), (b'I', '>i', 4), (b'L', '>q', 8), (b'D', '<d', 8)):
        if t == tag:
            return struct.unpack(fmt, b[p:p+n])[0], p + n
    if t in (b'h', b'H', b's', b'S'):
        n, p = size(t.islower())
        text = b[p:p+n].decode('utf-8')
        return (int(text) if t in (b'h', b'H') else text), p + n
    if t in (b'a', b'A'):
        n, p = size(t.islower())
        out = []
        for _ in range(n):
            v, p = dec(b, p)
            out.append(v)
        return out, p
    if t in (b'o', b'O'):
        n, p = size(t.islower())
        out = {}
        for _ in range(n):
            k, p = dec(b, p)
            assert isinstance(k, str)
            out[k], p = dec(b, p)
        return out, p
    raise ValueError('tag %r' % t)

def same(a, b):
    if type(a) is not type(b):
        return False
    if isinstance(a, float):
        return a == b
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    return a == b

bad = 0
lines = sys.stdin.read().split('\n')
for i in range(0, len(lines) - 1, 2):
    blob = bytes.fromhex(lines[i])
    v, end = dec(blob, 0)
    if end != len(blob) or not same(v, json.loads(lines[i + 1])):
        bad += 1
        if bad < 4:
            print('mismatch', i // 2, lines[i][:200], lines[i + 1][:200])
print('checked', (len(lines) - 1) // 2, 'bad', bad)
)PY";
    generator_t gen(777, false);
    std::string input;
    int const count = 200;
    for (int i = 0; i < count; ++i) {
        json_t v = gen.value(0);
        input += hex(binary(v)) + "\n" + text17(v) + "\n";
    }
    auto const r = testsupport::run_python(script, {}, input);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The exact line proves that the script reached its end and saw all 200 values.
    EXPECT_EQ(r.out, "checked " + std::to_string(count) + " bad 0\n") << r.out;
}

// Objects built member by member are written from their maps, parsed ones
// from their member runs: the same members give the same bytes either way,
// however the map was built, at sizes on both sides of the one-byte count,
// with objects of both forms and left-out NoValue members inside.
TEST(JsonBinary, MapsBuiltAnyWayWriteAsTheirParsedForm) {
    std::mt19937 rng(20241215);
    // 1009 is prime and does not divide 7919, so indices below 1009 give distinct numbers in
    // scattered order: 1 gives k856, 2 gives k703 and 3 gives k550. Indices not divisible by 3
    // also get a non-ASCII ending.
    auto key = [](std::size_t i) { return "k" + std::to_string(i * 7919 % 1009) + (i % 3 ? "\xC3\xA9" : ""); };
    auto value = [&](std::size_t i) -> json_t {
        switch (i % 7) {
            case 0: return json_t(int(i) * 1000003);
            case 1: return json_t(std::string(i % 2 ? 3 : 150, char('a' + i % 26)));
            case 2: {
                // Filled by assignment and out of key order, so this inner object is in map form,
                // while case 3 yields one that was parsed.
                json_t o(json::EmptyObject);
                o["z"] = json::True;
                o["a"] = json_t(json::EmptyArray);
                o["a"].push_back(json_t(int(i)));
                o["m"] = json_t("inner");
                return o;
            }
            case 3: return jsontest::read_text("{\"b\":[1,{\"c\":null}],\"a\":\"parsed\"}");
            // Left out on writing: of 300 members 43 are NoValue, so 257 are written, and the
            // count still passes the one-byte limit of 254.
            case 4: return json_t(json::NoValue);
            case 5: return json_t(json::EmptyObject);
            default: return json_t(0.5);
        }
    };
    enum class way_t { shuffled, in_key_order, erased_between, copied };
    for (std::size_t n : {0, 1, 2, 7, 14, 32, 33, 254, 255, 300}) {
        for (way_t way : {way_t::shuffled, way_t::in_key_order, way_t::erased_between, way_t::copied}) {
            SCOPED_TRACE(testing::Message() << n << " members, way " << int(way));
            std::vector<std::size_t> order(n);
            for (std::size_t i = 0; i < n; ++i) order[i] = i;
            std::shuffle(order.begin(), order.end(), rng);
            json_t v(json::EmptyObject);
            if (way == way_t::in_key_order) {
                std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                    return json::detail::key_compare(std::string_view(key(a)), std::string_view(key(b))) < 0;
                });
            }
            for (std::size_t i : order) {
                // Adds a second member beside the real one. Odd ones are erased at once and even
                // ones after the loop, so erasures fall between insertions and also at the end.
                if (way == way_t::erased_between) v["gone" + std::to_string(i)] = json_t(int(i));
                v[key(i)] = value(i);
                if (way == way_t::erased_between && i % 2) v.erase("gone" + std::to_string(i));
            }
            // Goes over the odd ones a second time, so it relies on erase accepting a key that is
            // absent.
            if (way == way_t::erased_between)
                for (std::size_t i : order) v.erase("gone" + std::to_string(i));
            if (way == way_t::copied) {
                json_t::object_map_t members = v.asObjectCopy();
                v = json_t(json::EmptyObject, members);
            }
            std::string const bytes = binary(v);
            // Turning v to text and reading it back gives the parsed form of the same members,
            // with the NoValue ones gone.
            EXPECT_TRUE(bytes == binary(jsontest::read_text(jsontest::compact(v))));
            json_t outer(json::EmptyObject);
            // The same object is written again as a member and as an array element, so both forms
            // are also compared inside an enclosing value.
            outer["x"] = v;
            outer["w"] = json_t(json::EmptyArray);
            outer["w"].push_back(v);
            EXPECT_TRUE(binary(outer) == binary(jsontest::read_text(jsontest::compact(outer))));
        }
    }
}
