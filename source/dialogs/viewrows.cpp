#include "dialogs/viewrows.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include "gui/wraptext.h"
#include "gui/wxstring.h"

namespace viewrows {

void makeGrid(wxWindow* panel) {
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    panel->SetSizer(grid);
    grid->AddGrowableCol(1, 0);
}

void addRow(wxWindow* panel, velmora::u8string const& label, velmora::u8string const& value) {
    if (!panel->GetSizer()) makeGrid(panel);
    auto* name = new gui::wraptext_t(panel, wxID_ANY, cWrapWidth, wxALIGN_RIGHT);
    name->setText(gui::wx(label));
    auto* text = new gui::wraptext_t(panel, wxID_ANY, cWrapWidth);
    text->setText(gui::wx(value));
    int const border = wxSizerFlags::GetDefaultBorder();
    panel->GetSizer()->Add(name, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, border);
    panel->GetSizer()->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxEXPAND | wxALL, border);
}

}  // namespace viewrows
