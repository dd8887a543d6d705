#include "gui/combotab.h"

#include <gtk/gtk.h>
#include <wx/combobox.h>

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

}  // namespace gui
