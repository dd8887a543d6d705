// Editable combo boxes that Tab leaves at once. GTK gives an editable combo
// box's drop-down button a place of its own in the Tab order, so Tab from
// the box's text stopped on the button before it reached the next window.
// GUI thread only.
#pragma once

class wxComboBox;

namespace gui {

// Takes `box`'s drop-down button out of the Tab order; a click on it still
// opens the list, as do the keys of the box's text.
void tabPastButton(wxComboBox* box);

}  // namespace gui
