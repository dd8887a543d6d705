// DownloadDataPage: the confirmation of the authorisation and the first download, as four stacked panels of which at most one shows: confirming, succeeded (with the sync status), complete, error.
// Its controls' events travel up to the wizard. GUI thread only.
#pragma once

#include "dialogs/wizardpageskippable.h"

class wxAnimationCtrl;
class wxPanel;
class wxStaticText;

class DownloadDataPage : public wxWizardPageSkippable {
    wxDECLARE_DYNAMIC_CLASS(DownloadDataPage);
    wxDECLARE_EVENT_TABLE();

public:
    DownloadDataPage();
    explicit DownloadDataPage(wxWizard* wizard);

    void Init();
    bool Create(wxWizard* wizard);
    void CreateControls();

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    wxPanel* confirmingPanel = nullptr;               // 10082
    wxAnimationCtrl* confirmingThrobber = nullptr;    // 10081
    wxPanel* succeededPanel = nullptr;                // 10083
    wxStaticText* downloadingLabel = nullptr;
    wxAnimationCtrl* downloadThrobber = nullptr;      // 10001
    wxStaticText* statusLabel = nullptr;
    wxPanel* completePanel = nullptr;                 // 10084
    wxPanel* errorPanel = nullptr;                    // 10085
};
