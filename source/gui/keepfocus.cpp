#include "gui/keepfocus.h"

#include <wx/window.h>

namespace gui {

bool handFocus(wxWindow* control, wxWindow* heir) {
    if (!control || !heir || heir == control || control->IsDescendant(heir)) return false;
    wxWindow* const focus = wxWindow::FindFocus();
    if (!focus || (focus != control && !control->IsDescendant(focus))) return false;
    if (!heir->IsShown() || !heir->IsEnabled()) return false;
    heir->SetFocus();
    return true;
}

bool disableKeepingFocus(wxWindow* control, wxWindow* heir) {
    if (!control) return false;
    bool const moved = handFocus(control, heir);
    control->Enable(false);
    return moved;
}

bool hideKeepingFocus(wxWindow* control, wxWindow* heir) {
    if (!control) return false;
    bool const moved = handFocus(control, heir);
    control->Show(false);
    return moved;
}

}  // namespace gui
