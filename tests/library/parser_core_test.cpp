// The RFC 5234 core rules, checked against the RFC's definitions on every
// byte.
#include "velmora/parser_core.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "velmora/parser_cset.h"

using namespace velmora::parser;
namespace core = velmora::parser::core_rules;

namespace {

// Pairs a rule with a predicate that states its byte set separately, so the parser is not checked
// against itself. The predicate takes an int, which keeps bytes 128 to 255 positive.
struct rule_case_t {
    const char* name;
    // A function instead of a finished handle lets a test make the rule twice and compare the
    // results.
    handle (*make)();
    std::function<bool(int)> in_rfc;  // RFC 5234, Appendix B.1
};

const std::vector<rule_case_t>& one_byte_rules()
{
    // Built on the first call and then shared by the tests that loop over it. HEXDIG includes a to
    // f because literal strings in RFC 5234 grammars ignore case.
    static const std::vector<rule_case_t> rules = {
        {"ALPHA", core::make_ALPHA, [](int b) { return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A); }},
        {"BIT", core::make_BIT, [](int b) { return b == '0' || b == '1'; }},
        {"CHAR", core::make_CHAR, [](int b) { return b >= 0x01 && b <= 0x7F; }},
        {"CR", core::make_CR, [](int b) { return b == 0x0D; }},
        {"CTL", core::make_CTL, [](int b) { return b <= 0x1F || b == 0x7F; }},
        {"DIGIT", core::make_DIGIT, [](int b) { return b >= 0x30 && b <= 0x39; }},
        {"DQUOTE", core::make_DQUOTE, [](int b) { return b == 0x22; }},
        {"HEXDIG", core::make_HEXDIG,
         [](int b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f'); }},
        {"HTAB", core::make_HTAB, [](int b) { return b == 0x09; }},
        {"LF", core::make_LF, [](int b) { return b == 0x0A; }},
        {"OCTET", core::make_OCTET, [](int) { return true; }},
        {"SP", core::make_SP, [](int b) { return b == 0x20; }},
        {"VCHAR", core::make_VCHAR, [](int b) { return b >= 0x21 && b <= 0x7E; }},
        {"WSP", core::make_WSP, [](int b) { return b == 0x20 || b == 0x09; }},
    };
    return rules;
}

TEST(ParserCore, OneByteRulesMatchTheRfcSets)
{
    for (const auto& r : one_byte_rules()) {
        const handle h = r.make();
        for (int b = 0; b < 256; ++b) {
            // The trailing x proves that a rule stops after one byte; OCTET, for instance, would
            // accept the x as well.
            const std::string text = std::string(1, static_cast<char>(b)) + "x";
            source_t src(text);
            boost::optional<std::string> v = h.parse(src);
            if (r.in_rfc(b)) {
                // ASSERT is needed here because the next line dereferences v.
                ASSERT_TRUE(v) << r.name << " byte " << b;
                EXPECT_EQ(*v, text.substr(0, 1)) << r.name << " byte " << b;
                EXPECT_EQ(src.current - src.begin, 1) << r.name << " byte " << b;
            } else {
                EXPECT_FALSE(v) << r.name << " byte " << b;
                // A failed parse must leave the position where it was, so that an alternative can
                // start from the same byte.
                EXPECT_EQ(src.current, src.begin) << r.name << " byte " << b;
            }
        }
    }
}

TEST(ParserCore, CrlfAndLwsp)
{
    struct case_t {
        const char* name;
        handle rule;
        std::string input;
        long consumed;  // -1: no match
    };
    // LWSP can match nothing and still succeed, so its rows use 0 and not -1. A line break counts
    // only with a blank after it: in the last row the tab takes 1 byte and CRLF plus space 3 more,
    // then the next CRLF is followed by another CR and is given back, leaving 4.
    const std::vector<case_t> cases = {
        {"CRLF", core::make_CRLF(), "\r\n", 2},
        {"CRLF", core::make_CRLF(), "\r\nx", 2},
        {"CRLF", core::make_CRLF(), "\r", -1},
        {"CRLF", core::make_CRLF(), "\n\r", -1},
        {"CRLF", core::make_CRLF(), "\rx", -1},
        {"LWSP", core::make_LWSP(), " \r\n\t", 4},
        {"LWSP", core::make_LWSP(), "\r\nA", 0},
        {"LWSP", core::make_LWSP(), "", 0},
        {"LWSP", core::make_LWSP(), " \t x", 3},
        {"LWSP", core::make_LWSP(), "\t\r\n \r\n\r\n", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on \"" + c.input + "\"");
        source_t src(c.input);
        boost::optional<std::string> v = c.rule.parse(src);
        if (c.consumed < 0) {
            EXPECT_FALSE(v);
        } else {
            ASSERT_TRUE(v);
            EXPECT_EQ(*v, c.input.substr(0, static_cast<std::size_t>(c.consumed)));
        }
        // Without a match the position must be back at 0, even for "\r", where the first half of
        // CRLF did fit.
        EXPECT_EQ(src.current - src.begin, c.consumed < 0 ? 0 : c.consumed);
    }
}

TEST(ParserCore, HowTheRulesAreBuilt)
{
    // In the debug text str shows its characters raw, while cset writes a tab as a backslash and
    // t; the escapes in these literals differ for that reason.
    EXPECT_EQ(core::make_CRLF().debug(), "str(\r\n)");
    EXPECT_EQ(core::make_WSP().debug(), "cset(\\t,' ')");
    EXPECT_EQ(core::make_HEXDIG().debug(), "cset('0'-'9','A'-'F','a'-'f')");
    EXPECT_EQ(core::make_CTL().debug(), "cset(0-31,127)");
    EXPECT_EQ(core::make_LWSP().debug(), "rep(0,inf, (cset(\\t,' ') | (str(\r\n) >> cset(\\t,' '))))");
    for (handle (*single)() : {core::make_CR, core::make_LF, core::make_HTAB, core::make_SP, core::make_DQUOTE}) {
        const handle h = single();
        SCOPED_TRACE(h.debug());
        EXPECT_TRUE(h.getrule()->is_char());
        EXPECT_NO_THROW(core::make_OCTET() - h);  // a single character can be subtracted
        // The reverse fails: the left side of a difference has to be a set, and a single character
        // is not one.
        EXPECT_THROW(h - core::make_DIGIT(), std::logic_error);
    }
    // Two separate calls must lead to the same rule object, so making a core rule again does not
    // build a second copy.
    for (const auto& r : one_byte_rules()) EXPECT_EQ(r.make().getrule(), r.make().getrule()) << r.name;
    EXPECT_EQ(core::make_LWSP().getrule(), core::make_LWSP().getrule());
    EXPECT_EQ(core::make_CRLF().getrule(), core::make_CRLF().getrule());
}

}  // namespace
