// Editable combo boxes that Tab leaves at once. GTK gives an editable combo
// box's drop-down button a place of its own in the Tab order, so Tab from
// the box's text stopped on the button before it reached the next window.
// And where the focus is inside a choice, whose button takes it unseen by
// the toolkit's focus events.
// GUI thread only.
#pragma once

class wxComboBox;
class wxWindow;

namespace gui {

// Takes `box`'s drop-down button out of the Tab order; a click on it still
// opens the list, as do the keys of the box's text.
void tabPastButton(wxComboBox* box);

// Whether the keyboard focus of an active top-level window is `window` or a
// widget inside it (a choice's button); HasFocus() misses the latter.
bool focusWithin(const wxWindow* window);

}  // namespace gui
