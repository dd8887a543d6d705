/*
 * Forwards requests to the program-wide svc and svcsync objects, testing the one it needs on each
 * call. Queries report a missing sync object as an empty optional, while commands silently do
 * nothing.
 */
#include "gui/shell/frame_service.h"

#include "globals.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/uuid.h"

namespace gui {
namespace frame {
namespace service {

std::optional<wxString> syncStatusText()
{
    if (!svcsync)
        return std::nullopt;
    return svcsync->statusString();
}

// False means idle and empty means no sync object; given as syncBusy, menuRule disables stopSync
// for the first and leaves it alone for the second.
std::optional<bool> syncBusy()
{
    if (!svcsync)
        return std::nullopt;
    return svcsync->busy();
}

void startAndTriggerSync()
{
    if (!svcsync)
        return;
    svcsync->start();
    svcsync->trigger();
}

void interruptSync()
{
    if (svcsync)
        svcsync->interrupt();
}

void stopSync()
{
    if (svcsync)
        svcsync->stop();
}

// The short circuit makes a missing client look the same as a refused confirmation.
bool preConfirm() { return svc && svc->authorizeAccessPreConfirm(); }

void deauthorize()
{
    if (svc)
        svc->deauthorizeAccess(false);
}

void createNotebook(const velmora::u8string& name, const velmora::u8string& theme, const velmora::u8string& accent)
{
    if (svc)
        svc->createNewNotebook(name, theme, accent);
}

void removeNotebook(const zuzedozav::uuid_t& notebook)
{
    if (svc)
        svc->removeNotebook(notebook);
}

}  // namespace service
}  // namespace frame
}  // namespace gui
