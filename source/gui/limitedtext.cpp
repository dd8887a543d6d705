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

}  // namespace

void limitText(wxTextCtrl* text, unsigned long limit) {
    if (limit_t* known = limitOf(text)) {
        known->chars = limit;
    } else {
        text->SetClientObject(new limit_t(limit));
        text->Bind(wxEVT_TEXT_PASTE, onPaste);
        text->Bind(wxEVT_TEXT_MAXLEN, onRefused);
        if (GTK_IS_EDITABLE(text->GetHandle()))
            g_signal_connect(text->GetHandle(), "delete-text", G_CALLBACK(onDeleteText), text);
    }
    text->SetMaxLength(limit);
}

}  // namespace gui
