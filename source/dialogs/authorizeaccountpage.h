// AuthorizeAccountPage: the authorisation of Brindle in the browser.
// Its controls' events travel up to the wizard. GUI thread only.
#pragma once

#include "dialogs/wizardpageskippable.h"

class wxButton;

class AuthorizeAccountPage : public wxWizardPageSkippable {
    wxDECLARE_DYNAMIC_CLASS(AuthorizeAccountPage);
    wxDECLARE_EVENT_TABLE();

public:
    AuthorizeAccountPage();
    explicit AuthorizeAccountPage(wxWizard* wizard);

    void Init();
    bool Create(wxWizard* wizard);
    void CreateControls();

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    wxButton* authorizeButton = nullptr;  // 10000
};
