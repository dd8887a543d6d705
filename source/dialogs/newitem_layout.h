// The new-item chooser's grid search, without windows: how many columns and
// rows of cells, and at which icon scale, fit in a limit. Order of
// preference: the square grid at full size; when only too wide, one column
// less; when only too tall, one row less; when too wide and too tall, a
// smaller icon (72 / scale pixels) and the square grid again. Columns and
// rows never go below 1 and no arrangement is tried twice at one scale: a
// step that would do either moves to the next scale. The search ends by
// scale 10 at the latest.
// Thread-safety: a pure function (apart from what `cellSize` does).
#pragma once

#include <functional>

namespace newitem_layout {

struct extent_t {
    int width = 0;
    int height = 0;
};

struct arrangement_t {
    int side = 1;  // the smallest whole number whose square holds every cell
    int columns = 1;
    int rows = 1;
    int scale = 1;  // 1 to 10
};

constexpr int cLastScale = 9;

// Icons are 72 / scale pixels high.
constexpr int iconHeight(int scale) { return 72 / scale; }

// `cells` cells (at least 1 is assumed); `cellSize(scale)` the size of one
// cell at that scale.
arrangement_t arrange(int cells, extent_t limit, const std::function<extent_t(int scale)>& cellSize);

}  // namespace newitem_layout
