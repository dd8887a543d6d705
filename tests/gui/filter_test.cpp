// The lists' one filter rule: a substring of the UTF-8 bytes with the ASCII
// letters folded, every other byte (so every letter beyond ASCII) exact.
#include "gui/filter.h"

#include <gtest/gtest.h>

namespace {

TEST(Filter, SubstringWithOnlyAsciiLettersFolded)
{
    struct case_t {
        const char* text;
        const char* filter;
        bool match;
    };
    const case_t cases[] = {
        {"Banana", "", true},
        {"", "", true},
        {"", "a", false},
        {"Banana", "NAN", true},
        {"banana", "BaNa", true},
        {"Banana", "nab", false},
        {"ab", "abc", false},
        {"Caf\xc3\xa9", "caf\xc3\xa9", true},                 // ASCII folded, é exact
        {"caf\xc3\xa9", "CAF\xc3\x89", false},                // é and É differ
        {"CAF\xc3\x89", "\xc3\x89", true},
        {"\xc3\x84rger", "\xc3\xa4rger", false},             // Ä and ä differ
        {"Stra\xc3\x9f" "e", "STRASSE", false},              // no expansion of ß
        {"a_b", "A_B", true},
        {"[x]", "{X}", false},                               // '[' and '{' are 32 apart but no letters
        {"@home", "`HOME", false},                           // '@' and '`' likewise
        {"Z", "z", true},
        {"\xe2\x82\xac 10", "\xe2\x82\xac", true},
        {"line\nbreak", "E\nB", true},
        {"\xc3\xa9", "\xa9", true},                          // bytes, not code points
    };
    for (const case_t& c : cases)
        EXPECT_EQ(gui::containsAsciiNoCase(c.text, c.filter), c.match) << '"' << c.text << "\" / \"" << c.filter << '"';
}

}  // namespace
