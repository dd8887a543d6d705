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

// The width a row's label and its value each ask for; both wrap there, the
// value at the column's width in a wider panel.
constexpr int cWrapWidth = 300;

// Two wrapping texts appended to the panel's sizer (made by makeGrid when
// the panel has none): the label right-aligned, the value left-aligned and
// as wide as its column, both centred vertically, with the toolkit's default
// border.
void addRow(wxWindow* panel, velmora::u8string const& label, velmora::u8string const& value);

}  // namespace viewrows
