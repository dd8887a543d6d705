// ConfirmAccountPage: the authorisation wizard's question whether a Zuzedozav account exists.
// Its controls' events travel up to the wizard. GUI thread only.
#pragma once

#include "dialogs/wizardpageskippable.h"

class wxRadioButton;

class ConfirmAccountPage : public wxWizardPageSkippable {
    wxDECLARE_DYNAMIC_CLASS(ConfirmAccountPage);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_HAVE_ACCOUNT = 10074, ID_CREATE_ACCOUNT = 10075, ID_WHAT_IS = 10076 };

    ConfirmAccountPage();
    explicit ConfirmAccountPage(wxWizard* wizard);

    void Init();
    bool Create(wxWizard* wizard);
    void CreateControls();

    wxRadioButton* createAccountRadio = nullptr;
    wxRadioButton* haveAccountRadio = nullptr;
};
