/*
 * Gives the program an application object that works without a display. OnInit passes the shared
 * start-up a prompt that answers on the console, OnRun hands over to the console road, and OnExit
 * tears the globals down before the toolkit's own exit.
 */
#include "console/consoleapp.h"

#include <optional>

#include "console/startup.h"
#include "globals.h"
#include "promptseam.h"

namespace gui {

namespace {

// The console roads' boxes, with no display to show them on.
class console_prompt_t final : public prompt_t {
public:
    int ask(wxWindow*, const wxString& caption, const wxString& text, long buttons, long) override {
        return globals::answerOnConsole(caption, text, buttons);
    }
    bool launch(const wxString&) override { return false; }
    wxString chooseFolder(wxWindow*, const wxString&, const wxString&) override { return wxString(); }
    std::optional<wxString> enterText(wxWindow*, const wxString&, const wxString&, const wxString&) override {
        return std::nullopt;
    }
};

}  // namespace

bool consoleapp_t::OnInit() {
    // Static because startUp installs its address as the prompt, which is used after this call
    // returns.
    static console_prompt_t consolePrompt;
    return detail::startUp(*this, consolePrompt);
}

int consoleapp_t::OnRun() { return detail::consoleRoad(); }

int consoleapp_t::OnExit() {
    globals::deinit();
    return wxAppConsole::OnExit();
}

}  // namespace gui
