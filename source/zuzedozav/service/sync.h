// zuzedozav::thread::_baseclass_t and zuzedozav::thread::sync: the one
// background thread that keeps the local copy of the account in step with
// the service, the global `svcsync`. The base holds the thread, its waiting,
// the triggers (at once, or after a delay counted down on `tick10`), the
// status with its status-bar text and the error text; sync supplies the
// round: theme upkeep when due, the user information when due (every six
// hours, a schedule kept by the object across restarted loops), then the
// service client's round with new change records held until it ends.
//
// Thread-safety: start, stop, interrupt, trigger, delayedTrigger and the
// readers may be called from any thread (the GUI thread in the program);
// _onTick runs on whichever thread fires `tick10`. The worker fires
// syncStatusChanged, dataChanged and userInfoUpdated on itself: receivers
// post to their windows. The object must outlive its thread: the
// destructor of sync stops it.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>
#include <boost/scoped_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "velmora/anystring.h"
#include "velmora/u8string.h"
#include "zuzedozav/status.h"

class wxString;

namespace zuzedozav {
namespace thread {

class _baseclass_t {
public:
    _baseclass_t();
    // The derived class stops the thread before its own parts go.
    virtual ~_baseclass_t();
    _baseclass_t(const _baseclass_t&) = delete;
    _baseclass_t& operator=(const _baseclass_t&) = delete;

    // False when a thread was running already.
    bool start();
    // Ends the thread and waits for it; false when none was running. The
    // exchange under way is aborted, so the wait is short.
    bool stop();
    // Interrupts the current wait or step, aborting the exchange under way:
    // the loop starts again with the interval's wait (status 10), or the
    // thread ends when stop asked.
    void interrupt();
    // Wakes the thread at once; a pending delayed trigger is cancelled.
    void trigger();
    // Wakes the thread after `seconds`; a longer pending delay wins.
    void delayedTrigger(unsigned long seconds);
    // The `tick10` slot of a pending delayed trigger.
    void _onTick();

    bool running() const;
    // True while a request or round runs (status 5 to 9); throws
    // std::logic_error for a status above 11.
    bool busy() const;
    status_t status() const;
    // Stores the status and adds to the item total, firing
    // syncStatusChanged, unless nothing would change.
    void _status(status_t status, int add = 0);
    // The status bar's text for the current status.
    wxString statusString() const;
    // An empty text clears the error text.
    void error(const velmora::anystring_t& text);
    boost::optional<velmora::u8string> error() const;
    // Local wall-clock time, to the second, of the last successful sync step.
    boost::posix_time::ptime lastSyncTime() const;
    int itemTotal() const;

    // The thread body.
    void operator()();
    // The waiting loop with its rounds; returns or throws to end.
    virtual void dowork(bool first) = 0;

protected:
    // Ends the exchanges the thread has under way at once; with `hold`, also
    // every one it starts until _releaseCalls. Called by stop (hold) and
    // interrupt, on their thread. The base has none.
    virtual void _abortCalls(bool hold);
    virtual void _releaseCalls();
    // The wait of one pass: returns when `wait` has passed or a trigger
    // arrived (at once when one arrived before); a zero wait lasts until a
    // trigger. An interruption point before and after.
    void _wait(std::chrono::milliseconds wait, bool first);
    void _lastSyncTime(const boost::posix_time::ptime& at);
    void _itemTotal(int total);

    std::atomic<bool> mUserInfoObtained{false};

private:
    // Disconnects the tick and sets the triggered flag; mTickLock is held.
    void _triggerLocked();

    std::atomic<bool> mRunning{false};
    std::atomic<bool> mStopping{false};

    // mWaitLock guards mTriggered and the waiting on mWaitCondition.
    boost::mutex mWaitLock;
    boost::condition_variable mWaitCondition;
    bool mTriggered = false;

    // mInfoLock guards mLastSyncTime and mError (short reads and writes).
    mutable std::mutex mInfoLock;
    boost::posix_time::ptime mLastSyncTime;
    boost::optional<velmora::u8string> mError;

    std::atomic<int> mItemTotal{0};
    std::atomic<int> mStatus{status_none};

    // mTickLock guards mTick and mCountdown; taken before mWaitLock.
    std::mutex mTickLock;
    boost::signals2::connection mTick;
    unsigned long mCountdown = 0;

    // mStartStopLock guards start, stop and mThread; the worker never takes it.
    mutable boost::recursive_mutex mStartStopLock;
    boost::thread mThread;
};

class sync : public _baseclass_t {
public:
    // How long the waits last: the first one after start, and the one
    // between rounds (unset: the settings' interval, 120 minutes without
    // settings).
    struct timing_t {
        std::chrono::milliseconds initial{std::chrono::seconds(10)};
        boost::optional<std::chrono::milliseconds> interval;
    };

    sync();
    explicit sync(timing_t timing);
    // Status 11, then stop, then no more ticks.
    ~sync() override;

    void dowork(bool first) override;

protected:
    // The service client's calls.
    void _abortCalls(bool hold) override;
    void _releaseCalls() override;

private:
    // The theme upkeep of a round; `check` is the loop's theme check (1:
    // the cache was found complete).
    void _themeUpkeep(long long& check);
    std::chrono::milliseconds _interval() const;

    const timing_t mTiming;
    // The next user-information time, kept across restarted loops; written
    // by the worker only.
    boost::optional<std::chrono::system_clock::time_point> mNextUserInfo;
};

}  // namespace thread
}  // namespace zuzedozav

// The program's sync thread, made by globals::init and ended by
// globals::deinit (program.cpp); the set-up rules are globals.h's.
extern boost::scoped_ptr<zuzedozav::thread::sync> svcsync;
