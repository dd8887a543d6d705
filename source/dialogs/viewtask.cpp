#include "dialogs/viewtask.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/viewrows.h"
#include "gui/wraptext.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/dated.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewtask_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewtask_t, wxPanel)
wxEND_EVENT_TABLE()

viewtask_t::viewtask_t() { Init(); }

viewtask_t::viewtask_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewtask_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewtask_t::Init() {
    dueLabel = nullptr;
    dueText = nullptr;
    completeCheck = nullptr;
    descriptionLabel = nullptr;
    descriptionText = nullptr;
}

void viewtask_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid);
    dueLabel = new wxStaticText(this, wxID_STATIC, _("Due:"));
    grid->Add(dueLabel, 0, wxALIGN_RIGHT | wxALL, 5);
    auto* due = new wxBoxSizer(wxHORIZONTAL);
    grid->Add(due, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    dueText = new wxStaticText(this, wxID_STATIC, _("no date"));
    due->Add(dueText, 0, wxALL, 5);
    due->Add(5, 5, 0, wxALL, 5);
    completeCheck = new wxCheckBox(this, ID_COMPLETE, _("Co&mplete"), wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "check");
    completeCheck->SetValue(false);
    completeCheck->Enable(false);
    due->Add(completeCheck, 0, wxALL, 5);
    descriptionLabel = new wxStaticText(this, wxID_STATIC, _("Description:"));
    grid->Add(descriptionLabel, 0, wxALIGN_RIGHT | wxALL, 5);
    descriptionText = new gui::wraptext_t(this, wxID_STATIC, viewrows::cWrapWidth);
    grid->Add(descriptionText, 0, wxEXPAND | wxALL, 5);
    grid->AddGrowableCol(1, 0);
}

void viewtask_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::task_t::data_t const&>(data);
    if (d.hasDueDate) dueText->SetLabelText(gui::wx(d.date.display(false)));
    // The item's own text: an "&" in it is a character, not a mnemonic.
    descriptionText->setText(gui::wx(d.description));
    if (d.complete)
        completeCheck->SetValue(true);
    else
        completeCheck->Hide();
    // The due row closes up around a hidden mark.
    Layout();
}
