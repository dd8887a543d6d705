// The worker pool and its tasks.
#include "taskmanager.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/thread.hpp>

#include "globals.h"
#include "velmora/log.h"

namespace comms {

namespace {

using work_t = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

// The handler that starts a task; its copy keeps the task alive until run.
struct wrapper_t {
    boost::shared_ptr<task_t> task;
    void operator()() const {
        try {
            task->onStart();
        } catch (const std::exception& e) {
            mainlog.error << "background task failed to start: " << e.what() << std::endl;
        }
    }
};

}  // namespace

// --- task_t ---

void task_t::_setinfo(taskmanager_t* pool, boost::shared_ptr<task_t> self) {
    mSelf = self;
    mPool = pool;
}

void task_t::markComplete() {
    if (mCompleted.exchange(true)) return;
    taskmanager_t* pool = mPool.exchange(nullptr);
    boost::shared_ptr<task_t> self = mSelf.lock();
    if (pool && self) pool->markComplete(self);
    // Last: the release may let the worker that runs this end.
    if (!mReleased.exchange(true)) mWork.reset();
}

void task_t::_cancel() {
    onCancel();
    mPool = nullptr;
    if (!mReleased.exchange(true)) mWork.reset();
}

void task_t::_throwIfNotStarted() const {
    if (!mPool)
        throw std::logic_error(
            "can't call function before task is started or after it has been completed or cancelled");
}

boost::shared_ptr<task_t> task_t::ptr() const {
    _throwIfNotStarted();
    return mSelf.lock();
}

velmora::comms::io_t task_t::io() const {
    _throwIfNotStarted();
    return mPool.load()->io();
}

// --- taskmanager_t ---

taskmanager_t::taskmanager_t() : taskmanager_t(boost::thread::hardware_concurrency()) {}

taskmanager_t::taskmanager_t(unsigned hardwareThreads) : mIo(true), mMaxThreads(2ul * hardwareThreads) {}

taskmanager_t::~taskmanager_t() {
    boost::lock_guard<boost::recursive_mutex> guard(mThreadLock);
    for (auto& t : mThreads)
        if (t->joinable()) t->detach();
}

void taskmanager_t::submit(boost::shared_ptr<task_t> task) {
    {
        boost::lock_guard<boost::recursive_mutex> guard(mTaskLock);
        mTasks.push_back(task);
        task->_setinfo(this, task);
        // The service now has work until the task ends: no worker can run
        // out of it between this and the dispatch.
        task->mWork = std::make_shared<work_t>(boost::asio::make_work_guard(mIo.ios()));
        // Queued, never run here: a submitting worker keeps its locks short.
        boost::asio::post(mIo.ios(), wrapper_t{task});
    }
    // A service that ran out of work before the guard above has stopped;
    // it needs a new worker whatever the count says.
    const bool restart = mIo.stopped();
    const unsigned long n = threads();
    if (!restart && !(n < mMinThreads || (n < tasks() && n < mMaxThreads))) return;
    if (restart) {
        mainlog.debug << "** resetting" << std::endl;
        mIo.reset();
    }
    boost::lock_guard<boost::recursive_mutex> guard(mThreadLock);
    mThreads.push_back(boost::make_shared<boost::thread>(&taskmanager_t::runThread, mIo));
}

unsigned long taskmanager_t::threads() const {
    boost::lock_guard<boost::recursive_mutex> guard(mThreadLock);
    removeCompletedThreads();
    return mThreads.size();
}

unsigned long taskmanager_t::tasks() const {
    boost::lock_guard<boost::recursive_mutex> guard(mTaskLock);
    return mTasks.size();
}

void taskmanager_t::markComplete(boost::shared_ptr<task_t> task) {
    boost::lock_guard<boost::recursive_mutex> guard(mTaskLock);
    for (auto it = mTasks.begin(); it != mTasks.end(); ++it)
        if (*it == task) {
            mTasks.erase(it);
            return;
        }
}

void taskmanager_t::stop(int seconds) {
    mIo.stop();
    const auto begun = std::chrono::steady_clock::now();
    boost::lock_guard<boost::recursive_mutex> guard(mThreadLock);
    for (;;) {
        removeCompletedThreads();
        if (mThreads.empty()) break;
        if (seconds > 0 && std::chrono::steady_clock::now() > begun + std::chrono::seconds(seconds)) {
            mainlog.warning << mThreads.size() << " worker threads still running at stop" << std::endl;
            for (auto& t : mThreads) t->interrupt();
            break;
        }
        boost::this_thread::sleep_for(boost::chrono::milliseconds(100));
    }
    std::vector<boost::shared_ptr<task_t>> left;
    {
        boost::lock_guard<boost::recursive_mutex> tasksGuard(mTaskLock);
        left.swap(mTasks);
    }
    for (auto& task : left)
        if (!task->isComplete()) task->_cancel();
}

void taskmanager_t::removeCompletedThreads() const {
    boost::lock_guard<boost::recursive_mutex> guard(mThreadLock);
    if (mThreads.empty()) return;
    mainlog.debug << "** removing" << std::endl;
    for (auto it = mThreads.begin(); it != mThreads.end();)
        it = thread_completed(*it) ? mThreads.erase(it) : it + 1;
}

bool taskmanager_t::thread_completed(boost::shared_ptr<boost::thread> thread) {
    return thread->try_join_for(boost::chrono::milliseconds(0));
}

void taskmanager_t::runThread(velmora::comms::io_t io) {
    // A handler that lets an exception out is logged; the worker goes on.
    for (;;) {
        try {
            io.run();
            return;
        } catch (const boost::thread_interrupted&) {
            return;
        } catch (const std::exception& e) {
            mainlog.error << "exception in a worker thread: " << e.what() << std::endl;
        }
    }
}

}  // namespace comms
