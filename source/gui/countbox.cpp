#include "gui/countbox.h"

#include <gtk/gtk.h>
#include <wx/spinctrl.h>
#include <wx/utils.h>

namespace gui {

namespace {

bool blank(wxUniChar c) { return c == ' ' || c == '\t'; }

// The state of one guarded box, owned by its GTK widget.
struct guard_t {
    // The last text that showed the box's number (a blank for 0, say).
    wxString shown;
    // The box's text is no count: the next redraw of the number puts the
    // number's text back.
    bool refused = false;
    // The count the box was filled with, which its range may not hold, and
    // whether the user has given the box a number of their own since: its
    // number has changed from `held`, the number it held then.
    std::optional<long long> kept;
    gdouble held = 0;
    bool given = false;
    // The text is the user's typing, not a number the box showed.
    bool typed = false;
    // The guard itself is putting a number's text in.
    bool showing = false;
};

guard_t* guardOf(GtkSpinButton* spin) {
    return static_cast<guard_t*>(g_object_get_data(G_OBJECT(spin), "brindle-count"));
}

std::optional<long long> countIn(GtkSpinButton* spin, wxString const& text) {
    GtkAdjustment* range = gtk_spin_button_get_adjustment(spin);
    return countOf(text, static_cast<long long>(gtk_adjustment_get_lower(range)),
                   static_cast<long long>(gtk_adjustment_get_upper(range)));
}

wxString textOf(GtkSpinButton* spin) { return wxString::FromUTF8(gtk_entry_get_text(GTK_ENTRY(spin))); }

// GTK (on leaving the box, Return, an arrow) and the toolkit's GetValue
// (on every change and on every read) ask this for the text's number. A
// refusal answers with the number the box holds, and GTK then keeps it.
gint onInput(GtkSpinButton* spin, gdouble* value, gpointer) {
    guard_t* guard = guardOf(spin);
    if (auto const count = countIn(spin, textOf(spin))) {
        guard->refused = false;
        *value = static_cast<gdouble>(*count);
        return TRUE;
    }
    guard->refused = true;
    *value = gtk_spin_button_get_value(spin);
    return GTK_INPUT_ERROR;
}

// A text that shows the held number, typed or set, is the one to put back.
void onChanged(GtkEditable* editable, gpointer) {
    auto* spin = GTK_SPIN_BUTTON(editable);
    if (!guardOf(spin)->showing) guardOf(spin)->typed = true;
    wxString const text = textOf(spin);
    auto const count = countIn(spin, text);
    if (count && static_cast<gdouble>(*count) == gtk_spin_button_get_value(spin)) guardOf(spin)->shown = text;
}

// The number shown: after a refusal, with a beep, as it was shown before
// (a blank stays blank); otherwise as its own digits.
gint onOutput(GtkSpinButton* spin, gpointer) {
    guard_t* guard = guardOf(spin);
    gchar* digits = g_strdup_printf("%.0f", gtk_spin_button_get_value(spin));
    wxString text = wxString::FromUTF8(digits);
    g_free(digits);
    if (guard->refused) {
        guard->refused = false;
        auto const count = countIn(spin, guard->shown);
        if (count && static_cast<gdouble>(*count) == gtk_spin_button_get_value(spin)) text = guard->shown;
        wxBell();
    }
    guard->shown = text;
    if (textOf(spin) != text) {
        guard->showing = true;
        gtk_entry_set_text(GTK_ENTRY(spin), text.utf8_str());
        guard->showing = false;
        guard->typed = false;
    }
    return TRUE;
}

// The arrows, or a typed count that GTK took. GTK also signals a refusal,
// with the number unchanged.
void onValueChanged(GtkSpinButton* spin, gpointer) {
    guard_t* guard = guardOf(spin);
    if (gtk_spin_button_get_value(spin) != guard->held) guard->given = true;
}

void dropGuard(gpointer guard) { delete static_cast<guard_t*>(guard); }

}  // namespace

std::optional<long long> countOf(wxString const& text, long long min, long long max) {
    std::size_t from = 0, to = text.length();
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    if (from == to) return min <= 0 && 0 <= max ? std::optional<long long>(0) : std::nullopt;
    bool negative = false;
    if (text[from] == '+' || text[from] == '-') negative = text[from++] == '-';
    if (from == to) return std::nullopt;
    long long count = 0;
    for (std::size_t i = from; i < to; ++i) {
        auto const c = static_cast<long long>(text[i].GetValue());
        if (c < '0' || c > '9') return std::nullopt;
        // Beyond any box's range long before it could overflow.
        if (count > 1000000000000LL) return std::nullopt;
        count = count * 10 + (c - '0');
    }
    if (negative) count = -count;
    if (count < min || count > max) return std::nullopt;
    return count;
}

void guardCount(wxSpinCtrl* box) {
    auto* spin = GTK_SPIN_BUTTON(box->GetHandle());
    if (guardOf(spin)) return;
    auto* guard = new guard_t;
    guard->shown = textOf(spin);
    g_object_set_data_full(G_OBJECT(spin), "brindle-count", guard, dropGuard);
    // The toolkit makes GTK drop each key that is no digit, after a key
    // typed over a selection has removed it: "x" over "45" left an empty
    // box (0), "1.5" typed became 15. Every key goes in; the whole text
    // is judged.
    gtk_spin_button_set_numeric(spin, FALSE);
    gtk_spin_button_set_update_policy(spin, GTK_UPDATE_IF_VALID);
    g_signal_connect(spin, "input", G_CALLBACK(onInput), nullptr);
    g_signal_connect(spin, "output", G_CALLBACK(onOutput), nullptr);
    g_signal_connect(spin, "changed", G_CALLBACK(onChanged), nullptr);
    g_signal_connect(spin, "value-changed", G_CALLBACK(onValueChanged), nullptr);
}

void keepCount(wxSpinCtrl* box, long long stored) {
    auto* spin = GTK_SPIN_BUTTON(box->GetHandle());
    guard_t* guard = guardOf(spin);
    if (!guard) return;
    guard->kept = stored;
    guard->held = gtk_spin_button_get_value(spin);
    guard->given = false;
    guard->typed = false;
}

long long typedCount(wxSpinCtrl* box) {
    auto* spin = GTK_SPIN_BUTTON(box->GetHandle());
    guard_t* guard = guardOf(spin);
    if (!guard || !guard->kept || guard->given) return box->GetValue();
    // A count typed but not yet taken (the box still has the focus), or
    // typed as the very number the box showed.
    if (guard->typed)
        if (auto const count = countIn(spin, textOf(spin))) return *count;
    return *guard->kept;
}

}  // namespace gui
