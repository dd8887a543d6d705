#include <wx/app.h>

#include "console/consoleapp.h"
#include "console/startup.h"
#include "console/windowed.h"

int main(int argc, char** argv) {
    // Only the windowed road needs a display and the toolkit's GUI: the
    // command line is read first, and what needs neither runs with the
    // toolkit started without its GUI, the windowed part never loaded.
    if (gui::detail::readCommandLine(argc, argv)) {
        wxApp::SetInstance(new gui::consoleapp_t());
        return wxEntry(argc, argv);
    }
    return gui::runWindowed(argc, argv);
}
