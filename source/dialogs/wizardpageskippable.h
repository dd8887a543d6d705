// wxWizardPageSkippable: a wizard page with fixed neighbours that can be
// marked skipped, so that Next and Back of its neighbours pass over it (a
// run of skipped pages as a whole; a skipped last page makes the page before
// it the last). The page's own flag plays no part in where it leads.
// GUI thread only.
#pragma once

#include <wx/wizard.h>

class wxWizardPageSkippable : public wxWizardPageSimple {
public:
    wxWizardPageSkippable() = default;
    ~wxWizardPageSkippable() override = default;

    void skip(bool skipped) { mSkipped = skipped; }
    bool skipped() const { return mSkipped; }

    wxWizardPage* GetPrev() const override;
    wxWizardPage* GetNext() const override;

private:
    bool mSkipped = false;
};
