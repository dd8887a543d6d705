#include "dialogs/editgenericlist.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(editgenericlist_t, wxDialog);

wxBEGIN_EVENT_TABLE(editgenericlist_t, wxDialog)
    EVT_BUTTON(wxID_OK, editgenericlist_t::OnOKClick)
    EVT_BUTTON(wxID_CANCEL, editgenericlist_t::OnCANCELClick)
wxEND_EVENT_TABLE()

editgenericlist_t::editgenericlist_t() = default;

editgenericlist_t::editgenericlist_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool editgenericlist_t::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
    buttons->Realize();
    main->Add(buttons, 0, wxGROW | wxALL, 5);
    main->SetSizeHints(this);
    return true;
}

void editgenericlist_t::fill(const std::vector<velmora::json_t>& values, const genericlist_t&) {
    mValues = values;
}

std::vector<velmora::json_t> editgenericlist_t::fetch() const {
    return mValues;
}

void editgenericlist_t::OnOKClick(wxCommandEvent&) {
    EndModal(1);
}

void editgenericlist_t::OnCANCELClick(wxCommandEvent&) {
    EndModal(0);
}
