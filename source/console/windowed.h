// The windowed part of the program: a loadable module (lib/brindle-gui.so
// beside the program's bin/ folder, found from /proc/self/exe) holding the
// windows, the dialogs and the GUI application object; its symbols of the
// core resolve against the program, so every program-wide object exists
// once. Only the windowed road loads it: the console roads never map the
// toolkit's GUI libraries.
// Thread-safety: main's thread, once.
#pragma once

#include <string>

namespace gui {

// The name of the module's one entry point: int(int argc, char** argv),
// the toolkit's entry with the GUI application object.
inline constexpr const char* cWindowedEntry = "brindle_gui_main";

// The module's path for the running program.
std::string windowedModulePath();

// Loads the module and runs its entry; the entry's status. A module that is
// missing, does not load or lacks its entry is reported on standard error
// ("brindle: cannot start the windows: ...") and gives 1.
int runWindowed(int argc, char** argv);

}  // namespace gui
