// The UTF-8 codec: decode and encode tables, policy answers, fault
// positions, and a randomized comparison with python3's strict codec.
#include "velmora/utf8.h"

#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport.h"
#include "velmora/u8string.h"

namespace {

using namespace velmora;

// Reads numbers split by whitespace until extraction fails, so "E2 82 AC" gives three bytes and an
// empty string gives none. A token that is not hex ends the loop quietly, leaving just the bytes
// read before it.
std::string from_hex(const std::string& hex)
{
    std::string out;
    std::istringstream in(hex);
    unsigned v;
    while (in >> std::hex >> v)
        out.push_back(static_cast<char>(v));
    return out;
}

// Writes the spaced, upper-case form that from_hex reads back; the tables and python's fromhex use
// the same form.
std::string to_hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because a signed char of 0x80 or more would shift to a
    // negative index into digits. For 0xE9 the indexes are 14 and 9, giving "E9".
    for (const unsigned char b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The class of a conversion error, as a short name.
std::string kind(const unicode::conversion_error& e)
{
    // typeid on a reference gives the exact dynamic type, so the order of these tests does not
    // matter. A class derived from one of them would not match and would fall through to its
    // implementation-defined name.
    if (typeid(e) == typeid(utf8::invalid_byte))
        return "invalid_byte";
    if (typeid(e) == typeid(utf8::premature_end))
        return "premature_end";
    if (typeid(e) == typeid(utf8::overlong_sequence))
        return "overlong";
    if (typeid(e) == typeid(utf8::disallowed_surrogate_pair_byte))
        return "surrogate";
    if (typeid(e) == typeid(unicode::invalid_codepoint))
        return "invalid_codepoint";
    return typeid(e).name();
}

// Records every fault (class and position) and answers U+FFFD.
class recording_policy : public unicode::policy {
public:
    // Mutable because _on_error is const; the caller keeps the policy object and reads the list
    // after decoding.
    mutable std::vector<std::pair<std::string, unsigned long>> seen;
    boost::optional<wchar_t> _on_error(const base_e& err) const override
    {
        // The policy receives a base_e, which does not show the fault's class here. Calling t()
        // throws the fault, and the handler can then take its kind and position.
        try {
            err.t();
        } catch (const unicode::conversion_error& e) {
            seen.emplace_back(kind(e), e.position());
        }
        // A value, unlike boost::none, lets the conversion go on, so one run can collect several
        // faults.
        return 0xFFFD;
    }
};

class policy_stop : public unicode::policy {
public:
    // Answering none ends the conversion at the fault without an exception reaching the caller.
    boost::optional<wchar_t> _on_error(const base_e&) const override { return boost::none; }
};

// Outcome of one decode. After an exception, out still holds what was written before the fault,
// while result stays 0 because its assignment was never reached.
struct decoded_t {
    std::wstring out;
    unsigned long result = 0;
    std::string error;  // empty: no exception
    unsigned long position = 0;
};

decoded_t run_decode(const std::string& bytes, const unicode::policy& pol)
{
    decoded_t d;
    try {
        // The inserter appends straight to d.out, which is declared outside the try block, so
        // partial output survives a throw.
        d.result = utf8::decode<wchar_t>(bytes.begin(), bytes.end(), std::back_inserter(d.out), pol);
    } catch (const unicode::conversion_error& e) {
        d.error = kind(e);
        d.position = e.position();
    }
    return d;
}

// The replacement character used in the expected strings. The drop check erases it from them, so a
// row whose input validly encodes U+FFFD would break that check.
const wchar_t R = 0xFFFD;

struct decode_row_t {
    const char* input;
    const char* error;        // under the default policy; "" for none
    unsigned long position;   // of that error
    std::wstring out;         // default policy: everything written (before the error)
    std::wstring replaced;    // under policy_replace(0xFFFD)
    // Counts units decoded from well-formed input, not units written: "41 80 42" writes three wide
    // characters but counts 2.
    unsigned long replaced_n; // its result
};

// A bad continuation byte is reported at its own position and then decoded afresh: "C3 41" faults
// at 1 and yields a replacement followed by 'A'. A cut-off sequence is reported at its lead byte
// and replaced once. Structure is judged before value, so "C0 41" is invalid_byte rather than
// overlong. Literals such as \x1F600 need a wchar_t wider than 16 bits.
const decode_row_t decode_rows[] = {
    {"", "", 0, L"", L"", 0},
    {"41", "", 0, L"A", L"A", 1},
    {"C3 A9", "", 0, L"\x00E9", L"\x00E9", 1},
    {"E2 82 AC", "", 0, L"\x20AC", L"\x20AC", 1},
    {"F0 9F 98 80", "", 0, L"\x1F600", L"\x1F600", 1},
    {"DF BF", "", 0, L"\x07FF", L"\x07FF", 1},
    {"EF BF BF", "", 0, L"\xFFFF", L"\xFFFF", 1},
    {"F0 90 80 80", "", 0, L"\x10000", L"\x10000", 1},
    {"80", "invalid_byte", 0, L"", {R}, 0},
    {"41 80 42", "invalid_byte", 1, L"A", {L'A', R, L'B'}, 2},
    {"F8 88 80 80 80", "invalid_byte", 0, L"", {R, R, R, R, R}, 0},
    {"FF", "invalid_byte", 0, L"", {R}, 0},
    {"C3", "premature_end", 0, L"", {R}, 0},
    {"41 E2 82", "premature_end", 1, L"A", {L'A', R}, 1},
    {"F0 9F", "premature_end", 0, L"", {R}, 0},
    {"C3 41", "invalid_byte", 1, L"", {R, L'A'}, 1},
    {"E2 41 42", "invalid_byte", 1, L"", {R, L'A', L'B'}, 2},
    {"E2 82 41", "invalid_byte", 2, L"", {R, L'A'}, 1},
    {"C3 80 80", "invalid_byte", 2, L"\x00C0", {0xC0, R}, 1},
    {"C0 80", "overlong", 0, L"", {R}, 0},
    {"C1 BF", "overlong", 0, L"", {R}, 0},
    {"E0 9F BF", "overlong", 0, L"", {R}, 0},
    {"E0 A0 80", "", 0, L"\x0800", L"\x0800", 1},
    {"F0 8F BF BF", "overlong", 0, L"", {R}, 0},
    {"ED 9F BF", "", 0, L"\xD7FF", L"\xD7FF", 1},
    {"ED A0 80", "surrogate", 0, L"", {R}, 0},
    {"ED BF BF", "surrogate", 0, L"", {R}, 0},
    {"EE 80 80", "", 0, L"\xE000", L"\xE000", 1},
    {"F4 8F BF BF", "", 0, L"\x10FFFF", L"\x10FFFF", 1},
    {"F4 90 80 80", "invalid_codepoint", 0, L"", {R}, 0},
    {"F5 80 80 80", "invalid_codepoint", 0, L"", {R}, 0},
    {"F7 BF BF BF", "invalid_codepoint", 0, L"", {R}, 0},
    {"C0 41", "invalid_byte", 1, L"", {R, L'A'}, 1},
    {"F5 41", "invalid_byte", 1, L"", {R, L'A'}, 1},
};

TEST(Utf8Decode, TableUnderDefaultReplaceAndDrop)
{
    for (const auto& row : decode_rows) {
        SCOPED_TRACE(std::string("input: ") + row.input);
        const std::string bytes = from_hex(row.input);

        // The default policy throws at the first fault, so out must hold just the text decoded
        // ahead of it.
        const decoded_t d = run_decode(bytes, unicode::policy());
        EXPECT_EQ(d.error, row.error);
        EXPECT_EQ(d.out, row.out);
        if (d.error.empty()) {
            // Each code point fills one wide unit here, so the count must equal the output length.
            EXPECT_EQ(d.result, row.out.size());
        } else {
            EXPECT_EQ(d.position, row.position);
        }

        const decoded_t r = run_decode(bytes, unicode::policy_replace(0xFFFD));
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.out, row.replaced);
        EXPECT_EQ(r.result, row.replaced_n);

        // 0x110000 lies one past the last code point, and as a replacement it makes a fault write
        // nothing. The expected text is therefore the replaced text without R, while the count
        // stays the same, since replacements were not counted anyway.
        std::wstring dropped = row.replaced;
        std::erase(dropped, R);
        const decoded_t x = run_decode(bytes, unicode::policy_replace(0x110000));
        EXPECT_EQ(x.out, dropped);
        EXPECT_EQ(x.result, row.replaced_n);
    }
}

TEST(Utf8Decode, StopPolicyEndsWithoutException)
{
    // The stray 80 ends the run, so 'B' is never reached and just 'A' is counted.
    const decoded_t d = run_decode(from_hex("41 80 42"), policy_stop());
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.out, L"A");
    EXPECT_EQ(d.result, 1u);
}

// Positions are offsets into the whole input, not into the part after the last fault. In the third
// case C0 80 fills offsets 0 to 1 and ED A0 80 fills 2 to 4, so the F4 sequence is reported at 5.
TEST(Utf8Decode, PositionsKeepCountingAfterHandledFaults)
{
    const struct {
        const char* input;
        std::vector<std::pair<std::string, unsigned long>> faults;
    } cases[] = {
        {"80 C3", {{"invalid_byte", 0}, {"premature_end", 1}}},
        {"C3 41 80 E2 82", {{"invalid_byte", 1}, {"invalid_byte", 2}, {"premature_end", 3}}},
        {"C0 80 ED A0 80 F4 90 80 80 41", {{"overlong", 0}, {"surrogate", 2}, {"invalid_codepoint", 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("input: ") + c.input);
        // A fresh policy for each case, because seen accumulates over the object's life.
        recording_policy pol;
        run_decode(from_hex(c.input), pol);
        EXPECT_EQ(pol.seen, c.faults);
    }
}

// 0x141 has the low byte 0x41, so it is taken as a one-unit sequence and comes out as 0x141, not
// 'A'. C3 and A9 combine to U+00E9 as bytes would.
TEST(Utf8Decode, WideUnitsAreJudgedByTheirLowByte)
{
    // A one-unit sequence yields the unit's whole value.
    const std::wstring units = {0x141, 0xC3, 0xA9};
    std::wstring out;
    utf8::decode<wchar_t>(units.begin(), units.end(), std::back_inserter(out), unicode::policy());
    EXPECT_EQ(out, (std::wstring{0x141, 0xE9}));
}

// The fast path works in blocks; a fault at any offset of a longer text,
// inside or across a block, must be seen, and a clean text counted exactly.
TEST(Utf8Decode, FastPathAgreesAtEveryOffset)
{
    // Mixes sequences of one to four bytes, so overwriting each byte in turn hits leads and
    // continuations of different lengths.
    const u8string base(L"plain ascii text, then \x00E9\x20AC\x1F600\x07FF mixed \xD7FF\xE000\x10FFFF and more ascii at the end.");
    const std::string clean = base.native();
    // 0x41 is valid alone but breaks a longer sequence when it replaces one of its bytes. In the
    // ASCII stretches it leaves the text valid, which also exercises the counting branch.
    static const unsigned char faults[] = {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC3,
                                           0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFF, 0x41};
    for (std::size_t i = 0; i < clean.size(); ++i) {
        for (const unsigned char f : faults) {
            std::string s = clean;
            s[i] = static_cast<char>(f);
            // The changed byte is tried inside the text, as its last byte and as its first, which
            // also moves it relative to any block boundary.
            for (const std::string& t : {s, s.substr(0, i + 1), s.substr(i)}) {
                const decoded_t d = run_decode(t, unicode::policy());
                std::size_t n = 0;
                const bool fast = utf8::detail::_count_valid(t.data(), t.data() + t.size(), n);
                // run_decode is the reference: the fast path must accept exactly the inputs that
                // decode without error. Its count n is compared just when it accepts.
                ASSERT_EQ(fast, d.error.empty()) << "input: " << to_hex(t);
                if (fast) {
                    ASSERT_EQ(n, d.out.size()) << "input: " << to_hex(t);
                }
            }
        }
    }
}

TEST(Utf8Encode, Table)
{
    // The values sit on both sides of each change in length (7F/80, 7FF/800, FFFF/10000) and of
    // the surrogate gap (D7FF/E000). Zero must encode as an ordinary 00 byte, not act as a
    // terminator.
    const struct {
        long long cp;
        const char* bytes;
    } cases[] = {
        {0x41, "41"},          {0x7F, "7F"},          {0x80, "C2 80"},          {0x7FF, "DF BF"},
        {0x800, "E0 A0 80"},   {0xD7FF, "ED 9F BF"},  {0xE000, "EE 80 80"},     {0xFFFF, "EF BF BF"},
        {0x10000, "F0 90 80 80"}, {0x10FFFF, "F4 8F BF BF"}, {0, "00"},
    };
    for (const auto& c : cases) {
        // Parentheses select the count-and-character constructor; braces would build a string of
        // two characters.
        const std::wstring in(1, static_cast<wchar_t>(c.cp));
        std::string out;
        EXPECT_EQ(utf8::encode(in.begin(), in.end(), std::back_inserter(out), unicode::policy()), 1u) << c.cp;
        EXPECT_EQ(to_hex(out), c.bytes) << "code point " << std::hex << c.cp;
    }
    const std::wstring none;
    std::string out;
    EXPECT_EQ(utf8::encode(none.begin(), none.end(), std::back_inserter(out), unicode::policy()), 0u);
    EXPECT_TRUE(out.empty());
}

TEST(Utf8Encode, FaultsUnderEachPolicy)
{
    const std::wstring in = {0x41, static_cast<wchar_t>(0xD800), 0x42};
    std::string out;
    try {
        utf8::encode(in.begin(), in.end(), std::back_inserter(out), unicode::policy());
        FAIL() << "surrogate encoded";
    } catch (const utf8::disallowed_surrogate_pair_byte& e) {
        EXPECT_EQ(e.position(), 1u);
    }
    // 'A' was written before the surrogate at index 1 threw, and output already written is not
    // taken back.
    EXPECT_EQ(out, "A");

    const unicode::policy_replace replace(0xFFFD);
    const unicode::policy_replace drop(0x110000);
    const policy_stop stop;
    // The encoder's count includes the faulty unit, unlike the decoder's: dropping the surrogate
    // still gives 3, and stopping at it gives 2 although one byte was written.
    const struct {
        const char* name;
        const unicode::policy& pol;
        const char* bytes;
        unsigned long result;
    } cases[] = {
        {"replace", replace, "41 EF BF BD 42", 3},
        {"drop", drop, "41 42", 3},
        {"stop", stop, "41", 2},
    };
    for (const auto& c : cases) {
        std::string bytes;
        EXPECT_EQ(utf8::encode(in.begin(), in.end(), std::back_inserter(bytes), c.pol), c.result) << c.name;
        EXPECT_EQ(to_hex(bytes), c.bytes) << c.name;
    }

    // One value is just past the last code point. The other is negative where wchar_t is signed
    // and very large where it is not; both must be refused.
    for (const long long bad : {0x110000LL, -1LL}) {
        const std::wstring one(1, static_cast<wchar_t>(bad));
        std::string bytes;
        try {
            utf8::encode(one.begin(), one.end(), std::back_inserter(bytes), unicode::policy());
            FAIL() << bad << " encoded";
        } catch (const unicode::invalid_codepoint& e) {
            EXPECT_EQ(e.position(), 0u) << bad;
        }
    }
}

// Random byte strings rich in the bytes where UTF-8 rules change, with some
// well-formed sequences mixed in so that valid inputs are common.
std::vector<std::string> edge_inputs(unsigned seed, std::size_t count)
{
    static const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                          0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0,
                                          0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFE, 0xFF};
    static const long long points[] = {0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD,
                                       0xFFFF, 0x10000, 0x10FFFF, 0xE9, 0x20AC, 0x1F600};
    // The standard fixes mt19937's output, and plain remainders avoid library-specific
    // distributions, so a seed gives the same inputs on each run.
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
        std::string s;
        // From 0 to 7 pieces; zero yields the empty string, which the python test has to pass on
        // specially.
        const int pieces = static_cast<int>(rng() % 8);
        for (int k = 0; k < pieces; ++k) {
            switch (rng() % 5) {
            case 0:
                s.push_back(static_cast<char>(edges[rng() % std::size(edges)]));
                break;
            case 1:
                // Gives 0x80 to 0xBF, the continuation bytes, often without a lead before them.
                s.push_back(static_cast<char>(0x80 | (rng() % 0x40)));
                break;
            case 2:
                s.push_back(static_cast<char>(rng() % 256));
                break;
            case 3:
                // Runs of 0 to 19 letters shift later pieces to varying offsets, which matters to
                // a validator that works in blocks.
                s.append(static_cast<std::size_t>(rng() % 20), 'a');  // ASCII runs
                break;
            default: {
                const std::wstring one(1, static_cast<wchar_t>(points[rng() % std::size(points)]));
                // The default policy would throw on a bad value, so points must hold just
                // encodable code points: no surrogates and nothing above 0x10FFFF.
                utf8::encode(one.begin(), one.end(), std::back_inserter(s), unicode::policy());
            }
            }
        }
        out.push_back(s);
    }
    return out;
}

TEST(Utf8Peer, AgreesWithPythonStrictCodec)
{
    const std::vector<std::string> inputs = edge_inputs(20240613, 6000);
    std::string request;
    for (const auto& s : inputs) {
        // Each input takes one line and gets one answer line, which lets the two be paired by
        // order. "-" stands for the empty input, and the script turns it back into b''.
        request += s.empty() ? std::string("-") : to_hex(s);
        request += '\n';
    }
    // Answers "bad", or "ok" followed by the code points in unpadded upper-case hex, such as "ok
    // 41 20AC". The string built from our decoder below must match this format exactly.
    const char* script = R"(
import sys
for line in sys.stdin:
    line = line.strip()
    data = b'' if line == '-' else bytes.fromhex(line)
    try:
        text = data.decode('utf-8', 'strict')
    except UnicodeDecodeError:
        print('bad')
        continue
    print('ok' + ''.join(' %X' % ord(c) for c in text))
)";
    const auto result = testsupport::run_python(script, {}, request);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::istringstream answers(result.out);

    std::size_t valid = 0;
    for (const auto& s : inputs) {
        std::string answer;
        ASSERT_TRUE(std::getline(answers, answer)) << "python gave fewer answers";
        SCOPED_TRACE("input: " + to_hex(s));

        const decoded_t d = run_decode(s, unicode::policy());
        std::string ours = d.error.empty() ? "ok" : "bad";
        if (d.error.empty()) {
            // The cast below makes the stream print a number; C++20 does not allow a wchar_t to be
            // inserted into a narrow stream.
            std::ostringstream o;
            for (const wchar_t c : d.out)
                o << ' ' << std::hex << std::uppercase << static_cast<unsigned long>(c);
            ours += o.str();
        }
        ASSERT_EQ(ours, answer);

        // The fast validation path agrees with the decoder.
        std::size_t n = 0;
        const bool fast = utf8::detail::_count_valid(s.data(), s.data() + s.size(), n);
        ASSERT_EQ(fast, d.error.empty());
        if (fast) {
            ASSERT_EQ(n, d.out.size());
            ++valid;
        }

        // Under a replacing policy the string keeps the bytes and counts
        // what the decoder decoded itself.
        const u8string kept(s, unicode::policy_replace(0xFFFD));
        ASSERT_EQ(kept.native(), s);
        // Replacements are left out of the length, so it can be less than the number of characters
        // a replacing decode writes.
        ASSERT_EQ(kept.length(), run_decode(s, unicode::policy_replace(0xFFFD)).result);
    }
    // Both outcomes are well represented.
    EXPECT_GT(valid, inputs.size() / 5);
    // With 6000 inputs, valid must lie strictly between 1200 and 4800. Otherwise the comparison
    // would mostly exercise one outcome, so changes to the mix in edge_inputs have to keep this
    // balance.
    EXPECT_LT(valid, inputs.size() * 4 / 5);
}

}  // namespace
