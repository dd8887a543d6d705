#include <velmora/json.h>

#include "json_fixtures.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <streambuf>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <velmora/base92.h>
#include <velmora/codepage.h>

#include "testsupport.h"

using velmora::json_t;
namespace json = velmora::json;

namespace {

using jsontest::compact;
using jsontest::readable;
using jsontest::real;
using jsontest::huge;

std::string hex(std::string const& bytes) {
    static char const digits[] = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : bytes) {
        if (!h.empty()) h += ' ';
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

}  // namespace

TEST(JsonWriter, Scalars) {
    struct {
        json_t value;
        char const* text;
    } const cases[] = {
        {json_t(json::Null), "null"},
        {json_t(json::NoValue), "novalue"},
        {json_t(json::True), "true"},
        {json_t(json::False), "false"},
        {json_t(0), "0"},
        {json_t(-42), "-42"},
        {json_t(std::numeric_limits<long long>::min()), "-9223372036854775808"},
        {json_t(std::numeric_limits<long long>::max()), "9223372036854775807"},
        {json_t(18446744073709551615ull), "18446744073709551615"},
        {huge("-123456789012345678901234567890"), "-123456789012345678901234567890"},
        {json_t(0.5), "0.5"},
        // Full precision, not six digits: these would lose data otherwise.
        {json_t(0.1234567), "0.1234567"},
        {json_t(37.371991), "37.371991"},
        {json_t(3.14159265), "3.14159265"},
        {json_t(1234567.5), "1234567.5"},
        {json_t(1e100), "1e+100"},
        {json_t(5e-324), "5e-324"},
        // Whole reals keep a fraction, so they read back as reals.
        {json_t(9223372036854775808.0), "9223372036854775808.0"},
        {real(1.0), "1.0"},
        {real(-0.0), "-0.0"},
        {json_t(std::numeric_limits<double>::quiet_NaN()), "null"},
        {json_t(std::numeric_limits<double>::infinity()), "null"},
        {json_t(-std::numeric_limits<double>::infinity()), "null"},
        {json_t(""), "\"\""},
        {json_t("x\ny"), "\"x\\ny\""},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(compact(c.value), c.text) << c.text;
        EXPECT_EQ(readable(c.value), c.text) << c.text;
    }
}

TEST(JsonWriter, RealsReadBackExactly) {
    std::mt19937_64 gen(20240611);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = gen();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x)) continue;
        std::string const text = compact(real(x));
        SCOPED_TRACE(text);
        ASSERT_TRUE(text.find_first_of(".e") != std::string::npos);
        double back = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(r.ec, std::errc());
        ASSERT_EQ(r.ptr, text.data() + text.size());
        ASSERT_EQ(std::memcmp(&back, &x, sizeof x), 0);
    }
}

TEST(JsonWriter, StreamSettingsLeftAlone) {
    std::ostringstream os;
    os.precision(3);
    os << json_t(0.1234567) << ' ' << json_t(12);
    EXPECT_EQ(os.str(), "0.1234567 12");
    EXPECT_EQ(os.precision(), 3);
    // Integers are the stream's own output: a caller's base is honoured.
    std::ostringstream hex;
    hex << std::hex << json_t(255);
    EXPECT_EQ(hex.str(), "ff");
}

TEST(JsonWriter, StringEscapes) {
    struct {
        std::string text;
        std::string bytes;
    } const cases[] = {
        // Quote, backslash, slash, tab, U+0001.
        {"\"\\/\t\x01", "22 5C 22 5C 5C 2F 5C 74 5C 75 30 30 30 31 22"},
        {"\b\f\n\r", "22 5C 62 5C 66 5C 6E 5C 72 22"},
        {std::string("\x00\x1f\x7f", 3), "22 5C 75 30 30 30 30 5C 75 30 30 31 66 7F 22"},
        {"\xC3\xA9", "22 C3 A9 22"},
        {"\xF0\x9F\x98\x80", "22 F0 9F 98 80 22"},
        {"a\\", "22 61 5C 5C 22"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(hex(compact(json_t(c.text))), c.bytes) << hex(c.text);
    }
    // Keys take the same escapes.
    json_t o(json::EmptyObject);
    o["k\x02\""] = 1;
    EXPECT_EQ(compact(o), "{\"k\\u0002\\\"\":1}");
}

// Text is scanned in blocks: an escape at every position of strings up to
// three blocks long, alone and in pairs, among ASCII and multi-byte
// characters, written as python's json module writes it (which escapes the
// same characters the same way when it keeps non-ASCII text as it is).
TEST(JsonWriter, EscapesAtEveryPositionAsPythonWrites) {
    char const* const script = R"PY(
import json
specials = ['"', '\\', '\n', '\t', '\b', '\x00', '\x01', '\x1f', '\x7f', '/', '\u00e9', '\U0001F600']
for n in range(0, 50):
    for i in range(n):
        for k, c in enumerate(specials):
            base = ('ab\u00e9' * 20)[:n] if k % 3 == 0 else 'x' * n
            s = base[:i] + c + base[i + 1:]
            if i + 9 < n:
                s = s[:i + 9] + specials[(k + 1) % len(specials)] + s[i + 10:]
            print(s.encode().hex(), json.dumps(s, ensure_ascii=False).encode().hex())
)PY";
    auto const r = testsupport::run_python(script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string in, want;
    int count = 0;
    while (lines >> in >> want) {
        std::string text, expected;
        for (std::size_t i = 0; i + 1 < in.size(); i += 2)
            text += char(std::stoi(in.substr(i, 2), nullptr, 16));
        for (std::size_t i = 0; i + 1 < want.size(); i += 2)
            expected += char(std::stoi(want.substr(i, 2), nullptr, 16));
        ASSERT_EQ(compact(json_t(text)), expected) << in;
        ++count;
    }
    EXPECT_GT(count, 10000);
}

TEST(JsonWriter, RawData) {
    unsigned char bytes[3] = {0x00, 0xFF, 0x41};
    json_t v(json::Pointer(3));
    std::memcpy(v.asPointer<unsigned char>(), bytes, 3);
    EXPECT_EQ(compact(v), "&\"" + velmora::base92::encode(bytes, 3) + "\"");
    EXPECT_EQ(compact(json_t(json::Pointer(nullptr, 0, false))), "false");
    int handle = 0;
    EXPECT_EQ(compact(json_t(json::Pointer(&handle, 0, false))), "true");
}

TEST(JsonWriter, Layouts) {
    json_t v(json::EmptyObject);
    v["a"] = 1;
    json_t b(json::EmptyArray);
    b.push_back(json::True);
    b.push_back(json::Null);
    b.push_back("x\ny");
    v["b"] = b;
    v["c"] = json_t(json::EmptyObject);
    v["d"] = json_t(json::NoValue);
    EXPECT_EQ(compact(v), "{\"a\":1,\"b\":[true,null,\"x\\ny\"],\"c\":{}}");
    EXPECT_EQ(readable(v),
              "{\n"
              "  \"a\": 1,\n"
              "  \"b\": [\n"
              "    true,\n"
              "    null,\n"
              "    \"x\\ny\"\n"
              "  ],\n"
              "  \"c\": {\n"
              "  }\n"
              "}");

    json_t nested(json::EmptyArray);
    nested.push_back(json_t(json::EmptyArray));
    EXPECT_EQ(compact(json_t(json::EmptyArray)), "[]");
    EXPECT_EQ(readable(json_t(json::EmptyArray)), "[\n]");
    EXPECT_EQ(readable(nested), "[\n  [\n  ]\n]");

    std::ostringstream os;
    os << json::detail::writehelper_t(json_t(7), 2, json::escapedString(velmora::u8string("k")));
    EXPECT_EQ(os.str(), "    \"k\": 7");
}

TEST(JsonWriter, NoValueEntriesLeftOut) {
    json_t a(json::EmptyArray);
    for (json_t const& e : {json_t(json::NoValue), json_t(1), json_t(json::NoValue), json_t(2), json_t(json::NoValue)})
        a.push_back(e);
    EXPECT_EQ(compact(a), "[1,2]");
    EXPECT_EQ(readable(a), "[\n  1,\n  2\n]");

    json_t none(json::EmptyArray);
    none.push_back(json_t(json::NoValue));
    EXPECT_EQ(compact(none), "[]");
    EXPECT_EQ(readable(none), "[\n]");

    json_t o(json::EmptyObject);
    o["a"] = json_t(json::NoValue);
    EXPECT_EQ(compact(o), "{}");
    o["b"] = 2;
    o["c"] = json_t(json::NoValue);
    EXPECT_EQ(compact(o), "{\"b\":2}");
    EXPECT_EQ(readable(o), "{\n  \"b\": 2\n}");
}

TEST(JsonWriter, NaturalKeyOrder) {
    json_t o(json::EmptyObject);
    for (char const* k : {"10", "9", "b", "a"}) o[k] = k;
    EXPECT_EQ(compact(o), "{\"a\":\"a\",\"b\":\"b\",\"9\":\"9\",\"10\":\"10\"}");
}

TEST(JsonWriter, WritingDoesNotUnshare) {
    json_t a(json::EmptyArray);
    a.push_back(1);
    json_t copy = a;
    EXPECT_EQ(compact(copy), "[1]");
    EXPECT_FALSE(a.is_unique());
    EXPECT_FALSE(copy.is_unique());
}

TEST(JsonWriter, FailedStreamSwallowsOutput) {
    std::ostringstream os;
    os.setstate(std::ios_base::failbit);
    os << json_t("text") << json_t(json::EmptyArray).readable();
    EXPECT_EQ(os.str(), "");
}

namespace {

// A stream buffer that runs out of memory once it holds `room` bytes, as a
// growing string stream does when the heap is exhausted.
class exhaustedbuf_t : public std::streambuf {
public:
    explicit exhaustedbuf_t(std::size_t room) : mRoom(room) {}
    std::string mGot;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char const ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(char const* s, std::streamsize n) override {
        if (mGot.size() + std::size_t(n) > mRoom) throw std::bad_alloc();
        mGot.append(s, std::size_t(n));
        return n;
    }

private:
    std::size_t mRoom;
};

}  // namespace

// The writer's own buffer meets the throwing stream buffer in the middle of a
// large value and at the end of a small one (once from a destructor): the
// stream goes bad, and the exception reaches the caller only when the stream
// asks for it.
TEST(JsonWriter, ThrowingStreamBufferMakesTheStreamBad) {
    json_t big(json::EmptyArray);
    for (int i = 0; i < 5000; ++i) big.push_back(std::string(20, 'x'));
    json_t const small = json::initObject("a", 1)("b", json_t("text"));
    struct case_t {
        char const* name;
        json_t const* value;
        bool readable;
    };
    case_t const cases[] = {
        {"large compact", &big, false},
        {"large readable", &big, true},
        {"small compact", &small, false},
        {"small readable", &small, true},
    };
    for (auto const& c : cases) {
        for (bool wants_exceptions : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (wants_exceptions ? ", exceptions on badbit" : ""));
            exhaustedbuf_t buf(4);
            std::ostream os(&buf);
            if (wants_exceptions) os.exceptions(std::ios_base::badbit);
            auto write = [&] {
                if (c.readable) os << c.value->readable();
                else os << *c.value;
            };
            if (wants_exceptions) EXPECT_THROW(write(), std::bad_alloc);
            else EXPECT_NO_THROW(write());
            EXPECT_TRUE(os.bad());
            EXPECT_LE(buf.mGot.size(), 4u);
        }
    }
    // The other inserters of the writer take the same road.
    exhaustedbuf_t buf(0);
    std::ostream os(&buf);
    EXPECT_NO_THROW(os << json::escapedString(velmora::u8string("quote\"")));
    EXPECT_TRUE(os.bad());
}

TEST(JsonWriter, LargeOutputCrossesBufferBlocks) {
    json_t a(json::EmptyArray);
    std::string expect = "[";
    for (int i = 0; i < 5000; ++i) {
        std::string s(i % 37, char('a' + i % 26));
        a.push_back(s);
        expect += (i ? ",\"" : "\"") + s + "\"";
    }
    expect += "]";
    EXPECT_EQ(compact(a), expect);
}

namespace {

// Collects what it is given, with no put area of its own.
class collectbuf_t : public std::streambuf {
public:
    std::string mGot;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) mGot.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(char const* s, std::streamsize n) override {
        mGot.append(s, std::size_t(n));
        return n;
    }
};

}  // namespace

// A string stream is written straight into its own buffer while that has
// room, through the writer's buffer when it runs short: a value that makes
// the string grow many times comes out as it does through a plain stream
// buffer, also after text of the caller's, over text the stream was made
// with, in the readable layout, with integers the stream formats itself, and
// read back from the same stream.
TEST(JsonWriter, StringStreamSameBytesAsAnyStreamBuffer) {
    json_t big(json::EmptyArray);
    for (int i = 0; i < 3000; ++i) {
        json_t o(json::EmptyObject);
        o["text"] = std::string(std::size_t(i % 53), char('a' + i % 26)) + (i % 3 ? "\"" : "\n") + "\xC3\xA9";
        o["n"] = i * 7919;
        o["x"] = i + 0.25;
        big.push_back(o);
    }
    auto through_plain = [](auto const& v, auto setup) {
        collectbuf_t buf;
        std::ostream os(&buf);
        setup(os);
        os << v;
        return buf.mGot;
    };
    auto const none = [](std::ostream&) {};
    std::string const plain = through_plain(big, none);
    ASSERT_GT(plain.size(), 100000u);
    EXPECT_EQ(compact(big), plain);

    std::ostringstream after;
    after << "prefix ";
    after << big << " suffix";
    EXPECT_EQ(after.str(), "prefix " + plain + " suffix");

    EXPECT_EQ(readable(big), through_plain(big.readable(), none));

    auto const hex = [](std::ostream& os) { os << std::hex; };
    std::ostringstream hexed;
    hex(hexed);
    hexed << big;
    EXPECT_EQ(hexed.str(), through_plain(big, hex));
    EXPECT_NE(hexed.str(), plain);

    // A stream made with text of its own writes over it from the start.
    std::string const own(1000, '#');
    std::ostringstream over(own);
    over << big;
    EXPECT_EQ(over.str(), plain);
    std::ostringstream under(own);
    under << big[0];
    std::string const first = compact(big[0]);
    EXPECT_EQ(under.str(), first + own.substr(first.size()));

    std::stringstream both;
    both << big;
    json_t back(json::Null);
    both >> back;
    ASSERT_FALSE(both.fail());
    EXPECT_EQ(compact(back), plain);
}

TEST(JsonWriter, KindOutputOperators) {
    std::ostringstream os;
    os << json::True << ' ' << json::False << ' ' << json::Null << ' ' << json::NoValue << ' '
       << json::escapedString(velmora::u8string("a\"b\x01"));
    EXPECT_EQ(os.str(), "true false null novalue a\\\"b\\u0001");
}

TEST(JsonWriter, OtherCodePageConvertsText) {
    ASSERT_TRUE(velmora::codepage::system::set(velmora::codepage::iso8859_1()));
    std::string const out = compact(json_t("\xC3\xA9\n\xE2\x82\xAC"));
    velmora::codepage::system::reset();
    // U+00E9 fits Latin-1; U+20AC does not and becomes the replacement.
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(hex(out.substr(0, 4)), "22 E9 5C 6E") << hex(out);
    EXPECT_EQ(out.find("\xE2\x82\xAC"), std::string::npos) << hex(out);
    EXPECT_EQ(compact(json_t("\xC3\xA9")), "\"\xC3\xA9\"");
}
