// Character sets, set difference, merging, and velmora::optional.
#include "velmora/parser_cset.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "velmora/optional.h"
#include "velmora/parser_sset.h"

using namespace velmora::parser;

namespace {

// Which of the 256 one-byte inputs the rule matches (yielding that byte).
std::vector<bool> members(const handle& h)
{
    // The index is the byte value, so two rules accept the same single bytes exactly when their
    // vectors are equal.
    std::vector<bool> in(256);
    for (int b = 0; b < 256; ++b) {
        const std::string text(1, static_cast<char>(b));
        source_t src(text);
        boost::optional<std::string> v = h.parse(src);
        // A byte counts only if the rule matched, yielded that byte and consumed it; a rule that
        // succeeds on nothing is therefore not credited with it.
        in[b] = v && *v == text && src.current == src.end;
    }
    return in;
}

std::string message_of(const handle& a, const handle& b)
{
    try {
        // The result is dropped, as only the exception matters. Without one the fallback text is
        // returned, which makes a missing error show up as a plain text mismatch.
        a - b;
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "no exception";
}

TEST(ParserCset, Descriptions)
{
    struct case_t {
        handle rule;
        std::string debug;
    };
    // The debug text exposes the stored set: duplicates vanish, members come out in byte order,
    // and neighbours join into a range, so "aab" gives 'a'-'b' while 'a','c' stay apart. Bounds
    // wrap to bytes, so 250 to 260 covers 250-255 and 0-4, and -1 means 255. A reversed range is
    // empty. The dash in "a-z" is an ordinary member.
    const std::vector<case_t> cases = {
        {cset(range('0', '9')), "cset('0'-'9')"},
        {cset(range('A', 'Z'), range('a', 'z')), "cset('A'-'Z','a'-'z')"},
        {cset(range(0, 31), '\x7f'), "cset(0-31,127)"},
        {cset('a', 'c'), "cset('a','c')"},
        {cset("01"), "cset('0'-'1')"},
        {cset('\t', ' '), "cset(\\t,' ')"},
        {cset('\r', '\n'), "cset(\\n,\\r)"},
        {cset(std::string()), "cset()"},
        {cset("'"), "cset(''')"},
        {cset("aab"), "cset('a'-'b')"},
        {cset("a-z"), "cset('-','a','z')"},
        {crange('a', 'a'), "cset('a')"},
        {crange(5, 2), "cset()"},
        {crange(250, 260), "cset(0-4,250-255)"},
        {crange(-1, -1), "cset(255)"},
        {crange(0, 2147483647), "cset(0-255)"},
        {cset(static_cast<char>(-1), std::string()), "cset(255)"},
        {cset('a', boost::none, 'z'), "char('a')"},  // a char and then nothing: the rest is not read
        {cset(std::string(), 'a', 'z'), "cset('a','z')"},
        {crange('0', '9') - '5', "cset('0'-'4','6'-'9')"},
        {cset('a') | crange('x', 'z'), "cset('a','x'-'z')"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rule.debug(), c.debug);
}

TEST(ParserCset, SingleCharacterOrSet)
{
    // cset('a') and crange('a', 'a') accept the same byte but are different kinds of rule. The
    // kind matters for operator-, which takes a set on the left and refuses a single character
    // there.
    EXPECT_TRUE(cset('a').getrule()->is_char());
    EXPECT_FALSE(cset('a').getrule()->is_cset());
    EXPECT_TRUE(crange('a', 'a').getrule()->is_cset());
    EXPECT_TRUE(cset('a', 'b').getrule()->is_cset());
    EXPECT_TRUE(cset("a").getrule()->is_cset());
}

TEST(ParserCset, MatchesItsBytesOnly)
{
    const std::vector<bool> all = members(make_any());
    for (int b = 0; b < 256; ++b) EXPECT_TRUE(all[b]) << "make_any, byte " << b;

    // With a signed char, byte 255 is -1; both ways of writing it have to select that byte and no
    // other.
    const std::vector<bool> high = members(cset(static_cast<char>(-1)));
    const std::vector<bool> high_set = members(crange(-1, -1));
    const std::vector<bool> empty = members(cset(std::string()));
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(high[b], b == 255) << "char -1, byte " << b;
        EXPECT_EQ(high_set[b], b == 255) << "crange(-1,-1), byte " << b;
        EXPECT_FALSE(empty[b]) << "empty set, byte " << b;
    }
    // Even a set of all 256 bytes needs a byte to read, so it fails at the end of the input.
    const std::string nothing;
    source_t src(nothing);
    EXPECT_FALSE(make_any().parse(src));
}

TEST(ParserCset, NoCaseMatchesEitherCaseAndYieldsTheInput)
{
    // Case folding must work from either side and leave a digit alone. members also compares the
    // yielded text, so a rule that returned the folded letter instead of the input would fail.
    const std::vector<bool> lower = members(no_case(crange('a', 'a')));
    const std::vector<bool> upper = members(no_case(crange('A', 'A')));
    const std::vector<bool> digit = members(no_case(crange('1', '1')));
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(lower[b], b == 'a' || b == 'A');
        EXPECT_EQ(upper[b], b == 'a' || b == 'A');
        EXPECT_EQ(digit[b], b == '1');
    }
}

TEST(ParserCset, DifferenceRemovesFromACopy)
{
    // The handle is kept in a variable so that the last check can show that three subtractions
    // left its set whole.
    const handle any = make_any();
    const std::vector<bool> no_eol = members(any - make_eol());
    const std::vector<bool> no_x = members(any - 'x');
    const std::vector<bool> no_digits = members(any - crange('0', '9'));
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(no_eol[b], b != 10 && b != 13);
        EXPECT_EQ(no_x[b], b != 'x');
        EXPECT_EQ(no_digits[b], b < '0' || b > '9');
    }
    EXPECT_EQ(any.debug(), "cset(0-255)");
}

TEST(ParserCset, DifferenceErrors)
{
    // The text after this prefix is the debug form of the right operand. A bad left operand gives
    // the shorter message, which names no rule.
    const std::string sub = "subtracted parser must be a cset for binary operator-, is ";
    const std::string prev = "previous parser must be a cset for binary operator-";
    struct case_t {
        handle a, b;
        std::string message;
    };
    const std::vector<case_t> cases = {
        {cset('a'), cset('b'), prev},
        {str("a"), str("b"), prev},  // the left operand is tested first
        {make_eol(), cset('b'), prev},
        {crange('a', 'z'), str("ab"), sub + "str(ab) instead"},
        {crange('a', 'z'), sset("ab", "cd"), sub + "sset() instead"},
        {crange('a', 'z'), crange('a', 'b') >> crange('c', 'd'), sub + "(cset('a'-'b') >> cset('c'-'d')) instead"},
        {crange('a', 'z'), str("a") | str("b"), sub + "(str(a) | str(b)) instead"},
    };
    for (const auto& c : cases) EXPECT_EQ(message_of(c.a, c.b), c.message) << c.a.debug() << " - " << c.b.debug();
}

TEST(ParserCset, MergedAlternativeMatchesLikeTheAlternatives)
{
    // A character and sets joined by | collapse into one set, here a, x to z and Q.
    const handle merged = cset('a') | crange('x', 'z') | cset('Q');
    // A capture never merges, so this stays a list of alternatives.
    const handle listed = cset('a').capture("n") | crange('x', 'z') | cset('Q');
    // These two checks make sure the forms really differ; otherwise the comparisons below would
    // compare a thing with itself.
    ASSERT_TRUE(merged.getrule()->is_cset());
    ASSERT_TRUE(listed.getrule()->is_alternate());
    EXPECT_EQ(members(merged), members(listed));
    EXPECT_EQ(members(no_case(merged)), members(no_case(listed)));
    const std::vector<bool> folded = members(no_case(merged));
    // The cast keeps the index from going negative for a signed char. Folding adds A, X to Z and q
    // to the merged set, and b must stay out.
    for (const char c : std::string("aAxXzZqQ")) EXPECT_TRUE(folded[static_cast<unsigned char>(c)]) << c;
    EXPECT_FALSE(folded['b']);
}

TEST(ParserCset, MergeableTableAndOptional)
{
    // A set offers its member table for merging, while a string rule offers an empty optional,
    // whose dereference throws bad_cast.
    const auto table = crange('0', '9').getrule()->is_mergeable();
    ASSERT_TRUE(table);
    EXPECT_TRUE((*table).is_member('5'));
    EXPECT_FALSE((*table).is_member('a'));
    const auto none = str("ab").getrule()->is_mergeable();
    EXPECT_FALSE(none);
    EXPECT_THROW(*none, std::bad_cast);

    velmora::optional<std::string> o;
    EXPECT_FALSE(o);
    // Forty characters exceed the inline buffer of common std::string implementations, so the copy
    // below has to own its storage to survive the reset of o.
    o.reset(std::string(40, 'x'));
    velmora::optional<std::string> copy = o;
    o.reset();
    EXPECT_FALSE(o);
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, std::string(40, 'x'));
    // Assigning an empty optional to a full one must clear it, not leave the old string readable.
    copy = velmora::optional<std::string>(boost::none);
    EXPECT_THROW(*copy, std::bad_cast);
}

}  // namespace
