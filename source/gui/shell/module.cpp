// The windowed part's one entry point (console/windowed.h); the program
// loads this module for the windowed road only.
#include <wx/app.h>

#include "gui/shell/app.h"

// The toolkit creates the application object and checks that it was built
// with the options the program expects.
wxIMPLEMENT_APP_NO_MAIN(gui::app_t);

extern "C" __attribute__((visibility("default"))) int brindle_gui_main(int argc, char** argv) {
    return wxEntry(argc, argv);
}
