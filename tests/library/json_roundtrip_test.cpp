// Round trips of JSON text against python3's json module: python makes a
// corpus of documents, we read each and write it compact, python reads our
// text back and compares it with what it wrote, in value and in kind.
#include <velmora/json.h>

#include "json_fixtures.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

using velmora::json_t;
namespace json = velmora::json;
namespace kind = velmora::json::detail::type;

namespace {

using jsontest::compact;
using jsontest::same;

// One script serves both halves of the test. With gen it writes a seeded corpus, documents joined
// by 0x1E. Otherwise it reads from stdin the original and the rewritten texts, with 0x1D between
// the two lists. Its same() asks for equal types before equal values, so 3 against 3.0 and True
// against 1 are mismatches, and copysign tells -0.0 from 0.0. At most five mismatches are printed
// in full, cut to 400 characters a side, but bad counts them all.
char const* const cCorpusScript = R"PY(
import json, math, random, struct, sys

def gen_str(r):
    out = []
    for _ in range(r.choice([0, 1, 2, 5, 12, 40])):
        k = r.random()
        if k < 0.35:
            out.append(chr(r.randint(0x20, 0x7e)))
        elif k < 0.50:
            out.append(r.choice('"\\/\b\f\n\r\t'))
        elif k < 0.60:
            out.append(chr(r.choice([r.randint(0, 0x1f), 0x7f])))
        elif k < 0.75:
            out.append(chr(r.randint(0x80, 0x7ff)))
        elif k < 0.90:
            c = r.randint(0x800, 0xfffd)
            while 0xd800 <= c <= 0xdfff:
                c = r.randint(0x800, 0xfffd)
            out.append(chr(c))
        else:
            out.append(chr(r.choice([0x10000, 0x1f600, 0x10ffff, r.randint(0x10000, 0x10ffff)])))
    return ''.join(out)

EDGE_INTS = [0, 1, -1, 2**63 - 1, -2**63, 2**63, -2**63 - 1, 2**64 - 1, 2**64, -2**64,
             10**30, -10**40, 2**53 + 1, 922337203685477580, 9223372036854775799]
EDGE_REALS = [0.1, 0.5, -0.0, 0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
              -1.7976931348623157e308, 1e16, 1e21, 2.0**63, -2.0**65, 1e-7, 37.371991,
              0.1234567, 3.0, -2.5, 1 / 3, 123456789012345680000.0]

def gen_int(r):
    k = r.random()
    if k < 0.4:
        return r.choice(EDGE_INTS)
    if k < 0.7:
        return r.randint(-2**63, 2**63 - 1)
    if k < 0.85:
        return r.randint(-1000, 1000)
    return r.choice([-1, 1]) * r.randint(2**63, 10**40)

def gen_real(r):
    k = r.random()
    if k < 0.4:
        return r.choice(EDGE_REALS)
    if k < 0.7:
        while True:
            d = struct.unpack('<d', struct.pack('<Q', r.getrandbits(64)))[0]
            if math.isfinite(d):
                return d
    return r.uniform(-1e6, 1e6)

def gen_value(r, depth):
    k = r.random()
    if depth > 5 or k < 0.45:
        return r.choice([gen_str, gen_int, gen_real, lambda r: r.choice([True, False, None])])(r)
    if k < 0.7:
        return [gen_value(r, depth + 1) for _ in range(r.randint(0, 6))]
    return {gen_str(r): gen_value(r, depth + 1) for _ in range(r.randint(0, 6))}

def corpus(seed, count):
    r = random.Random(seed)
    docs = []
    for _ in range(count):
        v = gen_value(r, 0)
        opts = {'ensure_ascii': r.random() < 0.5}
        style = r.randint(0, 3)
        if style == 1:
            opts['indent'] = 2
        elif style == 2:
            opts['indent'] = '\t'
        elif style == 3:
            opts['separators'] = (',', ':')
        docs.append(json.dumps(v, **opts))
    return docs

def same(a, b):
    if type(a) is not type(b):
        return False
    if isinstance(a, float):
        return a == b and math.copysign(1, a) == math.copysign(1, b)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b

if sys.argv[1] == 'gen':
    sys.stdout.buffer.write('\x1e'.join(corpus(int(sys.argv[2]), int(sys.argv[3]))).encode('utf-8'))
else:
    orig, ours = sys.stdin.buffer.read().decode('utf-8').split('\x1d')
    orig, ours = orig.split('\x1e'), ours.split('\x1e')
    bad = 0
    for i, (a, b) in enumerate(zip(orig, ours)):
        try:
            ok = same(json.loads(a), json.loads(b))
        except ValueError as e:
            ok = False
        if not ok:
            bad += 1
            if bad <= 5:
                print('mismatch', i, repr(a)[:400], '=>', repr(b)[:400])
    print('checked', len(orig), len(ours), 'bad', bad)
)PY";

// Empty parts are kept, so the result has one part more than there are separators: an empty string
// gives one empty part.
std::vector<std::string> split(std::string const& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t const p = s.find(sep, start);
        // After the last separator p is npos, and p - start is then a length past the end, which
        // substr cuts to what is left. A start equal to the size is still allowed and gives an
        // empty part.
        parts.push_back(s.substr(start, p - start));
        if (p == std::string::npos) return parts;
        start = p + 1;
    }
}

// True only when the text holds one readable value and nothing but whitespace after it.
bool read_all(std::string const& text, json_t& v) {
    std::istringstream is(text);
    is >> v;
    // Failure has to be tested before skipping whitespace: a number that ends the text can leave
    // the stream at its end already, and ws may then set failbit although the value was read well.
    if (is.fail()) return false;
    is >> std::ws;
    // For "1 x" the value reads, but ws stops at the x and the end is not reached, so the text is
    // refused.
    return is.eof();
}

}  // namespace

TEST(JsonRoundTrip, PythonCorpus) {
    // Seed 6 and 400 documents: the fixed seed makes a failing document number mean the same
    // document on the next run with the same Python.
    auto const gen = testsupport::run_python(cCorpusScript, {"gen", "6", "400"});
    ASSERT_EQ(gen.exit_code, 0) << gen.err;
    std::vector<std::string> const docs = split(gen.out, '\x1e');
    // Splitting at 0x1E cannot cut a document in two, since json.dumps writes control characters
    // inside strings as escapes, with or without ensure_ascii.
    ASSERT_EQ(docs.size(), 400u);

    std::string ours;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(docs[i].substr(0, 300));
        json_t v(json::NoValue);
        ASSERT_TRUE(read_all(docs[i], v)) << "document " << i;
        std::string const text = compact(v);
        // The separator goes between documents only. One after the last would give Python an empty
        // 401st text and spoil the count.
        if (i) ours += '\x1e';
        ours += text;

        // Our own text and its readable layout read back to the same value.
        json_t back(json::NoValue), back2(json::NoValue);
        ASSERT_TRUE(read_all(text, back)) << text.substr(0, 300);
        EXPECT_TRUE(same(v, back)) << text.substr(0, 300);
        std::ostringstream os;
        os << v.readable();
        ASSERT_TRUE(read_all(os.str(), back2));
        EXPECT_TRUE(same(v, back2)) << os.str().substr(0, 300);
    }

    // The corpus goes back as it came, so Python compares our text with its own bytes and not with
    // anything we have parsed.
    auto const check = testsupport::run_python(cCorpusScript, {"check"}, gen.out + '\x1d' + ours);
    ASSERT_EQ(check.exit_code, 0) << check.err;
    // The two counts matter as much as bad: the script pairs the lists with zip, which stops at
    // the shorter one, so a lost document shows only here.
    EXPECT_EQ(check.out, "checked 400 400 bad 0\n");
}

TEST(JsonRoundTrip, PythonReadsEdgeValues) {
    // Values python cannot write itself: escaped controls in keys, huge
    // integers from our side, whole reals, the non-finite reals.
    json_t o(json::EmptyObject);
    // The lengths are given because the value starts with a zero byte, where a plain C string
    // would end and leave the text empty.
    o[std::string("k\x01\x1f", 3)] = std::string("\x00\x7f", 2);
    o["huge"] = 18446744073709551615ull;
    // This is 2^63, a whole number that has to be written so that Python reads a float and not an
    // int.
    o["whole"] = 9223372036854775808.0;
    // Neither NaN nor the infinity below has a JSON number, and both are expected to arrive as
    // null, which Python reads as None.
    o["nan"] = std::numeric_limits<double>::quiet_NaN();
    o["inf"] = -std::numeric_limits<double>::infinity();
    o["pair"] = "\xF0\x9F\x98\x80";
    // Python finds 9223372036854775808.0 equal to the int of the same value, so v == want alone
    // would miss a change of kind; the two type tests catch it.
    char const* const script = R"PY(
import json, sys
v = json.loads(sys.stdin.read())
want = {"k\x01\x1f": "\x00\x7f", "huge": 18446744073709551615, "whole": 9223372036854775808.0,
        "nan": None, "inf": None, "pair": "\U0001F600"}
print(v == want and type(v["whole"]) is float and type(v["huge"]) is int)
)PY";
    std::string const text = compact(o);
    auto const r = testsupport::run_python(script, {}, text);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "True\n") << text;
}

TEST(JsonRoundTrip, LibraryExtensions) {
    // NoValue, raw data and huge integers survive our own text form.
    json_t v(json::EmptyArray);
    v.push_back(json_t(json::NoValue));
    json_t raw(json::Pointer(5));
    // 0xFF never occurs in UTF-8 and the last byte is zero, so these five bytes come back whole
    // only if the text form carries raw data by its length and not as an ordinary string.
    std::memcpy(raw.asPointer<char>(), "\x01\x02\x03\xFF\x00", 5);
    v.push_back(raw);
    json_t h(json::Null);
    h._setHuge(velmora::u8string("-99999999999999999999999"));
    v.push_back(h);
    json_t o(json::EmptyObject);
    o["n"] = json_t(json::NoValue);
    v.push_back(o);

    json_t back(json::Null);
    std::string const text = compact(v);
    ASSERT_TRUE(read_all(text, back)) << text;
    // Four values were pushed but three come back: the NoValue at the front is not kept in the
    // text, so the raw data moves up to position 0.
    ASSERT_EQ(back.size(), 3u) << text;
    ASSERT_TRUE(back[0u].isRaw());
    EXPECT_EQ(std::string(back[0u].asPointer<char>(), 5), std::string("\x01\x02\x03\xFF\x00", 5));
    EXPECT_TRUE(same(back._elements()[1], h));
    // The only member was NoValue, so the object itself survives but is written without members.
    EXPECT_EQ(compact(back._elements()[2]), "{}");
}
