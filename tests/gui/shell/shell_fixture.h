// The main frame's tests: a real frame on the test display over a profile of
// its own (a real storage.sqlite, and a settings object when asked), with no
// Secret Service on the bus. Windows close after each test (gui_test), then
// the program-wide objects go in reverse order.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "config.h"
#include "globals.h"
#include "gui/shell/frame.h"
#include "guisupport.h"
#include "localdb.h"
#include "testsupport.h"
#include "zuzedozav/service/zuzedozav.h"

namespace shelltest {

class frame_test : public testsupport::gui_test {
protected:
    frame_test() : profile(dir / "profile")
    {
        testsupport::startGui();  // members may need the toolkit (timers)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        std::filesystem::create_directories(profile);
        paths::userdata = profile.string();
    }
    ~frame_test() override
    {
        svc.reset();
        cfg.reset();
        db.reset();
        paths::userdata.clear();
        zuzedozav_t::_online(false);
    }

    void openDb() { db.reset(new localdb::database_t()); }
    void openCfg()
    {
        if (!db)
            openDb();
        cfg.reset(new config_t(profile / "profile.cfg"));
        cfg->readDb();
    }

    // A frame, shown, with its first messages handled.
    gui::frame_t* makeFrame()
    {
        auto* frame = new gui::frame_t();
        frame->Show();
        testsupport::pump();
        return frame;
    }

    // The enabled and checked state of the menu bar's entry `id` after one
    // update-UI round.
    static bool enabled(gui::frame_t* frame, int id)
    {
        frame->UpdateWindowUI(wxUPDATE_UI_NONE);
        return frame->GetMenuBar()->IsEnabled(id);
    }
    static bool checked(gui::frame_t* frame, int id)
    {
        frame->UpdateWindowUI(wxUPDATE_UI_NONE);
        return frame->GetMenuBar()->IsChecked(id);
    }

    testsupport::temp_dir_t dir;
    std::filesystem::path profile;
};

// The modal dialog of class T once it is open, or null.
template <class T>
T* openModal()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<T*>(w); d && d->IsModal())
            return d;
    return nullptr;
}

// Drives every modal dialog of class T that opens while it lives: a timer
// looks for one every 10 ms (timers run inside modal loops too) and hands
// it to `drive`, which must end the modal run. `seen` counts them.
template <class T>
class modaldriver_t : public wxTimer {
public:
    explicit modaldriver_t(std::function<void(T*)> drive) : mDrive(std::move(drive)) { Start(10); }
    ~modaldriver_t() override { Stop(); }
    void Notify() override
    {
        if (T* d = openModal<T>()) {
            ++seen;
            mDrive(d);
        }
    }
    int seen = 0;

private:
    std::function<void(T*)> mDrive;
};

// Runs a real event loop (timers fire in it, unlike in pump()) in slices of
// 20 ms until `done()` holds or `timeout` passes; returns done().
inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        wxGUIEventLoop loop;
        wxTimer slice;
        slice.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
        slice.StartOnce(20);
        loop.Run();
    }
    return done();
}

// Sends menu command `id` to the frame as the menu bar would.
inline void command(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

}  // namespace shelltest
