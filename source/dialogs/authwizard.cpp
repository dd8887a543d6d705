/*
 * Drives the wizard as a chain of events. Showing the download page posts cStartConfirm, whose
 * handler verifies the authorization and posts cConfirmed or cFailed. Success subscribes to the
 * sync status and triggers a sync; the cSyncStatus posts that follow lead to cDownloadComplete,
 * while failure opens the way back. Handlers switch buttons and panels through _enable, _show and
 * _focus, which share mFocusParked to keep the keyboard focus on a usable control.
 */
#include "dialogs/authwizard.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "constants.h"
#include "dialogs/authorizeaccountpage.h"
#include "dialogs/confirmaccountpage.h"
#include "dialogs/createaccountpage.h"
#include "dialogs/downloaddatapage.h"
#include "dialogs/intropage.h"
#include "globals.h"
#include "gui/keepfocus.h"
#include "gui/message.h"
#include "gui/prompt.h"
#include "gui/wxstring.h"
#include "pictures/zipimages.h"
#include "signals.h"
#include "utility/zipresource.h"
#include "velmora/log.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/service/zuzedozav.h"

namespace {

// The wizard's own messages, posted to itself.
enum : int {
    // The values double as the command ids in the EVT_MENU entries below, so they must stay
    // distinct.
    cSyncStatus = 1,
    cStartConfirm = 10,
    cConfirmed = 11,
    cFailed = 12,
    cDownloadComplete = 13,
};

constexpr unsigned cBrowserWaitMs = 3000;

// Without a service client this is false: Create then leaves the account question as it stands,
// and onCancel asks before it lets go.
bool _known() { return svc && (svc->authorized() || svc->hasData()); }

// Opens an information page; a failed launch is ignored.
void _browse(const std::string& address)
{
    gui::prompt().launch(gui::wx(address));
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(authwizard_t, wxWizard);

wxBEGIN_EVENT_TABLE(authwizard_t, wxWizard)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, authwizard_t::onPageChanging)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, authwizard_t::onPageShown)
    EVT_WIZARD_CANCEL(wxID_ANY, authwizard_t::onCancel)
    EVT_RADIOBUTTON(ConfirmAccountPage::ID_CREATE_ACCOUNT, authwizard_t::enableAccountCreationPage)
    EVT_RADIOBUTTON(ConfirmAccountPage::ID_HAVE_ACCOUNT, authwizard_t::enableAccountCreationPage)
    EVT_BUTTON(ConfirmAccountPage::ID_WHAT_IS, authwizard_t::onWhatIsButton)
    EVT_BUTTON(CreateAccountPage::ID_CREATE, authwizard_t::onCreateAccountButton)
    EVT_BUTTON(AuthorizeAccountPage::ID_AUTHORIZE, authwizard_t::onAuthorizeButton)
    EVT_BUTTON(DownloadDataPage::ID_TROUBLESHOOT, authwizard_t::onTroubleshootButton)
    EVT_MENU(cStartConfirm, authwizard_t::onAuthStartConfirm)
    EVT_MENU(cConfirmed, authwizard_t::onAuthConfirmed)
    EVT_MENU(cFailed, authwizard_t::onAuthFailed)
    EVT_MENU(cDownloadComplete, authwizard_t::onDownloadComplete)
    EVT_MENU(cSyncStatus, authwizard_t::onSyncStatusChanged)
    EVT_TIMER(wxID_ANY, authwizard_t::onAfterAuthorizeButton)
wxEND_EVENT_TABLE()

authwizard_t::authwizard_t() { Init(); }

authwizard_t::authwizard_t(wxWindow* parent, int id, const wxPoint& position)
{
    Init();
    Create(parent, id, position);
}

authwizard_t::~authwizard_t()
{
    mSyncStatusConnection.disconnect();
    mAuthorizeTimer.Stop();
}

void authwizard_t::Init()
{
    introPage = nullptr;
    confirmAccountPage = nullptr;
    createAccountPage = nullptr;
    authorizeAccountPage = nullptr;
    downloadDataPage = nullptr;
    mBrowserWaitElapsed = false;
    mAuthorizeTimer.SetOwner(this);
}

bool authwizard_t::Create(wxWindow* parent, int id, const wxPoint& position)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // Without the image archive or a readable picture the bitmap stays empty, and the wizard is
    // created without one.
    wxBitmap picture;
    if (iconres) {
        const wxImage image = pictures::readImage(*iconres, "wizard.png");
        if (image.IsOk())
            picture = wxBitmap(image);
    }
    if (!wxWizard::Create(parent, id, wxGetTranslation("Authorization Wizard"), picture, position,
                          wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX))
        return false;
    CreateControls();
    if (_known()) {
        // Setting a radio button from code sends no event, so enableAccountCreationPage does not
        // run and the skip is set by hand.
        confirmAccountPage->haveAccountRadio->SetValue(true);
        createAccountPage->skip(true);
    }
    return true;
}

void authwizard_t::CreateControls()
{
    introPage = new IntroPage(this);
    confirmAccountPage = new ConfirmAccountPage(this);
    createAccountPage = new CreateAccountPage(this);
    authorizeAccountPage = new AuthorizeAccountPage(this);
    downloadDataPage = new DownloadDataPage(this);
    wxWizardPageSimple* pages[] = {introPage, confirmAccountPage, createAccountPage, authorizeAccountPage,
                                   downloadDataPage};
    // Every page goes into the area's sizer, so that the wizard is sized for the largest page and
    // not just for the first.
    for (wxWizardPageSimple* page : pages)
        GetPageAreaSizer()->Add(page);
    // Chain links both directions: i = 1 joins the introduction and the account question, i = 4
    // the authorization and the download page.
    for (std::size_t i = 1; i < std::size(pages); ++i)
        wxWizardPageSimple::Chain(pages[i - 1], pages[i]);
}

bool authwizard_t::Run()
{
    // Children are listed in creation order, so the first one that passes the cast is introPage;
    // buttons and other controls fail it.
    for (wxWindow* child : GetChildren())
        if (auto* first = dynamic_cast<wxWizardPage*>(child))
            return RunWizard(first);
    return false;
}

wxWizardPage* authwizard_t::page(page_t which) const
{
    switch (which) {
    case introduction: return introPage;
    case confirmAccount: return confirmAccountPage;
    case createAccount: return createAccountPage;
    case authorizeAccount: return authorizeAccountPage;
    case downloadData: return downloadDataPage;
    case pageCount: break;
    }
    return nullptr;
}

void authwizard_t::_enable(int id, bool on)
{
    wxWindow* button = FindWindow(id);
    if (!button)
        return;
    if (!on) {
        // A disabled button keeps no focus: Escape must still reach the
        // wizard. Cancel takes it, or Next when Cancel is the one to go.
        wxWindow* const heir = FindWindow(id == wxID_CANCEL ? wxID_FORWARD : wxID_CANCEL);
        // When Cancel itself goes, the focus moves to Next, where it belongs, so nothing is left
        // to give back.
        if (gui::disableKeepingFocus(button, heir))
            mFocusParked = id != wxID_CANCEL;
        return;
    }
    button->Enable(true);
    // The flag is used up even when the focus has left Cancel meanwhile: the user's own choice of
    // control then stands.
    if (id == wxID_FORWARD && mFocusParked) {
        mFocusParked = false;
        // Return still goes on, as before the page changed or the wait.
        if (wxWindow* const cancel = FindWindow(wxID_CANCEL); cancel && FindFocus() == cancel)
            button->SetFocus();
    }
}

// An explicit choice of focus cancels the parked one, so a later _enable of Next does not move it
// again.
void authwizard_t::_focus(int id)
{
    mFocusParked = false;
    if (wxWindow* button = FindWindow(id))
        button->SetFocus();
}

void authwizard_t::_show(wxWindow* panel, bool on)
{
    if (on) {
        panel->Show(true);
        return;
    }
    // The page gave its first control the focus (the throbber while it
    // confirms): a hidden panel keeps none, Escape must still reach the
    // wizard. Next takes it when it can, else Cancel until Next can.
    wxWindow* const next = FindWindow(wxID_FORWARD);
    if (next && next->IsEnabled()) {
        gui::hideKeepingFocus(panel, next);
    } else if (gui::hideKeepingFocus(panel, FindWindow(wxID_CANCEL))) {
        mFocusParked = true;
    }
}

// --- the toolkit's wizard events ---

void authwizard_t::onPageChanging(wxWizardEvent&) { _enable(wxID_FORWARD, false); }

void authwizard_t::onPageShown(wxWizardEvent& event)
{
    wxWizardPage* shown = event.GetPage();
    // The toolkit disables Back on the page a run starts from; Back follows
    // whether the page has a previous one.
    _enable(wxID_BACKWARD, shown && shown->GetPrev() != nullptr);
    // On the authorization page Next waits for the timer, but once the wait has elapsed it stays
    // available on later visits until a failed confirmation clears the flag.
    _enable(wxID_FORWARD, shown != authorizeAccountPage || mBrowserWaitElapsed);
    // A launch disables this button; a page change enables it again, so a user who comes back can
    // launch once more.
    authorizeAccountPage->authorizeButton->Enable(true);
    // Posted, not called, so that the page change ends before the blocking exchange starts.
    if (shown == downloadDataPage)
        gui::postMessage(this, cStartConfirm);
}

void authwizard_t::onCancel(wxWizardEvent& event)
{
    if (_known())
        return;
    const int answer = gui::prompt().ask(
        nullptr, wxGetTranslation("Warning"),
        wxGetTranslation("Brindle has not received authorization. If you cancel now, you will not be able to access "
                         "your information though it. Are you sure you want to cancel?"),
        wxYES_NO, wxICON_EXCLAMATION);
    // Only Yes cancels: Escape and the close box back out of the question.
    if (answer != wxYES)
        event.Veto();
}

// --- the pages' controls ---

void authwizard_t::enableAccountCreationPage(wxCommandEvent& event)
{
    // Both radio buttons arrive here, and the id tells which was chosen: ID_HAVE_ACCOUNT skips the
    // creation page, ID_CREATE_ACCOUNT brings it back.
    createAccountPage->skip(event.GetId() == ConfirmAccountPage::ID_HAVE_ACCOUNT);
}

void authwizard_t::onWhatIsButton(wxCommandEvent&) { _browse(constants::baseimageurl + "/about"); }

void authwizard_t::onCreateAccountButton(wxCommandEvent&) { _browse(constants::baseimageurl + "/register"); }

void authwizard_t::onTroubleshootButton(wxCommandEvent&)
{
    _browse(constants::makerWebBase + "/brindle_authorization_failed.html");
}

void authwizard_t::onAuthorizeButton(wxCommandEvent&)
{
    if (!svc)
        return;
    svc->deauthorizeAccess(true);
    // A launch that reports failure starts no timer and leaves the button enabled for another try.
    if (!svc->authorizeAccessLaunch())
        return;
    if (gui::disableKeepingFocus(authorizeAccountPage->authorizeButton, FindWindow(wxID_CANCEL)))
        mFocusParked = true;
    mAuthorizeTimer.StartOnce(int(cBrowserWaitMs));
}

void authwizard_t::onAfterAuthorizeButton(wxTimerEvent&)
{
    // The flag outlives this event: onPageShown reads it when the user returns to the page.
    mBrowserWaitElapsed = true;
    _enable(wxID_FORWARD, true);
}

// --- the confirmation and the first download ---

void authwizard_t::onAuthStartConfirm(wxCommandEvent&)
{
    _enable(wxID_FORWARD, false);
    _enable(wxID_BACKWARD, false);
    // All four panels are set each time, since the page can be entered again after a failure with
    // the error panel still showing.
    _show(downloadDataPage->confirmingPanel, true);
    _show(downloadDataPage->succeededPanel, false);
    _show(downloadDataPage->errorPanel, false);
    _show(downloadDataPage->completePanel, false);
    downloadDataPage->Layout();
    // The exchange blocks this thread: draw the panel first.
    downloadDataPage->Update();
    // The order matters: without a client, or offline, no exchange is tried and the result counts
    // as failed.
    const bool confirmed = svc && online() && svc->authorizeAccessVerify();
    _show(downloadDataPage->confirmingPanel, false);
    gui::postMessage(this, confirmed ? cConfirmed : cFailed);
}

void authwizard_t::onAuthConfirmed(wxCommandEvent&)
{
    _show(downloadDataPage->succeededPanel, true);
    downloadDataPage->Layout();
    mainlog.debug << "sync thread triggered (on two-second delay) by authorization wizard" << std::endl;
    // Assigning a new connection does not end the old one; without this a repeated confirmation
    // could leave two subscriptions posting.
    mSyncStatusConnection.disconnect();
    mSyncStatusConnection = syncStatusChanged.connect(gui::postMessageFn(this, cSyncStatus, mAlive));
    if (svcsync) {
        // Noted before the trigger, so that the round it starts can be told from an earlier one.
        mSyncTimeBefore = svcsync->lastSyncTime();
        svcsync->delayedTrigger(2);
    }
}

void authwizard_t::onSyncStatusChanged(wxCommandEvent&)
{
    if (!svcsync)
        return;
    downloadDataPage->statusLabel->SetLabel(svcsync->statusString());
    downloadDataPage->Layout();
    // The user information's step completes too, before the round: only a
    // round that ended after the trigger is the first download.
    const boost::posix_time::ptime last = svcsync->lastSyncTime();
    // With 10:00:00 noted, a last time of 10:00:00 is not later but 10:00:07 is. If the noted time
    // is special, such as not-a-date-time, any ordinary time counts.
    const bool later = !last.is_special() && (mSyncTimeBefore.is_special() || last > mSyncTimeBefore);
    if (svcsync->status() == zuzedozav::status_completed && later) {
        // Disconnected before the post, so that later status changes do not announce the
        // completion again.
        mSyncStatusConnection.disconnect();
        gui::postMessage(this, cDownloadComplete);
    }
}

void authwizard_t::onAuthFailed(wxCommandEvent&)
{
    // Back on the authorization page, Next is disabled again until a new launch has had its wait.
    mBrowserWaitElapsed = false;
    _show(downloadDataPage->errorPanel, true);
    downloadDataPage->Layout();
    _enable(wxID_BACKWARD, true);
    // The focus was on Next, now disabled: keys, Escape among them, would
    // reach nothing.
    _focus(wxID_BACKWARD);
}

void authwizard_t::onDownloadComplete(wxCommandEvent&)
{
    _show(downloadDataPage->succeededPanel, false);
    _show(downloadDataPage->completePanel, true);
    downloadDataPage->Layout();
    _enable(wxID_BACKWARD, false);
    // Next is enabled before Cancel is disabled, because it is the one that inherits Cancel's
    // focus.
    _enable(wxID_FORWARD, true);
    _enable(wxID_CANCEL, false);
    _focus(wxID_FORWARD);
}
