// Tracker beacons: remotes that tell whether their beacon lives, and signal
// remotes that fire only while it does.
#include <velmora/tracker.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(Tracker, RemotesFollowTheirBeacon) {
    tracker::remote_t unattached;
    EXPECT_FALSE(unattached.valid());

    auto beacon = std::make_unique<tracker::beacon_t>();
    tracker::remote_t remote(*beacon);
    tracker::remote_t copy(remote);
    tracker::remote_t assigned;
    assigned = copy;
    EXPECT_TRUE(remote.valid());
    EXPECT_TRUE(copy.valid());
    EXPECT_TRUE(assigned.valid());

    beacon.reset();
    EXPECT_FALSE(remote.valid());
    EXPECT_FALSE(copy.valid());
    EXPECT_FALSE(assigned.valid());

    // Attached to a new beacon, valid again while it lives.
    tracker::beacon_t next;
    remote = next;
    EXPECT_TRUE(remote.valid());
    EXPECT_FALSE(copy.valid());
}

TEST(Tracker, SignalRemotesFireOnlyWhileTheBeaconLives) {
    tracker::signalremote_t unattached;
    unattached.sendsignal();  // nothing to fire
    EXPECT_FALSE(unattached.valid());

    int calls = 0;
    auto beacon = std::make_unique<tracker::signalbeacon_t>();
    tracker::signalremote_t remote(*beacon);
    remote.sendsignal();  // no handler connected yet
    beacon->signal().connect([&] { ++calls; });
    tracker::signalremote_t copy = remote;
    remote.sendsignal();
    copy.sendsignal();
    EXPECT_EQ(calls, 2);

    beacon.reset();
    remote.sendsignal();
    copy.sendsignal();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(copy.valid());
}

TEST(Tracker, SignalSurvivesItsBeaconDuringTheCall) {
    auto beacon = std::make_unique<tracker::signalbeacon_t>();
    tracker::signalremote_t remote(*beacon);
    int after = 0;
    beacon->signal().connect([&] {
        beacon.reset();  // the window closes while it is told
        after = remote.valid() ? 1 : 10;  // the signal still exists
    });
    beacon->signal().connect([&] { ++after; });
    remote.sendsignal();
    // Both handlers ran although the beacon went in the first.
    EXPECT_EQ(after, 2);
    EXPECT_FALSE(remote.valid());
}

TEST(ThreadsTracker, RemotesFireOnOtherThreadsWhileTheOwnerLetsGo) {
    for (int round = 0; round < 20; ++round) {
        auto beacon = std::make_unique<tracker::signalbeacon_t>();
        std::atomic<int> calls{0};
        beacon->signal().connect([&] { ++calls; });
        tracker::signalremote_t const remote(*beacon);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([remote, &go] {
                while (!go) std::this_thread::yield();
                for (int i = 0; i < 200; ++i) remote.sendsignal();
            });
        }
        go = true;
        beacon.reset();
        for (auto& t : threads) t.join();
        EXPECT_LE(calls.load(), 800);
        EXPECT_FALSE(remote.valid());
    }
}
