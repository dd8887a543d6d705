// String sets: longest match, case modes, builders.
#include "velmora/parser_sset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora::parser;

namespace {

// The value is stored with quotes around it, so an empty match, "\"\"", can't be mistaken for
// "none".
struct outcome_t {
    std::string value;  // "none" when there is no match
    long position;
};

// Parses text from its start and reports where the source stands afterwards. That offset is the
// length consumed on a match and is expected to be 0 on a failure.
outcome_t run(const handle& h, const std::string& text)
{
    source_t src(text);
    boost::optional<std::string> v = h.parse(src);
    return {v ? "\"" + *v + "\"" : std::string("none"), static_cast<long>(src.current - src.begin)};
}

TEST(ParserSset, Matching)
{
    struct case_t {
        const char* what;
        handle rule;
        std::string input;
        std::string value;
        long position;
    };
    // The position separates a short match from a long one. On "abd" the member "abc" fails at its
    // third character, so the set falls back to "ab" and stops at 2. An empty member matches
    // anywhere with position 0, which is why "z" gives "\"\"" when empty strings are passed but
    // "none" when the gaps are null pointers.
    const std::vector<case_t> cases = {
        {"normalising yields the member", sset_norm("Jan", "Feb"), "JANUARY", "\"Jan\"", 3},
        {"normalising, lower input", sset_norm("Jan", "Feb"), "feb", "\"Feb\"", 3},
        {"longest member that fits", sset("a", "ab", "abc"), "abd", "\"ab\"", 2},
        {"longest member wins", sset("a", "abc", "ab"), "abcd", "\"abc\"", 3},
        {"input shorter than every member", sset("abc", "abd"), "ab", "none", 0},
        {"plain is exact", sset("Jan", "Feb"), "jan", "none", 0},
        {"no-case yields the input", no_case(sset("Jan", "Feb")), "jAN", "\"jAN\"", 3},
        {"no-case and normalising", no_case(sset_norm("Jan", "Feb")), "jAN", "\"Jan\"", 3},
        {"empty member", sset("", "x"), "y", "\"\"", 0},
        {"empty member, longer wins", sset("", "x"), "xy", "\"x\"", 1},
        {"duplicates", sset("a", "a", "b"), "b", "\"b\"", 1},
        {"mixed case members AB", sset_norm("AB", "aa"), "ab", "\"AB\"", 2},
        {"mixed case members aa", sset_norm("AB", "aa"), "AA", "\"aa\"", 2},
        {"mixed case members aA", sset_norm("AB", "aa"), "aA", "\"aa\"", 2},
        {"equal ignoring case: first in byte order", sset_norm("ab", "AB"), "aB", "\"AB\"", 2},
        {"twelve strings: empty ones are members",
         sset(std::string("a"), "b", "", "", "", "", "", "", "", "", "", ""), "z", "\"\"", 0},
        {"twelve pointers: nulls are absent", sset("a", nullptr, "b"), "z", "none", 0},
        {"twelve pointers", sset("a", nullptr, "b"), "b", "\"b\"", 1},
        {"vector", sset(std::vector<std::string>{"one", "two", "three"}), "threes", "\"three\"", 5},
        {"no strings", sset(std::vector<std::string>{}), "a", "none", 0},
        {"at the end", sset("a", "b"), "", "none", 0},
    };
    for (const auto& c : cases) {
        // The checks below share one source line for all cases, so the trace is what tells which
        // one failed.
        SCOPED_TRACE(std::string(c.what) + ": " + c.input);
        outcome_t got = run(c.rule, c.input);
        EXPECT_EQ(got.value, c.value);
        EXPECT_EQ(got.position, c.position);
    }
}

TEST(ParserSset, WhatTheBuildersBuild)
{
    // One plain string needs no set and becomes a literal. With the flag set it stays a set, as it
    // does for sset_norm, because a literal has no way to yield the member's spelling for
    // differently cased input.
    EXPECT_EQ(sset(std::vector<std::string>{"abc"}).debug(), "str(abc)");
    EXPECT_EQ(sset(std::vector<std::string>{"abc"}, true).debug(), "sset()");
    EXPECT_EQ(sset("abc").debug(), "str(abc)");
    EXPECT_EQ(sset_norm("abc").debug(), "sset()");
    EXPECT_EQ(sset(std::vector<std::string>{}).debug(), "never_match()");
    EXPECT_EQ(sset("a", "b").debug(), "sset()");
    // A string set folds into nothing.
    EXPECT_EQ((sset("a", "b") | sset("c", "d")).debug(), "(sset() | sset())");
    EXPECT_EQ((str("x") >> sset("a", "b")).debug(), "(str(x) >> sset())");
}

TEST(ParserSset, CopiesShareTheirMembers)
{
    // A set reused in two grammars keeps answering alike after either
    // has sorted it.
    const handle months = sset("Mar", "Jan", "Feb", "Dec");
    const handle a = months >> str("!");
    const handle b = str("<") >> months;
    EXPECT_EQ(run(a, "Feb!").value, "\"Feb!\"");
    EXPECT_EQ(run(b, "<Dec").value, "\"<Dec\"");
    // The case-blind parse runs on the same shared members between two exact ones, so the last
    // check also shows that it left them usable for exact matching.
    EXPECT_EQ(run(no_case(b), "<jan").value, "\"<jan\"");
    EXPECT_EQ(run(months, "Mar").value, "\"Mar\"");
}

}  // namespace
