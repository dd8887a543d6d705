// Texts with a length limit that a paste never empties. GTK removes the
// selection before it inserts and then refuses an insertion that does not
// fit, whole: a long paste over a selection left the field without either.
// Here a paste that does not fit is cut to the room left (with a beep), and
// what the toolkit still refuses (a key typed into a full field, an input
// method's text or a drop over a selection) beeps; what the field held
// stays. The toolkit limits no multi-line text on this platform: there the
// user's own insertions (keys, pastes, drops, input methods) are cut to the
// room left, with a beep, while the program's own texts go in whole.
// GUI thread only.
#pragma once

class wxTextCtrl;

namespace gui {

// Limits `text`, one-line or multi-line, to `limit` characters (0: none).
// Called again, the new limit holds; the limit lives in the control's
// client object.
void limitText(wxTextCtrl* text, unsigned long limit);

}  // namespace gui
