// One-line texts with a length limit that a paste never empties. GTK
// removes the selection before it inserts and then refuses an insertion
// that does not fit, whole: a long paste over a selection left the field
// without either. Here a paste that does not fit is cut to the room left
// (with a beep), and what the toolkit still refuses (a key typed into a
// full field, an input method's text or a drop over a selection) beeps;
// what the field held stays.
// GUI thread only.
#pragma once

class wxTextCtrl;

namespace gui {

// Limits the one-line `text` to `limit` characters (0: none). Called again,
// the new limit holds; the limit lives in the control's client object.
void limitText(wxTextCtrl* text, unsigned long limit);

}  // namespace gui
