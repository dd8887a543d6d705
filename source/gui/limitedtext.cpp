#include "gui/limitedtext.h"

#include <gtk/gtk.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace gui {

namespace {

struct limit_t : wxClientData {
    explicit limit_t(unsigned long c) : chars(c) {}
    unsigned long chars;
    // What the toolkit removed in the dispatch still running: an input
    // method's commit and a drop remove the selection, then insert.
    bool removing = false;
    wxString removed;
    long removedAt = 0;
    // Multi-line: the depth of the user's actions in the text's buffer,
    // and whether the cut insertion is being made.
    int userActions = 0;
    bool cutting = false;
};

limit_t* limitOf(wxTextCtrl* text) { return text ? dynamic_cast<limit_t*>(text->GetClientObject()) : nullptr; }

wxString clipboardText() {
    wxString text;
    if (!wxTheClipboard->Open()) return text;
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data)) text = data.GetText();
    wxTheClipboard->Close();
    return text;
}

// Every paste road of the toolkit (keys, context menu, Paste()) comes here
// first; a paste that fits is left to the toolkit.
void onPaste(wxClipboardTextEvent& event) {
    auto* text = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
    limit_t const* limit = limitOf(text);
    if (!limit || limit->chars == 0 || !text->IsEditable()) {
        event.Skip();
        return;
    }
    wxString const pasted = clipboardText();
    long from = 0, to = 0;
    text->GetSelection(&from, &to);
    unsigned long const kept = static_cast<unsigned long>(text->GetLastPosition() - (to - from));
    if (kept + pasted.length() <= limit->chars) {
        event.Skip();
        return;
    }
    wxBell();
    if (kept < limit->chars) text->Replace(from, to, pasted.Left(limit->chars - kept));
}

void onDeleteText(GtkEditable* editable, gint start, gint end, gpointer data) {
    auto* text = static_cast<wxTextCtrl*>(data);
    limit_t* limit = limitOf(text);
    if (!limit || start == end) return;
    gchar* chars = gtk_editable_get_chars(editable, start, end);
    limit->removed = wxString::FromUTF8(chars);
    g_free(chars);
    limit->removedAt = start;
    if (!limit->removing) {
        limit->removing = true;
        text->CallAfter([text] {
            if (limit_t* known = limitOf(text)) known->removing = false;
        });
    }
}

// The toolkit refuses an insertion that does not fit whole; when it has
// just removed the selection for it, the selection comes back once the
// toolkit has finished its insertion.
void onRefused(wxCommandEvent& event) {
    wxBell();
    auto* text = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
    limit_t const* limit = limitOf(text);
    if (!limit || !limit->removing) return;
    wxString const removed = limit->removed;
    long const at = limit->removedAt;
    wxString const now = text->GetValue();
    wxWeakRef<wxTextCtrl> weak(text);
    text->CallAfter([weak, removed, at, now] {
        if (!weak || weak->GetValue() != now || at > weak->GetLastPosition()) return;
        weak->Replace(at, at, removed);
        weak->SetSelection(at, at + static_cast<long>(removed.length()));
    });
}

void onUserAction(GtkTextBuffer*, gpointer data) {
    if (limit_t* limit = limitOf(static_cast<wxTextCtrl*>(data))) ++limit->userActions;
}
void onUserActionEnd(GtkTextBuffer*, gpointer data) {
    if (limit_t* limit = limitOf(static_cast<wxTextCtrl*>(data)); limit && limit->userActions > 0)
        --limit->userActions;
}

// GTK's text view wraps every edit of the user's in a user action; an
// insertion there that does not fit is made again cut to the room left.
void onInsertText(GtkTextBuffer* buffer, GtkTextIter* at, gchar* inserted, gint bytes, gpointer data) {
    limit_t* limit = limitOf(static_cast<wxTextCtrl*>(data));
    if (!limit || limit->chars == 0 || limit->userActions == 0 || limit->cutting) return;
    auto const held = static_cast<unsigned long>(gtk_text_buffer_get_char_count(buffer));
    auto const adding = static_cast<unsigned long>(g_utf8_strlen(inserted, bytes));
    if (held + adding <= limit->chars) return;
    g_signal_stop_emission_by_name(buffer, "insert-text");
    wxBell();
    if (held >= limit->chars) return;
    gchar const* end = g_utf8_offset_to_pointer(inserted, static_cast<glong>(limit->chars - held));
    limit->cutting = true;
    // Leaves `at` after the insertion, as the toolkit's own would.
    gtk_text_buffer_insert(buffer, at, inserted, static_cast<gint>(end - inserted));
    limit->cutting = false;
}

GtkTextBuffer* bufferOf(wxTextCtrl* text) {
    GtkWidget* widget = text->GetHandle();
    if (GTK_IS_SCROLLED_WINDOW(widget)) widget = gtk_bin_get_child(GTK_BIN(widget));
    return GTK_IS_TEXT_VIEW(widget) ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget)) : nullptr;
}

}  // namespace

void limitText(wxTextCtrl* text, unsigned long limit) {
    if (limit_t* known = limitOf(text)) {
        known->chars = limit;
    } else {
        text->SetClientObject(new limit_t(limit));
        text->Bind(wxEVT_TEXT_PASTE, onPaste);
        text->Bind(wxEVT_TEXT_MAXLEN, onRefused);
        if (text->IsMultiLine()) {
            if (GtkTextBuffer* buffer = bufferOf(text)) {
                g_signal_connect(buffer, "begin-user-action", G_CALLBACK(onUserAction), text);
                g_signal_connect(buffer, "end-user-action", G_CALLBACK(onUserActionEnd), text);
                g_signal_connect(buffer, "insert-text", G_CALLBACK(onInsertText), text);
            }
        } else if (GTK_IS_EDITABLE(text->GetHandle())) {
            g_signal_connect(text->GetHandle(), "delete-text", G_CALLBACK(onDeleteText), text);
        }
    }
    if (!text->IsMultiLine()) text->SetMaxLength(limit);
}

}  // namespace gui
