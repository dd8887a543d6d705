// The toolkit's prompt: the seam's prompt (promptseam.h) that the windowed
// program installs at start-up.
// Thread-safety: GUI thread only.
#pragma once

#include "promptseam.h"

namespace gui {

// The toolkit's message box and default browser; lives for the process.
prompt_t& toolkitPrompt();

}  // namespace gui
