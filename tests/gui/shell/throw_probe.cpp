// The program with one event handler that throws inside the main loop once:
// the first tick10 after the frame is shown.
#include <stdexcept>

#include <wx/app.h>

#include "gui/shell/app.h"
#include "signals.h"

wxIMPLEMENT_APP_NO_MAIN(gui::app_t);

int main(int argc, char** argv) {
    tick10.connect([thrown = false]() mutable {
        if (thrown) return;
        thrown = true;
        throw std::out_of_range("probe handler failed");
    });
    return wxEntry(argc, argv);
}
