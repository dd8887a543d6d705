// The application timer's ticks and the shut-down step.
#include "config.h"
#include "dialogs/basevieweditframe.h"
#include "dialogs/richnotes.h"
#include "globals.h"
#include "gui/shell/app.h"
#include "gui/sizedimage.h"
#include "signals.h"

namespace gui {

wxBEGIN_EVENT_TABLE(app_t, wxApp)
    EVT_TIMER(wxID_ANY, app_t::onTimer)
wxEND_EVENT_TABLE()

void app_t::onTimer(wxTimerEvent&) {
    // Each counter is reset only after its signal returned: a throwing slot
    // leaves it due.
    if (++count1 > 19) {
        tick1();
        count1 = 0;
    }
    if (++count2 > 9) {
        tick2();
        count2 = 0;
    }
    if (++count4 > 4) {
        tick4();
        count4 = 0;
    }
    if (++count5 > 3) {
        tick5();
        count5 = 0;
    }
    if (++count10 > 1) {
        tick10();
        count10 = 0;
    }
    if (++countMinute1 > 1199) {
        tickMinute1();
        countMinute1 = 0;
    }
}

int app_t::OnExit() {
    timer.Stop();
    // The item windows still there and every window whose deletion is due go
    // now: their destructors store sizes and stop watching items, which
    // needs the program's objects.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* window = dynamic_cast<basevieweditframe_t*>(w))
            window->Destroy();
    DeletePendingObjects();
    // The resize threads draw into pictures the windows own; none may run on
    // while the program's objects go.
    sizedimage_t::joinWorkers();
    globals::deinit();
    config_t::setWarningPresenter({});
    return wxApp::OnExit();
}

void app_t::CleanUp() {
    wxApp::CleanUp();
    richnotes::unload();
}

}  // namespace gui
