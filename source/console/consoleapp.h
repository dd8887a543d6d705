// gui::consoleapp_t: the application object of the runs that need no
// display: --help, --readjson, a command line in error and the console
// commands. main makes it when its reading of the command line says so; the
// toolkit then starts without its GUI, and nothing of the toolkit's GUI
// libraries is loaded. The same start-up as the windowed application
// object; OnRun runs the console road; OnExit tears the program-wide
// objects down.
// Thread-safety: GUI thread only (the process's first thread).
#pragma once

#include <wx/app.h>

namespace gui {

class consoleapp_t : public wxAppConsole {
public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
};

}  // namespace gui
