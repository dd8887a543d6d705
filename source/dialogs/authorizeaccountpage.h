// AuthorizeAccountPage: the authorisation of Brindle in the browser.
// Its controls' events travel up to the wizard. GUI thread only.
#pragma once

#include "dialogs/wizardpageskippable.h"

class wxButton;

class AuthorizeAccountPage : public wxWizardPageSkippable {
    wxDECLARE_DYNAMIC_CLASS(AuthorizeAccountPage);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_AUTHORIZE = 10000 };

    AuthorizeAccountPage();
    explicit AuthorizeAccountPage(wxWizard* wizard);

    void Init();
    bool Create(wxWizard* wizard);
    void CreateControls();

    wxButton* authorizeButton = nullptr;
};
