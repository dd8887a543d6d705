#include "dialogs/authwizard.h"

authwizard_t::authwizard_t(wxWindow* parent, int id, const wxPoint& pos)
    : wxWizard(parent, id, wxGetTranslation("Authorize Brindle", ""), wxNullBitmap, pos)
{
    for (auto*& p : mPages)
        p = new wxWizardPageSimple(this);
    for (int i = 1; i < pageCount; ++i)
        wxWizardPageSimple::Chain(mPages[i - 1], mPages[i]);
}

bool authwizard_t::RunWizard(wxWizardPage*) { return false; }
