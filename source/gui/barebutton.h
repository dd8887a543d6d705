// Buttons whose picture fills them. GTK's theme pads a button and draws a
// border inside whatever size it is given, so a picture the size of a small
// button shows only in the few pixels left in the middle.
// GUI thread only.
#pragma once

class wxAnyButton;

namespace gui {

// Takes the theme's padding, border and least size off `button`: its content
// has the button's whole size. The theme's colours for hover and press stay.
void bareButton(wxAnyButton* button);

}  // namespace gui
