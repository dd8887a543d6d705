#include "gui/keepfocus.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace {

// GTK keeps a focus per top-level window, the toolkit only the active
// window's: a viewer behind the main frame still has its own.
GtkWindow* gtkWindowOf(wxWindow* control) {
    wxWindow* const top = wxGetTopLevelParent(control);
    GtkWidget* const widget = top ? top->GetHandle() : nullptr;
    return widget && GTK_IS_WINDOW(widget) ? GTK_WINDOW(widget) : nullptr;
}

bool holdsFocus(wxWindow* control) {
    wxWindow* const focus = wxWindow::FindFocus();
    if (focus && (focus == control || control->IsDescendant(focus))) return true;
    GtkWindow* const window = gtkWindowOf(control);
    if (!window || gtk_window_is_active(window)) return false;
    GtkWidget* const focused = gtk_window_get_focus(window);
    GtkWidget* const own = control->GetHandle();
    return focused && own && (focused == own || gtk_widget_is_ancestor(focused, own));
}

}  // namespace

namespace gui {

bool handFocus(wxWindow* control, wxWindow* heir) {
    if (!control || !heir || heir == control || control->IsDescendant(heir)) return false;
    if (!holdsFocus(control) || !heir->IsShown() || !heir->IsEnabled()) return false;
    GtkWindow* const window = gtkWindowOf(heir);
    GtkWidget* const widget = heir->GetHandle();
    // Behind another window: only that window's own focus moves, so that the
    // active window's stays as the toolkit knows it.
    if (window && !gtk_window_is_active(window) && widget && gtk_widget_get_can_focus(widget))
        gtk_window_set_focus(window, widget);
    else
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
