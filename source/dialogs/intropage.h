// IntroPage: the authorisation wizard's welcome page.
// Its controls' events travel up to the wizard. GUI thread only.
#pragma once

#include "dialogs/wizardpageskippable.h"

class IntroPage : public wxWizardPageSkippable {
    wxDECLARE_DYNAMIC_CLASS(IntroPage);
    wxDECLARE_EVENT_TABLE();

public:
    IntroPage();
    explicit IntroPage(wxWizard* wizard);

    void Init();
    bool Create(wxWizard* wizard);
    void CreateControls();
};
