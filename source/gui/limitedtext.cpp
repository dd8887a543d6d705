#include "gui/limitedtext.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace gui {

namespace {

struct limit_t : wxClientData {
    explicit limit_t(unsigned long c) : chars(c) {}
    unsigned long chars;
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

void onRefused(wxCommandEvent&) { wxBell(); }

}  // namespace

void limitText(wxTextCtrl* text, unsigned long limit) {
    if (limit_t* known = limitOf(text)) {
        known->chars = limit;
    } else {
        text->SetClientObject(new limit_t(limit));
        text->Bind(wxEVT_TEXT_PASTE, onPaste);
        text->Bind(wxEVT_TEXT_MAXLEN, onRefused);
    }
    text->SetMaxLength(limit);
}

}  // namespace gui
