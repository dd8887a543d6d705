// The GUI thread's identity: the thread that runs the toolkit's main loop
// and may touch windows. The application records it first thing in its
// start-up, before any other thread of the program exists.
// Thread-safety: setGuiThread before other threads start; isGuiThread from
// any thread after. Beside the core: the console road records the thread
// too, and the prompt seam checks it.
#pragma once

namespace gui {

// Records the calling thread as the GUI thread.
void setGuiThread();
// The calling thread is the recorded one (false before setGuiThread).
bool isGuiThread();

}  // namespace gui
