// Rounded title and bottom bars for notebooks, made as bitmaps the caller
// blits. Each carries a mask that cuts the rounded corners away; the mask is
// drawn from a black-and-white shape, so a bar of any colour, white included,
// stays visible. The colour bars made last are kept, by size, colour, radius
// and kind, and handed out again; the picture bar is drawn anew each call.
// GUI thread only.
#pragma once

class wxBitmap;
class wxColour;

namespace gui {

// width x height in `colour`, the two top corners rounded by `radius`.
wxBitmap titleBarColor(int width, int height, const wxColour& colour, double radius);
// The same with the two bottom corners rounded.
wxBitmap bottomBarColor(int width, int height, const wxColour& colour, double radius);
// width x height tiled with `source` from the top-left corner, top corners
// rounded; a copy of `source` when it is not valid.
wxBitmap titleBarBitmap(int width, int height, wxBitmap source, double radius);

namespace detail {

// A colour bar drawn anew, past the kept ones (`top`: a title bar, else a
// bottom bar).
wxBitmap colourBar(int width, int height, const wxColour& colour, double radius, bool top);
// Drops the kept colour bars.
void forgetColourBars();

}  // namespace detail

}  // namespace gui
