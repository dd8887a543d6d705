// The home window's arithmetic, free of windows: the tile size from the font,
// the grid of tiles for a client size, grid positions with wrapping, a
// notebook name wrapped onto a tile, and the summary pane's sections, focus
// moves and hit tests. The windows measure text and call these; tests run
// them without a display. Thread-safety: pure functions.
#pragma once

#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

namespace gui {
namespace home {

// --- tiles ---

struct tilegeometry_t {
    wxSize tileSize;
    wxSize cellSize;
    int tileBarHeight = 1;
};

// From the extent (width, height) of "All My Stuff" in the window's font;
// look 1 is square, any other look 17/22 as wide as high.
tilegeometry_t tileGeometry(int nameWidth, int nameHeight, int look);

struct tileplace_t {
    int column = 0;
    int row = 0;
    wxRect rect;  // unscrolled window coordinates
};

struct tilelayout_t {
    int columns = 1;
    int rows = 0;
    int pageRows = 1;
    wxSize virtualSize;
    std::vector<tileplace_t> tiles;  // one per tile, in order
};

// `count` tiles in a client area of `client`: as many whole cells per row as
// fit (at least one); fewer tiles than that keep natural cells from the left,
// more widen the cells to share the width.
tilelayout_t layoutTiles(const wxSize& client, const tilegeometry_t& geometry, int count);

// The index of the tile at (column, row), -1 when none. With `wrap` the row
// wraps first (once, then clamps), then the column within that row's tiles.
int findTileIndex(const tilelayout_t& layout, int column, int row, bool wrap);

// Tab, line feed, carriage return and space.
bool isWordBreak(wchar_t c);

// `text` broken into lines no wider than `width`; `extents[i]` is the width
// of the first i + 1 characters (wxDC::GetPartialTextExtents), so nothing is
// measured again. A word wider than the width is split at its longest prefix
// that fits, at least one character a line; breaks at line ends are dropped
// except those ending the text on a last line that fits.
std::vector<wxString> wrapText(const wxString& text, const std::vector<int>& extents, int width);

// --- the notebook's title bar ---

// The bar's colour for a notebook's accent colour: the accent, or slate
// blue (95, 119, 145) when it is no colour.
wxColour titleBarColour(const wxColour& accent);
// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(const wxColour& colour);
// Black or white, whichever has the higher contrast ratio on `bar`: white
// below a luminance of about 0.18.
wxColour textColourOn(const wxColour& bar);

// --- the summary pane ---

// One shown line of the pane: a line of section `section` (0 counts, 1
// types, 2 tags) at `index`, or a blank (-1) or heading (-2) line of that
// section; section 3, index -3 is the "more..." line under the "QuickSearch"
// heading.
struct paneentry_t {
    int section = 0;
    int index = 0;
    bool isTitle() const { return index == -1 || index == -2; }
    bool operator==(const paneentry_t& o) const { return section == o.section && index == o.index; }
};

// The shown lines for the sections' texts (`titled[s]`: section s has a
// heading) under `filter` (containsAsciiNoCase; empty: everything). A
// section with nothing shown has no heading. When the filter hides a line,
// the "QuickSearch" section closes the list. `matched` becomes false when
// the filter hid lines and none is left.
std::vector<paneentry_t> paneEntries(const std::vector<std::vector<std::string>>& texts,
                                     const std::vector<bool>& titled, const std::string& filter, bool* matched);

// The pane's hit test over lines at `tops` with `heights`: the line holding
// y; on a heading, -1 for direction 0, else the next line that is not one
// in that direction, then in the other; -1 when none.
int paneItemAt(const std::vector<int>& tops, const std::vector<int>& heights, const std::vector<bool>& titles, int y,
               int direction);

// The line `n` lines from `focus` (-1: none) skipping headings, -1 when
// there are no lines. Never past the last line.
int paneMoveFocus(const std::vector<bool>& titles, int focus, int n);

// The line a move of `distance` pixels from `focus` lands on.
int paneMoveFocusByPixels(const std::vector<int>& tops, const std::vector<int>& heights,
                          const std::vector<bool>& titles, int focus, int distance);

}  // namespace home
}  // namespace gui
