// The height below which the toolkit cannot lay out a vertical scroll bar:
// a scrolled window kept at least this high never squeezes its bar.
// GUI thread only.
#pragma once

class wxWindow;

namespace gui {

// Measured once, on a hidden scroll bar made in `parent` and destroyed again.
int leastScrollBarHeight(wxWindow* parent);

}  // namespace gui
