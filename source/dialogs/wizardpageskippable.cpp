#include "dialogs/wizardpageskippable.h"

wxWizardPage* wxWizardPageSkippable::GetPrev() const
{
    wxWizardPage* page = wxWizardPageSimple::GetPrev();
    if (auto* neighbour = dynamic_cast<wxWizardPageSkippable*>(page); neighbour && neighbour->skipped())
        return neighbour->GetPrev();
    return page;
}

wxWizardPage* wxWizardPageSkippable::GetNext() const
{
    wxWizardPage* page = wxWizardPageSimple::GetNext();
    if (auto* neighbour = dynamic_cast<wxWizardPageSkippable*>(page); neighbour && neighbour->skipped())
        return neighbour->GetNext();
    return page;
}
