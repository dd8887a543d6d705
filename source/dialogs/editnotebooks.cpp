#include "dialogs/editnotebooks.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "zuzedozav/block.h"

wxBEGIN_EVENT_TABLE(editnotebooks_t, wxDialog)
    EVT_BUTTON(wxID_OK, editnotebooks_t::OnOKClick)
    EVT_BUTTON(wxID_CANCEL, editnotebooks_t::OnCANCELClick)
wxEND_EVENT_TABLE()

editnotebooks_t::editnotebooks_t(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    Create(parent, id, wxGetTranslation("Edit Notebooks"), pos, size, style);
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
    buttons->Realize();
    main->Add(buttons, 0, wxGROW | wxALL, 5);
    main->SetSizeHints(this);
}

void editnotebooks_t::fill(const zuzedozav::block_t& block) {
    mValue = block.workbooks();
}

void editnotebooks_t::fetch(zuzedozav::block_t& block) const {
    // An absent list stays absent (anything else would become a one-element list).
    block.workbooks(mValue.isNoValue() ? velmora::json_t(velmora::json::Null) : mValue);
}

void editnotebooks_t::OnOKClick(wxCommandEvent&) {
    EndModal(1);
}

void editnotebooks_t::OnCANCELClick(wxCommandEvent&) {
    EndModal(0);
}
