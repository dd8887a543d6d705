// ConfirmAccountPage: the authorisation wizard's question whether a Zuzedozav account exists.
// Its controls' events travel up to the wizard. GUI thread only.
#pragma once

#include "dialogs/wizardpageskippable.h"

class wxRadioButton;

class ConfirmAccountPage : public wxWizardPageSkippable {
    wxDECLARE_DYNAMIC_CLASS(ConfirmAccountPage);
    wxDECLARE_EVENT_TABLE();

public:
    ConfirmAccountPage();
    explicit ConfirmAccountPage(wxWizard* wizard);

    void Init();
    bool Create(wxWizard* wizard);
    void CreateControls();

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    wxRadioButton* createAccountRadio = nullptr;  // 10075
    wxRadioButton* haveAccountRadio = nullptr;    // 10074
};
