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

// A guarded box filled with `stored` (shown as the box can, clamped into
// its range): `typedCount` answers `stored` until the user gives the box a
// number of their own (a count typed, the arrows), then the box's number.
// A refused text gives none, so a count beyond the range comes back
// unchanged. Call after setting the box's value.
void keepCount(wxSpinCtrl* box, long long stored);
long long typedCount(wxSpinCtrl* box);

}  // namespace gui
