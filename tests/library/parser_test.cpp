// Parser rules, handles, combinators, named rules, captures and callbacks.
#include "velmora/parser.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/weak_ptr.hpp>

#include "velmora/parser_cset.h"

using namespace velmora::parser;

namespace {

// Keeps the optional itself, so that a test can ask whether there was a match as well as compare
// the text.
struct outcome_t {
    boost::optional<std::string> value;
    long position;
};

// A null results pointer selects the overload without a capture map. The position is measured from
// the start of text, whatever the outcome.
outcome_t run(const handle& h, const std::string& text, results_t* results = nullptr)
{
    source_t src(text);
    boost::optional<std::string> v = results ? h.parse(src, *results) : h.parse(src);
    return {v, static_cast<long>(src.current - src.begin)};
}

// Quotes the value so that an empty match prints as "\"\"" and differs from "none". Comparing the
// shown forms also makes a failing check readable.
std::string show(const boost::optional<std::string>& v) { return v ? "\"" + *v + "\"" : std::string("none"); }

// Sets that are neither literals nor single characters, so that they
// neither fold nor merge.
const handle cDigit = crange('0', '9');
const handle cLower = crange('a', 'z');

// ------------------------------------------------------------ rules, handles

TEST(ParserRules, EmptyHandleMatchesNothingAndCannotBeCombined)
{
    const handle empty;
    EXPECT_EQ(empty.debug(), "<uninitialized parser>");
    const std::string text = "abc";
    source_t src(text);
    // Starts one character in, so that a parse which reset the source to its beginning would be
    // told apart from one that left it alone.
    ++src.current;
    EXPECT_FALSE(empty.parse(src));
    EXPECT_EQ(src.current - src.begin, 1);
    // An empty handle is refused while the grammar is being built, on either side of an operator
    // and under a repetition, whereas parsing with it merely fails.
    EXPECT_THROW(empty >> str("a"), std::logic_error);
    EXPECT_THROW(str("a") | empty, std::logic_error);
    EXPECT_THROW(*empty, std::logic_error);
}

TEST(ParserRules, FailureRestoresTheSourceAndSuccessStopsAfterTheMatch)
{
    struct case_t {
        handle rule;
        std::string input;
        boost::optional<std::string> value;
        long position;
    };
    const std::vector<case_t> cases = {
        {str("ab") >> cDigit, "abz", boost::none, 0},  // fails after consuming "ab"
        {str("ab"), "abc", std::string("ab"), 2},      // a prefix is a match
        {-str("q"), "abc", std::string(""), 0},        // the empty match
        {str(""), "", std::string(""), 0},
        {str("abc"), "ab", boost::none, 0},            // the input ends first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule.debug() + " on " + c.input);
        outcome_t got = run(c.rule, c.input);
        EXPECT_EQ(show(got.value), show(c.value));
        EXPECT_EQ(got.position, c.position);
    }
}

TEST(ParserRules, ResultsMapKeepsItsEntries)
{
    // The map starts with an unrelated entry and an outdated "word". The parse has to overwrite
    // "word" with "x", add "digit" and leave "kept" as it was; clearing the map first would lose
    // "kept".
    velmora::map<std::string, std::string> results{{"kept", "1"}, {"word", "old"}};
    outcome_t got = run(cLower.capture("word") >> cDigit.capture("digit"), "x7", &results);
    ASSERT_TRUE(got.value);
    EXPECT_EQ(results, (results_t{{"kept", "1"}, {"word", "x"}, {"digit", "7"}}));
}

TEST(ParserRules, LastHandleReleasesTheGrammar)
{
    // Weak pointers watch the rules without keeping them alive, so expired() tells exactly when
    // the last owner let go.
    boost::weak_ptr<detail::rule_t> leaf_seen, top_seen;
    {
        handle grammar;
        {
            // A range doesn't fold into its neighbour, so this rule object lives on inside the
            // grammar and can be watched there.
            handle leaf = crange('a', 'b');
            leaf_seen = leaf.getrule();
            grammar = (leaf >> cDigit) | str("z");
        }
        top_seen = grammar.getrule();
        // The leaf handle has already gone out of scope, so only the grammar can still be holding
        // its rule.
        EXPECT_FALSE(leaf_seen.expired());
    }
    EXPECT_TRUE(leaf_seen.expired());
    EXPECT_TRUE(top_seen.expired());
}

TEST(ParserRules, StreamOutputIsTheDescription)
{
    const handle h = (cDigit >> str("x")) | make_eol();
    std::ostringstream a, b;
    a << h.getrule();
    // The raw pointer is a separate case from the shared one above: without an output operator of
    // its own it would print as an address.
    b << static_cast<const detail::rule_t*>(h.getrule().get());
    EXPECT_EQ(a.str(), h.debug());
    EXPECT_EQ(b.str(), h.debug());
    std::ostringstream none;
    // A handle without a rule gives a null pointer here, and printing it must yield the
    // placeholder instead of dereferencing it.
    none << handle().getrule();
    EXPECT_EQ(none.str(), "<uninitialized parser>");
}

// ---------------------------------------------------------------- combinators

TEST(ParserCombinators, Descriptions)
{
    const callback_t nothing = [](found_t&) {};
    // Used below as a left and as a right operand. A sequence on the left is extended flat, giving
    // three elements in one pair of brackets, while one on the right stays nested as a single
    // element.
    const handle xy = cDigit >> cLower;
    struct case_t {
        handle rule;
        std::string debug;
    };
    // The descriptions reveal which operands were merged. Adjacent literals and single characters
    // join into one str, and alternatives that are all single characters join into one cset, but
    // str("a") | str("b") stays a list of two. Unprintable characters show as an escape or a
    // signed number.
    const std::vector<case_t> cases = {
        {str("ab") >> str("cd"), "str(abcd)"},
        {str("ab") >> 'c', "str(abc)"},
        {cset('a') >> cset('b'), "str(ab)"},
        {xy, "(cset('0'-'9') >> cset('a'-'z'))"},
        {xy >> cDigit, "(cset('0'-'9') >> cset('a'-'z') >> cset('0'-'9'))"},
        {cDigit >> xy, "(cset('0'-'9') >> (cset('0'-'9') >> cset('a'-'z')))"},
        {cset('a') | cset('c') | cset('e'), "cset('a','c','e')"},
        {cset('a') | str("bc"), "(char('a') | str(bc))"},
        {str("a") | str("b") | cDigit, "(str(a) | str(b) | cset('0'-'9'))"},
        {*make_eol(), "rep(0,inf, eol)"},
        {+cset('a'), "rep(1,inf, char('a'))"},
        {-str("x"), "rep(0,1, str(x))"},
        {rep(2, str("x")), "rep(2,2, str(x))"},
        {rep(3, 7, cDigit), "rep(3,7, cset('0'-'9'))"},
        {no_case(str("Ab")), "nocase(str(Ab))"},
        {omit(str("a")), "omit(str(a))"},
        {peek(str("a")), "peek(str(a))"},
        {emit("x"), "emit(x)"},
        {emit('y'), "emit(y)"},
        {make_boi(), "boi"},
        {make_bol(), "bol"},
        {make_eoi(), "eoi"},
        {make_eol(), "eol"},
        {always_match("x"), "always_match()"},
        {never_match(), "never_match()"},
        {cset('\n'), "char(\\n)"},
        {cset('\x01'), "char(1)"},
        {cset(static_cast<char>(-1)), "char(-1)"},
        {str("a").fn(nothing), "str(a).fn()"},
        {str("a").capture("n"), "str(a)[n]"},
        {named_rules()["expr"], "named_rule(expr)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rule.debug(), c.debug);
}

TEST(ParserCombinators, OperatorsLeaveTheirOperandsAlone)
{
    const handle alt = str("a") | str("b");
    const handle chain = cDigit >> cLower;
    // Extending a sequence to the right gives a flat result, so appending in place would be
    // possible and would change chain for everyone who holds it. The checks below demand a new
    // rule and an unchanged chain; wider and alt do the same for alternatives.
    const handle longer = chain >> cDigit;
    const handle wider = alt | str("c");
    EXPECT_EQ(chain.debug(), "(cset('0'-'9') >> cset('a'-'z'))");
    EXPECT_EQ(alt.debug(), "(str(a) | str(b))");
    EXPECT_NE(longer.getrule(), chain.getrule());
    EXPECT_NE(wider.getrule(), alt.getrule());
}

TEST(ParserCombinators, Matching)
{
    struct case_t {
        handle rule;
        std::string input;
        boost::optional<std::string> value;
        long position;
    };
    // Builds the expected value from a C string, which ends at the first null character. That is
    // why the make_any() case for '\0' spells out its std::string instead.
    const auto v = [](const char* s) { return boost::optional<std::string>(std::string(s)); };
    const boost::optional<std::string> no;
    // In the first case str("a") wins, str("c") then meets "b", and the whole sequence fails back
    // to 0 without trying "ab". For empty iterations, rep(2, 10000000, emit("x")) runs twice to
    // reach its minimum and stops, giving "xx"; with a minimum of 0 one "x" is left. Without that
    // stop the huge upper bounds would be counted out. rep(0, 10000000, -cLower) on "abc" consumes
    // three letters before an iteration comes up empty, so it ends at 3.
    const std::vector<case_t> cases = {
        // the first alternative wins and is never reconsidered
        {(str("a") | str("ab")) >> str("c"), "abc", no, 0},
        {(str("ab") | str("a")) >> str("c"), "abc", v("abc"), 3},
        // repetitions are greedy and give nothing back
        {*cset('a') >> 'a', "aaa", no, 0},
        {*cset('a') >> 'b', "aab", v("aab"), 3},
        {rep(2, cset('h')), "h", no, 0},
        {rep(2, cset('h')), "hhh", v("hh"), 2},
        {rep(3, 2, cset('h')), "hhh", no, 0},
        {rep(0, 5, cset('h')), "", v(""), 0},
        {+make_eoi(), "", no, 0},  // no iteration is tried at the end
        {-str("x"), "y", v(""), 0},
        // a repetition whose iteration consumes nothing ends once its minimum is met
        {*emit("x"), "abc", v("x"), 0},
        {rep(0, cRepInfinite - 1, emit("x")), "abc", v("x"), 0},
        {rep(0, 10000000, emit("x")), "abc", v("x"), 0},
        {rep(2, 10000000, emit("x")), "abc", v("xx"), 0},
        {rep(3, emit("x")), "abc", v("xxx"), 0},
        {rep(1, 10000000, peek(cLower)) >> str("ab"), "abc", v("ab"), 2},
        {rep(0, 10000000, -cDigit) >> str("a"), "abc", v("a"), 1},
        {rep(0, 10000000, -cLower), "abc", v("abc"), 3},
        {str("a") >> emit("-") >> str("b"), "ab", v("a-b"), 2},
        // case folding: the input's case is what is yielded
        {no_case(str("Ab")), "aB", v("aB"), 2},
        {no_case(cset('a')), "A", v("A"), 1},
        {no_case(cset('A')), "a", v("a"), 1},
        {no_case(cset('1')), "!", no, 0},
        {str("Ab"), "aB", no, 0},
        {no_case(cDigit >> str("x")), "7X", v("7X"), 2},
        {omit(str("ab")), "abc", v(""), 2},
        {peek(str("ab")), "abc", v(""), 0},
        {peek(str("b")), "abc", no, 0},
        // line ends
        {make_eol(), "\r\n", v("\r\n"), 2},
        {make_eol(), "\n\r", v("\n\r"), 2},
        {make_eol(), "\n\n", v("\n"), 1},
        {make_eol(), "\r", v("\r"), 1},
        {make_eol(), "", v(""), 0},
        {make_eol(), "x", no, 0},
        // beginnings
        {make_bol() >> str("a"), "a", v("a"), 1},
        {str("a\n") >> make_bol() >> str("b"), "a\nb", v("a\nb"), 3},
        {str("a\r") >> make_bol() >> str("b"), "a\rb", v("a\rb"), 3},
        {str("a\r") >> make_bol() >> str("\n"), "a\r\n", v("a\r\n"), 3},
        {str("a") >> make_bol(), "ab", no, 0},
        {make_boi() >> str("a"), "a", v("a"), 1},
        {str("a") >> make_boi(), "a", no, 0},
        {str("a") >> make_eoi(), "a", v("a"), 1},
        {str("a") >> make_eoi(), "ab", no, 0},
        {str("a") >> emit("!"), "a", v("a!"), 1},  // emitted at the end of the input
        {always_match("x"), "abc", v("x"), 0},
        {never_match(), "abc", no, 0},
        {make_any(), std::string(1, '\0'), std::string(1, '\0'), 1},
        {make_any(), "", no, 0},
    };
    for (const auto& c : cases) {
        // The description and the input together identify the case, as the table has no names.
        SCOPED_TRACE(c.rule.debug() + " on \"" + c.input + "\"");
        outcome_t got = run(c.rule, c.input);
        EXPECT_EQ(show(got.value), show(c.value));
        EXPECT_EQ(got.position, c.position);
    }
}

TEST(ParserCombinators, SharedRulesAreBuiltOnce)
{
    // Compares rule pointers, so equal descriptions are not enough: both calls have to return the
    // very same object.
    EXPECT_EQ(make_eol().getrule(), make_eol().getrule());
    EXPECT_EQ(make_eoi().getrule(), make_eoi().getrule());
    EXPECT_EQ(make_bol().getrule(), make_bol().getrule());
    EXPECT_EQ(make_boi().getrule(), make_boi().getrule());
    EXPECT_EQ(make_any().getrule(), make_any().getrule());
}

// ------------------------------------------------------------------ named

TEST(ParserNamed, ReferencesResolveAtParseTime)
{
    named_rules g;
    // Taken before "item" has any definition. The reference stands for the name, so list can be
    // built first and looks the rule up on each parse.
    const auto item = g["item"];
    const handle list = item >> *(cset(',') >> item) >> make_eoi();
    g["item"] = +cDigit;
    EXPECT_EQ(show(run(list, "1,22,333").value), "\"1,22,333\"");
    g["item"] = +cLower;  // a redefinition reaches every grammar using the name
    EXPECT_EQ(show(run(list, "ab,c").value), "\"ab,c\"");
    // Digits matched under the first definition; their failing now shows that the redefinition
    // replaced it and didn't add an alternative.
    EXPECT_FALSE(run(list, "1").value);
}

TEST(ParserNamed, UndefinedNameThrows)
{
    named_rules g;
    // Building with an undefined name is allowed. The error appears only once str("a") has matched
    // and the parse reaches the reference.
    const handle h = str("a") >> g["missing"];
    const std::string text = "ab";
    source_t src(text);
    try {
        h.parse(src);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "named rule 'missing' was used but has not been defined");
    }
}

TEST(ParserNamed, RecursionIsBoundedAndFailsTheParse)
{
    named_rules g;
    // Declared with auto because assigning to what g["nest"] returns defines the name. A variable
    // of type handle would just be pointed at another rule, leaving "nest" undefined.
    auto nest = g["nest"];
    // One level is an opening bracket, an optional inner level and a closing bracket, so "((()))"
    // recurs three deep and each nested pair costs one more level.
    nest = cset('(') >> -nest >> ')';
    const handle whole = nest.capture("all") >> make_eoi();
    auto left = g["left"];
    // Each attempt starts with left again at the same position, so only the depth limit ends it.
    // The expected failure on "aaa" means that reaching the limit fails the entire parse: if it
    // failed just the innermost attempt, str("a") would match there and the levels above could go
    // on.
    left = (left >> 'a') | str("a");  // recurs before it consumes anything
    const std::string deep = std::string(300, '(') + std::string(300, ')');
    const std::string deeper = std::string(10000, '(') + std::string(10000, ')');
    struct case_t {
        handle rule;
        std::string input;
        bool matches;
    };
    // The limit lies somewhere between 300 and 10000 levels. The row with deep is repeated at the
    // end so that a depth count left raised by the failing rows before it would show up.
    for (const case_t& c : std::vector<case_t>{{whole, "()", true},
                                               {whole, "((()))", true},
                                               {whole, deep, true},
                                               {whole, "(()", false},
                                               {whole, "())", false},
                                               {whole, "", false},
                                               {whole, deeper, false},
                                               {whole, deeper.substr(0, 10000), false},
                                               {str("x") | whole, deeper, false},
                                               {left, "aaa", false},
                                               {whole, deep, true}}) {
        SCOPED_TRACE(c.rule.debug() + " on " + std::to_string(c.input.size()) + " characters");
        results_t results;
        // Passing a map sends the recursion through the capturing overload, with a fresh map for
        // each row.
        const outcome_t got = run(c.rule, c.input, &results);
        EXPECT_EQ(static_cast<bool>(got.value), c.matches);
        // A match has to cover the whole input, since whole ends in make_eoi(); a failure,
        // including one by the depth limit, puts the source back to 0.
        EXPECT_EQ(got.position, c.matches ? static_cast<long>(c.input.size()) : 0);
    }
    g.clear();  // the definitions refer back into their own table
}

TEST(ParserNamed, AssigningANameDefinesItAsAReference)
{
    named_rules g;
    auto a = g["a"];
    const auto b = g["b"];
    // Both sides have the same type, so this could be mistaken for copying one reference over
    // another. It has to define "a" in the table as a reference to "b", which is itself still
    // undefined here and is looked up when a is parsed.
    a = b;
    g["b"] = str("x");
    EXPECT_EQ(show(run(a, "xy").value), "\"x\"");
    g.clear();  // "a" refers back into the table
}

TEST(ParserNamed, CapturesStayAndTheLastIterationWins)
{
    results_t r1;
    // The first alternative captures "ab" and then fails on "z". The source goes back for the
    // second alternative, but the capture isn't undone, so "first" is set although the branch that
    // set it lost.
    const handle alt = (str("ab").capture("first") >> str("x")) | str("abz");
    EXPECT_EQ(show(run(alt, "abz", &r1).value), "\"abz\"");
    EXPECT_EQ(r1["first"], "ab");

    results_t r2;
    // Three iterations write "a", "b" and "c" under the same name, each replacing the one before.
    EXPECT_TRUE(run(*(cLower.capture("last") >> ','), "a,b,c,", &r2).value);
    EXPECT_EQ(r2["last"], "c");

    results_t r3;
    // peek gives back the input it looked at but not the capture made inside it, so the digit is
    // recorded and can still be consumed by the second rule.
    EXPECT_TRUE(run(peek(cDigit.capture("ahead")) >> cDigit, "5", &r3).value);
    EXPECT_EQ(r3["ahead"], "5");
}

TEST(ParserNamed, CallbacksChangeRejectOrMove)
{
    std::string seen;
    const handle watched = (+cLower).fn([&seen](found_t& f) {
        // The text between before and after is what the rule consumed, and result is what it
        // yields. For an unaltered letter run both are "abc".
        seen = std::string(f.before.current, f.after.current) + "=" + *f.result;
    });
    // The leading "1" moves the rule away from the start of the input, so before must be the
    // rule's own start and not that of the whole parse.
    EXPECT_EQ(show(run(str("1") >> watched, "1abc2").value), "\"1abc\"");
    EXPECT_EQ(seen, "abc=abc");

    // Clearing result turns the match into a failure, and the "x" consumed ahead of it is given
    // back too, hence position 0.
    const handle rejected = str("x") >> str("ab").fn([](found_t& f) { f.result = boost::none; });
    outcome_t got = run(rejected, "xab");
    EXPECT_FALSE(got.value);
    EXPECT_EQ(got.position, 0);

    // Only the yielded text changes. The source still moves past "a", so str("b") finds its
    // character.
    const handle replaced = str("a").fn([](found_t& f) { f.result = std::string("Z"); }) >> str("b");
    EXPECT_EQ(show(run(replaced, "ab").value), "\"Zb\"");

    // Moving `after` back: only the first letter counts as consumed.
    const handle shortened = (+cLower).fn([](found_t& f) {
        f.after.current = f.before.current + 1;
        // The result must be cut along with the position. The run first takes all of "abc"; after
        // the move it yields "a", and str("bc") adds the rest. With the old result the value would
        // come out as "abcbc".
        f.result = std::string(f.before.current, f.after.current);
    });
    got = run(shortened >> str("bc"), "abc");
    EXPECT_EQ(show(got.value), "\"abc\"");
    EXPECT_EQ(got.position, 3);
}

TEST(ParserNamed, CapturesAndCallbacksNeverFold)
{
    const callback_t nothing = [](found_t&) {};
    // Without the capture these two would merge into a single cset, leaving no separate rule for
    // the name to belong to. The same holds for joined literals, so an attachment on either
    // operand has to prevent the merge.
    EXPECT_EQ((cset('a').capture("x") | cset('b')).debug(), "(char('a')[x] | char('b'))");
    EXPECT_EQ((cset('a') | cset('b').capture("x")).debug(), "(char('a') | char('b')[x])");
    EXPECT_EQ((str("a").fn(nothing) >> str("b")).debug(), "(str(a).fn() >> str(b))");
    EXPECT_EQ((str("a") >> str("b").capture("x")).debug(), "(str(a) >> str(b)[x])");
}

}  // namespace
