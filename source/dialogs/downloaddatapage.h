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
    enum {
        ID_DOWNLOAD_THROBBER = 10001,
        ID_CONFIRMING_THROBBER = 10081,
        ID_CONFIRMING = 10082,
        ID_SUCCEEDED = 10083,
        ID_COMPLETE = 10084,
        ID_ERROR = 10085,
        ID_TROUBLESHOOT = 10086,
    };

    DownloadDataPage();
    explicit DownloadDataPage(wxWizard* wizard);

    void Init();
    bool Create(wxWizard* wizard);
    void CreateControls();

    wxPanel* confirmingPanel = nullptr;
    wxAnimationCtrl* confirmingThrobber = nullptr;
    wxPanel* succeededPanel = nullptr;
    wxStaticText* downloadingLabel = nullptr;
    wxAnimationCtrl* downloadThrobber = nullptr;
    wxStaticText* statusLabel = nullptr;
    wxPanel* completePanel = nullptr;
    wxPanel* errorPanel = nullptr;
};
