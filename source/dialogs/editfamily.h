// What the per-type edit panels share beyond editpanel_t: the grid rows they
// are built of, and single-line texts whose length limit binds typing only,
// so a longer stored text is shown whole and given back unchanged.
// GUI thread only.
#pragma once

#include <algorithm>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include "dialogs/editfit.h"
#include "gui/limitedtext.h"
#include "gui/wraptext.h"

namespace editfamily {

// A row label; `top` puts it at the top of its row (multi-line and list fields).
inline wxStaticText* label(wxWindow* parent, wxSizer* grid, char const* text, bool top = false) {
    auto* l = new wxStaticText(parent, wxID_STATIC, wxGetTranslation(text), wxDefaultPosition, wxDefaultSize, 0,
                               "staticText");
    grid->Add(l, 0, wxALIGN_RIGHT | (top ? 0 : wxALIGN_CENTER_VERTICAL) | wxALL, 5);
    return l;
}

// A single-line text (limited to `limit` characters when not 0) or, with a
// size, a multi-line one (what the user types or pastes limited to
// `limit`; the fill's text goes in whole).
inline wxTextCtrl* text(wxWindow* parent, wxSizer* grid, int id, unsigned long limit = 255) {
    auto* t = new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
    if (limit != 0) gui::limitText(t, limit);
    grid->Add(t, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return t;
}
constexpr unsigned long cMultilineLimit = 32767;
inline wxTextCtrl* multiline(wxWindow* parent, wxSizer* grid, int id, wxSize const& size,
                             unsigned long limit = cMultilineLimit) {
    auto* t = new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, size, wxTE_MULTILINE, wxDefaultValidator,
                             "text");
    gui::limitText(t, limit);
    grid->Add(t, 0, wxGROW | wxALL, 5);
    return t;
}

// A pick-list combo; its entries come with the fill.
inline wxComboBox* combo(wxWindow* parent, wxSizer* grid, int id) {
    auto* c = new wxComboBox(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN,
                             wxDefaultValidator, "comboBox");
    grid->Add(c, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return c;
}

// A list-valued field: the text showing its entries and a "..." button with
// `buttonId`; returns the text.
inline wxStaticText* listrow(wxWindow* parent, wxSizer* grid, int labelId, int buttonId, bool centreButton = true) {
    auto* box = new wxBoxSizer(wxHORIZONTAL);
    grid->Add(box, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    auto* shown = editfit::wrapping(parent, labelId, 300);
    box->Add(shown, 1, wxALL, 5);
    auto* button = new wxButton(parent, buttonId, wxGetTranslation("..."), wxDefaultPosition, wxDefaultSize,
                                wxBU_EXACTFIT);
    box->Add(button, 0, (centreButton ? wxALIGN_CENTER_VERTICAL : 0) | wxALL, 5);
    return shown;
}

// Shows `value` in `text`, then limits typing to `limit` characters or to
// the value's own length when that is longer. The toolkit cuts the text it
// holds to a new limit, so the limit follows the value, never precedes it.
// The window opens wide enough to show the value whole, up to a width that
// leaves the editor on a small screen.
inline void setLimited(wxTextCtrl* text, wxString const& value, unsigned long limit = 255) {
    gui::limitText(text, 0);
    text->SetValue(value);
    gui::limitText(text, std::max<unsigned long>(limit, value.length()));
    editfit::widenToValue(text, 480);
}

}  // namespace editfamily
