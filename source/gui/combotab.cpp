#include "gui/combotab.h"

#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/window.h>

namespace gui {

namespace {

// The button sits among the box's internal children, in a box of its own
// on some GTK versions.
void skipButton(GtkWidget* child, gpointer) {
    if (GTK_IS_BUTTON(child))
        gtk_widget_set_can_focus(child, FALSE);
    else if (GTK_IS_CONTAINER(child))
        gtk_container_forall(GTK_CONTAINER(child), skipButton, nullptr);
}

}  // namespace

void tabPastButton(wxComboBox* box) {
    GtkWidget* widget = box->GetHandle();
    if (!GTK_IS_CONTAINER(widget)) return;
    gtk_container_forall(GTK_CONTAINER(widget), skipButton, nullptr);
}

bool focusWithin(const wxWindow* window) {
    GtkWidget* widget = window->GetHandle();
    if (!widget) return false;
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    if (!GTK_IS_WINDOW(top) || !gtk_window_is_active(GTK_WINDOW(top))) return false;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top));
    return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

}  // namespace gui
