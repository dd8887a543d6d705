// What the row view panels share: their two-column grid and one
// label/value row of static texts. Both texts are the item's own (or already
// translated): an "&" in them is shown, never taken for a mnemonic.
// GUI thread only.
#pragma once

#include "velmora/u8string.h"

class wxWindow;

namespace viewrows {

// A grid of two columns, the values' growable, set as the panel's sizer.
void makeGrid(wxWindow* panel);

// Two static texts wrapped at 300 pixels appended to the panel's sizer (made
// by makeGrid when the panel has none): the label right-aligned, the value
// left-aligned, both centred vertically, with the toolkit's default border.
void addRow(wxWindow* panel, velmora::u8string const& label, velmora::u8string const& value);

}  // namespace viewrows
