// authwizard_t: the authorisation wizard with its five pages, in this
// order: introduction, confirm account, create account, authorize account,
// download data. RunWizard runs it modally from the page given.
// For now a plain form: its pages are empty and RunWizard shows no window;
// it runs the authorisation's steps in the wizard's order with message
// boxes alone (the prompt seam) and tells whether they succeeded.
// GUI thread only.
#pragma once

#include <wx/wizard.h>

class authwizard_t : public wxWizard {
public:
    enum page_t { introduction = 0, confirmAccount, createAccount, authorizeAccount, downloadData, pageCount };

    authwizard_t(wxWindow* parent, int id, const wxPoint& pos);

    wxWizardPage* page(page_t which) const { return mPages[which]; }
    bool RunWizard(wxWizardPage* firstPage) override;

private:
    wxWizardPageSimple* mPages[pageCount] = {};
};
