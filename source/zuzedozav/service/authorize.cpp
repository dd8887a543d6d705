// The service client's authorisation flow: the confirmation before
// (re)authorising, the launch (temporary token and browser), the
// verification (access token, stored), the deauthorisation, and the
// all-in-one form. Every box and the browser go through the prompt seam,
// so the flow needs no toolkit GUI.
#include "zuzedozav/service/authorize.h"

#include <cctype>

#include <wx/app.h>
#include <wx/defs.h>
#include <wx/intl.h>
#include <wx/string.h>

#include "config.h"
#include "globals.h"
#include "promptseam.h"
#include "signals.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/url.h"
#include "velmora/log.h"
#include "zuzedozav/service/zuzedozav.h"

namespace gui {

namespace {
// A function-local static is built on first use, so the hook can be installed even while other
// static objects are still being constructed.
endprogram_t& _endProgram() {
    static endprogram_t fn;
    return fn;
}
}  // namespace

// The earlier hook is handed back so that a caller can put it in place again later.
endprogram_t setEndProgram(endprogram_t fn) {
    endprogram_t previous = std::move(_endProgram());
    _endProgram() = std::move(fn);
    return previous;
}

// An installed hook replaces the default entirely. Without one the application's main loop is told
// to exit, and with no application object either the call does nothing.
void endProgram() {
    if (_endProgram()) {
        _endProgram()();
        return;
    }
    // The base class: the console road has no GUI application object.
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ExitMainLoop();
}

}  // namespace gui

namespace {

// A modal box without parent; caption and text are translated.
int _box(const char* caption, const char* text, long buttons, long icon) {
    return gui::prompt().ask(nullptr, wxGetTranslation(wxString::FromUTF8(caption)),
                             wxGetTranslation(wxString::FromUTF8(text)), buttons, icon);
}

// Whatever the box returns other than OK counts as a refusal.
bool _okCancel(const char* caption, const char* text, long icon) {
    return _box(caption, text, wxOK | wxCANCEL, icon) == wxOK;
}

bool _yesNo(const char* caption, const char* text, long icon) {
    return _box(caption, text, wxYES_NO, icon) == wxYES;
}

void _error(const char* text) { _box("Error", text, wxOK, wxICON_ERROR); }

}  // namespace

boost::optional<oauth::token_t> zuzedozav_t::temporaryToken() const { return mSigner.data()->temporaryToken(); }

// False means only that the user cancelled; true means there is no token in use afterwards, also
// when there was none to begin with. With quiet set, nothing is asked or shown, for callers that
// have already asked.
bool zuzedozav_t::deauthorizeAccess(bool quiet) {
    if (authorized()) {
        mainlog.info << "User asked to deauthorize token" << std::endl;
        if (!quiet && !_okCancel("Are you sure?",
                                 "If you erase the authorization token, the program will not be able to access your "
                                 "Zuzedozav account until you reauthorize it. Your data will remain on this system as "
                                 "well as on the Zuzedozav site. Are you sure you wish to do this?",
                                 wxICON_QUESTION)) {
            mainlog.info << "Deauthorization cancelled" << std::endl;
            return false;
        }
        // A failure here is only logged: the signer's keys are still dropped below, so this
        // session stops using the token in either case.
        if (cfg && !cfg->authToken(boost::none))
            mainlog.error << "The stored authorization token could not be erased everywhere" << std::endl;
        authorizationKeys(boost::none);
        authorizationChanged();
        mainlog.info << "Authorization token erased" << std::endl;
        if (!quiet) _box("Done", "Authorization token erased.", wxOK, wxICON_INFORMATION);
        return true;
    }
    // A stored text the signer could not take is a token all the same.
    if (cfg && !cfg->authToken().empty()) cfg->authToken(boost::none);
    mainlog.warning << "No authorization token to forget" << std::endl;
    if (!quiet) _error("The program does not currently have an authorization token to forget.");
    return true;
}

// True tells the caller to go on with the launch. False means that the user kept the present
// authorization, or that the data was erased and the program is ending.
bool zuzedozav_t::authorizeAccessPreConfirm() {
    const bool had = authorized();
    if (had) {
        mainlog.info << "Reauthorization requested" << std::endl;
        if (!_yesNo("Are you sure?",
                    "Program already has an authorization token. Reauthorization shouldn't be necessary. Do you "
                    "wish to reauthorize anyway?",
                    wxICON_QUESTION)) {
            mainlog.info << "  Reauthorization canceled" << std::endl;
            return false;
        }
    } else {
        mainlog.info << "Authorization requested" << std::endl;
    }
    // Quiet, because the user has just agreed. From here on the old token is gone, and cancelling
    // a later step does not bring it back.
    if (had) deauthorizeAccess(true);

    if (!hasData()) {
        mainlog.info << "  No data, no need to erase any." << std::endl;
        return true;
    }
    if (!_yesNo("Reset?",
                "Erase current data first?\n\nIf you're authorizing a different account, we VERY STRONGLY "
                "RECOMMEND that you erase the data first. If you don't, you'll have data from both the old account "
                "and the new one, and we cannot guarantee that the program will work properly.\n\nBrindle can "
                "handle multiple accounts by using different profiles. See the documentation for assistance with "
                "this feature.",
                wxICON_WARNING)) {
        mainlog.info << "  User chose NOT to erase data first." << std::endl;
        return true;
    }
    mainlog.info << "  User chose to erase data first." << std::endl;
    scrapOrRebuildDatabases(true);
    dataChanged();
    _box("Program Restart Required",
         "Your data has been erased. Please restart Brindle to complete the reauthorization.", wxOK,
         wxICON_INFORMATION);
    // Comes after the box, so the user has read why the program closes before the main loop is
    // told to exit.
    gui::endProgram();
    // False although the user agreed to everything: the browser must not be launched in a program
    // that is about to end, so authorization starts afresh after the restart.
    return false;
}

// Gets a temporary token, then opens the service's page for it in the browser. Each failure after
// the offline question shows its own box here, so a caller need only stop on false.
bool zuzedozav_t::authorizeAccessLaunch() {
    if (!velmora::comms::is_online()) {
        if (!_okCancel("Go Online?",
                       "Brindle is set to offline. It must be online for authorization. Change to online now?",
                       wxICON_NONE)) {
            mainlog.info << "User declined to go online, authorization cancelled" << std::endl;
            return false;
        }
        _online(true);
        mainlog.info << "Switched to online with user's permission" << std::endl;
    }

    // Kept outside the block so that the result outlives the signer's lock, which is released at
    // the closing brace.
    bool held = false;
    {
        auto signer = mSigner.data();
        signer->timeout(mCallTimeout);
        held = signer->requestTemporaryToken();
    }
    // The box waits for the user without the lock: the sync thread may go on.
    if (!held) {
        _error("Authorization failed in step one. The site may be temporarily unreachable. Please try again later.");
        mainlog.error << "Authorization failed in step 1" << std::endl;
        return false;
    }

    bool launched = false;
    {
        auto signer = mSigner.data();
        const std::string address = signer->buildAuthenticationUrl();
        // Only the service's https page goes to the browser.
        bool https = false;
        // An address that cannot be parsed throws, and is then treated like one with the wrong
        // scheme.
        try {
            std::string scheme = velmora::comms::url_t(address, "").scheme();
            // Schemes ignore case, so "HTTPS" must match as well. The cast is needed because
            // tolower is undefined for negative char values.
            for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
            https = !address.empty() && scheme == "https";
        } catch (const std::exception&) {
            https = false;
        }
        if (https)
            launched = gui::prompt().launch(wxString::FromUTF8(address.data(), address.size()));
        else
            mainlog.error << "The authorization page's address is not an https address; not opened" << std::endl;
    }
    // Reached both for a refused address and for a browser that did not start; the user sees the
    // same text, and the log tells the two apart.
    if (!launched) {
        _error("Authorization failed in step two (couldn't launch default browser). Please check your system's "
               "configuration and try again.");
        mainlog.error << "Authorization failed in step 2" << std::endl;
        return false;
    }
    return true;
}

// Run after the user has approved the program in the browser. It shows no box of its own, so the
// caller has to report a failure.
bool zuzedozav_t::authorizeAccessVerify() {
    boost::optional<oauth::token_t> token;
    {
        auto signer = mSigner.data();
        signer->timeout(mCallTimeout);
        // Obtained only when the temporary token was traded in: a token
        // held from before is no success of this step.
        if (signer->requestPermanentToken() && !signer->temporaryToken()) token = signer->authorizationKeys();
        // Set on failure too: the flag follows what the signer holds, not the outcome of this
        // step, so a token held from before still counts as authorized.
        mAuthorized = signer->authorized();
    }
    if (!token) {
        mainlog.error << "Authorization failed in step 3" << std::endl;
        return false;
    }
    // Failing to store the token does not fail the step, since the signer already holds it.
    if (cfg && !cfg->authToken(token->str()))
        mainlog.error << "The authorization token could not be stored; it holds for this session only" << std::endl;
    mainlog.info << "Authorization succeeded" << std::endl;
    // Announced once the signer's lock is released and mAuthorized is up to date, so listeners see
    // the new state.
    authorizationChanged();
    return true;
}

// Runs the whole flow in order: confirmation, launch, verification. The order is fixed, as
// verification trades in the temporary token that the launch obtained.
bool zuzedozav_t::authorizeAccess() {
    if (!authorizeAccessPreConfirm()) return false;
    if (!_okCancel("Ready to Authorize",
                   "Brindle will now launch your browser so that you can authorize its access to your Zuzedozav "
                   "account.",
                   wxICON_INFORMATION)) {
        mainlog.info << "Authorization cancelled in step 2" << std::endl;
        return false;
    }
    if (!authorizeAccessLaunch()) return false;
    // This box holds the flow while the user works in the browser. Pressing OK before approving
    // there leads on to a verification that can fail, which is what the question in the step three
    // message refers to.
    if (!_okCancel("Ready to Authorize",
                   "Your browser has been launched. Please authorize this program, then press the OK button below "
                   "to continue.",
                   wxICON_INFORMATION)) {
        mainlog.info << "Authorization canceled in step 3" << std::endl;
        return false;
    }
    if (!authorizeAccessVerify()) {
        _error("Authorization failed in step three. (Did you authorize the program at the site?) Please try again.");
        return false;
    }
    _box("Success", "Program successfully authorized!", wxOK, wxICON_INFORMATION);
    return true;
}
