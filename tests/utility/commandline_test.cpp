/*
 * Checks the command-line parser through tables of arguments and expected results. Small builder
 * functions supply option tables, parse turns a list of strings into an argv call, and render
 * flattens the parsed items into one string that a table row can hold. Errors are compared by
 * their full text, so a change of wording in the parser fails here. Later tests cover number
 * limits, splitting of a single line, the accepted argument types, and lookups in both the parsed
 * items and the option table.
 */
#include "utility/commandline.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "velmora/unicode.h"

namespace {

using namespace commandline;
using velmora::u8string;

// The application's options, as the shell declares them.
std::vector<option> appOptions()
{
    // There is no unnamed option here, so a stray word is an error with this table. Options built
    // without a letter have only their long form.
    return {
        option('?', "help", arg_none, false),   option('p', "profile", arg_text, false),
        option("newprofile", arg_text, false),  option("online", arg_none, false),
        option('o', "offline", arg_none, false), option("rebuild", arg_none, false),
        option("scrap", arg_none, false),       option("scrapicons", arg_none, false),
        option("forget", arg_none, false),      option("reset", arg_none, false),
        option("block", arg_text, false),       option("dbblock", arg_text, false),
        option("log", arg_optionaltext, false), option("readjson", arg_optionaltext, false),
    };
}

// Every kind, with short forms, and unnamed texts.
std::vector<option> allKinds()
{
    // The unnamed option has to stay last: NumericLimits replaces it through options.back().
    return {
        option('a', "alpha", arg_none, false),       option('b', "beta", arg_none, false),
        option('c', "count", arg_number, false),     option('n', "nums", arg_numbers, false),
        option('p', "profile", arg_text, false),     option('l', "log", arg_optionaltext, false),
        option('t', "tag", arg_texts, false),        option("", arg_texts, false),
    };
}

// An empty long name makes the option the one that receives bare words; `type` decides how many it
// accepts and whether they must be numbers.
std::vector<option> withUnnamed(type_t type)
{
    std::vector<option> o = {option('a', "alpha", arg_none, false), option('c', "count", arg_number, false)};
    o.emplace_back("", type, false);
    return o;
}

std::vector<option> withRequired()
{
    // Two required options, one named and one unnamed. Their order matters, since the first
    // missing one in the table is the one reported.
    return {option('a', "alpha", arg_none, false), option("must", arg_text, true), option("", arg_text, true)};
}

// Parses argv-style (a program name in front), as the shell does.
values parse(const std::vector<option>& options, const std::vector<std::string>& args)
{
    // The pointers borrow from `args`, which outlives the constructor call. There is no closing
    // null pointer, so the parser has to rely on the count.
    std::vector<const char*> argv = {"brindle"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return values(options, static_cast<int>(argv.size()), argv.data());
}

// "name=text(number)" for each item, joined by " ".
std::string render(const values& v)
{
    std::string out;
    for (const auto& item : v) {
        if (!out.empty()) out += ' ';
        // An unnamed item has an empty name and so begins with "=": the word "x" renders as
        // "=x(0)". Text options show the number 0.
        out += item.opt.longname.string() + "=" + item.val.text.string() + "(" + std::to_string(item.val.number) + ")";
    }
    return out;
}

std::string joined(const std::vector<std::string>& args)
{
    std::string out;
    // Brackets keep empty arguments and inner blanks visible in a failure trace: "" and "a b" give
    // "[][a b]".
    for (const std::string& a : args) out += "[" + a + "]";
    return out;
}

struct message_case_t {
    // A function pointer rather than a table, so each row names its options briefly and they are
    // built when the row runs.
    std::vector<option> (*options)();
    std::vector<std::string> args;
    const char* message;
};

// Wrappers without parameters, because message_case_t can't hold a call to withUnnamed with its
// argument.
std::vector<option> unnamedNumber() { return withUnnamed(arg_number); }
std::vector<option> unnamedText() { return withUnnamed(arg_text); }
std::vector<option> unnamedFlag() { return withUnnamed(arg_none); }

TEST(CommandlineMessages, EveryErrorText)
{
    // Rows are grouped by kind of error. A duplicate is named in the form used second: "--offline"
    // then "-o" reports 'o', the reverse order reports 'offline'. A short option doesn't take the
    // next argument, so "-p" "name" fails, and a long one refuses a next argument that starts with
    // a dash. An unknown short letter is reported as a whole character, here the two bytes c3 a9,
    // not as its first byte.
    const message_case_t cases[] = {
        // required
        {withRequired, {"x"}, "option 'must' required, not provided"},
        {withRequired, {"--must", "v"}, "argument required, not provided"},
        // noarg
        {appOptions, {"--online=yes"}, "argument provided on option 'online' that takes no argument"},
        {appOptions, {"-o=1"}, "argument provided on option 'o' that takes no argument"},
        // reqarg
        {appOptions, {"--profile"}, "argument required for option 'profile', none provided"},
        {appOptions, {"--profile", "--offline"}, "argument required for option 'profile', none provided"},
        {appOptions, {"-p", "name"}, "argument required for option 'p', none provided"},
        {appOptions, {"--profile", "-"}, "argument required for option 'profile', none provided"},
        {allKinds, {"--count", "-3"}, "argument required for option 'count', none provided"},
        {appOptions, {"--profile=a", "--profile"}, "argument required for option 'profile', none provided"},
        // unknown
        {appOptions, {"--Profile=x"}, "unrecognized argument 'Profile'"},
        {appOptions, {"--prof"}, "unrecognized argument 'prof'"},
        {appOptions, {"-x"}, "unrecognized argument 'x'"},
        {appOptions, {"-o\xc3\xa9"}, "unrecognized argument '\xc3\xa9'"},
        {appOptions, {"word"}, "unrecognized argument 'word'"},
        {appOptions, {"--", "--help"}, "unrecognized argument '--help'"},
        {appOptions, {""}, "unrecognized argument"},
        {unnamedFlag, {"word"}, "unrecognized argument 'word'"},
        {allKinds, {"-3"}, "unrecognized argument '3'"},
        // dup
        {appOptions, {"--online", "--online"}, "multiple 'online' options, only one allowed"},
        {appOptions, {"-oo"}, "multiple 'o' options, only one allowed"},
        {appOptions, {"--offline", "-o"}, "multiple 'o' options, only one allowed"},
        {appOptions, {"-o", "--offline"}, "multiple 'offline' options, only one allowed"},
        {appOptions, {"--profile=a", "-pb"}, "multiple 'p' options, only one allowed"},
        {unnamedText, {"one", "two"}, "only one unnamed option allowed"},
        // num
        {allKinds, {"--count=abc"}, "numeric argument required for option 'count', \"abc\" found"},
        {allKinds, {"--count="}, "numeric argument required for option 'count'"},
        {allKinds, {"--count", "5x"}, "numeric argument required for option 'count', \"5x\" found"},
        {allKinds, {"-c"}, "numeric argument required for option 'c'"},
        {allKinds, {"-cx"}, "numeric argument required for option 'c'"},
        {allKinds, {"-c=", "x"}, "numeric argument required for option 'c'"},
        {unnamedNumber, {"abc"}, "numeric argument required, \"abc\" found"},
        {unnamedNumber, {"--", "-"}, "numeric argument required, \"-\" found"},
    };
    for (const message_case_t& c : cases) {
        SCOPED_TRACE(joined(c.args));
        try {
            values v = parse(c.options(), c.args);
            // Reached only when no error was thrown; the rendered items show what the parser
            // accepted instead.
            ADD_FAILURE() << "parsed as " << render(v);
        } catch (const std::runtime_error& e) {
            // Wrapped in std::string so that the characters are compared and not the pointers.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// `items` is in the format of render, in the order the arguments were given.
struct parse_case_t {
    std::vector<std::string> args;
    const char* items;
};

TEST(Commandline, ItemsInOrder)
{
    // Short forms can be chained: "-c5a" reads digits up to the "a" and goes on with that flag,
    // while "-apx" gives all the rest to the text option. A "=" after a short letter is skipped
    // for a number but kept for text, hence "profile==value(0)". Quotes are removed after
    // "--profile=" and from a fully quoted bare word, but a value taken from the next argument
    // keeps them. Both "--" and a lone "-" end the options and leave no item themselves, so a
    // following "-a" is plain text.
    const parse_case_t cases[] = {
        {{}, ""},
        {{"--alpha", "-b"}, "alpha=(0) beta=(0)"},
        {{"-ab"}, "alpha=(0) beta=(0)"},
        {{"-pvalue"}, "profile=value(0)"},
        {{"-p=value"}, "profile==value(0)"},
        {{"-p\"q\""}, "profile=\"q\"(0)"},
        {{"-apx", "-b"}, "alpha=(0) profile=x(0) beta=(0)"},
        {{"-c5a"}, "count=5(5) alpha=(0)"},
        {{"-c=12"}, "count=12(12)"},
        {{"-n1", "-n2", "--nums=3"}, "nums=1(1) nums=2(2) nums=3(3)"},
        {{"-n1n2"}, "nums=1(1) nums=2(2)"},
        {{"--profile", "work"}, "profile=work(0)"},
        {{"--profile=work"}, "profile=work(0)"},
        {{"--profile="}, "profile=(0)"},
        {{"--profile=a=b"}, "profile=a=b(0)"},
        {{"--profile=\"my name\""}, "profile=my name(0)"},
        {{"--profile", "\"my name\""}, "profile=\"my name\"(0)"},
        {{"--log"}, "log=(0)"},
        {{"--log", "-a"}, "log=(0) alpha=(0)"},
        {{"--log", "file"}, "log=file(0)"},
        {{"-l"}, "log=(0)"},
        {{"--alpha", "word"}, "alpha=(0) =word(0)"},
        {{"--count=\"7\""}, "count=7(7)"},
        {{"--count=-3"}, "count=-3(-3)"},
        {{"--count", "+4"}, "count=+4(4)"},
        {{"--", "-3", "--alpha"}, "=-3(0) =--alpha(0)"},
        {{"-", "-a"}, "=-a(0)"},
        {{""}, "=(0)"},
        {{"\"quoted\"", "\"half"}, "=quoted(0) =\"half(0)"},
        {{"--tag", "x", "-ty", "--tag=z"}, "tag=x(0) tag=y(0) tag=z(0)"},
    };
    for (const parse_case_t& c : cases) {
        SCOPED_TRACE(joined(c.args));
        // Each row uses the same table, freshly built. Comparing the whole string also catches
        // extra items and a wrong order.
        EXPECT_EQ(render(parse(allKinds(), c.args)), c.items);
    }
}

// Every numeric form is range-checked: a value beyond int is an error with
// the text as found, never a wrapped number.
TEST(Commandline, NumericLimits)
{
    struct limit_case_t {
        std::vector<std::string> args;
        const char* result;  // items, or the error text
    };
    // The first two rows are the ends of a 32-bit int and the next two lie one past them.
    // 4294967301 is 2^32 + 5, so a wrapped conversion would quietly give 5; its row also shows
    // that the digits stop before the "a". The 20-digit value doesn't fit 64 bits either. For
    // "007" the text stays as typed beside the number 7.
    const limit_case_t cases[] = {
        {{"--count=2147483647"}, "count=2147483647(2147483647)"},
        {{"--count=-2147483648"}, "count=-2147483648(-2147483648)"},
        {{"--count=2147483648"}, "numeric argument required for option 'count', \"2147483648\" found"},
        {{"--count=-2147483649"}, "numeric argument required for option 'count', \"-2147483649\" found"},
        {{"--count", "99999999999999999999"},
         "numeric argument required for option 'count', \"99999999999999999999\" found"},
        {{"-c2147483647"}, "count=2147483647(2147483647)"},
        {{"-c2147483648"}, "numeric argument required for option 'c', \"2147483648\" found"},
        {{"-c4294967301a"}, "numeric argument required for option 'c', \"4294967301\" found"},
        {{"-n007"}, "nums=007(7)"},
        {{"--", "2147483647"}, "=2147483647(2147483647)"},
        {{"--", "-3"}, "=-3(-3)"},
        {{"--", "-2147483649"}, "numeric argument required, \"-2147483649\" found"},
        {{"2147483648"}, "numeric argument required, \"2147483648\" found"},
    };
    std::vector<option> options = allKinds();
    // Turns bare words into numbers, so values after "--" pass the same range check; negative ones
    // can only be given as bare words that way.
    options.back() = option("", arg_numbers, false);
    for (const limit_case_t& c : cases) {
        SCOPED_TRACE(joined(c.args));
        // Holds either the rendered items or the error text, so one column of the table serves
        // both outcomes.
        std::string result;
        try {
            result = render(parse(options, c.args));
        } catch (const std::runtime_error& e) {
            result = e.what();
        }
        EXPECT_EQ(result, c.result);
    }
}

// One command-line string: blanks separate, quoted groups stay whole and
// keep their quotes (seen through --tag, whose next-argument value is taken
// as typed), a closing quote ends the argument.
TEST(Commandline, LineTokens)
{
    struct line_case_t {
        const char* line;
        const char* items;
    };
    // A quote opens a group only at the start of an argument. That is why --tag="a b" splits at
    // the blank into two arguments, each with one stray quote. A group that is never closed runs
    // to the end of the line, a tab is an ordinary character, and a pair of empty quotes still
    // counts as an argument.
    const line_case_t cases[] = {
        {"", ""},
        {"     ", ""},
        {"  --alpha    -b  ", "alpha=(0) beta=(0)"},
        {"--tag \"a b\"", "tag=\"a b\"(0)"},
        {"--tag \"a b\"c", "tag=\"a b\"(0) =c(0)"},
        {"--tag=\"a b\"", "tag=\"a(0) =b\"(0)"},
        {"x\"y z\"", "=x\"y(0) =z\"(0)"},
        {"--tag \"open end", "tag=\"open end(0)"},
        {"\"\"", "=(0)"},
        {"a\tb", "=a\tb(0)"},
        {"--tag \"\xc3\xa9 \xe2\x82\xac\"", "tag=\"\xc3\xa9 \xe2\x82\xac\"(0)"},
    };
    for (const line_case_t& c : cases) {
        SCOPED_TRACE(c.line);
        // A line holds arguments only: its first word is parsed and not skipped as a program name.
        EXPECT_EQ(render(values(allKinds(), u8string(c.line))), c.items);
    }
}

TEST(Commandline, ArgumentForms)
{
    const std::vector<option> options = appOptions();
    // The count passed below is 4, which leaves out the closing null pointer. U+00E9 has to come
    // out as the UTF-8 bytes c3 a9.
    const wchar_t* wide[] = {L"brindle", L"--profile", L"\u00e9t\u00e9", L"-o", nullptr};
    EXPECT_EQ(render(values(options, 4, wide)), "profile=\xc3\xa9t\xc3\xa9(0) offline=(0)");
    // Arrays of non-const pointers, the type that main and its wide counterpart receive, must be
    // accepted without a cast at the call.
    wchar_t* mutableWide[] = {const_cast<wchar_t*>(L"brindle"), const_cast<wchar_t*>(L"--online"), nullptr};
    EXPECT_EQ(render(values(options, 2, mutableWide)), "online=(0)");
    char* narrow[] = {const_cast<char*>("brindle"), const_cast<char*>("--log"), nullptr};
    EXPECT_EQ(render(values(options, 2, narrow)), "log=(0)");

    // The program name alone, or nothing at all.
    EXPECT_EQ(render(values(options, 1, wide)), "");
    // With a count of 0 the array must not be looked at, although it holds entries here.
    EXPECT_EQ(render(values(options, 0, wide)), "");

    // Arguments that are not text are the library's conversion error.
    const char* badUtf8[] = {"brindle", "--profile=\xff", nullptr};
    // The byte 0xff never occurs in valid UTF-8.
    EXPECT_THROW(values(options, 2, badUtf8), velmora::unicode::conversion_error);
    const wchar_t surrogate[] = {static_cast<wchar_t>(0xD800), 0};
    const wchar_t* badWide[] = {L"brindle", L"--profile", surrogate, nullptr};
    EXPECT_THROW(values(options, 3, badWide), velmora::unicode::conversion_error);
}

TEST(Commandline, AppTableLookupsAndWalks)
{
    // Mixes the forms in one call: two letters in one argument, a value from the next argument, an
    // optional value left out because another option follows, and a quoted value after "=".
    const values v = parse(appOptions(), {"-o?", "--profile", "work", "--log", "--dbblock=\"a b\""});
    EXPECT_EQ(render(v), "offline=(0) help=(0) profile=work(0) log=(0) dbblock=a b(0)");
    // Fatal on failure, since the next line dereferences the iterator.
    ASSERT_NE(v.find("profile"), v.end());
    EXPECT_EQ(v.find("profile")->val.text, u8string("work"));
    EXPECT_EQ(v.find("online"), v.end());
    // Names are matched with regard to case.
    EXPECT_EQ(v.find("Profile"), v.end());
    // The letter finds the option whichever form was typed, and the search starts at the iterator
    // given.
    EXPECT_EQ(v.find('?', v.begin())->opt.longname, u8string("help"));
    EXPECT_EQ(v.find('x', v.begin()), v.end());

    // The static find searches an option table, not parsed items. The table is a temporary that is
    // gone after this statement, so the result must own its option and not point into the table.
    const auto opt = values::find(appOptions(), 'p');
    ASSERT_TRUE(opt);
    EXPECT_EQ(opt->longname, u8string("profile"));
    EXPECT_FALSE(values::find(appOptions(), 'q'));
    // 0 means "no short form": it finds none of the options that lack one.
    EXPECT_FALSE(values::find(appOptions(), '\0'));
    EXPECT_EQ(values::find(appOptions(), u8string("readjson"))->type, arg_optionaltext);
    EXPECT_FALSE(values::find(appOptions(), u8string("")));

    // "-t1" and "--tag" "2" are the same option in two forms, with another option between them
    // that both walks must pass over.
    const values many = parse(allKinds(), {"-t1", "--alpha", "--tag", "2", "-t3"});
    std::vector<std::string> tags;
    // Each search resumes one past the last match; starting at the match itself would find it
    // again forever.
    for (auto it = many.find("tag"); it != many.end(); it = many.find("tag", it + 1))
        tags.push_back(it->val.text.string());
    EXPECT_EQ(tags, (std::vector<std::string>{"1", "2", "3"}));
    int letters = 0;
    for (auto it = many.find('t', many.begin()); it != many.end(); it = many.find('t', it + 1)) ++letters;
    // The item typed as "--tag" counts too, because the search goes by the option's letter and not
    // by what was typed.
    EXPECT_EQ(letters, 3);
}

TEST(Commandline, RequiredOptionsPresent)
{
    // Items follow the command line, not the table: the flag is declared first but comes last
    // here. The bare word fills the required unnamed option.
    EXPECT_EQ(render(parse(withRequired(), {"--must", "v", "free", "-a"})), "must=v(0) =free(0) alpha=(0)");
    // The first missing one in table order is reported, after every argument parsed.
    EXPECT_THROW(parse(withRequired(), {}), std::runtime_error);
    // Both required options are missing here, and the text shows that the named one, earlier in
    // the table, is reported.
    try {
        parse(withRequired(), {"-a"});
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "option 'must' required, not provided");
    }
}

}  // namespace
