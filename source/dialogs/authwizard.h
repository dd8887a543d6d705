// authwizard_t: the authorisation wizard, the road to first use. Five pages
// in a fixed chain: introduction, the account question, account creation
// (skipped when the user has an account), the authorisation in the browser
// and the confirmation with the first download. The authorise button forgets
// any token and launches the browser; Next waits 3000 ms after a launch; the
// download page verifies the authorisation (online only), triggers the sync
// thread and shows its status until the first round completes. What it
// achieves reaches the program through the service client (the stored token)
// and the sync thread; it keeps nothing of its own.
// The sync status arrives as a guarded post (message 1); the destructor
// disconnects it and stops the timer, so nothing reaches a destroyed wizard.
// GUI thread only.
#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/signals2/connection.hpp>
#include <wx/timer.h>
#include <wx/wizard.h>

#include "velmora/tracker.h"

class IntroPage;
class ConfirmAccountPage;
class CreateAccountPage;
class AuthorizeAccountPage;
class DownloadDataPage;
class wxWizardEvent;

class authwizard_t : public wxWizard {
    wxDECLARE_DYNAMIC_CLASS(authwizard_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_DIALOG = 10071 };

    enum page_t { introduction = 0, confirmAccount, createAccount, authorizeAccount, downloadData, pageCount };

    authwizard_t();
    authwizard_t(wxWindow* parent, int id, const wxPoint& position);
    ~authwizard_t() override;

    void Init();
    bool Create(wxWindow* parent, int id, const wxPoint& position);
    void CreateControls();
    // Runs from the first page; false when there is none.
    bool Run();

    wxWizardPage* page(page_t which) const;

    // The 3000 ms wait after a launch (a test may fire it with Notify).
    wxTimer& authorizeTimer() { return mAuthorizeTimer; }
    bool browserWaitElapsed() const { return mBrowserWaitElapsed; }

    IntroPage* introPage = nullptr;
    ConfirmAccountPage* confirmAccountPage = nullptr;
    CreateAccountPage* createAccountPage = nullptr;
    AuthorizeAccountPage* authorizeAccountPage = nullptr;
    DownloadDataPage* downloadDataPage = nullptr;

private:
    void onPageChanging(wxWizardEvent& event);
    void onPageShown(wxWizardEvent& event);
    void onCancel(wxWizardEvent& event);
    void enableAccountCreationPage(wxCommandEvent& event);
    void onWhatIsButton(wxCommandEvent& event);
    void onCreateAccountButton(wxCommandEvent& event);
    void onAuthorizeButton(wxCommandEvent& event);
    void onTroubleshootButton(wxCommandEvent& event);
    void onAuthStartConfirm(wxCommandEvent& event);
    void onAuthConfirmed(wxCommandEvent& event);
    void onAuthFailed(wxCommandEvent& event);
    void onDownloadComplete(wxCommandEvent& event);
    void onSyncStatusChanged(wxCommandEvent& event);
    void onAfterAuthorizeButton(wxTimerEvent& event);

    void _focus(int id);
    void _enable(int id, bool on);
    void _show(wxWindow* panel, bool on);

    bool mBrowserWaitElapsed = false;
    // Cancel holds the focus only because the button that had it was
    // disabled: Next takes it back when it is enabled again.
    bool mFocusParked = false;
    wxTimer mAuthorizeTimer;
    boost::signals2::connection mSyncStatusConnection;
    // The last round's time when the first download was triggered: only a
    // round that ends later completes it.
    boost::posix_time::ptime mSyncTimeBefore;
    tracker::beacon_t mAlive;
};
