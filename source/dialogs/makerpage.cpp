/*
 * Guards and performs the launch of a maker's page: openMakerPage asks isMakerPage first and
 * reports either kind of failure through one message box.
 */
#include "dialogs/makerpage.h"

#include <wx/intl.h>

#include "constants.h"
#include "gui/prompt.h"
#include "gui/wxstring.h"
#include "globals.h"
#include "velmora/log.h"

namespace dialogs {

bool isMakerPage(const std::string& url)
{
    const std::string& base = constants::makerWebBase;
    // The '/' after the base refuses the bare base itself and a longer host name that merely
    // starts with it.
    return base.compare(0, 8, "https://") == 0 && url.size() > base.size() && url.compare(0, base.size(), base) == 0 &&
           url[base.size()] == '/';
}

bool openMakerPage(const std::string& url)
{
    bool ok = false;
    if (isMakerPage(url))
        ok = gui::prompt().launch(gui::wx(url));
    else
        mainlog.error << "not opening " << url << ": not a page of the maker's web site" << std::endl;
    if (!ok)
        gui::prompt().ask(nullptr, _("Error"), _("Attempted to launch browser, but couldn't!"), wxOK | wxCENTRE, 0);
    return ok;
}

}  // namespace dialogs
