// The worker pool: its growth with the hardware count given, workers ending
// with the last task, many short tasks leaving the list, stop's time limit
// and cancellation, and the task's own checks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <boost/make_shared.hpp>

#include "taskmanager.h"
#include "eventually.h"

namespace coretest {
namespace {

using namespace std::chrono_literals;

// Shared by the tasks of one test: they wait until opened (bounded).
struct gate_t {
    std::mutex lock;  // guards open, started
    std::condition_variable changed;
    bool open = false;
    int started = 0;

    void release() {
        {
            std::lock_guard<std::mutex> l(lock);
            open = true;
        }
        changed.notify_all();
    }
    bool waitStarted(int n) {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, 10s, [&] { return started >= n; });
    }
};

class blocking_t : public comms::task_t {
public:
    explicit blocking_t(gate_t& gate) : mGate(gate) {}
    void onStart() override {
        {
            std::unique_lock<std::mutex> l(mGate.lock);
            ++mGate.started;
            mGate.changed.notify_all();
            mGate.changed.wait_for(l, 20s, [&] { return mGate.open; });
        }
        markComplete();
    }
    void onCancel() override { cancelled = true; }
    std::atomic<bool> cancelled{false};

private:
    gate_t& mGate;
};

class quick_t : public comms::task_t {
public:
    explicit quick_t(std::atomic<int>& runs) : mRuns(runs) {}
    void onStart() override {
        ++mRuns;
        markComplete();
    }

private:
    std::atomic<int>& mRuns;
};

TEST(ThreadsPool, GrowsToTheMinimumThenWithTheListUpToTwiceTheHardwareCount) {
    struct row_t {
        unsigned hardware;
        int submitted;
        unsigned long threads;
    } const rows[] = {{0, 6, 4}, {2, 6, 4}, {3, 8, 6}, {8, 6, 6}, {1, 1, 1}};
    for (const row_t& r : rows) {
        SCOPED_TRACE("hardware " + std::to_string(r.hardware) + ", tasks " + std::to_string(r.submitted));
        gate_t gate;
        comms::taskmanager_t pool(r.hardware);
        EXPECT_EQ(pool.maximumThreads(), 2ul * r.hardware);
        EXPECT_TRUE(pool.stopped());
        for (int i = 0; i < r.submitted; ++i) pool.submit(boost::make_shared<blocking_t>(gate));
        // Every thread the pool made is busy with one task.
        ASSERT_TRUE(gate.waitStarted(static_cast<int>(r.threads)));
        EXPECT_EQ(pool.threads(), r.threads);
        EXPECT_EQ(pool.tasks(), static_cast<unsigned long>(r.submitted));
        gate.release();
        // Idle: every task has left the list and no thread is left.
        EXPECT_TRUE(eventually([&] { return pool.tasks() == 0 && pool.stopped(); }));
        EXPECT_EQ(gate.started, r.submitted);
    }
}

TEST(ThreadsPool, AHundredShortTasksAllRunAndLeaveNothingBehind) {
    comms::taskmanager_t pool(2);
    std::atomic<int> runs{0};
    for (int i = 0; i < 100; ++i) {
        pool.submit(boost::make_shared<quick_t>(runs));
        if (i == 50) {
            ASSERT_TRUE(eventually([&] { return pool.stopped(); }));  // then a fresh start
        }
    }
    ASSERT_TRUE(eventually([&] { return runs == 100 && pool.tasks() == 0 && pool.stopped(); }));
}

TEST(ThreadsPool, StopInterruptsAfterItsLimitAndCancelsWhatIsLeft) {
    gate_t gate;
    comms::taskmanager_t pool(2);
    auto busy = boost::make_shared<blocking_t>(gate);
    pool.submit(busy);
    ASSERT_TRUE(gate.waitStarted(1));
    const auto before = std::chrono::steady_clock::now();
    pool.stop(1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_TRUE(busy->cancelled);
    EXPECT_FALSE(busy->isComplete());
    EXPECT_EQ(pool.tasks(), 0u);
    EXPECT_THROW(busy->io(), std::logic_error);
    gate.release();
    // The service runs again for a later task.
    std::atomic<int> runs{0};
    pool.submit(boost::make_shared<quick_t>(runs));
    EXPECT_TRUE(eventually([&] { return runs == 1; }));
    pool.stop(0);
    EXPECT_TRUE(pool.stopped());
}

TEST(ThreadsPool, ATaskOutsideAPoolRefusesItsPoolCalls) {
    std::atomic<int> runs{0};
    auto task = boost::make_shared<quick_t>(runs);
    EXPECT_THROW(task->io(), std::logic_error);
    EXPECT_THROW(task->ptr(), std::logic_error);
    task->markComplete();  // harmless outside a pool
    EXPECT_TRUE(task->isComplete());
}

}  // namespace
}  // namespace coretest
