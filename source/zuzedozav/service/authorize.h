// The authorisation flow's one tie to the application object: after the
// user chose to erase the local data before authorising again, the program
// ends as after Exit. The flow itself is zuzedozav_t's (authorize.cpp).
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

namespace gui {

// Ends the program; installed by the application object, observed by tests.
using endprogram_t = std::function<void()>;
// Installs `fn` and returns the one it replaces. While none is installed the
// toolkit's application object, when there is one, leaves its main loop.
endprogram_t setEndProgram(endprogram_t fn);
// Runs the installed function (or the default above).
void endProgram();

}  // namespace gui
