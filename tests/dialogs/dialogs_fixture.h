// What the dialog tests share: a real profile (storage.sqlite, settings) in a
// temporary folder, optionally synced from the stand-in service with its
// notebook list and theme sets; a scripted modal run; screenshots as PNG
// files under the build folder; python3 peers.
// GUI thread only.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/vlbox.h>

#include "config.h"
#include "constants.h"
#include "globals.h"
#include "guisupport.h"
#include "localdb.h"
#include "standin.h"
#include "taskmanager.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/comms/connector.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/status.h"

namespace dialogstest {

inline velmora::json_t parse(const std::string& text)
{
    std::istringstream in(text);
    velmora::json_t v(velmora::json::Null);
    in >> v;
    return v;
}

inline std::filesystem::path shotFolder()
{
    std::filesystem::path folder(DIALOGS_SHOTS);
    std::filesystem::create_directories(folder);
    return folder;
}

// A PNG of the window as the screen shows it, under the build folder; the
// screen is read by python3 over an X connection of its own. Only on a
// screen of the tests' own (BRINDLE_DIALOG_SHOTS set, see CMakeLists.txt):
// on the shared one other tests' windows come and go over this one.
inline void shot(wxWindow* window, const std::string& name)
{
    if (!std::getenv("BRINDLE_DIALOG_SHOTS"))
        return;
    // The screen shows a state once the toolkit has painted it: a loop of
    // its own for a moment (inside a modal run too). Other tests' windows
    // share the display: raised again just before the picture is taken.
    auto settle = [](int milliseconds) {
        wxGUIEventLoop loop;
        wxTimer slice;
        slice.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
        slice.StartOnce(milliseconds);
        loop.Run();
    };
    window->Raise();
    window->Refresh();
    settle(200);
    window->Raise();
    settle(40);
    const wxRect rect = window->GetScreenRect();
    const std::string file = (shotFolder() / (name + ".png")).string();
    const auto grabbed = testsupport::run_python(
        "import sys\n"
        "from PIL import Image\n"
        "from Xlib import X, display\n"
        "x, y, w, h = (int(v) for v in sys.argv[2:6])\n"
        "d = display.Display()\n"
        "raw = d.screen().root.get_image(x, y, w, h, X.ZPixmap, 0xffffffff)\n"
        "Image.frombytes('RGB', (w, h), raw.data, 'raw', 'BGRX').save(sys.argv[1])\n",
        {file, std::to_string(rect.x), std::to_string(rect.y), std::to_string(rect.width),
         std::to_string(rect.height)});
    EXPECT_EQ(grabbed.exit_code, 0) << file << ": " << grabbed.err;
}

// A modal run driven from inside: each step runs on its own tick of a
// timer, so that what a step posts (row clicks, filter changes) is handled
// by the modal loop before the next step. The last step must end the run;
// a run still open after every step (and a grace) is ended with -1.
class modalscript_t : public wxTimer {
public:
    using step_t = std::function<void()>;

    modalscript_t(wxDialog* dialog, std::vector<step_t> steps) : mDialog(dialog), mSteps(std::move(steps)) {}

    int run()
    {
        Start(15);
        const int result = mDialog->ShowModal();
        Stop();
        return result;
    }
    void Notify() override
    {
        if (!mDialog->IsModal())
            return;
        // Another dialog's run inside this one: it is that one's turn.
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d != mDialog && d->IsModal())
                return;
        // What the last step posted comes first: the toolkit may run a timer
        // again before it handles posted events.
        if (wxTheApp->HasPendingEvents()) {
            wxTheApp->ProcessPendingEvents();
            return;
        }
        if (mNext < mSteps.size()) {
            const step_t step = mSteps[mNext++];
            step();
        } else if (++mGrace > 200) {
            ADD_FAILURE() << "the modal run did not end after its steps";
            mDialog->EndModal(-1);
        }
    }

private:
    wxDialog* mDialog;
    std::vector<step_t> mSteps;
    std::size_t mNext = 0;
    int mGrace = 0;
};

// A click on a button as the toolkit reports it.
inline void press(wxWindow* parent, int id)
{
    auto* button = dynamic_cast<wxButton*>(parent->FindWindow(id));
    ASSERT_NE(button, nullptr) << "button " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// A left click on visible `row` of a list box: the mouse goes down and up
// in the row's middle.
inline void clickRow(wxVListBox* list, int row, wxEventType type = wxEVT_LEFT_DOWN)
{
    list->ScrollToRow(row);
    const wxRect at = list->GetItemRect(row);
    ASSERT_FALSE(at.IsEmpty()) << "row " << row << " is not shown";
    const wxPoint middle(at.GetLeft() + at.GetWidth() / 2, at.GetTop() + at.GetHeight() / 2);
    testsupport::sendMouse(list, type, middle);
    if (type == wxEVT_LEFT_DOWN)
        testsupport::sendMouse(list, wxEVT_LEFT_UP, middle);
}

// A real profile in a temporary folder: `db` and `cfg`; `svc` without a
// token unless a test connects it.
class profile_test : public testsupport::gui_test {
protected:
    void SetUp() override
    {
        gui_test::SetUp();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        paths::userdata = (dir.path() / "profile").string();
        paths::themecache = (dir.path() / "theme-cache").string();
        std::filesystem::create_directories(dir.path() / "profile");
        std::filesystem::create_directories(dir.path() / "theme-cache");
        db.reset(new localdb::database_t());
        db->user.shard(velmora::u8string("ab"));
        cfg.reset(new config_t(dir.path() / "profile" / "profile.cfg"));
        cfg->readDb();
        svc.reset(new zuzedozav_t(constants::oauthInfo));
    }
    void TearDown() override
    {
        gui_test::TearDown();
        svc.reset();
        if (service) {
            testsupport::pumpUntil([] { return taskmanager.stopped(); }, std::chrono::seconds(20));
            globals::deinitService();
            velmora::comms::set_online(false);
        }
        cfg.reset();
        db.reset();
        service.reset();
        paths::userdata.clear();
        paths::themecache.clear();
    }

    std::filesystem::path storage() const { return dir.path() / "profile" / "storage.sqlite"; }

    // Connects `svc` to a stand-in started with `options` (always with its
    // notebook list) and runs the user information and a first round.
    void connect(std::vector<std::string> options)
    {
        options.push_back("--system-data");
        service = std::make_unique<testsupport::standin_t>(options);
        ::setenv("BRINDLE_SERVICE", service->origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        velmora::comms::set_online(true);
        const velmora::json_t t = parse(service->control("POST", "access-token"));
        // The old client stops being the change queue's sink when it goes:
        // before the new one starts.
        svc.reset();
        svc.reset(new zuzedozav_t(constants::oauthInfo,
                                  oauth::token_t(t["key"].asString().string(), t["secret"].asString().string())));
        svc->callTimeout(std::chrono::seconds(5));
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        ASSERT_TRUE(svc->_requestUserInfo(&status, error)) << error;
        ASSERT_TRUE(round());
    }
    bool round()
    {
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        const bool ok = svc->round(&status, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // Replaces the stand-in's theme sets, fetches them and waits until their
    // pictures are in the theme cache.
    void themes(const std::string& sets)
    {
        service->control("POST", "themes", sets);
        ASSERT_TRUE(svc->updateThemeCaches());
        ASSERT_TRUE(testsupport::pumpUntil([] { return db->backgroundDownloads().empty(); },
                                           std::chrono::seconds(20)));
    }
    // The change records waiting in the queue.
    std::vector<std::string> queued()
    {
        std::vector<std::string> rows;
        for (long long k = db->nextChange(); k != 0; k = db->nextChange()) {
            rows.push_back(db->change(k)->string());
            db->eraseChange(k);
        }
        for (const std::string& r : rows)
            db->appendChange(r);
        return rows;
    }

    testsupport::temp_dir_t dir;
    std::unique_ptr<testsupport::standin_t> service;
};

}  // namespace dialogstest
