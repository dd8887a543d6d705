// Typing and pasting into an editor's controls through the toolkit's
// simulated keyboard, as a person does: the keys go to the focused control.
// GUI thread only.
#pragma once

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>
#include <wx/uiaction.h>

#include "guisupport.h"

namespace keys {

// Focuses `control` and waits until the focus is on it or inside it.
inline void focus(wxWindow* control) {
    control->SetFocus();
    testsupport::pumpUntil(
        [&] {
            wxWindow* now = wxWindow::FindFocus();
            return now && (now == control || control->IsDescendant(now));
        },
        std::chrono::seconds(2));
}

// Types `text` over what the control held (an empty text: Delete).
inline void typeOver(wxWindow* control, std::string const& text) {
    focus(control);
    if (auto* s = dynamic_cast<wxSpinCtrl*>(control))
        s->SetSelection(-1, -1);
    else if (auto* t = dynamic_cast<wxTextEntryBase*>(control))
        t->SelectAll();
    wxUIActionSimulator sim;
    if (text.empty())
        sim.Char(WXK_DELETE);
    else
        sim.Text(text.c_str());
    testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(150));
}

// Pastes `text` with Ctrl+V: over the field's content, or at its end.
inline void paste(wxTextCtrl* field, std::string const& text, bool over) {
    ASSERT_TRUE(field);
    field->SetFocus();
    if (over)
        field->SelectAll();
    else
        field->SetInsertionPointEnd();
    testsupport::pump();
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
    wxUIActionSimulator sim;
    sim.Char('v', wxMOD_CONTROL);
    testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(200));
}

}  // namespace keys
