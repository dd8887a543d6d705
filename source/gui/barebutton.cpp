/*
 * Overrides the theme's button box with a small style sheet, attached to the one widget's own
 * style context.
 */
#include "gui/barebutton.h"

#include <gtk/gtk.h>
#include <wx/anybutton.h>

namespace gui {

void bareButton(wxAnyButton* button) {
    GtkWidget* widget = button->GetHandle();
    if (!GTK_IS_BUTTON(widget)) return;
    // One provider for every such button, kept until the program ends.
    static GtkCssProvider* const bare = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            css, "button { padding: 0; margin: 0; border-width: 0; min-width: 0; min-height: 0; }", -1, nullptr);
        return css;
    }();
    // Application priority ranks above the theme's, so these zero sizes win over the theme's own
    // values.
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(bare),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace gui
