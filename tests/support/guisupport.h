// The GUI test fixture: one toolkit application per test executable, on the
// X display that the test command provides (xvfb-run), with the test thread
// as the GUI thread. Helpers pump the toolkit's events with a bound and send
// key and mouse events straight to a window's handler with ProcessEvent.
// Link `guisupport`. GUI thread only.
#pragma once

#include <chrono>
#include <functional>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/gdicmn.h>

class wxWindow;

namespace testsupport {

// Starts the toolkit once for the executable (later calls do nothing) and,
// unless told otherwise, records the calling thread as the GUI thread.
// Throws std::runtime_error when there is no display.
void startGui(bool recordGuiThread = true);

// Handles what is pending now: toolkit events, queued events, one idle round
// (which also deletes windows closed with Destroy). Bounded.
void pump();
// Pumps until `done()` holds or `timeout` passes; returns done().
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Key down, char (for a key with a character) and key up for `keyCode` with
// `modifiers` (wxMOD_*), each through the window's event handler.
void sendKey(wxWindow* window, int keyCode, int modifiers = wxMOD_NONE);
// One mouse event of `type` (wxEVT_LEFT_DOWN, ...) at `pos` in client
// coordinates, through the window's event handler.
void sendMouse(wxWindow* window, wxEventType type, wxPoint pos, int modifiers = wxMOD_NONE);

// Fixture for GUI tests: the toolkit runs before each test; every top-level
// window still open after it is destroyed and the events are pumped, so that
// no window outlives its test.
class gui_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace testsupport
