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
#include <string>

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
    // After the toolkit deleted the windows: the note windows' modules end.
    void CleanUp() override;
    // Left to right under the standard "C" UI locale, the only one this
    // program runs in: the toolkit gives the same answer only after building
    // its table of every language, 1-3 ms at the first top-level window.
    // Under any other locale the toolkit answers.
    wxLayoutDirection GetLayoutDirection() const override;
    // The one place an exception that left an event handler reaches: it is
    // logged at error level and shown in an "Error" box posted for after the
    // handler, and the program goes on (true). Queued events and CallAfter
    // calls come here too (ProcessPendingEvents).
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;
    void ProcessPendingEvents() override;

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
    // An "Error" box waits or is shown: later failures are only logged.
    bool errorBoxPending = false;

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
// The program's toolkit assertion handler in a release build (NDEBUG): the
// assertion and its place logged at error level, no box; it returns.
void logAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg);
// Installs logAssertion in a release build; a debug build keeps the
// toolkit's own handler, whose box and standard-error line tests see.
void installAssertHandler();
// The exception being handled (call inside a catch block), as the GUI
// road reports it: its kind and what() ("Out of Range (logic), 'text'").
std::string describeCurrentException();
// Its what(), or a fixed text for an exception of no standard type.
std::string currentExceptionMessage();
}  // namespace detail

}  // namespace gui

wxDECLARE_APP(gui::app_t);
