// Editors whose content grows after they were laid out: a list field's text
// wrapped to more lines, a single-line field given a long value. The panels
// fixed their minimum sizes when they were made; these helpers let the
// panels and the editor follow, so every control stays inside the window.
// GUI thread only.
#pragma once

#include <wx/defs.h>

class wxTextCtrl;
class wxWindow;

namespace gui {
class wraptext_t;
}  // namespace gui

namespace editfit {

// For a control whose best size changed: every window between it and its
// top-level window that has a sizer takes that sizer's minimum as its own,
// and the top-level window takes its sizer's minimum (never a lower height
// than it had) and grows when it is smaller, never taller than its display:
// content too tall for it makes the window as wide as the display instead,
// so texts wrap into fewer lines. A scrolled window on the way ends the
// walk: it scrolls what it cannot show.
void refitParents(wxWindow* control);

// Text shown from an item (list entries, a repeat rule's words) in an
// editor: wrapped to the width its sizer gives it, asking for `width` at
// most; each new wrap refits the editor.
gui::wraptext_t* wrapping(wxWindow* parent, wxWindowID id, int width);

// Widens a single-line text to show its whole value, up to `widest`
// pixels, and refits its window. Not inside a scrolled window, where a
// wider row would only scroll sideways.
void widenToValue(wxTextCtrl* text, int widest);

}  // namespace editfit
