#include "dialogs/authwizard.h"

#include <wx/intl.h>

#include "globals.h"
#include "gui/prompt.h"
#include "velmora/comms/connector.h"
#include "velmora/log.h"
#include "zuzedozav/sync.h"
#include "zuzedozav/zuzedozav.h"

namespace {

int _ask(const char* caption, const char* text, long buttons, long icon)
{
    return gui::prompt().ask(nullptr, wxGetTranslation(caption, ""), wxGetTranslation(text, ""), buttons, icon);
}

}  // namespace

authwizard_t::authwizard_t(wxWindow* parent, int id, const wxPoint& pos)
    : wxWizard(parent, id, wxGetTranslation("Authorize Brindle", ""), wxNullBitmap, pos)
{
    for (auto*& p : mPages)
        p = new wxWizardPageSimple(this);
    for (int i = 1; i < pageCount; ++i)
        wxWizardPageSimple::Chain(mPages[i - 1], mPages[i]);
}

// The steps in the wizard's order: the authorise button (forget any token,
// launch), then the confirmation (verify while online), then the sync
// thread's delayed start.
bool authwizard_t::RunWizard(wxWizardPage*)
{
    if (!svc)
        return false;
    if (_ask("Ready to Authorize",
             "Brindle will now launch your browser so that you can authorize its access to your Zuzedozav account.",
             wxOK | wxCANCEL, wxICON_INFORMATION) != wxOK) {
        mainlog.info << "Authorization cancelled in step 2" << std::endl;
        return false;
    }
    svc->deauthorizeAccess(true);
    if (!svc->authorizeAccessLaunch())
        return false;
    if (_ask("Ready to Authorize",
             "Your browser has been launched. Please authorize this program, then press the OK button below to "
             "continue.",
             wxOK | wxCANCEL, wxICON_INFORMATION) != wxOK) {
        mainlog.info << "Authorization canceled in step 3" << std::endl;
        return false;
    }
    if (!velmora::comms::is_online() || !svc->authorizeAccessVerify()) {
        _ask("Error", "Authorization failed in step three. (Did you authorize the program at the site?) Please try again.",
             wxOK, wxICON_ERROR);
        return false;
    }
    _ask("Success", "Program successfully authorized!", wxOK, wxICON_INFORMATION);
    if (svcsync)
        svcsync->delayedTrigger(2);
    return true;
}
