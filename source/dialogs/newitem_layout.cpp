/*
 * Walks through candidate grids, asking the caller for the cell size before judging each one, and
 * returns the first that fits. If none fits up to cLastScale, it returns the square grid at scale
 * 10 without measuring it.
 */
#include "dialogs/newitem_layout.h"

#include <set>
#include <utility>

namespace newitem_layout {

namespace {

// Rounds up for positive numbers: 10 cells in 4 columns need (10 + 3) / 4 = 3 rows.
int _ceilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

arrangement_t arrange(int cells, extent_t limit, const std::function<extent_t(int scale)>& cellSize)
{
    const int n = cells < 1 ? 1 : cells;
    arrangement_t a;
    while (a.side != n && a.side * a.side < n)
        ++a.side;
    a.columns = a.side;
    a.rows = _ceilDiv(n, a.columns);
    a.scale = 1;
    std::set<std::pair<int, int>> tried;
    auto nextScale = [&] {
        ++a.scale;
        // Restarts from the full square: for 10 cells 4 x 4, not the trimmed 4 x 3 of the first
        // try.
        a.rows = a.columns = a.side;
        tried.clear();
    };
    while (a.scale <= cLastScale) {
        tried.insert({a.columns, a.rows});
        const extent_t cell = cellSize(a.scale);
        const long long width = static_cast<long long>(cell.width) * a.columns;
        const long long height = static_cast<long long>(cell.height) * a.rows;
        const bool tooWide = limit.width < width;
        const bool tooTall = limit.height < height;
        if (!tooWide && !tooTall)
            break;
        if (tooWide && tooTall) {
            nextScale();
            continue;
        }
        int columns = a.columns, rows = a.rows;
        if (tooWide) {
            columns -= 1;
            if (columns >= 1)
                rows = _ceilDiv(n, columns);
        } else {
            rows -= 1;
            if (rows >= 1)
                columns = _ceilDiv(n, rows);
        }
        // For 10 cells, 4 x 3 too wide gives 3 x 4; if that is too tall, it leads back to 4 x 3,
        // and this check ends the cycle.
        if (columns < 1 || rows < 1 || tried.count({columns, rows})) {
            nextScale();
            continue;
        }
        a.columns = columns;
        a.rows = rows;
    }
    return a;
}

}  // namespace newitem_layout
