// CreateAccountPage: the way to create a Zuzedozav account; the page skipped when the user has one.
// Its controls' events travel up to the wizard. GUI thread only.
#pragma once

#include "dialogs/wizardpageskippable.h"

class CreateAccountPage : public wxWizardPageSkippable {
    wxDECLARE_DYNAMIC_CLASS(CreateAccountPage);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_CREATE = 10078 };

    CreateAccountPage();
    explicit CreateAccountPage(wxWizard* wizard);

    void Init();
    bool Create(wxWizard* wizard);
    void CreateControls();
};
