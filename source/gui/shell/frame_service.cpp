#include "gui/shell/frame_service.h"

#include "globals.h"
#include "zuzedozav/sync.h"
#include "zuzedozav/uuid.h"
#include "zuzedozav/zuzedozav.h"

namespace gui {
namespace frame {
namespace service {

// The sync thread object holds no thread yet: it has no status and no round.
std::optional<wxString> syncStatusText() { return std::nullopt; }
std::optional<bool> syncBusy() { return std::nullopt; }
void startAndTriggerSync() {}
void interruptSync() {}
void stopSync() {}

// The authorisation flow and the notebook operations are not in the client
// yet.
bool preConfirm() { return false; }
void deauthorize() {}
void createNotebook(const velmora::u8string&, const velmora::u8string&, const velmora::u8string&) {}
void removeNotebook(const zuzedozav::uuid_t&) {}

}  // namespace service
}  // namespace frame
}  // namespace gui
