#include <wx/app.h>

#include "gui/shell/app.h"

// The toolkit creates the application object and checks that it was built
// with the options the program expects.
wxIMPLEMENT_APP_NO_MAIN(gui::app_t);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
