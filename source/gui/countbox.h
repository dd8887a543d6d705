// Count boxes (spin controls) that keep their number when what is typed
// into them is none. GTK reads a spin control's text with strtod: it takes
// 0 for a text that starts with no number ("x"), the number a text starts
// with for the rest ("4a" is 4, "1.5" rounds to 2) and the nearest bound
// for a number out of range, and the toolkit's GetValue reads the text the
// same way, so a slip of the keys was stored. A guarded box takes only a
// whole number within its range (or an empty text, 0); any other text
// leaves its number as it was, and the box shows that again, with a beep,
// once it is left (or Return or an arrow key is pressed).
// GUI thread only.
#pragma once

#include <optional>

#include <wx/string.h>

class wxSpinCtrl;

namespace gui {

// The count `text` stands for in a box from `min` to `max`: ASCII digits
// with an optional sign, blanks around them allowed; an empty text is 0.
// Nothing for any other text or a count outside the range.
std::optional<long long> countOf(wxString const& text, long long min, long long max);

// Guards `box` as above; its range may change later.
void guardCount(wxSpinCtrl* box);

}  // namespace gui
