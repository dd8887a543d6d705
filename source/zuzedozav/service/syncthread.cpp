// The sync thread: waiting, triggers, status and the round.
#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <string>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/thread/locks.hpp>
#include <wx/intl.h>
#include <wx/string.h>

#include "config.h"
#include "globals.h"
#include "localdb.h"
#include "signals.h"
#include "velmora/comms/connector.h"
#include "velmora/log.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/service/zuzedozav.h"

namespace zuzedozav {
namespace thread {

namespace {

// The lookup goes by the UTF-8 source text; a text with no catalogue entry comes back unchanged,
// so every message is still readable untranslated.
wxString _tr(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }

wxString _wx(const velmora::u8string& text) { return wxString::FromUTF8(text.string().c_str()); }

// Counted from the end of a successful request; a failed one leaves the schedule alone, so the
// next pass tries again.
constexpr auto cUserInfoPeriod = std::chrono::hours(6);
// Seconds from going online to the round, as from a queued change to its round.
constexpr unsigned long cChangeDelay = 5;

}  // namespace

_baseclass_t::_baseclass_t() = default;

// Taking mTickLock lets a countdown step that is already under way finish before the connection
// goes.
_baseclass_t::~_baseclass_t() {
    std::lock_guard<std::mutex> lock(mTickLock);
    mTick.disconnect();
}

bool _baseclass_t::start() {
    boost::lock_guard<boost::recursive_mutex> guard(mStartStopLock);
    if (mRunning) return false;
    mStopping = false;
    // Set before the thread exists: the worker clears the flag itself when it ends, so setting it
    // afterwards could overwrite a quick worker's false and leave it stuck at true.
    mRunning = true;
    // The previous thread ended by itself.
    if (mThread.joinable()) mThread.join();
    mThread = boost::thread([this] { (*this)(); });
    return true;
}

// Not for the worker itself, for instance from a syncStatusChanged slot: it would be joining its
// own thread. mStartStopLock is held across the join, so a concurrent start waits until the old
// thread is gone.
bool _baseclass_t::stop() {
    boost::lock_guard<boost::recursive_mutex> guard(mStartStopLock);
    if (!mRunning) {
        // It may have ended by itself: nothing more to wait for.
        if (mThread.joinable()) mThread.join();
        return false;
    }
    // Must come before the interruption: operator() reads this flag when it catches the
    // interruption, and would otherwise start the loop again while the join waits.
    mStopping = true;
    mThread.interrupt();
    // A call under way would hold the join up to its time limit: it ends
    // now, and so does any the thread starts before it sees the interruption.
    _abortCalls(true);
    mThread.join();
    // Only after the join, since a worker still running could start a new exchange once calls are
    // released.
    _releaseCalls();
    mRunning = false;
    mStopping = false;
    return true;
}

void _baseclass_t::interrupt() {
    boost::lock_guard<boost::recursive_mutex> guard(mStartStopLock);
    if (!mRunning) return;
    // The request stays pending until the worker reaches an interruption point, such as a
    // condition wait. With mStopping false, operator() then calls dowork(false), so the initial
    // wait is not repeated.
    mThread.interrupt();
    _abortCalls(false);
}

void _baseclass_t::_abortCalls(bool) {}

void _baseclass_t::_releaseCalls() {}

// The flag is set under mWaitLock, so a trigger cannot slip between the worker's check of it and
// its wait. It stays set while a round runs: several triggers in that time lead to one further
// pass, which starts without waiting.
void _baseclass_t::_triggerLocked() {
    mTick.disconnect();
    mCountdown = 0;
    boost::lock_guard<boost::mutex> wait(mWaitLock);
    mTriggered = true;
    mWaitCondition.notify_one();
}

void _baseclass_t::trigger() {
    std::lock_guard<std::mutex> lock(mTickLock);
    _triggerLocked();
}

void _baseclass_t::delayedTrigger(unsigned long seconds) {
    std::lock_guard<std::mutex> lock(mTickLock);
    // One connection at most may count down; a second one would make the delay run twice as fast.
    mTick.disconnect();
    // Counted in ticks, ten to the second. A delay of 5 gives 50: with 30 ticks left the count
    // goes up to 50, with 80 left it stays at 80. Zero seconds fires at once only when nothing is
    // left to count.
    mCountdown = std::max(mCountdown, seconds * 10);
    if (mCountdown == 0) {
        _triggerLocked();
        return;
    }
    mTick = tick10.connect([this] { _onTick(); });
}

void _baseclass_t::_onTick() {
    std::lock_guard<std::mutex> lock(mTickLock);
    // A tick already on its way when the connection went.
    if (!mTick.connected()) return;
    // The trigger comes on the tick after the count reaches zero: a count of 50 is used up by 50
    // ticks and the 51st wakes the thread.
    if (mCountdown != 0) {
        --mCountdown;
        return;
    }
    _triggerLocked();
}

bool _baseclass_t::running() const { return mRunning; }

bool _baseclass_t::busy() const {
    const int s = mStatus;
    if (s > status_shuttingdown || s < 0) throw std::logic_error("internal logic error in sync::busy");
    // Rests on the numeric order of status_t: the working states must stay contiguous from
    // status_userinfo to status_themes, and status_shuttingdown must stay the highest value.
    return s >= status_userinfo && s <= status_themes;
}

status_t _baseclass_t::status() const { return static_cast<status_t>(mStatus.load()); }

void _baseclass_t::_status(status_t status, int add) {
    if (status == mStatus && add == 0) return;
    // Total and status are stored before the signal, so a slot that calls statusString sees the
    // new values. Two reports of status_downloading with 20 items each fire twice and show 20,
    // then 40.
    mItemTotal += add;
    mStatus = status;
    syncStatusChanged();
}

wxString _baseclass_t::statusString() const {
    switch (mStatus.load()) {
    case status_none:
        return wxString();
    case status_error: {
        const boost::optional<velmora::u8string> e = error();
        return _tr("Error in sync thread: ") + (e ? _wx(*e) : wxString("no error information"));
    }
    case status_offline:
        return _tr("Offline, sync skipped");
    case status_noauth:
        return _tr("No authorization token, skipping sync");
    case status_completed: {
        wxString text = _tr("Sync completed");
        const boost::posix_time::ptime at = lastSyncTime();
        // The time is unset until a round has succeeded; the text then goes without it.
        if (!at.is_not_a_date_time())
            text += wxString(" at ") +
                    wxString::FromUTF8(boost::posix_time::to_simple_string(at.time_of_day()).c_str());
        return text;
    }
    case status_userinfo:
        return _tr("Updating user information...");
    case status_syncing:
        return _tr("Checking Zuzedozav for updated data...");
    case status_downloading:
        return _tr("Downloaded ") + wxString::Format("%d", mItemTotal.load()) + _tr(" items...");
    case status_storing:
        return _tr("Storing new and updated data...");
    case status_themes:
        return _tr("Updating theme information...");
    case status_interrupted:
        return _tr("Sync interrupted");
    case status_shuttingdown:
        return _tr("Shutting down, please stand by...");
    default:
        return _tr("internal logic error in sync::statusString");
    }
}

void _baseclass_t::error(const velmora::anystring_t& text) {
    std::lock_guard<std::mutex> lock(mInfoLock);
    if (text->empty())
        mError.reset();
    else
        mError = *text;
}

boost::optional<velmora::u8string> _baseclass_t::error() const {
    std::lock_guard<std::mutex> lock(mInfoLock);
    return mError;
}

boost::posix_time::ptime _baseclass_t::lastSyncTime() const {
    std::lock_guard<std::mutex> lock(mInfoLock);
    return mLastSyncTime;
}

void _baseclass_t::_lastSyncTime(const boost::posix_time::ptime& at) {
    std::lock_guard<std::mutex> lock(mInfoLock);
    mLastSyncTime = at;
}

int _baseclass_t::itemTotal() const { return mItemTotal; }

void _baseclass_t::_itemTotal(int total) { mItemTotal = total; }

// Runs dowork until it ends. An interruption without a stop starts it afresh, which also resets
// its local theme check and reconnects its online slot. Other standard exceptions end the thread,
// and start can then launch a new one. boost::thread_interrupted does not derive from
// std::exception, hence its own handler.
void _baseclass_t::operator()() {
    bool first = true;
    for (;;) {
        try {
            dowork(first);
            break;
        } catch (const boost::thread_interrupted&) {
            mainlog.info << "Sync thread interrupted" << std::endl;
            if (mStopping) break;
            _status(status_interrupted);
            first = false;
        } catch (const std::exception& e) {
            mainlog.error << "Exception in sync thread: " << e.what() << std::endl;
            // Stored before the status, because the signal fired by _status may lead a slot
            // straight to statusString, which reads this text.
            error(std::string(e.what()));
            _status(status_error);
            break;
        }
    }
    mainlog.info << "Exiting sync thread" << std::endl;
    mRunning = false;
}

void _baseclass_t::_wait(std::chrono::milliseconds wait, bool first) {
    {
        boost::unique_lock<boost::mutex> lock(mWaitLock);
        if (mTriggered) {
            mainlog.debug << "Sync thread not waiting, was previously triggered" << std::endl;
        } else {
            mainlog.debug << "Sync thread waiting for "
                          << std::chrono::duration_cast<std::chrono::seconds>(wait).count() << " seconds"
                          << (first ? " (initial)" : "") << " or until triggered" << std::endl;
            if (wait.count() <= 0) {
                while (!mTriggered) mWaitCondition.wait(lock);
            } else {
                // A fixed deadline on the steady clock: spurious wake-ups go round the loop
                // without lengthening the wait, and changes to the system time do not affect it.
                const auto deadline =
                    boost::chrono::steady_clock::now() + boost::chrono::milliseconds(wait.count());
                while (!mTriggered)
                    if (mWaitCondition.wait_until(lock, deadline) == boost::cv_status::timeout) break;
            }
        }
        // Uses up the trigger, whether it came before or during the wait, so it accounts for one
        // pass only.
        mTriggered = false;
    }
    // When the trigger was already set, the condition wait is never reached; a pending
    // interruption takes effect here instead.
    boost::this_thread::interruption_point();
}

// --- the round ---

sync::sync() : sync(timing_t()) {}

sync::sync(timing_t timing) : mTiming(timing) {}

// The stop belongs here and not in the base destructor: the worker runs sync's dowork and uses its
// members, and stop needs sync's _abortCalls. The client's hooks capture this object, so they are
// replaced by empty ones once the worker has ended.
sync::~sync() {
    _status(status_shuttingdown);
    stop();
    if (svc) svc->syncThread({});
}

void sync::_abortCalls(bool hold) {
    if (svc) svc->abortCalls(hold);
}

void sync::_releaseCalls() {
    if (svc) svc->releaseCalls();
}

// Read anew for each wait, so a changed setting counts from the next wait on, not for the one
// already running.
std::chrono::milliseconds sync::_interval() const {
    if (mTiming.interval) return *mTiming.interval;
    if (!cfg) return std::chrono::minutes(120);
    return std::chrono::seconds(cfg->timeBetweenUpdates().inSeconds());
}

void sync::_themeUpkeep(long long& check) {
    const long long now = static_cast<long long>(std::time(nullptr));
    if (mainlog.enabled(velmora::loglevel::debug))
        mainlog.debug << "themeCompleteCheck is " << check << ", time is " << now << std::endl;
    // `check` holds 0 at loop start, 1 once the cache is complete, otherwise the time of the last
    // incomplete check. With 1000 stored, a pass at 1300 returns and one at 1301 goes on. The 1
    // needs its own test, as it would pass for a very old time.
    if (!svc || !db || !velmora::comms::is_online() || !svc->authorized() || check == 1 || now <= check + 300)
        return;
    const long long last = db->lastThemeUpdate();
    if (mainlog.enabled(velmora::loglevel::debug)) mainlog.debug << "  lastThemeUpdate was " << last << std::endl;
    // More than seven days in seconds. This branch leaves `check` alone, so a failed update is
    // tried again on the next pass that gets this far.
    if (now > last + 604800) {
        const status_t before = status();
        _status(status_themes);
        const bool received = svc->updateThemeCaches();
        _status(before);
        if (received) {
            mainlog.debug << "  theme update complete?" << std::endl;
            dataChanged();
        }
    } else if (svc->themeCacheComplete(false)) {
        mainlog.debug << "  setting themeCompleteCheck" << std::endl;
        check = 1;
    } else {
        mainlog.debug << "  no need to update themes" << std::endl;
        check = now;
    }
}

void sync::dowork(bool first) {
    if (svc) {
        zuzedozav_t::syncthread_t hooks;
        hooks.status = [this](status_t s, int add) { _status(s, add); };
        hooks.delayedTrigger = [this](unsigned long seconds) { delayedTrigger(seconds); };
        hooks.interruptionPoint = [] { boost::this_thread::interruption_point(); };
        svc->syncThread(std::move(hooks));
    }
    // Changes made offline triggered rounds that were skipped: going online
    // sends them soon rather than on the schedule. Connected for as long as
    // the loop runs; a switch before it connects still finds the first wait.
    const boost::signals2::scoped_connection online(onlineChanged.connect([this] {
        // Runs on the thread that fires onlineChanged, not on the worker, so it only looks at the
        // queue and leaves the sending to a round.
        if (!velmora::comms::is_online() || !db) return;
        try {
            if (db->nextChange() == 0) return;
        } catch (const std::exception& e) {
            // The switch itself must not fail: the schedule sends them later.
            mainlog.error << "change queue unreadable on going online: " << e.what() << std::endl;
            return;
        }
        mainlog.debug << "sync thread triggered (on five-second delay) due to going online with changes queued"
                      << std::endl;
        // Each further switch within the delay puts the count back to at least 50 ticks, so a
        // flickering connection leads to one round after it settles.
        delayedTrigger(cChangeDelay);
    }));
    long long themeCheck = 0;
    for (;;) {
        _wait(first ? mTiming.initial : _interval(), first);
        _themeUpkeep(themeCheck);
        boost::this_thread::interruption_point();
        first = false;

        if (svc && velmora::comms::is_online() && svc->authorized()) {
            const auto nowUtc = std::chrono::system_clock::now();
            // After a success at 08:00 the first pass later than 14:00 asks again. If that refresh
            // fails, the flag stays true and the round below still runs; until a first success, no
            // round runs at all.
            if (!mUserInfoObtained || (mNextUserInfo && nowUtc > *mNextUserInfo)) {
                _status(status_userinfo);
                status_t reported = status_none;
                std::string errorText;
                if (svc->_requestUserInfo(&reported, errorText)) {
                    mNextUserInfo = std::chrono::system_clock::now() + cUserInfoPeriod;
                    mUserInfoObtained = true;
                    userInfoUpdated();
                } else {
                    error(errorText);
                }
                boost::this_thread::interruption_point();
                _status(reported);
            }
            boost::this_thread::interruption_point();
            if (mUserInfoObtained) {
                _status(status_syncing);
                // The client's hook adds to this total during the round, so each round counts from
                // zero.
                _itemTotal(0);
                status_t reported = status_none;
                std::string errorText;
                // The round holds new change records and lets them go however it ends.
                if (svc->round(&reported, errorText)) {
                    // Set before the reported status goes out, so that the completed text already
                    // shows this round's time.
                    _lastSyncTime(boost::posix_time::second_clock::local_time());
                } else {
                    // A round that Cancel cut short is interrupted, not failed:
                    // the aborted call's error is no error of the round's.
                    boost::this_thread::interruption_point();
                    error(errorText);
                }
                _status(reported);
            }
        } else {
            _status(velmora::comms::is_online() ? status_noauth : status_offline);
        }
        boost::this_thread::interruption_point();
    }
}

}  // namespace thread
}  // namespace zuzedozav
