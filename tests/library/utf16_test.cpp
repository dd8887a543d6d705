// The UTF-16 codec: decode and encode tables, policy answers, and a
// randomized comparison with python3's strict and replacing UTF-16 codecs.
#include "velmora/utf16.h"

#include <cstdio>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport.h"
#include "velmora/u16string.h"

namespace {

using units_t = std::vector<unsigned short>;
using points_t = std::vector<wchar_t>;
using velmora::unicode::policy;
using velmora::unicode::policy_replace;

// A policy that answers nothing: the conversion stops at the first fault.
class stop_policy : public policy {
public:
    using policy::_on_error;
    boost::optional<wchar_t> _on_error(const base_e&) const override { return boost::none; }
};

// Joins the values in hex with single spaces, so {0x41, 0x10FFFF} gives "41 10FFFF". A negative
// value prints as its 64-bit pattern, at most 16 digits, which fits buf along with the space and
// the terminator. An empty list gives "(empty)", so callers that need an empty text must test for
// that first.
std::string hex(const std::vector<long long>& v)
{
    std::string s;
    char buf[24];
    for (long long x : v) {
        std::snprintf(buf, sizeof buf, "%s%llX", s.empty() ? "" : " ", x);
        s += buf;
    }
    return s.empty() ? "(empty)" : s;
}

// Widening each element to long long keeps its sign. Comparing two containers through this text
// makes a failed expectation readable in code units.
template <class C>
std::string hex_of(const C& c)
{
    std::vector<long long> v;
    for (auto x : c)
        v.push_back(static_cast<long long>(x));
    return hex(v);
}

// The default value means no fault, which is what {} stands for in the tables below.
struct fault_t {
    std::string kind;  // "" when none
    unsigned long position = 0;
};

// Runs `f` and reports the conversion error it throws, if any.
template <class F>
fault_t catch_fault(F f)
{
    try {
        f();
    } catch (const velmora::unicode::conversion_error& e) {
        // Stays "other" for a conversion error of none of the classes below, so an unexpected
        // class shows up as a mismatch. Exceptions outside conversion_error pass through to the
        // test.
        std::string kind = "other";
        if (dynamic_cast<const velmora::utf16::invalid_first_byte*>(&e))
            kind = "first";
        else if (dynamic_cast<const velmora::utf16::premature_end*>(&e))
            kind = "end";
        else if (dynamic_cast<const velmora::utf16::invalid_second_byte*>(&e))
            kind = "second";
        else if (dynamic_cast<const velmora::unicode::invalid_codepoint*>(&e))
            kind = "codepoint";
        else if (dynamic_cast<const velmora::unicode::will_not_fit*>(&e))
            kind = "fit";
        return {kind, e.position()};
    }
    return {};
}

// One input with its results under the throwing and the replacing policy, so both are checked
// against the same units.
struct decode_case_t {
    units_t in;
    points_t strict_out;  // written before the fault (or all of it)
    fault_t fault;
    points_t replaced_out;  // under policy_replace(0xFFFD)
    // Counts the code points decoded from the input and leaves out replacements: {DE00, 41} writes
    // two values and returns 1.
    unsigned long replaced_result;
};

TEST(Utf16Decode, TableUnderDefaultAndReplacingPolicies)
{
    // The pair DBFF DFFF gives 10000 + (3FF << 10) + 3FF = 10FFFF. A stray low surrogate is
    // reported at its own index, a broken pair at the unit after the high surrogate, and a cut-off
    // one at the input size. In D800 D800 DC00 only the first unit is at fault: the second is read
    // again as the start of a pair, which gives FFFD and 10000.
    const std::vector<decode_case_t> cases = {
        {{}, {}, {}, {}, 0},
        {{0x41, 0xD800, 0xDC00}, {0x41, 0x10000}, {}, {0x41, 0x10000}, 2},
        {{0xDBFF, 0xDFFF}, {0x10FFFF}, {}, {0x10FFFF}, 1},
        {{0xD7FF, 0xE000, 0xFFFF, 0}, {0xD7FF, 0xE000, 0xFFFF, 0}, {}, {0xD7FF, 0xE000, 0xFFFF, 0}, 4},
        {{0xDE00, 0x41}, {}, {"first", 0}, {0xFFFD, 0x41}, 1},
        {{0x41, 0xD800}, {0x41}, {"end", 2}, {0x41, 0xFFFD}, 1},
        {{0xD800, 0x41}, {}, {"second", 1}, {0xFFFD, 0x41}, 1},
        {{0xD800, 0xD800, 0xDC00}, {}, {"second", 1}, {0xFFFD, 0x10000}, 1},
        {{0xDC00, 0xD800}, {}, {"first", 0}, {0xFFFD, 0xFFFD}, 0},
        {{0x41, 0xDBFF, 0xE000, 0xDFFF}, {0x41}, {"second", 2}, {0x41, 0xFFFD, 0xE000, 0xFFFD}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("units " + hex_of(c.in));
        points_t out;
        // out is captured by reference so that what was written before a throw can still be
        // checked against strict_out.
        const fault_t f = catch_fault([&] {
            velmora::utf16::decode<wchar_t>(c.in.begin(), c.in.end(), std::back_inserter(out), policy());
        });
        EXPECT_EQ(f.kind, c.fault.kind);
        EXPECT_EQ(f.position, c.fault.position);
        EXPECT_EQ(hex_of(out), hex_of(c.strict_out));

        points_t rout;
        const unsigned long n = velmora::utf16::decode<wchar_t>(c.in.begin(), c.in.end(), std::back_inserter(rout),
                                                                policy_replace(0xFFFD));
        EXPECT_EQ(hex_of(rout), hex_of(c.replaced_out));
        EXPECT_EQ(n, c.replaced_result);

        // Dropping gives the replaced output without its replacements.
        points_t dout;
        const unsigned long dn = velmora::utf16::decode<wchar_t>(c.in.begin(), c.in.end(), std::back_inserter(dout),
                                                                 policy_replace(0x110000));
        points_t expected;
        // Works only while no row decodes to a real U+FFFD, which would be filtered out along with
        // the replacements.
        for (wchar_t p : c.replaced_out)
            if (p != 0xFFFD)
                expected.push_back(p);
        EXPECT_EQ(hex_of(dout), hex_of(expected));
        // The same count as with replacement shows that the return value does not depend on what
        // the policy writes.
        EXPECT_EQ(dn, c.replaced_result);
    }
}

TEST(Utf16Decode, ErrorMessages)
{
    // The three ways a surrogate can go wrong: a low one with nothing before it, a high one at the
    // end of the input, and a high one followed by an ordinary unit.
    const units_t lone_low{0xDC00}, cut{0xD800}, bad_pair{0xD800, 0x20};
    auto message = [](const units_t& in) {
        try {
            velmora::utf16::decode<wchar_t>(in.begin(), in.end(), velmora::detail::null_output_iterator<wchar_t>());
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(lone_low), "invalid value, can only appear as second byte of surrogate pair");
    EXPECT_EQ(message(cut), "premature end of input while decoding UTF-16 surrogate pair");
    EXPECT_EQ(message(bad_pair), "invalid second byte in UTF-16 surrogate pair");
}

TEST(Utf16Decode, ElementsOutsideSixteenBits)
{
    // The decoder accepts elements wider than sixteen bits, so a value that is no code point can
    // reach it. It is one fault of a single element, and decoding goes on with 42.
    const points_t wide{0x41, 0x110000, 0x42};
    SCOPED_TRACE("wide " + hex_of(wide));
    points_t out;
    EXPECT_EQ(velmora::utf16::decode<wchar_t>(wide.begin(), wide.end(), std::back_inserter(out),
                                              policy_replace(0xFFFD)),
              2u);
    EXPECT_EQ(hex_of(out), "41 FFFD 42");
    const fault_t f = catch_fault([&] {
        velmora::utf16::decode<wchar_t>(wide.begin(), wide.end(), velmora::detail::null_output_iterator<wchar_t>());
    });
    EXPECT_EQ(f.kind, "codepoint");
    // The index of the faulty element itself, counted from 0.
    EXPECT_EQ(f.position, 1u);

    // A narrow byte above 0x7F is negative as a signed char.
    const std::string narrow = "A\xC3";
    const fault_t g = catch_fault([&] {
        velmora::utf16::decode<wchar_t>(narrow.begin(), narrow.end(), velmora::detail::null_output_iterator<wchar_t>());
    });
    EXPECT_EQ(g.kind, "codepoint") << "narrow A C3";
    EXPECT_EQ(g.position, 1u) << "narrow A C3";
}

TEST(Utf16Decode, StopAndUnusualReplacements)
{
    const units_t in{0x41, 0xDC00, 0x42};
    SCOPED_TRACE("units " + hex_of(in));
    points_t out;
    // The result covers only the 41 before the fault; 42 is not reached.
    EXPECT_EQ(velmora::utf16::decode<wchar_t>(in.begin(), in.end(), std::back_inserter(out), stop_policy()), 1u);
    EXPECT_EQ(hex_of(out), "41");

    // A replacement above U+FFFF arrives as one code point.
    out.clear();
    velmora::utf16::decode<wchar_t>(in.begin(), in.end(), std::back_inserter(out), policy_replace(0x10000));
    // The output holds code points, so 10000 is not split into a surrogate pair as it would be
    // when encoding.
    EXPECT_EQ(hex_of(out), "41 10000 42");

    // A replacement that is no valid code point throws its own error at the
    // first fault: surrogates are not written either.
    for (wchar_t bad : {wchar_t(0x110001), wchar_t(-1), wchar_t(0xD800)}) {
        SCOPED_TRACE("replacement " + hex({bad}));
        const fault_t f = catch_fault([&] {
            velmora::utf16::decode<wchar_t>(in.begin(), in.end(), velmora::detail::null_output_iterator<wchar_t>(),
                                            policy_replace(bad));
        });
        // The class describes the bad replacement, not the lone surrogate in the input, while the
        // position is still the index of that surrogate.
        EXPECT_EQ(f.kind, "codepoint");
        EXPECT_EQ(f.position, 1u);
    }
}

TEST(Utf16Decode, CountsWithoutOutputAndDecodesZeroTerminatedUnits)
{
    // The trailing 0 ends the range and is not decoded. The first two units form one code point
    // and 61 is the second, hence the result 2.
    const unsigned short z[] = {0xD83D, 0xDE00, 0x61, 0};
    const velmora::detail::cstring_adapter<unsigned short> range(z);
    EXPECT_EQ(velmora::utf16::decode<wchar_t>(range.begin(), range.end(),
                                              velmora::detail::null_output_iterator<wchar_t>()),
              2u);
}

TEST(Utf16Decode, NarrowOutputHitsTheRangeLimit)
{
    // The limit applies to output types narrower than a code point.
    const units_t in{0x41, 0xD800, 0xDC00, 0x42};
    std::vector<unsigned short> out;
    const fault_t f = catch_fault([&] {
        velmora::utf16::decode<unsigned short>(in.begin(), in.end(), std::back_inserter(out), policy());
    });
    EXPECT_EQ(f.kind, "fit") << "units " << hex_of(in);
    // The pair at indexes 1 and 2 has been consumed by the time its value is found not to fit, so
    // the position is 3.
    EXPECT_EQ(f.position, 3u);
    out.clear();
    velmora::utf16::decode<unsigned short>(in.begin(), in.end(), std::back_inserter(out), policy_replace(0x3F));
    // The whole pair is answered with one replacement, and 42 after it is still decoded.
    EXPECT_EQ(hex_of(out), "41 3F 42");
}

// One input with the units expected under the throwing and the replacing policy.
struct encode_case_t {
    points_t in;
    units_t strict_out;
    fault_t fault;
    units_t replaced_out;
    // Counts input code points that were encoded, neither units nor replacements: {41, 10FFFF}
    // writes three units and returns 2, and {D800} writes FFFD and returns 0.
    unsigned long replaced_result;
};

TEST(Utf16Encode, TableUnderDefaultAndReplacingPolicies)
{
    // Positions here are one more than the index, unlike those for stray units in the decoder:
    // 110000 at index 1 is reported as 2.
    const std::vector<encode_case_t> cases = {
        {{}, {}, {}, {}, 0},
        {{0x41, 0x10FFFF}, {0x41, 0xDBFF, 0xDFFF}, {}, {0x41, 0xDBFF, 0xDFFF}, 2},
        {{0x10000}, {0xD800, 0xDC00}, {}, {0xD800, 0xDC00}, 1},
        {{0xFFFF, 0, 0xD7FF, 0xE000}, {0xFFFF, 0, 0xD7FF, 0xE000}, {}, {0xFFFF, 0, 0xD7FF, 0xE000}, 4},
        {{0x41, 0x110000, 0x42}, {0x41}, {"codepoint", 2}, {0x41, 0xFFFD, 0x42}, 2},
        {{0x41, -1, 0x42}, {0x41}, {"codepoint", 2}, {0x41, 0xFFFD, 0x42}, 2},
        // Lone surrogates are not written: they are invalid code points.
        {{0xD800}, {}, {"codepoint", 1}, {0xFFFD}, 0},
        {{0x41, 0x42, 0xDFFF}, {0x41, 0x42}, {"codepoint", 3}, {0x41, 0x42, 0xFFFD}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code points " + hex_of(c.in));
        units_t out;
        const fault_t f = catch_fault(
            [&] { velmora::utf16::encode(c.in.begin(), c.in.end(), std::back_inserter(out), policy()); });
        EXPECT_EQ(f.kind, c.fault.kind);
        EXPECT_EQ(f.position, c.fault.position);
        EXPECT_EQ(hex_of(out), hex_of(c.strict_out));

        units_t rout;
        EXPECT_EQ(velmora::utf16::encode(c.in.begin(), c.in.end(), std::back_inserter(rout), policy_replace(0xFFFD)),
                  c.replaced_result);
        EXPECT_EQ(hex_of(rout), hex_of(c.replaced_out));
    }
}

TEST(Utf16Encode, ReplacementIsEncodedAndStopEndsEarly)
{
    const points_t in{0x41, 0x110000, 0x42};
    SCOPED_TRACE("code points " + hex_of(in));
    units_t out;
    // The replacement goes through the encoder too, so one above FFFF is written as a surrogate
    // pair.
    velmora::utf16::encode(in.begin(), in.end(), std::back_inserter(out), policy_replace(0x10000));
    EXPECT_EQ(hex_of(out), "41 D800 DC00 42");
    out.clear();
    // Dropping continues after the fault and counts 41 and 42, while the stopping policy below
    // ends with 1.
    EXPECT_EQ(velmora::utf16::encode(in.begin(), in.end(), std::back_inserter(out), policy_replace(0x110000)), 2u);
    EXPECT_EQ(hex_of(out), "41 42");
    out.clear();
    EXPECT_EQ(velmora::utf16::encode(in.begin(), in.end(), std::back_inserter(out), stop_policy()), 1u);
    EXPECT_EQ(hex_of(out), "41");
}

// Units rich in the values where UTF-16 decoders go wrong.
units_t random_units(std::mt19937& rng)
{
    // The borders of the high and low surrogate ranges with their neighbours, where a comparison
    // that is off by one would show.
    static const unsigned short edges[] = {0x0000, 0x0041, 0x007F, 0x00FF, 0xD7FF, 0xD800, 0xD801, 0xDB7F, 0xDB80,
                                           0xDBFF, 0xDC00, 0xDC01, 0xDFFE, 0xDFFF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF};
    // Both bounds of the distribution are included, hence the - 1 for the last index of edges.
    std::uniform_int_distribution<int> len(0, 10), kind(0, 9), edge(0, sizeof edges / sizeof edges[0] - 1);
    std::uniform_int_distribution<int> any(0, 0xFFFF), high(0xD800, 0xDBFF), low(0xDC00, 0xDFFF);
    units_t u;
    for (int n = len(rng); n > 0; --n) {
        // Of ten equally likely kinds, three give an edge value, two a valid pair, one a high
        // surrogate, one a low surrogate and three any unit. A pair adds two units, so the 0 to 10
        // rounds can give up to 20.
        const int k = kind(rng);
        if (k < 3)
            u.push_back(edges[edge(rng)]);
        else if (k < 5) {
            u.push_back(static_cast<unsigned short>(high(rng)));
            u.push_back(static_cast<unsigned short>(low(rng)));
        } else if (k < 7)
            u.push_back(static_cast<unsigned short>(k == 5 ? high(rng) : low(rng)));
        else
            u.push_back(static_cast<unsigned short>(any(rng)));
    }
    return u;
}

// Python's answer per line: "OK <code points>" or "ERR <unit index>", then
// the code points under its replacing handler.
const char* const cPeerDecode = R"PY(
import sys
for line in sys.stdin.read().splitlines():
    units = [int(x, 16) for x in line.split()]
    data = b''.join(u.to_bytes(2, 'little') for u in units)
    try:
        s = data.decode('utf-16-le')
        strict = 'OK ' + ' '.join('%X' % ord(c) for c in s)
    except UnicodeDecodeError as e:
        strict = 'ERR %d' % (e.start // 2)
    r = data.decode('utf-16-le', 'replace')
    print(strict.rstrip() + '|' + ' '.join('%X' % ord(c) for c in r))
)PY";

TEST(Utf16Decode, AgreesWithPythonOnRandomUnits)
{
    // A fixed seed gives the same 4000 inputs on every run, so a mismatch can be reproduced.
    std::mt19937 rng(20240516);
    std::vector<units_t> inputs;
    std::ostringstream stdin_text;
    for (int i = 0; i < 4000; ++i) {
        inputs.push_back(random_units(rng));
        for (std::size_t k = 0; k < inputs.back().size(); ++k)
            stdin_text << (k ? " " : "") << std::hex << inputs.back()[k];
        // Written for an empty input as well: the script answers a blank line too, which keeps its
        // answers in step with the inputs.
        stdin_text << "\n";
    }
    const auto peer = testsupport::run_python(cPeerDecode, {}, stdin_text.str());
    // Checked before any answer is read, so a script that failed is reported with its own error
    // output and not as a string of mismatches.
    ASSERT_EQ(peer.exit_code, 0) << peer.err;
    std::istringstream answers(peer.out);
    std::string answer;
    int faults = 0;
    for (const units_t& in : inputs) {
        ASSERT_TRUE(std::getline(answers, answer)) << "python gave too few lines";
        SCOPED_TRACE("units " + hex_of(in));
        // The strict answer stands before the bar and the replaced code points after it; either
        // may hold no code points.
        const std::string python_strict = answer.substr(0, answer.find('|'));
        const std::string python_replaced = answer.substr(answer.find('|') + 1);

        points_t out;
        std::string ours;
        try {
            velmora::utf16::decode<wchar_t>(in.begin(), in.end(), std::back_inserter(out), policy());
            // Empty output needs its own case, since hex_of would say "(empty)" where the script
            // prints a bare OK.
            ours = out.empty() ? "OK" : "OK " + hex_of(out);
        } catch (const velmora::unicode::conversion_error& e) {
            // Our positions name the unit after a bad high surrogate; python's
            // name the surrogate itself.
            const bool at_lead = dynamic_cast<const velmora::utf16::invalid_first_byte*>(&e) != nullptr;
            // For D800 41 we report 1 and python 0; for 41 D800, cut off at the end, we report 2
            // and python 1. A stray low surrogate needs no correction.
            ours = "ERR " + std::to_string(at_lead ? e.position() : e.position() - 1);
            ++faults;
        }
        EXPECT_EQ(ours, python_strict);

        points_t rout;
        velmora::utf16::decode<wchar_t>(in.begin(), in.end(), std::back_inserter(rout), policy_replace(0xFFFD));
        // Also checks how many replacements are written and where decoding resumes after each
        // fault, which the strict answer cannot show.
        EXPECT_EQ(rout.empty() ? "" : hex_of(rout), python_replaced);
    }
    // The generator must exercise both outcomes.
    EXPECT_GT(faults, 1000);
    // With 4000 inputs this asks for at least 101 that decode without a fault.
    EXPECT_LT(faults, 3900);
}

// Python's strict encoder per line: "OK <units>" or "ERR <index>".
const char* const cPeerEncode = R"PY(
import sys
for line in sys.stdin.read().splitlines():
    s = ''.join(chr(int(x, 16)) for x in line.split())
    try:
        data = s.encode('utf-16-le')
        print(('OK ' + ' '.join('%X' % int.from_bytes(data[i:i+2], 'little') for i in range(0, len(data), 2))).rstrip())
    except UnicodeEncodeError as e:
        print('ERR %d' % e.start)
)PY";

TEST(Utf16Encode, AgreesWithPythonOnRandomCodePoints)
{
    std::mt19937 rng(7771);
    // astral stops at 10FFFF and no value is negative, so surrogates are the only faults the
    // inputs can contain.
    std::uniform_int_distribution<int> len(0, 8), kind(0, 5), bmp(0, 0xFFFF), astral(0x10000, 0x10FFFF),
        surrogate(0xD800, 0xDFFF);
    std::vector<points_t> inputs;
    std::ostringstream stdin_text;
    for (int i = 0; i < 3000; ++i) {
        points_t p;
        for (int n = len(rng); n > 0; --n) {
            const int k = kind(rng);
            // Two of six kinds are below 10000, two above FFFF, one is a surrogate, and the last
            // picks 10FFFF or FFFF by a random bit. The first kind can hit a surrogate by chance
            // as well.
            p.push_back(k < 2 ? bmp(rng) : k < 4 ? astral(rng) : k == 4 ? surrogate(rng) : (rng() & 1 ? 0x10FFFF : 0xFFFF));
        }
        // Each value is cast to long so that it is printed as a hex number; C++20 no longer lets a
        // narrow stream take a wchar_t.
        for (std::size_t k = 0; k < p.size(); ++k)
            stdin_text << (k ? " " : "") << std::hex << static_cast<long>(p[k]);
        stdin_text << "\n";
        inputs.push_back(p);
    }
    const auto peer = testsupport::run_python(cPeerEncode, {}, stdin_text.str());
    ASSERT_EQ(peer.exit_code, 0) << peer.err;
    std::istringstream answers(peer.out);
    std::string answer;
    for (const points_t& in : inputs) {
        // Answers are matched to inputs by line order alone, so a missing line must end the test
        // before later ones are compared with the wrong input.
        ASSERT_TRUE(std::getline(answers, answer)) << "python gave too few lines";
        SCOPED_TRACE("code points " + hex_of(in));
        units_t out;
        std::string ours;
        try {
            // The default policy throws at the first fault, and python's strict handler also
            // reports the first surrogate, so one index is enough to compare.
            velmora::utf16::encode(in.begin(), in.end(), std::back_inserter(out), policy());
            ours = out.empty() ? "OK" : "OK " + hex_of(out);
        } catch (const velmora::unicode::invalid_codepoint& e) {
            ours = "ERR " + std::to_string(e.position() - 1);  // ours count from 1
        }
        EXPECT_EQ(ours, answer);
    }
}

}  // namespace
