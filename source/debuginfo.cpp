/*
 * Builds a dialog with a text above an OK button and ends its life itself: both handlers call
 * Destroy, so an owner must not delete it again.
 */
#include "debuginfo.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

debuginfo_t::debuginfo_t(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    mText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    sizer->Add(mText, 1, wxEXPAND | wxALL, 5);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    sizer->Add(ok, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(sizer);
    Bind(wxEVT_CLOSE_WINDOW, &debuginfo_t::onClose, this);
    ok->Bind(wxEVT_BUTTON, &debuginfo_t::onOk, this);
}

// Replaces wxDialog's own close handling, which acts as Cancel and would merely hide a modeless
// dialog.
void debuginfo_t::onClose(wxCloseEvent&) { Destroy(); }
void debuginfo_t::onOk(wxCommandEvent&) { Destroy(); }
