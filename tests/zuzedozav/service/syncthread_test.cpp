// The sync thread: the waits and triggers of the base class through a probe
// whose round only records itself (tick10 fired by the test), the status
// texts as one table, and the real thread's rounds against the stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/optional/optional_io.hpp>
#include <wx/string.h>

#include "config.h"
#include "../../core/eventually.h"
#include "constants.h"
#include "globals.h"
#include "localdb.h"
#include "signals.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/comms/connector.h"
#include "velmora/json.h"
#include "zuzedozav/change.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/uuid.h"
#include "zuzedozav/service/zuzedozav.h"

namespace coretest {
namespace {

using namespace std::chrono_literals;

// Records each pass: whether it was the first, and how long its wait was.
class probe_t : public zuzedozav::thread::_baseclass_t {
public:
    // The first pass waits for the initial time and later ones for the interval, so a test that
    // gives two different values can tell from waits() which one was used.
    probe_t(std::chrono::milliseconds initial, std::chrono::milliseconds interval)
        : mInitial(initial), mInterval(interval) {}
    // The thread has to be stopped here: dowork uses the lock, the condition variable and the
    // vectors below, which are gone by the time the base class destructor runs.
    ~probe_t() override { stop(); }

    // The loop has no exit of its own. It ends only through an exception, either one leaving _wait
    // or the one that mThrow asks for, and the base class then decides what becomes of the thread.
    void dowork(bool first) override {
        for (;;) {
            const std::chrono::milliseconds wait = first ? mInitial : mInterval;
            {
                // The wait is recorded before it begins, so a test can poll waits() to learn that
                // the thread has got this far. The lock is released before _wait, or the accessors
                // would block for the whole wait.
                std::lock_guard<std::mutex> lock(mLock);
                mWaits.push_back(wait);
            }
            _wait(wait, first);
            {
                std::lock_guard<std::mutex> lock(mLock);
                mPasses.push_back(first);
                // The pass is already recorded when this throws, but notify_all is skipped, so a
                // test expecting the exception polls running() instead of calling passes().
                if (mThrow) throw std::runtime_error("boom");
            }
            mChanged.notify_all();
            first = false;
        }
    }

    // Waits (bounded) until `count` passes have been made.
    bool passes(std::size_t count, std::chrono::milliseconds limit = 5s) {
        // The count includes passes already made, so a pass that finished before this call is not
        // missed. A false result means the limit ran out; tests use that with a short limit to
        // show that no further pass came.
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, limit, [&] { return mPasses.size() >= count; });
    }
    std::size_t passCount() {
        std::lock_guard<std::mutex> lock(mLock);
        return mPasses.size();
    }
    std::vector<bool> firsts() {
        // Returns a copy made under the lock, since the thread may be appending to the vector at
        // the same time.
        std::lock_guard<std::mutex> lock(mLock);
        return mPasses;
    }
    // The waits begun so far.
    std::vector<std::chrono::milliseconds> waits() {
        // A wait still in progress is included, so while the thread waits this holds one entry
        // more than there are finished passes, as long as no wait was cut off.
        std::lock_guard<std::mutex> lock(mLock);
        return mWaits;
    }
    void throwNext() {
        std::lock_guard<std::mutex> lock(mLock);
        // Nothing clears the flag, so later passes throw too, including those of a thread started
        // again.
        mThrow = true;
    }
    void lastSync(const boost::posix_time::ptime& at) { _lastSyncTime(at); }

private:
    const std::chrono::milliseconds mInitial, mInterval;
    std::mutex mLock;  // guards mPasses, mWaits and mThrow
    // Signalled after a pass only, not when a wait is recorded; that is why tests poll waits()
    // with eventually.
    std::condition_variable mChanged;
    // One entry per pass, holding its `first` value. Neither vector is cleared by a restart, so
    // indexes run on across threads.
    std::vector<bool> mPasses;
    std::vector<std::chrono::milliseconds> mWaits;
    bool mThrow = false;
};

// Stands in for the clock: ten ticks make up one second of a delayed trigger, however fast they
// are fired.
void ticks(int n) {
    for (int i = 0; i < n; ++i) tick10();
}

TEST(ThreadsSync, ATriggerEndsALongWaitAndOneBeforeTheWaitSkipsIt) {
    probe_t probe(60s, 60s);
    probe.trigger();  // before start: the first wait does not wait
    ASSERT_TRUE(probe.start());
    EXPECT_FALSE(probe.start());
    ASSERT_TRUE(probe.passes(1));
    EXPECT_EQ(probe.firsts(), std::vector<bool>{true});
    // It makes no difference whether the second wait has begun yet, because a trigger that comes
    // before a wait skips it.
    probe.trigger();
    ASSERT_TRUE(probe.passes(2));
    EXPECT_EQ(probe.firsts(), (std::vector<bool>{true, false}));
    // The third wait may or may not be recorded by now. Both times are 60s, so the last entry is
    // the same either way.
    EXPECT_EQ(probe.waits().back(), 60s);
    EXPECT_TRUE(probe.stop());
    EXPECT_FALSE(probe.stop());
    EXPECT_FALSE(probe.running());
}

TEST(ThreadsSync, ADelayedTriggerFiresOnTheTickAfterItsCountdown) {
    probe_t probe(60s, 60s);
    ASSERT_TRUE(probe.start());
    ASSERT_TRUE(eventually([&] { return probe.waits().size() == 1; }));

    probe.delayedTrigger(1);
    // A delay of 1 counts down over ten ticks and fires on the one after them, so these ten must
    // not be enough.
    ticks(10);
    EXPECT_FALSE(probe.passes(1, 200ms));
    ticks(1);  // the 11th
    ASSERT_TRUE(probe.passes(1));

    // A pending longer delay wins over a shorter new one.
    probe.delayedTrigger(2);
    probe.delayedTrigger(1);
    // The pending delay of 2 needs 21 ticks. Had the shorter one replaced it, the pass would have
    // come on the 11th of these 20.
    ticks(20);
    EXPECT_FALSE(probe.passes(2, 200ms));
    ticks(1);
    ASSERT_TRUE(probe.passes(2));

    // Zero triggers at once; a trigger cancels a pending delay.
    probe.delayedTrigger(0);
    ASSERT_TRUE(probe.passes(3));
    probe.delayedTrigger(1);
    probe.trigger();
    ASSERT_TRUE(probe.passes(4));
    // Well past the 11 ticks that the cancelled delay would have needed.
    ticks(30);
    EXPECT_FALSE(probe.passes(5, 200ms));
    // With no delay pending, nothing may stay connected to the tick signal.
    EXPECT_EQ(tick10.num_slots(), 0u);
}

TEST(ThreadsSync, AnIntervalOfZeroWaitsOnlyForATrigger) {
    probe_t probe(10ms, 0ms);
    ASSERT_TRUE(probe.start());
    ASSERT_TRUE(probe.passes(1));  // the initial wait ran out
    // An interval of zero means no time limit, not a wait that ends at once; otherwise the loop
    // would spin and the second pass would come immediately.
    EXPECT_FALSE(probe.passes(2, 300ms));
    probe.trigger();
    ASSERT_TRUE(probe.passes(2));
}

TEST(ThreadsSync, InterruptRestartsWithTheIntervalAndStartBeginsWithTheInitialWait) {
    probe_t probe(60s, 50s);
    ASSERT_TRUE(probe.start());
    ASSERT_TRUE(eventually([&] { return probe.waits().size() == 1; }));
    probe.interrupt();
    // The second wait shows that the interrupt has been dealt with, so the status can be read
    // without racing the thread.
    ASSERT_TRUE(eventually([&] { return probe.waits().size() == 2; }));
    EXPECT_EQ(probe.status(), zuzedozav::status_interrupted);
    EXPECT_EQ(probe.statusString(), wxString("Sync interrupted"));
    EXPECT_EQ(probe.waits()[1], 50s);
    EXPECT_TRUE(probe.running());

    ASSERT_TRUE(probe.stop());
    ASSERT_TRUE(probe.start());
    ASSERT_TRUE(eventually([&] { return probe.waits().size() == 3; }));
    // Index 2 is the new thread's first wait, since the two from before the stop are still
    // recorded.
    EXPECT_EQ(probe.waits()[2], 60s);
}

TEST(ThreadsSync, AnExceptionEndsTheThreadWithItsText) {
    probe_t probe(10ms, 10ms);
    probe.throwNext();
    ASSERT_TRUE(probe.start());
    ASSERT_TRUE(eventually([&] { return !probe.running(); }));
    EXPECT_EQ(probe.status(), zuzedozav::status_error);
    EXPECT_EQ(probe.error(), boost::optional<velmora::u8string>(velmora::u8string("boom")));
    EXPECT_EQ(probe.statusString(), wxString("Error in sync thread: boom"));
    // Not running: stop says so, and start begins a new thread.
    EXPECT_FALSE(probe.stop());
    ASSERT_TRUE(probe.start());
    ASSERT_TRUE(eventually([&] { return !probe.running(); }));
}

TEST(ThreadsSync, EveryStatusHasItsTextAndBusyAnswer) {
    struct row_t {
        int status;
        // Passed on to _status, which adds it to the item total.
        int add;
        const char* text;
        int busy;  // 1 busy, 0 not, -1 throws
    } const rows[] = {
        {0, 0, "", 0},
        {1, 0, "Error in sync thread: no error information", 0},
        {2, 0, "Offline, sync skipped", 0},
        {3, 0, "No authorization token, skipping sync", 0},
        {4, 0, "Sync completed", 0},
        {5, 0, "Updating user information...", 1},
        {6, 0, "Checking Zuzedozav for updated data...", 1},
        {7, 25, "Downloaded 25 items...", 1},
        {8, 0, "Storing new and updated data...", 1},
        {9, 0, "Updating theme information...", 1},
        {10, 0, "Sync interrupted", 0},
        {11, 0, "Shutting down, please stand by...", 0},
        {12, 0, "internal logic error in sync::statusString", -1},
    };
    // Never started, so the statuses come from this test alone.
    probe_t probe(60s, 60s);
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.status);
        probe._status(static_cast<zuzedozav::status_t>(r.status), r.add);
        EXPECT_EQ(probe.statusString(), wxString::FromUTF8(r.text));
        if (r.busy < 0)
            EXPECT_THROW(probe.busy(), std::logic_error);
        else
            EXPECT_EQ(probe.busy(), r.busy == 1);
    }
    probe.lastSync(boost::posix_time::ptime(boost::gregorian::date(2026, 12, 15), boost::posix_time::time_duration(9, 5, 7)));
    probe._status(zuzedozav::status_completed);
    EXPECT_EQ(probe.statusString(), wxString("Sync completed at 09:05:07"));
    // The same status again changes nothing and fires nothing.
    int fired = 0;
    // Connected after the change to completed, so only the two calls below can count. The repeated
    // status fires nothing and the change to downloading fires once.
    auto c = syncStatusChanged.connect([&] { ++fired; });
    probe._status(zuzedozav::status_completed);
    probe._status(zuzedozav::status_downloading, 3);
    c.disconnect();
    EXPECT_EQ(fired, 1);
    // The total adds up over calls: 25 from the table's downloading row and 3 from here.
    EXPECT_EQ(probe.itemTotal(), 28);
    probe.error("");
    EXPECT_FALSE(probe.error());
}

// --- the real thread against the stand-in ---

class NetThreadsSync : public ::testing::Test {
protected:
    // Keeps the process off the desktop's real session bus by naming a socket that does not exist.
    // The last argument replaces a value already set.
    NetThreadsSync() { ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1); }
    // Takes things down in the reverse of the order start built them, the thread first because its
    // rounds may use the other objects. The service is null if start was never called.
    ~NetThreadsSync() override {
        thread.reset();
        svc.reset();
        cfg.reset();
        db.reset();
        if (service) globals::deinitService();
        velmora::comms::set_online(false);
    }

    // Builds the environment but leaves the thread unstarted, so a test can first go offline or
    // set up a fault. The order matters: the profile path is set before the database is made, and
    // the database exists before the configuration reads from it.
    void start(int items) {
        service = std::make_unique<testsupport::standin_t>(std::vector<std::string>{"--items", std::to_string(items)});
        ::setenv("BRINDLE_SERVICE", service->origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        velmora::comms::set_online(true);
        paths::userdata = (profile.path() / "profile").string();
        std::filesystem::create_directories(paths::userdata.string());
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(profile.path() / "profile" / "profile.cfg"));
        cfg->readDb();
        std::istringstream in(service->control("POST", "access-token"));
        velmora::json_t t(velmora::json::Null);
        in >> t;
        svc.reset(new zuzedozav_t(constants::oauthInfo,
                                  oauth::token_t(t["key"].asString().string(), t["secret"].asString().string())));
        svc->callTimeout(3s);
        zuzedozav::thread::sync::timing_t timing;
        // The first round comes almost at once, while the next is 60s away, beyond the 20s that a
        // single poll here may take.
        timing.initial = 10ms;
        timing.interval = 60s;
        thread = std::make_unique<zuzedozav::thread::sync>(timing);
    }
    // The recorded requests' paths.
    std::vector<std::string> paths() {
        // Tests that expect an empty list rely on these control calls not being recorded
        // themselves.
        std::istringstream in(service->control("GET", "requests"));
        velmora::json_t all(velmora::json::Null);
        in >> all;
        std::vector<std::string> out;
        for (const velmora::json_t& r : all["requests"]) out.push_back(r["path"].asString().string());
        return out;
    }

    testsupport::temp_dir_t profile;
    std::unique_ptr<testsupport::standin_t> service;
    std::unique_ptr<zuzedozav::thread::sync> thread;
};

TEST_F(NetThreadsSync, RoundsAskForTheUserInformationOnItsScheduleAcrossRestarts) {
    start(3);
    int userInfo = 0;
    // Declared after the counter, so it disconnects before the counter goes out of scope.
    boost::signals2::scoped_connection c = userInfoUpdated.connect([&] { ++userInfo; });
    ASSERT_TRUE(thread->start());
    ASSERT_TRUE(eventually([&] { return thread->status() == zuzedozav::status_completed && userInfo == 1; }, 20s));
    ASSERT_TRUE(eventually([&] { return !thread->lastSyncTime().is_not_a_date_time(); }));
    EXPECT_NE(thread->statusString().Find(" at "), wxNOT_FOUND);
    // Theme upkeep first, then the user information, then the download.
    std::vector<std::string> p = paths();
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[0], "/api/themes/notebooks");
    // The match is on the whole path, so the longer sync path is not mistaken for this one.
    const auto me = std::find(p.begin(), p.end(), "/api/users/me");
    EXPECT_NE(me, p.end());
    EXPECT_GT(std::find(p.begin(), p.end(), "/api/users/me/sync"), me);

    // Stopped and started again: the six-hour schedule still holds.
    ASSERT_TRUE(thread->stop());
    // Drops the first run's requests, so the checks below see only the second run.
    service->control("POST", "clear");
    ASSERT_TRUE(thread->start());
    ASSERT_TRUE(eventually([&] {
        for (const std::string& s : paths())
            if (s == "/api/users/me/sync") return true;
        return false;
    }, 20s));
    EXPECT_EQ(userInfo, 1);
    // Stopped before the last look, so the list of requests can no longer grow.
    ASSERT_TRUE(thread->stop());
    for (const std::string& s : paths()) EXPECT_NE(s, "/api/users/me");
}

TEST_F(NetThreadsSync, OfflineRoundsRequestNothing) {
    start(0);
    velmora::comms::set_online(false);
    ASSERT_TRUE(thread->start());
    ASSERT_TRUE(eventually([&] { return thread->status() == zuzedozav::status_offline; }));
    EXPECT_EQ(thread->statusString(), wxString("Offline, sync skipped"));
    thread->stop();
    EXPECT_TRUE(paths().empty());
}

// Changes made offline went with no round: going online brings one within
// the change delay; with nothing queued it waits for the schedule.
TEST_F(NetThreadsSync, GoingOnlineWithChangesQueuedSyncsWithinTheDelay) {
    start(0);
    velmora::comms::set_online(false);
    ASSERT_TRUE(thread->start());
    ASSERT_TRUE(eventually([&] { return thread->status() == zuzedozav::status_offline; }));
    // Counts the requests rather than looking for one, so a change sent twice would show.
    const auto sent = [&] {
        const std::vector<std::string> p = paths();
        return std::count(p.begin(), p.end(), std::string("/api/users/me/commands"));
    };

    zuzedozav_t::_online(true);
    ticks(60);
    // Rounds run on their own thread, so showing that none came takes real time as well as ticks.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(paths().empty()) << "nothing queued: no round before the schedule";
    zuzedozav_t::_online(false);

    {
        // The block ends the edit's life before the queue is examined.
        zuzedozav::change_t edit;
        edit.deleteBlock(zuzedozav::uuid_t("/UUID(11111111-2222-4333-8444-555555555555)/"));
    }
    ASSERT_NE(db->nextChange(), 0);
    ticks(60);  // the change's own round, skipped offline
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(thread->status(), zuzedozav::status_offline);
    ASSERT_TRUE(paths().empty());

    zuzedozav_t::_online(true);
    // The round must come after the 49th tick and by the 60th. A five-second delayed trigger would
    // fit: fifty ticks of countdown, then firing on the 51st.
    ticks(49);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sent(), 0) << "not before the delay";
    ticks(11);
    EXPECT_TRUE(eventually([&] { return sent() == 1; }, 20s)) << ::testing::PrintToString(paths());
    thread->stop();
}

// A change made while a round runs is queued at once and stays queued when
// stop ends the round.
TEST_F(NetThreadsSync, AStopDuringARoundKeepsTheRecordsMadeDuringIt) {
    start(60);
    // The five-second stall is longer than the 3s call timeout, and leaves ample time to make a
    // change and stop while the request hangs.
    service->fault("/api/users/me/sync", "stall", 1, "\"seconds\": 5");
    ASSERT_TRUE(thread->start());
    ASSERT_TRUE(eventually([&] { return thread->status() == zuzedozav::status_syncing; }, 20s));
    std::this_thread::sleep_for(200ms);  // inside the stalled page request
    {
        zuzedozav::change_t edit;
        edit.deleteBlock(zuzedozav::uuid_t("/UUID(11111111-2222-4333-8444-555555555555)/"));
    }
    // Read while the round is still running, which shows that the change did not wait for the
    // round to end.
    const long long key = db->nextChange();
    EXPECT_NE(key, 0);
    ASSERT_TRUE(thread->stop());
    // The same key proves that the record was neither removed nor replaced by a new one when the
    // round was cut short.
    EXPECT_EQ(db->nextChange(), key);
}

}  // namespace
}  // namespace coretest
