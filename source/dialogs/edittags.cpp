#include "dialogs/edittags.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "zuzedozav/block.h"

wxBEGIN_EVENT_TABLE(edittags_t, wxDialog)
    EVT_BUTTON(wxID_OK, edittags_t::OnOKClick)
    EVT_BUTTON(wxID_CANCEL, edittags_t::OnCANCELClick)
wxEND_EVENT_TABLE()

edittags_t::edittags_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size, long style) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    Create(parent, id, caption, pos, size, style);
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
    buttons->Realize();
    main->Add(buttons, 0, wxGROW | wxALL, 5);
    main->SetSizeHints(this);
}

void edittags_t::fill(const zuzedozav::block_t& block) {
    mValue = block.prop("tags");
}

void edittags_t::fetch(zuzedozav::block_t& block) const {
    block.prop("tags") = mValue;
}

void edittags_t::OnOKClick(wxCommandEvent&) {
    EndModal(1);
}

void edittags_t::OnCANCELClick(wxCommandEvent&) {
    EndModal(0);
}
