// What the main frame asks of the service client and the sync thread, each
// call checking that its program-wide object exists (nothing happens, or
// nothing is answered, when it does not).
// Thread-safety: GUI thread only, as the frame.
#pragma once

#include <optional>

#include <wx/string.h>

#include "velmora/u8string.h"

namespace zuzedozav {
class uuid_t;
}

namespace gui {
namespace frame {
namespace service {

// The sync thread's status text; none without the sync thread.
std::optional<wxString> syncStatusText();
// Whether a round runs; none without the sync thread.
std::optional<bool> syncBusy();
void startAndTriggerSync();
void interruptSync();
// Ends the sync thread and waits for it.
void stopSync();

// The confirmation before authorising; true when the wizard may run.
bool preConfirm();
// Forgets the access token, asking first.
void deauthorize();
// The client's exceptions pass: std::runtime_error, nothing made, while the
// account's information is not fetched yet.
void createNotebook(const velmora::u8string& name, const velmora::u8string& theme, const velmora::u8string& accent);
void removeNotebook(const zuzedozav::uuid_t& notebook);

}  // namespace service
}  // namespace frame
}  // namespace gui
