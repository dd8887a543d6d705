/*
 * Runs a wxWidgets GUI inside a test process that has no main loop of its own. The toolkit is
 * started once and shared by later tests; input is then handed straight to a window's event
 * handler, while queued events and idle work advance when a test pumps them. Starting must come
 * first, because pumping relies on the global application object and the active loop. Windows are
 * destroyed after each fixture test, and the toolkit itself is shut down at process exit.
 */
#include "guisupport.h"

#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "globals.h"
#include "gui/message.h"
#include "gui/prompt.h"

// The toolkit libraries keep caches and one-time allocations until exit;
// only their own leaks are ignored, never ours.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this hook by its unmangled name, which is why it has C linkage.
    return "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libcairo.so\n"
           "leak:libX11.so\n"
           "leak:libatk\n"
           "leak:libdbus-1.so\n";
}

namespace testsupport {

namespace {

class test_app_t : public wxApp {
public:
    bool OnInit() override { return true; }
};

wxEventLoopBase* loop = nullptr;

void _stopGui()
{
    // Iterates over a copy because destroying windows changes wxTopLevelWindows.
    for (wxWindow* w : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()))
        w->Destroy();
    // Destroy defers deleting a top-level window to idle time, so this must run while the loop and
    // application still exist.
    pump();
    // Deactivated before deletion, so the toolkit is not left with a pointer to a dead loop.
    wxEventLoopBase::SetActive(nullptr);
    delete loop;
    loop = nullptr;
    wxEntryCleanup();
}

bool _startOnce()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        throw std::runtime_error("GUI tests need an X display: run them under xvfb-run");
    // Static because the toolkit may use the argument count and array after this function returns.
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new test_app_t);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        throw std::runtime_error("the toolkit did not start on display " + std::string(display));
    // Pending() and Dispatch() need an active event loop; the tests are it.
    loop = wxTheApp->GetTraits()->CreateEventLoop();
    wxEventLoopBase::SetActive(loop);
    // Registered once the loop exists, so a start that threw earlier leaves no exit handler
    // behind.
    std::atexit(_stopGui);
    // Start-up's boxes go through the prompt seam, as in the program.
    globals::box([](const wxString& caption, const wxString& text, long buttons, long icon) {
        return gui::prompt().ask(nullptr, caption, text, buttons, icon);
    });
    return true;
}

}  // namespace

void startGui(bool recordGuiThread)
{
    // A function-local static runs the start-up once. If it throws, the variable stays
    // uninitialized and the next call tries again.
    static const bool started = _startOnce();
    (void)started;
    if (recordGuiThread)
        gui::setGuiThread();
}

void pump()
{
    // Both limits keep a window that constantly posts events from hanging a test, so returning
    // does not prove that the queue is empty.
    for (int round = 0; round < 50; ++round) {
        bool busy = false;
        for (int n = 0; n < 1000 && wxTheApp->Pending(); ++n) {
            wxTheApp->Dispatch();
            busy = true;
        }
        if (wxTheApp->HasPendingEvents()) {
            wxTheApp->ProcessPendingEvents();
            busy = true;
        }
        // Idle work runs in each round, even a quiet one, because deferred window deletion depends
        // on it.
        wxTheApp->ProcessIdle();
        if (!busy)
            return;
    }
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    // The condition is tested after each pump and before the deadline, so even a zero timeout
    // checks it once. A long pump can overrun the deadline.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Other threads' posts wake the toolkit, not this thread: poll briefly.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void sendKey(wxWindow* window, int keyCode, int modifiers)
{
    auto make = [&](wxEventType type) {
        wxKeyEvent event(type);
        event.SetEventObject(window);
        event.m_keyCode = keyCode;
        // Codes 32 to 126 carry themselves as the character, so 65 gives 'A'; others, such as
        // arrows, carry none.
        event.m_uniChar = (keyCode >= 32 && keyCode < WXK_DELETE) ? keyCode : WXK_NONE;
        event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        event.m_altDown = (modifiers & wxMOD_ALT) != 0;
        event.m_metaDown = (modifiers & wxMOD_META) != 0;
        return event;
    };
    wxKeyEvent down = make(wxEVT_KEY_DOWN);
    window->GetEventHandler()->ProcessEvent(down);
    // Arrow keys therefore send down and up with no character event between them. The character
    // event is sent even if a handler consumed the key-down.
    if (down.m_uniChar != WXK_NONE || keyCode == WXK_DELETE || keyCode == WXK_BACK || keyCode == WXK_RETURN) {
        wxKeyEvent typed = make(wxEVT_CHAR);
        window->GetEventHandler()->ProcessEvent(typed);
    }
    wxKeyEvent up = make(wxEVT_KEY_UP);
    window->GetEventHandler()->ProcessEvent(up);
}

void sendMouse(wxWindow* window, wxEventType type, wxPoint pos, int modifiers)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetPosition(pos);
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.m_altDown = (modifiers & wxMOD_ALT) != 0;
    // Button state follows the event type, so release and motion events report no button held.
    event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
    event.m_rightDown = type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK;
    window->GetEventHandler()->ProcessEvent(event);
}

void gui_test::SetUp() { ASSERT_NO_THROW(startGui()); }

void gui_test::TearDown()
{
    for (wxWindow* w : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()))
        w->Destroy();
    // Waits up to five seconds for the deferred deletions, so that the next test does not inherit
    // these windows.
    pumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(5));
}

}  // namespace testsupport
