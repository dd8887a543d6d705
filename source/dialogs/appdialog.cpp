/*
 * Runs the shared creation steps in order: the sizer exists before the subclass fills it, and
 * fitting and centring wait for its controls.
 */
#include "dialogs/appdialog.h"

#include <wx/icon.h>
#include <wx/sizer.h>

bool appdialog_t::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                         long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    CreateControls(top);
    top->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}
