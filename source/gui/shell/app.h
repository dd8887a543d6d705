// gui::app_t: the application object, from the toolkit's entry to exit.
// OnInit names the application, parses the command line, chooses the
// profile and records the console commands; OnRun runs them (the console
// road) or builds the main frame and runs the main loop (the GUI road);
// the 50 ms application timer becomes the program-wide tick signals; OnExit
// stops the timer and tears the program-wide objects down.
// Thread-safety: GUI thread only; everything here runs before any other
// thread of the program exists or on the toolkit's main loop.
#pragma once

#include <cstdint>

#include <wx/app.h>
#include <wx/iconbndl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace gui {

class app_t : public wxApp {
public:
    app_t();
    ~app_t() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    // Left to right under the standard "C" UI locale, the only one this
    // program runs in: the toolkit gives the same answer only after building
    // its table of every language, 1-3 ms at the first top-level window.
    // Under any other locale the toolkit answers.
    wxLayoutDirection GetLayoutDirection() const override;

    // Counts one timer event and fires the ticks that are due, slowest first:
    // tick1 every 20th event, tick2 every 10th, tick4 every 5th, tick5 every
    // 4th, tick10 every 2nd, tickMinute1 every 1200th. A slot's exception
    // leaves before that tick's counter is reset.
    void onTimer(wxTimerEvent& event);

private:
    wxTimer timer;
    std::uint64_t count1 = 0;
    std::uint64_t count2 = 0;
    std::uint64_t count4 = 0;
    std::uint64_t count5 = 0;
    std::uint64_t count10 = 0;
    std::uint64_t countMinute1 = 0;

    wxDECLARE_EVENT_TABLE();
};


namespace detail {
// The program's icons in their sizes, from the type pictures. The toolkit's
// bundle keeps one icon of each size, the last one added, so the first row
// (the large picture scaled down, the dearest to make) counts only when no
// later row gives its size: `firstRow` false leaves it out.
wxIconBundle getIconBundle(bool firstRow = true);
// Gives `frame`, which holds getIconBundle(false), the whole bundle if the
// first row adds a size; for after the first frame.
void completeIcons(wxTopLevelWindow& frame);
}  // namespace detail

}  // namespace gui

wxDECLARE_APP(gui::app_t);
