// Disabling or hiding a control without losing the keyboard focus. GTK
// leaves the focus of a window nowhere when the control that holds it is
// disabled or hidden: keys, Escape among them, then reach no window until
// the user clicks one. GUI thread only.
#pragma once

class wxWindow;

namespace gui {

// When `control`, or a window inside it, has the focus, `heir` takes it
// (when it is shown and enabled and not inside `control`); also the focus
// that its top-level window keeps while another window is active. Returns
// whether the focus moved to `heir`.
bool handFocus(wxWindow* control, wxWindow* heir);

// Disables `control`, handing the focus to `heir` first (handFocus).
bool disableKeepingFocus(wxWindow* control, wxWindow* heir);

// Hides `control`, handing the focus to `heir` first (handFocus).
bool hideKeepingFocus(wxWindow* control, wxWindow* heir);

}  // namespace gui
