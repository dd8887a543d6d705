#include <wx/app.h>

#include "gui/shell/app.h"
#include "gui/shell/app_detail.h"

// The toolkit creates the application object and checks that it was built
// with the options the program expects.
wxIMPLEMENT_APP_NO_MAIN(gui::app_t);

int main(int argc, char** argv) {
    // Only the windowed road needs a display: the command line is read
    // first, and what needs none runs with the toolkit started without its
    // GUI.
    if (gui::detail::readCommandLine(argc, argv)) wxApp::SetInstance(new gui::consoleapp_t());
    return wxEntry(argc, argv);
}
