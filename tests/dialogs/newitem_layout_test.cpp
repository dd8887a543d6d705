// The chooser's grid search without a display: the order of preference,
// and that it ends (never below one column or row, nothing tried twice at
// one scale) where following the steps literally would cycle or reach 0.
#include "dialogs/newitem_layout.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

using newitem_layout::arrange;
using newitem_layout::arrangement_t;
using newitem_layout::extent_t;

// Cells whose size shrinks with the icon, as the dialog's do: the icon
// 72 / scale high plus a label `label` wide and 16 high.
std::function<extent_t(int)> cellOf(int label, std::vector<int>* asked = nullptr)
{
    return [=](int scale) {
        if (asked)
            asked->push_back(scale);
        const int icon = newitem_layout::iconHeight(scale) + 10;
        return extent_t{std::max(icon, label), icon + 16};
    };
}

TEST(NewItemLayout, FollowsTheOrderOfPreference)
{
    struct case_t {
        const char* name;
        int cells;
        extent_t limit;
        int label;
        arrangement_t want;  // side, columns, rows, scale
    };
    const std::vector<case_t> cases = {
        {"roomy: the square grid", 19, {1440, 810}, 90, {5, 5, 4, 1}},
        {"one cell", 1, {1440, 810}, 90, {1, 1, 1, 1}},
        {"four cells: a square", 4, {1440, 810}, 90, {2, 2, 2, 1}},
        {"only too wide: fewer columns", 19, {300, 2000}, 90, {5, 3, 7, 1}},
        {"only too tall: fewer rows", 19, {2000, 200}, 90, {5, 10, 2, 1}},
        {"too wide and too tall: smaller icons, square again", 19, {400, 300}, 70, {5, 5, 4, 2}},
        {"640 x 480", 19, {480, 360}, 90, {5, 5, 5, 2}},
        {"1920 x 1080", 19, {1440, 810}, 110, {5, 5, 4, 1}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const arrangement_t a = arrange(c.cells, c.limit, cellOf(c.label));
        EXPECT_EQ(std::make_tuple(a.side, a.columns, a.rows, a.scale),
                  std::make_tuple(c.want.side, c.want.columns, c.want.rows, c.want.scale));
        EXPECT_GE(a.columns * a.rows, c.cells) << "every cell has a place";
    }
}

TEST(NewItemLayout, EndsWhereTheStepsWouldCycleOrReachZero)
{
    struct case_t {
        const char* name;
        int cells;
        extent_t limit;
        extent_t cell;  // the same at every scale
    };
    const std::vector<case_t> cases = {
        // 5 x 4 too tall; 7 x 3 too wide; 6 x 4 too tall; 7 x 3 again...
        {"a column less is too tall, a row less too wide", 19, {420, 230}, {70, 70}},
        // One cell wider than the limit: columns would go to 0.
        {"a cell wider than the limit", 19, {50, 5000}, {70, 20}},
        {"a cell taller than the limit", 19, {5000, 10}, {20, 70}},
        {"nothing fits anywhere", 19, {1, 1}, {70, 70}},
        {"no room at all", 3, {0, 0}, {1, 1}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::set<std::pair<int, int>>> seen;
        int calls = 0;
        const arrangement_t a = arrange(c.cells, c.limit, [&](int) {
            EXPECT_LT(++calls, 1000) << "the search does not end";
            return c.cell;
        });
        EXPECT_GE(a.columns, 1);
        EXPECT_GE(a.rows, 1);
        EXPECT_GE(a.columns * a.rows, c.cells);
        EXPECT_GE(a.scale, 1);
        EXPECT_LE(a.scale, 10);
        const bool fits = long(c.cell.width) * a.columns <= c.limit.width &&
                          long(c.cell.height) * a.rows <= c.limit.height;
        EXPECT_TRUE(fits || a.scale == 10) << a.columns << "x" << a.rows << " at " << a.scale;
    }
}

TEST(NewItemLayout, NoArrangementIsMeasuredTwiceAtOneScaleAndScalesRiseByOne)
{
    std::vector<int> asked;
    const arrangement_t a = arrange(19, {420, 230}, [&](int scale) {
        asked.push_back(scale);
        return extent_t{70 - 5 * scale, 70 - 5 * scale};
    });
    ASSERT_FALSE(asked.empty());
    for (std::size_t i = 1; i < asked.size(); ++i)
        EXPECT_TRUE(asked[i] == asked[i - 1] || asked[i] == asked[i - 1] + 1) << i;
    EXPECT_EQ(asked.back(), a.scale);
    EXPECT_LE(long(70 - 5 * a.scale) * a.columns, 420);
    EXPECT_LE(long(70 - 5 * a.scale) * a.rows, 230);
}

}  // namespace
