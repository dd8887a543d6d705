// velmora::safe_bool and the range-iterator factories over standard
// containers and strings.
#include "velmora/safe_bool.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "velmora/iter.h"
#include "velmora/u8string.h"

namespace {

using namespace velmora;

// The class passes itself to its base as the template argument, and the answer comes from its own
// member safe_bool(), which reads `on` at each call.
class flag_t : public safe_bool<flag_t> {
public:
    explicit flag_t(bool on) : on(on) {}
    bool safe_bool() const { return on; }
    bool on;
};

TEST(SafeBool, StandsForItsTestInConditions)
{
    const flag_t yes(true);
    const flag_t no(false);
    // The conditional operator converts its operand as an if statement does, so the macro receives
    // a plain bool.
    EXPECT_TRUE(yes ? true : false);
    EXPECT_FALSE(no ? true : false);
    EXPECT_FALSE(!yes);
    EXPECT_TRUE(!no);
    EXPECT_TRUE(yes && !no);
    EXPECT_TRUE(no || yes);
    EXPECT_FALSE(no || no);
    bool entered = false;
    if (yes)
        entered = true;
    EXPECT_TRUE(entered);

    // Assignment copies the class's own members; the test follows them.
    flag_t copy(false);
    copy = yes;
    EXPECT_TRUE(copy ? true : false);
}

TEST(RangeIter, EmptyAndOneElement)
{
    std::vector<int> none;
    EXPECT_FALSE(makeiter(none) ? true : false);
    std::vector<int> one{7};
    // The iterator is its own end test. It is dereferenced only after the ASSERT, which leaves the
    // test if the iterator is already at its end.
    auto i = makeiter(one);
    ASSERT_TRUE(i ? true : false);
    EXPECT_EQ(*i, 7);
    *i = 8;  // the modifiable form refers to the container
    EXPECT_EQ(one[0], 8);
    // One step past the only element makes the iterator false.
    ++i;
    EXPECT_FALSE(i ? true : false);
}

TEST(RangeIter, ReadOnlyFormsAndStrings)
{
    const std::vector<std::string> words{"a", "bc"};
    std::string joined;
    for (auto i = makeiter(words); i; ++i)
        joined += *i + std::to_string(i->size());
    EXPECT_EQ(joined, "a1bc2");

    const std::set<u8string> set{u8string("x"), u8string("y")};
    int n = 0;
    for (auto i = makeiter(set); i; ++i)
        ++n;
    EXPECT_EQ(n, 2);

    const u8string text(L"a\x00E9\x1F600");
    std::wstring points;
    // Steps go by code point, not by byte: the text takes 1 + 2 + 4 = 7 bytes in UTF-8 but gives
    // three values.
    for (auto i = makeiter(text); i; ++i)
        points.push_back(*i);
    EXPECT_EQ(points, (std::wstring{L'a', 0xE9, 0x1F600}));
    const u8string empty;
    EXPECT_FALSE(makeiter(empty) ? true : false);
}

TEST(RangeIter, MapForms)
{
    std::map<u8string, int> m{{u8string("a"), 1}, {u8string("b"), 2}};
    std::string seen;
    // Here `*i` is the mapped value and key() gives the key, while makeiter on a map yields the
    // pair, hence `i->second` below. The loop turns 1 and 2 into 10 and 20, whose sum is the 30
    // checked last.
    for (auto i = makemapiter(m); i; ++i) {
        seen += i.key().native() + std::to_string(*i);
        *i *= 10;
    }
    EXPECT_EQ(seen, "a1b2");
    EXPECT_EQ(m[u8string("b")], 20);

    const std::map<u8string, int>& cm = m;
    int sum = 0;
    for (auto i = makeiter(cm); i; ++i)
        sum += i->second;
    EXPECT_EQ(sum, 30);
}

}  // namespace
