/*
 * Turns measured sizes into positions for tiles, text lines and pane lines, keeping no state
 * between calls. The result of tileGeometry feeds layoutTiles, whose grid findTileIndex then
 * searches. For the pane, paneEntries decides which lines exist, and the hit test and focus moves
 * work on parallel arrays with one element per line.
 */
#include "gui/home/homelayout.h"

#include <algorithm>
#include <cmath>

#include "gui/filter.h"

namespace gui {
namespace home {

tilegeometry_t tileGeometry(int nameWidth, int nameHeight, int look)
{
    tilegeometry_t g;
    // For a name 100 by 16 the height is max(96, 125) = 125 and the bar 24; a look other than 1
    // gives width 125 * 17 / 22 = 96 and a cell of 115 by 150.
    const int height = std::max(6 * nameHeight, nameWidth + nameWidth / 4);
    g.tileBarHeight = nameHeight + nameHeight / 2;
    const int width = look == 1 ? height : height * 17 / 22;
    g.tileSize = wxSize(width, height);
    g.cellSize = wxSize(width + width / 5, height + height / 5);
    return g;
}

tilelayout_t layoutTiles(const wxSize& client, const tilegeometry_t& g, int count)
{
    tilelayout_t out;
    // At least 1, since both are divisors below.
    const int cellW = std::max(1, g.cellSize.x);
    const int cellH = std::max(1, g.cellSize.y);
    const int n = std::max(0, count);
    out.columns = std::max(client.x / cellW, 1);
    // Rounds up, so a partly filled row counts; no tiles give 0 rows.
    out.rows = (out.columns + n - 1) / out.columns;
    out.pageRows = std::max(client.y / cellH, 1);
    // A client 500 wide with cells of 115 has 4 columns: 6 tiles share the width at 125 each,
    // while 4 or fewer stay at 115.
    const int columnWidth = out.columns < n ? client.x / out.columns : cellW;
    const int rowHeight = cellH;
    const wxPoint offset((columnWidth - g.tileSize.x) / 2, (rowHeight - g.tileSize.y) / 2);
    out.virtualSize = wxSize(columnWidth * out.columns, rowHeight * out.rows);
    out.tiles.reserve(n);
    for (int i = 0; i < n; ++i) {
        tileplace_t t;
        t.column = i % out.columns;
        t.row = i / out.columns;
        t.rect = wxRect(columnWidth * t.column + offset.x, rowHeight * t.row + offset.y, g.tileSize.x, g.tileSize.y);
        out.tiles.push_back(t);
    }
    return out;
}

int findTileIndex(const tilelayout_t& layout, int column, int row, bool wrap)
{
    const int n = static_cast<int>(layout.tiles.size());
    if (n == 0)
        return -1;
    const int columns = std::max(1, layout.columns);
    if (wrap) {
        const int rows = layout.rows;
        // The row is settled first because the column's limit depends on it. With 3 rows, -1
        // becomes 2 and 3 becomes 0; -5 is still negative after one turn and clamps to 0.
        if (row < 0) {
            row += rows;
            if (row < 0)
                row = 0;
        } else if (row >= rows) {
            row -= rows;
            if (row >= rows)
                row = rows - 1;
        }
        // The last row may be short: 10 tiles in 4 columns leave 2 there, so column 2 wraps to 0
        // and column -1 to 1.
        int c = columns;
        if (row == rows - 1 && n % columns != 0)
            c = n % columns;
        if (column < 0) {
            column += c;
            if (column < 0)
                column = 0;
        } else if (column >= c) {
            column -= c;
            if (column >= c)
                column = c - 1;
        }
    }
    const long index = column + static_cast<long>(row) * columns;
    return index >= 0 && index < n ? static_cast<int>(index) : -1;
}

bool isWordBreak(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' '; }

std::vector<wxString> wrapText(const wxString& text, const std::vector<int>& extents, int width)
{
    std::vector<wxString> lines;
    const std::wstring s = text.ToStdWstring();
    // Bounded by the shorter of the two, so extents is never read past its end.
    const std::size_t n = std::min(s.size(), extents.size());
    auto fits = [&](std::size_t from, std::size_t to) {
        if (to <= from)
            return true;
        // The extents are running totals, so a piece's width is the difference of two of them.
        return extents[to - 1] - (from > 0 ? extents[from - 1] : 0) <= width;
    };
    auto piece = [&](std::size_t from, std::size_t to) { return wxString(s.substr(from, to - from)); };
    std::size_t pos = 0;
    for (;;) {
        while (pos < n && isWordBreak(s[pos]))
            ++pos;
        if (pos >= n)
            break;
        const std::size_t start = pos;
        std::size_t good = start;
        std::size_t c = start;
        // Each turn adds one more word, and good remembers the last end that fitted. At 10 pixels
        // a character and width 50, "ab cd ef" reaches 80, so "ab cd" is emitted and the next line
        // starts after the space.
        for (;;) {
            while (c < n && isWordBreak(s[c]))
                ++c;
            while (c < n && !isWordBreak(s[c]))
                ++c;
            if (fits(start, c)) {
                if (c == n) {
                    lines.push_back(piece(start, c));
                    pos = c;
                    break;
                }
                good = c;
                continue;
            }
            if (good > start) {
                lines.push_back(piece(start, good));
                pos = good;
                break;
            }
            // Not even the first word fits, so it is cut back character by character. Taking at
            // least one character, however narrow the width, moves pos forward and lets the outer
            // loop end.
            while (c > start && !fits(start, c))
                --c;
            if (c == start) {
                lines.push_back(piece(start, start + 1));
                pos = start + 1;
            } else {
                lines.push_back(piece(start, c));
                pos = c;
            }
            break;
        }
    }
    return lines;
}

wxColour titleBarColour(const wxColour& accent)
{
    return accent.IsOk() ? accent : wxColour(95, 119, 145);
}

double luminance(const wxColour& colour)
{
    auto linear = [](unsigned char c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1.
    return 0.2126 * linear(colour.Red()) + 0.7152 * linear(colour.Green()) + 0.0722 * linear(colour.Blue());
}

wxColour textColourOn(const wxColour& bar)
{
    // Contrast ratios (L1 + 0.05) / (L2 + 0.05) against white and black.
    const double l = luminance(bar);
    // A tie goes to white. The default bar colour (95, 119, 145) has a luminance of about 0.177,
    // giving roughly 4.6 against white and 4.5 against black, so its text is white.
    return (1.05 / (l + 0.05) >= (l + 0.05) / 0.05) ? *wxWHITE : *wxBLACK;
}

std::vector<paneentry_t> paneEntries(const std::vector<std::vector<std::string>>& texts,
                                     const std::vector<bool>& titled, const std::string& filter, bool* matched)
{
    std::vector<paneentry_t> out;
    bool hidden = false;
    for (std::size_t s = 0; s < texts.size(); ++s) {
        const bool title = s < titled.size() && titled[s];
        const int section = static_cast<int>(s);
        if (title) {
            out.push_back({section, -1});
            out.push_back({section, -2});
        }
        // Counted after the blank and heading lines, so an unchanged size means no line of the
        // section passed and those two are taken back.
        const std::size_t before = out.size();
        for (std::size_t i = 0; i < texts[s].size(); ++i) {
            if (filter.empty() || containsAsciiNoCase(texts[s][i], filter))
                out.push_back({section, static_cast<int>(i)});
            else
                hidden = true;
        }
        if (title && out.size() == before)
            out.resize(before - 2);
    }
    bool result = true;
    if (hidden) {
        // Tested before the closing section is added, which would make the list non-empty.
        if (out.empty())
            result = false;
        out.push_back({3, -1});
        out.push_back({3, -2});
        out.push_back({3, -3});
    }
    if (matched)
        *matched = result;
    return out;
}

int paneItemAt(const std::vector<int>& tops, const std::vector<int>& heights, const std::vector<bool>& titles, int y,
               int direction)
{
    const int n = static_cast<int>(std::min({tops.size(), heights.size(), titles.size()}));
    int found = -1;
    // The bottom edge is exclusive: with tops 0 and 20 and heights of 20, y = 20 belongs to the
    // second line.
    for (int i = 0; i < n; ++i)
        if (tops[i] <= y && y < tops[i] + heights[i]) {
            found = i;
            break;
        }
    if (found < 0 || !titles[found])
        return found;
    if (direction == 0)
        return -1;
    // The direction is also the step, so it must be -1 or 1 here; a larger value would skip lines.
    for (int i = found + direction; i >= 0 && i < n; i += direction)
        if (!titles[i])
            return i;
    for (int i = found - direction; i >= 0 && i < n; i -= direction)
        if (!titles[i])
            return i;
    return -1;
}

int paneMoveFocus(const std::vector<bool>& titles, int focus, int n)
{
    const int size = static_cast<int>(titles.size());
    if (size == 0)
        return -1;
    long pos;
    if (focus >= 0) {
        pos = static_cast<long>(focus) + n;
    } else {
        pos = static_cast<long>(n) - 1;
        if (pos < 0)
            pos += size;
    }
    pos = std::clamp<long>(pos, 0, size - 1);
    bool forward = n > 0;
    if (n < 0) {
        while (pos >= 0 && titles[pos])
            --pos;
        if (pos < 0) {
            pos = 0;
            forward = true;
        }
    }
    if (forward) {
        while (pos < size && titles[pos])
            ++pos;
        // Only headings from here down: the nearest line above stays.
        if (pos >= size) {
            // If all lines are headings this runs down to -1, which is then returned.
            pos = size - 1;
            while (pos >= 0 && titles[pos])
                --pos;
        }
    }
    return static_cast<int>(pos);
}

int paneMoveFocusByPixels(const std::vector<int>& tops, const std::vector<int>& heights,
                          const std::vector<bool>& titles, int focus, int distance)
{
    const int size = static_cast<int>(std::min({tops.size(), heights.size(), titles.size()}));
    if (size == 0)
        return -1;
    long target;
    // Measured from the middle of the focused line; without a focus, from the top of the pane when
    // moving down and from the last line's top when moving up.
    if (focus >= 0 && focus < size)
        target = tops[focus] + heights[focus] / 2 + static_cast<long>(distance);
    else
        target = distance >= 0 ? distance : tops[size - 1] + static_cast<long>(distance);
    if (target < 0)
        return 0;
    if (target >= tops[size - 1])
        return size - 1;
    // A heading hit on the way is passed in the direction of travel; a distance of 0 counts as
    // down.
    return paneItemAt(tops, heights, titles, static_cast<int>(target), distance < 0 ? -1 : 1);
}

}  // namespace home
}  // namespace gui
