// Exit while a sync round and background downloads run: the real frame, the
// real sync thread and the real worker pool against the stand-in service on
// loopback. The frame goes, the sync thread ends before it and the downloads
// end with the program's shut-down, each within a bound; no message reaches
// the GUI after the frame is gone (a global event filter counts them, and a
// delivery to a freed window is ASan's to report; ThreadSanitizer checks the
// same run for the threads label); a download cut off by the shut-down stays
// queued for the next start.
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/eventfilter.h>

#include "constants.h"
#include "downloads.h"
#include "globals.h"
#include "gui/menuid.h"
#include "gui/shell/alertindicator.h"
#include "shell_fixture.h"
#include "signals.h"
#include "standin.h"
#include "taskmanager.h"
#include "testca.h"
#include "velmora/json.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/services.h"
#include "zuzedozav/type.h"

namespace shelltest {
namespace {

using testsupport::pump;
using testsupport::pumpUntil;
using clock_type = std::chrono::steady_clock;
using namespace std::chrono_literals;

double _seconds(clock_type::duration d) { return std::chrono::duration<double>(d).count(); }

// Counts the frame's and the indicator's messages as the toolkit processes
// them, split at the moment the frame is gone. GUI thread only.
class messagecounter_t : public wxEventFilter {
public:
    messagecounter_t() { wxEvtHandler::AddFilter(this); }
    ~messagecounter_t() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_COMMAND_MENU_SELECTED && _watched(event.GetId()))
            ++(gone ? late : before);
        return Event_Skip;
    }

    bool gone = false;
    int before = 0;
    int late = 0;

private:
    static bool _watched(int id)
    {
        for (int m : {menuid::titleBar, menuid::statusBar, menuid::dataChanged, menuid::alertsChanged,
                      menuid::alertsNew, menuid::viewAlerts})
            if (id == m)
                return true;
        return false;
    }
};

struct case_t {
    const char* name;
    std::vector<std::string> standin;  // the stand-in's options
    bool stallSync;                    // the round's first page stalls
};

class ThreadsFrameExit : public frame_test {
protected:
    // The program's own limit: an Exit or a Cancel that waited for a stalled
    // call to end would show as a wait of many seconds.
    static constexpr auto cCallLimit = 60s;
    // How long the sync thread may take to end once its call is aborted.
    static constexpr auto cPromptly = 3s;

    ThreadsFrameExit()
    {
        openDb();
        db->user.shard(velmora::u8string("ab"));
        zuzedozav::services::setDataChanged([] { dataChanged(); });
        gui::alertcontrol_t::setBell([] {});
    }
    ~ThreadsFrameExit() override
    {
        globals::deinit();  // harmless after the test's own
        zuzedozav::services::setDataChanged({});
        gui::alertcontrol_t::setBell({});
        ::unsetenv("BRINDLE_SERVICE");
        ::unsetenv("BRINDLE_SERVICE_CA");
    }

    // The file-storage address of a stand-in file.
    static std::string fileUrl(const std::string& name, const std::string& query)
    {
        return constants::baseuserfiles + "files/" + name + query;
    }

    void exitDuringTheRound(const case_t& c);
    // An authorised client on the stand-in and a sync thread that waits
    // for its trigger, online.
    void startClient(testsupport::standin_t& service);
};

void ThreadsFrameExit::startClient(testsupport::standin_t& service)
{
    std::istringstream in(service.control("POST", "access-token"));
    velmora::json_t token(velmora::json::Null);
    in >> token;
    svc.reset(new zuzedozav_t(constants::oauthInfo, oauth::token_t(token["key"].asString().string(),
                                                                   token["secret"].asString().string())));
    svc->callTimeout(cCallLimit);
    zuzedozav::thread::sync::timing_t timing;
    timing.initial = 60s;
    timing.interval = 60s;
    svcsync.reset(new zuzedozav::thread::sync(timing));
    zuzedozav_t::_online(true);
}

void ThreadsFrameExit::exitDuringTheRound(const case_t& c)
{
    SCOPED_TRACE(c.name);
    testsupport::standin_t service(c.standin);
    ::setenv("BRINDLE_SERVICE", service.origin().c_str(), 1);
    ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
    globals::initService();
    openCfg();

    messagecounter_t counter;
    gui::frame_t* frame = makeFrame();
    bool destroyed = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == frame) {
            destroyed = true;
            counter.gone = true;
        }
        e.Skip();
    });

    startClient(service);

    // The round under way: between pages of a large account, or inside the
    // stalled first page.
    if (c.stallSync)
        service.fault("/api/users/me/sync", "stall", 1, "\"seconds\": 30");
    command(frame, menuid::sync);
    if (c.stallSync) {
        // The stand-in records a stalled request before it holds it.
        ASSERT_TRUE(pumpUntil(
            [&] { return service.control("GET", "requests").find("\"/api/users/me/sync\"") != std::string::npos; },
            20s))
            << "the round asked for no page";
        // The menu states read the authorised state while the call stalls.
        const auto uiAt = clock_type::now();
        frame->UpdateWindowUI(wxUPDATE_UI_NONE);
        const auto ui = clock_type::now() - uiAt;
        EXPECT_LT(ui, 1s) << "the menu states waited " << _seconds(ui) << " s for the stalled call";
    } else {
        ASSERT_TRUE(pumpUntil([] { return svcsync->itemTotal() > 0; }, 60s)) << "no page arrived";
    }
    ASSERT_TRUE(svcsync->busy()) << "the round ended before Exit: " << svcsync->statusString();

    // Downloads in flight: one the stand-in holds, a few that end about when
    // the frame goes, and more waiting for a slot (five per host) that end
    // after it, each firing dataChanged from a worker; every other one also
    // wakes the sync thread, as a download queued by a round does.
    const std::string stalled = fileUrl("stalled", "?size=1000");
    service.fault("/files/stalled", "stall", 1, "\"seconds\": 110");
    db->queueForBackgroundDownload(stalled, http::localname(stalled), 1);
    std::vector<std::string> ending;
    for (int i = 0; i < 7; ++i) {
        ending.push_back(fileUrl("f" + std::to_string(i), "?size=200000&delay=" + std::string(i < 4 ? "3" : "1")));
        db->queueForBackgroundDownload(ending.back(), http::localname(ending.back()), i % 2 ? 2 : 1);
    }
    for (const std::string& url : ending)
        EXPECT_TRUE(db->inBackgroundDownloadQueue(url)) << url;

    // Exit: the sync thread ends first, its call under way aborted, then
    // the frame closes.
    const auto exitAt = clock_type::now();
    command(frame, wxID_EXIT);
    const auto stopped = clock_type::now() - exitAt;
    EXPECT_FALSE(svcsync->running()) << "the sync thread ends before the frame";
    EXPECT_LT(stopped, cPromptly) << "Exit took " << _seconds(stopped) << " s";
    EXPECT_TRUE(pumpUntil([&] { return destroyed; }, 10s)) << "the frame did not go";
    EXPECT_GT(counter.before, 0) << "the filter saw none of the frame's messages";

    // The workers go on: their dataChanged, and every other signal fired
    // now, from here and from a worker, reach nothing.
    EXPECT_TRUE(pumpUntil(
        [&] {
            for (const std::string& url : ending)
                if (db->inBackgroundDownloadQueue(url))
                    return false;
            return true;
        },
        60s))
        << "the downloads that were to end did not";
    std::thread worker([] {
        for (int i = 0; i < 50; ++i) {
            dataChanged();
            syncStatusChanged();
            userInfoUpdated();
            authorizationChanged();
            onlineChanged();
            alertsChanged();
            alertsNew();
        }
    });
    for (int i = 0; i < 10; ++i) {
        tick2();
        tick10();
        syncStatusChanged();
        alertsNew();
        pump();
    }
    worker.join();
    EXPECT_TRUE(db->inBackgroundDownloadQueue(stalled)) << "the held download is still running";
    EXPECT_FALSE(svcsync->running()) << "a finished download's wake-up restarted the sync thread";

    // The program's shut-down ends the held download.
    const auto deinitAt = clock_type::now();
    globals::deinit();
    const auto tornDown = clock_type::now() - deinitAt;
    EXPECT_LT(tornDown, 12s) << "the shut-down took " << _seconds(tornDown) << " s";
    EXPECT_EQ(taskmanager.threads(), 0u);
    EXPECT_EQ(taskmanager.tasks(), 0u);
    pump();
    pump();
    EXPECT_EQ(counter.late, 0) << "messages processed after the frame was gone";

    // Nothing is lost: at the next start (offline here, so nothing starts)
    // the cut-off download joins the queue again; the finished ones have
    // left it and their files are whole.
    zuzedozav_t::_online(false);
    globals::initService();
    openDb();
    db->_resumeBackgroundDownloads();
    EXPECT_TRUE(db->inBackgroundDownloadQueue(stalled));
    for (const std::string& url : ending) {
        EXPECT_FALSE(db->inBackgroundDownloadQueue(url)) << url;
        EXPECT_EQ(testsupport::read_file(http::localname(url).string()).size(), 200000u) << url;
    }
    db.reset();
    globals::deinitService();
}

TEST_F(ThreadsFrameExit, BetweenPagesOfTheRound)
{
    exitDuringTheRound({"between pages", {"--items", "3000"}, false});
}

TEST_F(ThreadsFrameExit, InsideAStalledCallOfTheRound)
{
    exitDuringTheRound({"inside a stalled call", {"--items", "60"}, true});
}

// Cancel Synchronize inside a stalled call: the round ends at once, the
// thread waits again, and the next Synchronize completes.
TEST_F(ThreadsFrameExit, CancelInsideAStalledCallEndsTheRoundAndTheThreadGoesOn)
{
    testsupport::standin_t service({"--items", "60"});
    ::setenv("BRINDLE_SERVICE", service.origin().c_str(), 1);
    ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
    globals::initService();
    openCfg();
    gui::frame_t* frame = makeFrame();
    startClient(service);

    service.fault("/api/users/me/sync", "stall", 1, "\"seconds\": 30");
    command(frame, menuid::sync);
    ASSERT_TRUE(pumpUntil(
        [&] { return service.control("GET", "requests").find("\"/api/users/me/sync\"") != std::string::npos; },
        20s))
        << "the round asked for no page";
    ASSERT_TRUE(svcsync->busy());
    EXPECT_TRUE(enabled(frame, menuid::stopSync));

    const auto cancelAt = clock_type::now();
    command(frame, menuid::stopSync);
    EXPECT_TRUE(pumpUntil([] { return !svcsync->busy(); }, cPromptly))
        << "the round still ran " << _seconds(clock_type::now() - cancelAt) << " s after Cancel: "
        << svcsync->statusString();
    EXPECT_EQ(svcsync->status(), zuzedozav::status_interrupted) << svcsync->statusString();
    EXPECT_TRUE(svcsync->running()) << "Cancel ends the round, not the thread";

    // The stall was armed once: the next round runs to its end.
    command(frame, menuid::sync);
    EXPECT_TRUE(pumpUntil([] { return svcsync->status() == zuzedozav::status_completed; }, 30s))
        << svcsync->statusString();
    EXPECT_GT(db->getTypeCounts(zuzedozav::type::everything), 0u) << "the round stored the account";
    globals::deinit();
    globals::deinitService();
}

}  // namespace
}  // namespace shelltest
