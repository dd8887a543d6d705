// The table-driven code pages: the 25 single-byte pages and Windows-31J,
// checked byte for byte and code point for code point against python3's codecs
// and glibc's iconv, the Windows-31J word stream and its checkpoints, the build
// failure through the stream seam, and per-thread selection.
#include "velmora/codepages.h"

#include <iconv.h>

#include <algorithm>
#include <barrier>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "../../library/codepage_tables.h"
#include "testsupport.h"

namespace {

using velmora::codepage_t;
namespace cp = velmora::codepage;

// glibc's converter for one direction; `decode` and `encode` take a whole input.
class glibc_t {
public:
    // iconv_open takes the target encoding first, then the source.
    glibc_t(const char* to, const char* from) : mCd(::iconv_open(to, from))
    {
        // iconv_open reports failure as the value -1, not as a null pointer. Throwing here means
        // the destructor does not run, so iconv_close is not handed the invalid descriptor.
        if (mCd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv_open ") + from + " -> " + to);
    }
    ~glibc_t() { ::iconv_close(mCd); }
    // The object owns its descriptor; a copy would close it a second time.
    glibc_t(const glibc_t&) = delete;
    glibc_t& operator=(const glibc_t&) = delete;

    // The whole output, or nothing when glibc rejects any of the input.
    std::optional<std::string> run(const std::string& input) const
    {
        ::iconv(mCd, nullptr, nullptr, nullptr, nullptr);
        // iconv moves the pointer it is given and wants it non-const, so it works on a copy of the
        // input.
        std::string in = input;
        // Enough for the single characters converted here. Output that did not fit would make
        // iconv return -1 and would look like rejected input.
        char out[64];
        char* ip = in.data();
        size_t il = in.size();
        char* op = out;
        size_t ol = sizeof out;
        // A value of -1 covers invalid and cut-off sequences alike; any other return value is
        // accepted as long as the whole input was consumed.
        if (::iconv(mCd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0)
            return std::nullopt;
        // Flush what a composing converter (CP1255, CP1258) still holds.
        if (::iconv(mCd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1))
            return std::nullopt;
        // iconv has moved op to the end of what it wrote, including the flushed part.
        return std::string(out, op);
    }

private:
    // Holds the conversion state as well, which run changes although it is const. The reset at the
    // start of run keeps one input from affecting the next; one object must not serve two threads
    // at the same time.
    iconv_t mCd;
};

// glibc's decoding of `bytes`: one code point, or nothing.
std::optional<wchar_t> glibc_decode(const glibc_t& g, const std::string& bytes)
{
    // Needs a converter opened to UTF-32LE, which writes no byte order mark: four bytes are then
    // exactly one code point. Input that yields none or several characters gives nothing.
    const std::optional<std::string> out = g.run(bytes);
    if (!out || out->size() != 4)
        return std::nullopt;
    // Puts the code point together from its lowest byte up, so 42 30 00 00 becomes U+3042. Reading
    // the bytes as unsigned keeps those from 80 up from being sign-extended into the higher bits.
    const auto* u = reinterpret_cast<const unsigned char*>(out->data());
    return static_cast<wchar_t>(u[0] | u[1] << 8 | u[2] << 16 | u[3] << 24);
}

// The reverse of glibc_decode, for a converter opened from UTF-32LE: the code point is laid out
// lowest byte first and converted as a complete input.
std::optional<std::string> glibc_encode(const glibc_t& g, wchar_t c)
{
    std::string in(4, '\0');
    for (int i = 0; i < 4; ++i)
        in[i] = static_cast<char>((static_cast<unsigned>(c) >> (8 * i)) & 0xFF);
    return g.run(in);
}

// Brings the library's boost optional into the type that show and the comparisons in this file
// use.
std::optional<wchar_t> opt(const boost::optional<wchar_t>& v)
{
    return v ? std::optional<wchar_t>(*v) : std::nullopt;
}

// A code page's decoding of a whole byte string as one character: nothing
// unless it yields a code point and consumes every byte.
std::optional<wchar_t> decode_one(const codepage_t& page, const std::string& bytes)
{
    // to_unicode moves pos past what it has read, so comparing pos with the end tells one
    // character from several. DF 40 gives nothing here: DF is a character by itself and 40 is left
    // over.
    std::string::const_iterator pos = bytes.begin();
    const boost::optional<wchar_t> c = page.to_unicode(pos, bytes.end());
    if (!c || pos != bytes.end())
        return std::nullopt;
    return *c;
}

// Starts with text already in the output, so that the append contract is tested too. A failing
// call that still wrote something comes back as a message instead of an empty result, and so
// cannot pass for a plain "no such character".
std::optional<std::string> encode_one(const codepage_t& page, wchar_t c)
{
    std::string out = "prefix";
    if (!page.from_unicode(c, out)) {
        if (out != "prefix")
            return "appended on failure: " + out;
        return std::nullopt;
    }
    // Drops the six characters of "prefix" and leaves what was appended.
    return out.substr(6);
}

// Uppercase and padded with zeros to at least width digits: hex(0xA, 2) is "0A". Larger values are
// not cut off, so hex(0x1F600) keeps its five digits.
std::string hex(unsigned v, int width = 4)
{
    std::ostringstream s;
    s << std::hex << std::uppercase;
    s.width(width);
    s.fill('0');
    s << v;
    return s.str();
}

// Tests compare these texts rather than the optionals, so that a failure prints a readable code
// point.
std::string show(const std::optional<wchar_t>& c)
{
    return c ? "U+" + hex(static_cast<unsigned>(*c)) : "none";
}

// Two digits per byte without separators: 82 A0 becomes "82A0". No value gives "none", which stays
// distinct from the empty text of an empty byte string.
std::string show(const std::optional<std::string>& bytes)
{
    if (!bytes)
        return "none";
    std::string r;
    for (unsigned char b : *bytes)
        r += hex(b, 2);
    return r;
}

// "A1-A3 C0" to the set of those bytes.
std::set<unsigned> byte_list(const std::string& text)
{
    // Both ends of a range are included: "8C-90 98" gives 8C, 8D, 8E, 8F, 90 and 98. Empty text
    // gives the empty set, which stands for a page that defines all its bytes.
    std::set<unsigned> r;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        // Without a dash find returns npos; substr(0, npos) is then the whole item, and last falls
        // back to first.
        const std::size_t dash = item.find('-');
        const unsigned first = std::stoul(item.substr(0, dash), nullptr, 16);
        const unsigned last = dash == std::string::npos ? first : std::stoul(item.substr(dash + 1), nullptr, 16);
        for (unsigned b = first; b <= last; ++b)
            r.insert(b);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Single-byte pages.

struct sb_page_t {
    // Null if the page is not of this class; the decoding test asserts that it is not null before
    // using it.
    const cp::_sbcs_codepage_t* page;
    // Codec name passed to python3 and printed back by the script, so it is also the key into the
    // map of python_single_bytes.
    const char* python;
    const char* glibc;
    const char* name;
    unsigned number;
    // In the notation of byte_list. The decoding test collects the bytes that fail to decode and
    // requires exactly this set.
    const char* undefined;  // bytes without a character
};

// Takes the page that ptr() returns from a temporary T. The pointer is kept in a static table, so
// it has to refer to an instance that outlives the temporary. The cast gives null for a page that
// is not single-byte.
template <class T>
const cp::_sbcs_codepage_t* shared()
{
    return dynamic_cast<const cp::_sbcs_codepage_t*>(T().ptr());
}

const std::vector<sb_page_t>& sb_pages()
{
    // Built once, on the first call. The glibc name and the page's own name are separate columns
    // because they can differ: iso8859_11 calls itself TIS-620 while glibc is asked for
    // ISO-8859-11, and the Windows pages are CP125x to glibc.
    static const std::vector<sb_page_t> pages = {
        {shared<cp::iso8859_2>(), "iso8859_2", "ISO-8859-2", "ISO-8859-2", 28592, ""},
        {shared<cp::iso8859_3>(), "iso8859_3", "ISO-8859-3", "ISO-8859-3", 28593, "A5 AE BE C3 D0 E3 F0"},
        {shared<cp::iso8859_4>(), "iso8859_4", "ISO-8859-4", "ISO-8859-4", 28594, ""},
        {shared<cp::iso8859_5>(), "iso8859_5", "ISO-8859-5", "ISO-8859-5", 28595, ""},
        {shared<cp::iso8859_6>(), "iso8859_6", "ISO-8859-6", "ISO-8859-6", 28596,
         "A1-A3 A5-AB AE-BA BC-BE C0 DB-DF F3-FF"},
        {shared<cp::iso8859_7>(), "iso8859_7", "ISO-8859-7", "ISO-8859-7", 28597, "AE D2 FF"},
        {shared<cp::iso8859_8>(), "iso8859_8", "ISO-8859-8", "ISO-8859-8", 28598, "A1 BF-DE FB FC FF"},
        {shared<cp::iso8859_9>(), "iso8859_9", "ISO-8859-9", "ISO-8859-9", 28599, ""},
        {shared<cp::iso8859_10>(), "iso8859_10", "ISO-8859-10", "ISO-8859-10", 28600, ""},
        {shared<cp::iso8859_11>(), "iso8859_11", "ISO-8859-11", "TIS-620", 28601, "DB-DE FC-FF"},
        {shared<cp::iso8859_13>(), "iso8859_13", "ISO-8859-13", "ISO-8859-13", 28603, ""},
        {shared<cp::iso8859_14>(), "iso8859_14", "ISO-8859-14", "ISO-8859-14", 28604, ""},
        {shared<cp::iso8859_15>(), "iso8859_15", "ISO-8859-15", "ISO-8859-15", 28605, ""},
        {shared<cp::iso8859_16>(), "iso8859_16", "ISO-8859-16", "ISO-8859-16", 28606, ""},
        {shared<cp::windows1250>(), "cp1250", "CP1250", "Windows-1250", 1250, "81 83 88 90 98"},
        {shared<cp::windows1251>(), "cp1251", "CP1251", "Windows-1251", 1251, "98"},
        {shared<cp::windows1252>(), "cp1252", "CP1252", "Windows-1252", 1252, "81 8D 8F 90 9D"},
        {shared<cp::windows1253>(), "cp1253", "CP1253", "Windows-1253", 1253,
         "81 88 8A 8C-90 98 9A 9C-9F AA D2 FF"},
        {shared<cp::windows1254>(), "cp1254", "CP1254", "Windows-1254", 1254, "81 8D-90 9D 9E"},
        {shared<cp::windows1255>(), "cp1255", "CP1255", "Windows-1255", 1255,
         "81 8A 8C-90 9A 9C-9F CA D9-DF FB FC FF"},
        {shared<cp::windows1256>(), "cp1256", "CP1256", "Windows-1256", 1256, ""},
        {shared<cp::windows1257>(), "cp1257", "CP1257", "Windows-1257", 1257,
         "81 83 88 8A 8C 90 98 9A 9C 9F A1 A5"},
        {shared<cp::windows1258>(), "cp1258", "CP1258", "Windows-1258", 1258, "81 8A 8D-90 9A 9D 9E"},
        {shared<cp::koi8r>(), "koi8_r", "KOI8-R", "KOI8-R", 20866, ""},
        {shared<cp::koi8u>(), "koi8_u", "KOI8-U", "KOI8-U", 21866, ""},
    };
    return pages;
}

// python3's decoding of every byte of each page: page -> 256 code points (-1: none).
std::map<std::string, std::vector<long>> python_single_bytes()
{
    // Prints one line per page: its name, then 256 numbers in byte order. -1 marks a byte that the
    // codec rejects and -2 one that decodes to something other than a single character; the test
    // treats both as no character.
    const char* script = R"(
import sys
for page in sys.argv[1:]:
    row = []
    for b in range(256):
        try:
            s = bytes([b]).decode(page)
            row.append(str(ord(s)) if len(s) == 1 else "-2")
        except UnicodeDecodeError:
            row.append("-1")
    print(page, " ".join(row))
)";
    std::vector<std::string> args;
    for (const sb_page_t& p : sb_pages())
        args.push_back(p.python);
    const testsupport::process_result_t r = testsupport::run_python(script, args);
    // Stops here with python3's own error text; otherwise the missing rows would show up later as
    // mismatches without a cause.
    if (r.exit_code != 0)
        throw std::runtime_error("python3 failed: " + r.err);
    std::map<std::string, std::vector<long>> result;
    std::istringstream in(r.out);
    std::string name;
    // Numbers are separated by white space just like the names, so the fixed count of 256 is what
    // tells the reader where the next name starts.
    while (in >> name) {
        std::vector<long>& row = result[name];
        row.resize(256);
        for (long& v : row)
            in >> v;
    }
    return result;
}

TEST(CodepageTablesSingleByte, EveryByteDecodesAsPythonAndGlibc)
{
    const auto python = python_single_bytes();
    for (const sb_page_t& p : sb_pages()) {
        SCOPED_TRACE(p.name);
        ASSERT_NE(p.page, nullptr);
        ASSERT_EQ(python.count(p.python), 1u);
        const std::vector<long>& want = python.at(p.python);
        const glibc_t glibc("UTF-32LE", p.glibc);
        // Collects the bytes our page rejects, to be held against the table's list. That list is a
        // third reference, next to python3 and glibc.
        std::set<unsigned> undefined;
        for (unsigned b = 0; b < 256; ++b) {
            SCOPED_TRACE("byte " + hex(b, 2));
            const std::optional<wchar_t> py =
                want[b] < 0 ? std::nullopt : std::optional<wchar_t>(static_cast<wchar_t>(want[b]));
            const std::optional<wchar_t> ours = opt(p.page->to_unicode(static_cast<wchar_t>(b)));
            EXPECT_EQ(show(ours), show(py)) << "python3 " << p.python;
            EXPECT_EQ(show(ours), show(glibc_decode(glibc, std::string(1, static_cast<char>(b)))))
                << "iconv " << p.glibc;
            // The byte-string form moves on by one byte whether or not the byte has a character.
            const std::string one(1, static_cast<char>(b));
            // The iterator form must agree with the form that takes a byte value and must step
            // over an undefined byte as well, or a caller looping over a text would stay at that
            // byte.
            std::string::const_iterator pos = one.begin();
            EXPECT_EQ(show(opt(p.page->to_unicode(pos, one.end()))), show(ours));
            EXPECT_TRUE(pos == one.end());
            if (!ours)
                undefined.insert(b);
        }
        EXPECT_EQ(undefined, byte_list(p.undefined));
        // Values just past and far past a byte, and a negative one where wchar_t is signed, must
        // be refused, not reduced to a byte or used as an index.
        for (wchar_t outside : {wchar_t(-1), wchar_t(0x100), wchar_t(0x10FFFF)})
            EXPECT_EQ(show(opt(p.page->to_unicode(outside))), "none") << "to_unicode of " << static_cast<long>(outside);
    }
}

TEST(CodepageTablesSingleByte, EveryCodePointRoundTripsWhereThePageHasIt)
{
    for (const sb_page_t& p : sb_pages()) {
        SCOPED_TRACE(p.name);
        // Turns the decoding around: index is the code point, value the byte, -1 where the page
        // has no such character. The size covers U+0000 to U+FFFF.
        std::vector<int> byte_of(0x10000, -1);  // from the decoding, checked above
        for (unsigned b = 0; b < 256; ++b)
            if (const boost::optional<wchar_t> c = p.page->to_unicode(static_cast<wchar_t>(b)))
                byte_of[*c] = static_cast<int>(b);
        std::string out;
        // Relies on a wchar_t wider than 16 bits, as on Linux; a 16-bit counter would wrap at FFFF
        // and the loop would not end.
        for (wchar_t c = 0; c <= 0xFFFF; ++c) {
            const int want = byte_of[c];
            const boost::optional<wchar_t> got = p.page->from_unicode(c);
            out.clear();
            const bool appended = p.page->from_unicode(c, out);
            // Tests both forms of from_unicode at once. An unknown code point must give no value,
            // return false and leave out empty; a known one must give the byte as a value and
            // append that same byte.
            const bool ok = want < 0 ? !got && !appended && out.empty()
                                     : got && *got == want && appended && out == std::string(1, static_cast<char>(want));
            // The texts are built for failures only, since this loop runs 65536 times for each
            // page.
            if (!ok)
                ADD_FAILURE() << "U+" << hex(static_cast<unsigned>(c)) << " gives " << show(opt(got)) << " and appends "
                              << show(std::optional<std::string>(out)) << ", want byte " << want;
        }
        // Code points past the 16-bit range, the first value beyond Unicode and -1 must be refused
        // rather than cut down to their low 16 bits: 0x10041 must not turn into "A". encode_one
        // also shows that nothing was appended.
        for (wchar_t outside : {wchar_t(-1), wchar_t(0x10000), wchar_t(0x10FFFF), wchar_t(0x110000)})
            EXPECT_EQ(show(encode_one(*p.page, outside)), "none") << "from_unicode of " << static_cast<long>(outside);
    }
}

// ---------------------------------------------------------------------------
// Every table-driven page: names, numbers, shared instances.

TEST(CodepageTablesPages, NamesNumbersAndSharedInstances)
{
    // Each row holds the same page fetched twice, followed by its expected name and number. Equal
    // pointers show that ptr() hands out one shared instance.
    std::vector<std::tuple<const codepage_t*, const codepage_t*, std::string, unsigned>> rows;
    for (const sb_page_t& p : sb_pages())
        rows.emplace_back(p.page, p.page->ptr(), p.name, p.number);
    rows.emplace_back(cp::windows31j().ptr(), cp::windows31j().ptr(), "Windows-31J", 932);
    std::set<const codepage_t*> instances;
    for (const auto& [first, again, name, number] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(first, again);
        EXPECT_EQ(first->name(), name);
        EXPECT_EQ(first->codepage_number(), number);
        EXPECT_TRUE(first->valid());
        EXPECT_FALSE(first->is_utf8() || first->is_utf16() || first->is_utf32());
        instances.insert(first);
    }
    // With 25 single-byte pages and Windows-31J there are 26 rows. As many different pointers
    // means that no two pages share an instance, for instance through a wrong table entry.
    EXPECT_EQ(instances.size(), rows.size());
}

// ---------------------------------------------------------------------------
// Windows-31J.

const codepage_t& w31j() { return *cp::windows31j().ptr(); }

struct stream_figures_t {
    // A literal is one word for one code; a run is one entry covering several, and run_pairs adds
    // up their lengths. Literals plus run_pairs is therefore the number of code and character
    // pairs.
    int literals = 0, runs = 0, run_pairs = 0, gaps = 0, checkpoints = 0;
    // Words read, end mark included.
    std::size_t words = 0;
    // Word index of each checkpoint's marker; checkpoint_code holds the code it announces, at the
    // same position in its vector.
    std::vector<std::size_t> checkpoint_at;
    std::vector<unsigned> checkpoint_code;
    std::map<unsigned, std::pair<unsigned, unsigned>> run_at;  // code -> (first code point, count)
    // Code and code point for each mapping, in stream order.
    std::vector<std::pair<unsigned, unsigned>> pairs;
    // Turns false at the first checkpoint whose code differs from the one reached and stays false.
    bool checkpoints_hold = true;
};

// Reads the stream as its format says, independently of the library.
stream_figures_t read_stream(std::span<const std::uint16_t> s)
{
    stream_figures_t f;
    // The code that the next mapping will get. Literals and runs move it on by the codes they
    // fill, gaps by the distance they state; checkpoints leave it alone.
    unsigned code = 0x8140;
    std::size_t at = 0;
    while (at + 1 < s.size()) {
        const unsigned w = s[at];
        if (w == 0x0000) {
            // Word 0 is a marker with an argument: a distance skips that many codes, and a
            // distance of 0 ends the stream. at is moved first, so that the end mark is included
            // in the word count.
            const unsigned d = s[at + 1];
            at += 2;
            if (d == 0)
                break;
            ++f.gaps;
            code = (code + d) & 0xFFFF;
        } else if (w == 0xFFFE) {
            ++f.checkpoints;
            f.checkpoint_at.push_back(at);
            f.checkpoint_code.push_back(s[at + 1]);
            // A checkpoint states the code that must have been reached by then, so a word lost or
            // added before it shows up here instead of shifting later characters unnoticed.
            f.checkpoints_hold = f.checkpoints_hold && s[at + 1] == code;
            at += 2;
        } else if (w == 0xFFFF) {
            // A run takes three words: marker, first code point, length. Code and code point rise
            // together, so FFFF 3041 83 at code 829F maps 829F-82F1 to U+3041-U+3093.
            const unsigned first = s[at + 1], n = s[at + 2];
            ++f.runs;
            f.run_pairs += n;
            f.run_at[code] = {first, n};
            for (unsigned i = 0; i < n; ++i)
                f.pairs.emplace_back(code + i, first + i);
            code += n;
            at += 3;
        } else {
            // Any other word is the code point of the current code itself. The three marker values
            // thus cannot appear as literals.
            ++f.literals;
            f.pairs.emplace_back(code, w);
            ++code;
            ++at;
        }
    }
    f.words = at;
    return f;
}

TEST(CodepageTablesWindows31j, StreamFiguresAndCheckpoints)
{
    const std::span<const std::uint16_t> stream(cp::detail::windows31j_data);
    const stream_figures_t f = read_stream(stream);
    // These figures depend on each other: 7298 literals + 426 characters in runs = 7724 pairs. In
    // words, 7298 + 24 * 3 for runs + 101 * 2 for gaps + 27 * 2 for checkpoints + 2 for the end
    // mark = 7628. A change to the table has to keep both sums right.
    EXPECT_EQ(f.pairs.size(), 7724u);
    EXPECT_EQ(f.literals, 7298);
    EXPECT_EQ(f.runs, 24);
    EXPECT_EQ(f.run_pairs, 426);
    EXPECT_EQ(f.gaps, 101);
    EXPECT_EQ(f.checkpoints, 27);
    EXPECT_EQ(f.words, 7628u);
    // Equal to the words read, so nothing follows the end mark.
    EXPECT_EQ(stream.size(), 7628u);
    EXPECT_TRUE(f.checkpoints_hold);
    ASSERT_EQ(f.checkpoint_at.size(), 27u);
    EXPECT_EQ(f.checkpoint_at.front(), 257u);
    // 34624 is 0x8740, the code where the run of 20 listed further down starts.
    EXPECT_EQ(f.checkpoint_code.front(), 34624u);
    EXPECT_EQ(stream[257 + 2], 0xFFFF) << "the first checkpoint precedes a run";
    // 64588 is 0xFC4C, one past the last mapped code FC4B, because a checkpoint names the next
    // code and not the previous one.
    EXPECT_EQ(f.checkpoint_code.back(), 64588u);
    // The last four words are the checkpoint with its code and the two zeros of the end mark.
    EXPECT_EQ(f.checkpoint_at.back(), 7628u - 4) << "the last checkpoint precedes the end mark";
    for (std::size_t i = 1; i < f.checkpoint_at.size(); ++i) {
        const std::size_t apart = f.checkpoint_at[i] - f.checkpoint_at[i - 1];
        EXPECT_TRUE(apart >= 141 && apart <= 353) << "checkpoint " << i << " is " << apart << " words on";
    }

    // Runs named by the format's description: code -> (first code point, length).
    const std::map<unsigned, std::pair<unsigned, unsigned>> runs = {
        {0x829F, {0x3041, 83}}, {0x8340, {0x30A1, 63}}, {0x839F, {0x0391, 17}}, {0x8447, {0x0416, 26}},
        {0x8740, {0x2460, 20}}, {0xEEEF, {0x2170, 10}}, {0xFA40, {0x2170, 10}},
    };
    // Two of the runs, at EEEF and FA40, lead to the same ten characters from U+2170 on. Shared
    // characters like these are why the encoding tests have to deal with a choice between codes.
    for (const auto& [code, run] : runs) {
        SCOPED_TRACE("run at " + hex(code));
        ASSERT_EQ(f.run_at.count(code), 1u);
        EXPECT_EQ(f.run_at.at(code), run);
    }

    ASSERT_FALSE(f.pairs.empty());
    EXPECT_EQ(f.pairs.front().first, 0x8140u);
    EXPECT_EQ(f.pairs.back().first, 0xFC4Bu);
    std::map<unsigned, int> codes_per_point;
    for (const auto& [code, point] : f.pairs) {
        // The lead byte is the high half of a code. Leads F0-F9, the user-defined area, are not
        // accepted, nor is 7F as a trail byte. A wrong gap or run length would soon push codes
        // into one of these holes.
        const unsigned lead = code >> 8, trail = code & 0xFF;
        const bool lead_ok = (lead >= 0x81 && lead <= 0x84) || (lead >= 0x87 && lead <= 0x9F) ||
                             (lead >= 0xE0 && lead <= 0xEA) || lead == 0xED || lead == 0xEE ||
                             (lead >= 0xFA && lead <= 0xFC);
        const bool trail_ok = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
        EXPECT_TRUE(lead_ok && trail_ok) << hex(code);
        EXPECT_FALSE(point >= 0xE000 && point <= 0xF8FF) << hex(code);
        ++codes_per_point[point];
    }
    // Counts the characters that can be reached from more than one code. For these, encoding has
    // to pick one, so a code need not survive decoding followed by encoding.
    EXPECT_EQ(std::count_if(codes_per_point.begin(), codes_per_point.end(),
                            [](const auto& e) { return e.second > 1; }),
              396);
}

// A run of python3 that prints cp932's decoding of every lead/trail pair and of
// every single byte, and its encoding of every code point, as hex lines
// "d CODE POINT" and "e POINT BYTES".
struct python_cp932_t {
    // The key is the byte itself or lead * 256 + trail. Leads start at 81, so the two kinds cannot
    // collide: single bytes stay below 256 and pairs begin at 8100.
    std::map<unsigned, unsigned> decode;  // one or two bytes -> code point
    std::map<unsigned, unsigned> encode;  // code point -> bytes as a number
};

python_cp932_t python_cp932()
{
    // Accepts a pair only if it decodes to one character; two bytes that are each a character are
    // left out, in line with decode_one. Surrogates are skipped because they are not characters to
    // encode.
    const char* script = R"(
import sys
out = []
for b in range(256):
    try:
        s = bytes([b]).decode("cp932")
        if len(s) == 1: out.append("d %x %x" % (b, ord(s)))
    except UnicodeDecodeError:
        pass
for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
    for trail in range(256):
        try:
            s = bytes([lead, trail]).decode("cp932")
            if len(s) == 1: out.append("d %x %x" % (lead * 256 + trail, ord(s)))
        except UnicodeDecodeError:
            pass
for c in range(0x10000):
    if 0xD800 <= c <= 0xDFFF: continue
    try:
        out.append("e %x %s" % (c, chr(c).encode("cp932").hex()))
    except UnicodeEncodeError:
        pass
sys.stdout.write("\n".join(out) + "\n")
)";
    const testsupport::process_result_t r = testsupport::run_python(script);
    if (r.exit_code != 0)
        throw std::runtime_error("python3 failed: " + r.err);
    python_cp932_t p;
    std::istringstream in(r.out);
    std::string kind, a, b;
    // All three fields are read as text and the numbers parsed as hex. The encoded bytes run
    // together, so "82a0" becomes 0x82A0, the same form as the decode keys, and bytes_of can turn
    // it back.
    while (in >> kind >> a >> b)
        (kind == "d" ? p.decode : p.encode)[std::stoul(a, nullptr, 16)] = std::stoul(b, nullptr, 16);
    return p;
}

// The inverse of that numbering: 0x41 gives one byte, 0x82A0 gives 82 A0.
std::string bytes_of(unsigned code)
{
    return code < 256 ? std::string(1, static_cast<char>(code))
                      : std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// All bytes that can open a pair, including leads without any mapping, such as 85 or F0, so that
// these are tested for giving nothing.
bool is_lead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Every single byte and every lead byte with every trail byte.
std::vector<unsigned> all_codes()
{
    // 196 single bytes and 60 leads with 256 trails each: 15556 codes. Lead bytes alone are not in
    // the list; the test of cut-off input covers one.
    std::vector<unsigned> codes;
    for (unsigned b = 0; b < 256; ++b)
        if (!is_lead(b))
            codes.push_back(b);
    for (unsigned lead = 0; lead < 256; ++lead)
        if (is_lead(lead))
            for (unsigned trail = 0; trail < 256; ++trail)
                codes.push_back(lead * 256 + trail);
    return codes;
}

TEST(CodepageTablesWindows31j, DecodesAndEncodesAsPythonCp932)
{
    const python_cp932_t py = python_cp932();
    // Guards against a script that ran but printed too little. The 7724 pairs and the 1880 codes
    // of the user-defined area alone come to 9604.
    ASSERT_GT(py.decode.size(), 9000u);
    int pairs = 0;
    for (unsigned code : all_codes()) {
        const auto it = py.decode.find(code);
        std::optional<wchar_t> want;
        if (it != py.decode.end())
            want = static_cast<wchar_t>(it->second);
        // Left out on purpose: the user-defined area (leads F0-F9), and whatever
        // python3 maps into the private use area (the single bytes A0 and FD-FF)
        // or to U+0080 (the single byte 80).
        const bool user_area = code >= 0xF000 && code <= 0xF9FF;
        // Drops python3's answer for these codes, which means that our page must give nothing for
        // them; they are not skipped.
        if (user_area || (want && *want >= 0xE000 && *want <= 0xF8FF) || code == 0x80)
            want.reset();
        const std::optional<wchar_t> ours = decode_one(w31j(), bytes_of(code));
        if (ours != want)
            ADD_FAILURE() << "bytes " << hex(code) << " give " << show(ours) << ", python3 " << show(want);
        if (ours && code > 0xFF)
            ++pairs;
    }
    // The same number as the pairs in the stream, so each of them is reachable through the public
    // decoder.
    EXPECT_EQ(pairs, 7724);

    // Encoding: python3 writes the lowest of several codes for a shared code
    // point; this code page writes the IBM extension (FA40-FC4B) in place of
    // its NEC-selected twin (ED40-EEFC), as Windows does. Beyond that python3
    // also encodes the user-defined area, U+0080, U+F8F0-U+F8F3 and six
    // compatibility mappings that no code decodes to, which this page leaves out.
    const std::set<unsigned> compat = {0x00A2, 0x00A3, 0x00AC, 0x2016, 0x2212, 0x301C};
    int nec_twins = 0;
    for (wchar_t c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::optional<std::string> ours = encode_one(w31j(), c);
        const auto it = py.encode.find(static_cast<unsigned>(c));
        const std::optional<std::string> want =
            it == py.encode.end() ? std::nullopt : std::optional<std::string>(bytes_of(it->second));
        if (ours == want)
            continue;
        const unsigned u = static_cast<unsigned>(c);
        // Excuses a difference only where our page has no encoding at all. A wrong encoding of one
        // of these characters would still be reported.
        if (!ours && want && ((u >= 0xE000 && u <= 0xE757) || u == 0x80 || (u >= 0xF8F0 && u <= 0xF8F3) ||
                              compat.count(u)))
            continue;
        // Accepts another code only if python3 chose one from the NEC range, ours is a pair with a
        // lead from FA up, and both decode to the same character. EEEF and FA40, both U+2170, are
        // such twins.
        if (ours && want && it->second >= 0xED40 && it->second <= 0xEEFC && ours->size() == 2 &&
            static_cast<unsigned char>((*ours)[0]) >= 0xFA &&
            decode_one(w31j(), *want) == decode_one(w31j(), *ours)) {
            ++nec_twins;
            continue;
        }
        ADD_FAILURE() << "U+" << hex(u) << " gives " << show(ours) << ", python3 " << show(want);
    }
    // The exact count keeps the exception above from quietly taking in more characters, or fewer,
    // after a change to the tables.
    EXPECT_EQ(nec_twins, 373);
}

TEST(CodepageTablesWindows31j, DecodesAndEncodesAsGlibc)
{
    // glibc decodes the user-defined area (F040-F9FC to U+E000-U+E757), which
    // this page leaves out; everywhere else both agree.
    const glibc_t dec("UTF-32LE", "WINDOWS-31J");
    for (unsigned code : all_codes()) {
        const std::string bytes = bytes_of(code);
        std::optional<wchar_t> want = glibc_decode(dec, bytes);
        // 10 leads with 188 trail bytes each make 1880 codes, the size of U+E000-U+E757. Clearing
        // the expected value requires our page to reject them.
        if (code >= 0xF040 && code <= 0xF9FC && want && *want >= 0xE000 && *want <= 0xE757)
            want.reset();
        const std::optional<wchar_t> ours = decode_one(w31j(), bytes);
        if (ours != want)
            ADD_FAILURE() << "bytes " << hex(code) << " give " << show(ours) << ", iconv " << show(want);
    }

    // glibc also encodes the user-defined area and nine compatibility mappings
    // that no code decodes to; for every code point this page encodes, glibc
    // writes the same bytes, including its choice among shared codes.
    const std::set<unsigned> compat = {0x00A2, 0x00A3, 0x00A5, 0x00AC, 0x2014, 0x2016, 0x203E, 0x2212, 0x301C};
    const glibc_t enc("WINDOWS-31J", "UTF-32LE");
    for (wchar_t c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const unsigned u = static_cast<unsigned>(c);
        const std::optional<std::string> ours = encode_one(w31j(), c);
        std::optional<std::string> want = glibc_encode(enc, c);
        // Clears the expected value only if our page refuses the character. Where it does encode,
        // the bytes must match glibc's exactly, with no allowance for twins as in the python3
        // comparison.
        if (!ours && want && ((u >= 0xE000 && u <= 0xE757) || compat.count(u)))
            want.reset();
        if (ours != want)
            ADD_FAILURE() << "U+" << hex(u) << " gives " << show(ours) << ", iconv " << show(want);
        // Whichever of several codes was chosen, it must decode to the character it came from. The
        // opposite direction cannot be asked for, since two codes may share a character.
        if (ours && decode_one(w31j(), *ours) != c)
            ADD_FAILURE() << "U+" << hex(u) << " does not come back from " << show(ours);
    }
    // Characters beyond U+FFFF lie outside the loop above and must be refused, not cut to 16 bits:
    // U+1F600 would otherwise be looked up as U+F600.
    for (wchar_t c : {wchar_t(-1), wchar_t(0x1F600), wchar_t(0x10FFFF)})
        EXPECT_EQ(show(encode_one(w31j(), c)), "none") << "from_unicode of " << static_cast<long>(c);
}

TEST(CodepageTablesWindows31j, CutOffAndUnpairedBytes)
{
    struct row_t {
        std::string input;
        std::optional<wchar_t> first;
        std::size_t consumed;  // when `first` has a value
    };
    // Calls to_unicode directly instead of decode_one, because bytes left over are expected here
    // and the position after the character is what counts.
    const row_t rows[] = {
        {"", std::nullopt, 0},
        {"\x81", std::nullopt, 0},                 // a lead byte at the end
        {"\x82\xA0rest", wchar_t(0x3042), 2},      // stops after the pair
        {"\xDF\x40", wchar_t(0xFF9F), 1},          // katakana is one byte
        {"\x5C\x7E", wchar_t(0x005C), 1},          // yen and overline positions stay ASCII
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(show(std::optional<std::string>(r.input)));
        std::string::const_iterator pos = r.input.begin();
        const std::optional<wchar_t> got = opt(w31j().to_unicode(pos, r.input.end()));
        EXPECT_EQ(show(got), show(r.first));
        // The position is checked after a successful conversion only; where it stands after a
        // failed one is left open by this test.
        if (r.first) {
            EXPECT_EQ(static_cast<std::size_t>(pos - r.input.begin()), r.consumed);
        }
    }
}

// The committed tables are what the generator makes from python3's codecs now.
TEST(CodepageTablesGenerator, CommittedTablesAreCurrent)
{
    const std::string script = (testsupport::source_dir() / "tools" / "gen_codepages.py").string();
    // The exit code carries the verdict; the script's output goes into the failure message. After
    // a change to the generator or the tables the two have to be brought together again.
    const testsupport::process_result_t r = testsupport::run_process({"python3", script, "--check"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

// ---------------------------------------------------------------------------
// Cases that need a process in which no table is built yet: the parent test
// runs this executable again with the child entry point selected.

TEST(CodepageTablesFreshProcess, CheckpointFailureThroughTheStreamSeam)
{
    // The text names the child test below by suite and test name, so the two must be renamed
    // together.
    testsupport::run_child_test("CodepageTablesChild.CheckpointFailure");
}

TESTSUPPORT_CHILD_TEST(CodepageTablesChild, CheckpointFailure)
{
    // Works on a copy of the real stream, which stays in scope until the stream variable is set
    // back at the end.
    std::vector<std::uint16_t> broken(std::begin(cp::detail::windows31j_data), std::end(cp::detail::windows31j_data));
    ASSERT_EQ(broken[257], 0xFFFE);
    ASSERT_EQ(broken[258], 34624);
    // One more than the code really reached at this point. The two assertions before it make sure
    // that the word changed is the first checkpoint's code and not some other word.
    broken[258] = 34625;
    cp::detail::windows31j_stream = broken;

    // The checkpoint number is what the stream claims, the value is the code the build had
    // reached.
    const std::string want = "codepage::windows31j initialization failed, checkpoint 34625, value 34624";
    // The second round shows that a failed build is not remembered as done: it has to throw the
    // same error again rather than convert with half-filled tables.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        try {
            decode_one(w31j(), "\x82\xA0");
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), want);
        }
        std::string out;
        // Encoding needs the tables as well and must fail in the same way, with nothing appended.
        EXPECT_THROW(w31j().from_unicode(0x3042, out), std::runtime_error);
        EXPECT_EQ(out, "");
        // Single bytes need no table.
        EXPECT_EQ(show(decode_one(w31j(), "A")), "U+0041");
        EXPECT_EQ(show(decode_one(w31j(), "\xA1")), "U+FF61");
        EXPECT_EQ(show(encode_one(w31j(), 0xFF9F)), "DF");
    }

    // The build is tried again on the next conversion and now succeeds.
    cp::detail::windows31j_stream = cp::detail::windows31j_data;
    // Works only because the real stream was put back first and the earlier failures left the page
    // unbuilt.
    EXPECT_EQ(show(decode_one(w31j(), "\x82\xA0")), "U+3042");
    EXPECT_EQ(show(encode_one(w31j(), 0x3042)), "82A0");
}

// Whether code page T has built its tables.
template <class T, class Base = cp::_sbcs_codepage_t>
struct built_t : cp::_lcodepage_t<T, Base> {
    // Deriving from the page's own base class gives access to its static flag. Base must be the
    // one that T is built on, which is codepage_t for windows31j: with another one this would read
    // the flag of a different template instance, which stays false.
    static bool built() { return built_t::mInitialized.load(); }
};

TEST(CodepageTablesFreshProcess, DirectRangesBuildNoTable)
{
    testsupport::run_child_test("CodepageTablesChild.DirectRangesBuildNoTable");
}

TESTSUPPORT_CHILD_TEST(CodepageTablesChild, DirectRangesBuildNoTable)
{
    using latin2 = built_t<cp::iso8859_2>;
    using latin5 = built_t<cp::iso8859_5>;
    using western = built_t<cp::windows1252>;
    using japanese = built_t<cp::windows31j, codepage_t>;

    // The steps are in a fixed order. A table stays built for the rest of the process, so all
    // conversions that must do without one come first, then the checks that no flag is set, and
    // only then bytes that need a table.
    EXPECT_EQ(show(decode_one(cp::iso8859_2(), "\x80")), "U+0080");
    EXPECT_EQ(show(decode_one(cp::iso8859_2(), "\xA0")), "U+00A0");
    EXPECT_EQ(show(encode_one(cp::iso8859_2(), 0x9F)), "9F");
    EXPECT_EQ(show(decode_one(cp::windows1252(), "\xE9")), "U+00E9");
    EXPECT_EQ(show(encode_one(cp::windows1252(), 0xE9)), "E9");
    // "A" alone is read and A1 is left over, so decode_one gives nothing; the point is that
    // neither byte calls for the table.
    EXPECT_EQ(show(decode_one(cp::windows31j(), "A\xA1")), "none");  // two characters
    EXPECT_EQ(show(encode_one(cp::windows31j(), 0xFF61)), "A1");
    EXPECT_FALSE(latin2::built());
    EXPECT_FALSE(western::built());
    EXPECT_FALSE(japanese::built());

    // A byte of the table range builds that page's tables and no other's.
    EXPECT_EQ(show(decode_one(cp::iso8859_2(), "\xA1")), "U+0104");
    EXPECT_TRUE(latin2::built());
    EXPECT_FALSE(latin5::built());
    EXPECT_EQ(show(decode_one(cp::iso8859_5(), "\xA1")), "U+0401");
    EXPECT_TRUE(latin5::built());
    // Encoding can trigger the build too: the earlier E9 was converted directly, but U+20AC has to
    // be looked up.
    EXPECT_EQ(show(encode_one(cp::windows1252(), 0x20AC)), "80");
    EXPECT_TRUE(western::built());
    // Still unbuilt at the end, since only single bytes and half-width katakana went through this
    // page.
    EXPECT_FALSE(japanese::built());
}

TEST(ThreadsCodepageTablesFreshProcess, ConcurrentFirstBuild)
{
    testsupport::run_child_test("ThreadsCodepageTablesChild.ConcurrentFirstBuild");
}

TESTSUPPORT_CHILD_TEST(ThreadsCodepageTablesChild, ConcurrentFirstBuild)
{
    constexpr int cThreads = 8;
    // Holds the threads back until all eight have started, so that their first conversions overlap
    // as far as possible. The count must equal the number of threads, or they would wait for ever.
    std::barrier start(cThreads);
    // Sized before the threads start. Each thread writes its own element, so the vector needs no
    // lock.
    std::vector<std::string> results(cThreads);
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it while the threads run.
    for (int i = 0; i < cThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            std::string& r = results[i];
            // Members of one family and the Windows-31J stream, all unbuilt.
            r += show(decode_one(*cp::windows1251().ptr(), "\xC0")) + " ";
            r += show(decode_one(*cp::koi8r().ptr(), "\xE1")) + " ";
            r += show(decode_one(*cp::iso8859_5().ptr(), "\xA1")) + " ";
            r += show(decode_one(*cp::iso8859_2().ptr(), "\xA1")) + " ";
            r += show(decode_one(w31j(), "\x88\x9F"));
        });
    // The results are read only after all threads have ended.
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < cThreads; ++i)
        EXPECT_EQ(results[i], "U+0410 U+0410 U+0401 U+0104 U+4E9C") << "thread " << i;
}

// ---------------------------------------------------------------------------
// Per-thread selection of the current code page.

TEST(ThreadsCodepageTables, EachThreadKeepsItsOwnSelection)
{
    struct row_t {
        const codepage_t* page;
        std::string byte;
        std::string want;  // the byte through the current code page, and its number
    };
    // All rows use the same byte C1 and expect different characters, so a thread that picked up
    // another's selection would give a visibly wrong answer.
    const row_t rows[] = {
        {cp::windows1251().ptr(), "\xC1", "U+0411 1251"},
        {cp::koi8r().ptr(), "\xC1", "U+0430 20866"},
        {cp::iso8859_7().ptr(), "\xC1", "U+0391 28597"},
        {cp::windows31j().ptr(), "\xC1", "U+FF81 932"},
    };
    constexpr int cRows = sizeof rows / sizeof rows[0];
    // Taken before any thread starts, and compared at the end to show that selections made
    // elsewhere do not reach this thread.
    const std::uint32_t mine = cp::system().codepage_number();
    std::barrier selected(cRows);
    std::vector<std::string> results(cRows);
    std::vector<std::thread> threads;
    for (int i = 0; i < cRows; ++i)
        threads.emplace_back([&, i] {
            // Half the threads choose by object, half by number.
            const bool set = i % 2 ? cp::system::set(rows[i].page->codepage_number()) : cp::system::set(*rows[i].page);
            selected.arrive_and_wait();  // every thread has chosen before any converts
            // A default-constructed system object stands for the code page selected in the thread
            // that creates it, so it has to be made here, inside the thread and after the
            // selection.
            const cp::system current;
            // A refused selection is put in front of the text, so it fails the comparison even if
            // the conversion happens to be right.
            results[i] = (set ? "" : "not set ") + show(decode_one(current, rows[i].byte)) + " " +
                         std::to_string(current.codepage_number());
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < cRows; ++i)
        EXPECT_EQ(results[i], rows[i].want) << rows[i].page->name();

    EXPECT_EQ(cp::system().codepage_number(), mine) << "this thread's selection";
}

}  // namespace
