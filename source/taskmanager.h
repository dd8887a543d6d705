// comms::taskmanager_t: the pool of worker threads that run background work
// (the downloads) on one I/O service, the global `taskmanager`; and
// comms::task_t, one unit of that work. A submitted task is listed and its
// onStart queued on the service; the pool adds a thread per submission while
// fewer than four run, and up to twice the hardware thread count while more
// tasks are listed than threads are alive. A listed task keeps the service
// busy until it calls markComplete (or the pool's stop cancels it), so
// workers end once every task has ended: an idle pool holds no thread.
// Finished threads are reaped by the next submission or threads().
//
// A task is owned by a shared pointer made from its concrete type. Its
// onStart and every handler it starts run on worker threads and must not
// let exceptions escape (those that do are caught and logged).
//
// Thread-safety: every member of the pool may be called from any thread.
// A task's markComplete and the pool's stop may race; each task ends once.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/weak_ptr.hpp>

#include "velmora/comms/io.h"

namespace boost {
class thread;
}

namespace comms {

class taskmanager_t;

class task_t {
public:
    task_t() = default;
    task_t(const task_t&) = delete;
    task_t& operator=(const task_t&) = delete;

    // Begins the task's work on a worker thread.
    virtual void onStart() = 0;
    // The pool cancels the task (its stop); the base does nothing.
    virtual void onCancel() {}

    void _setinfo(taskmanager_t* pool, boost::shared_ptr<task_t> self);
    // The task has ended: it leaves its pool's list. Once only; later calls
    // do nothing.
    void markComplete();
    bool isComplete() const { return mCompleted; }
    // onCancel, then the task is no longer the pool's.
    void _cancel();
    // Throws std::logic_error unless submitted and not yet ended.
    void _throwIfNotStarted() const;
    boost::shared_ptr<task_t> ptr() const;
    velmora::comms::io_t io() const;

protected:
    // Owned only through shared pointers of the concrete type.
    ~task_t() = default;

private:
    friend class taskmanager_t;
    std::atomic<bool> mCompleted{false};
    std::atomic<taskmanager_t*> mPool{nullptr};
    boost::weak_ptr<task_t> mSelf;
    // Keeps the pool's service running while the task is listed; released
    // by whichever of markComplete and _cancel comes first.
    std::atomic<bool> mReleased{false};
    std::shared_ptr<void> mWork;
};

class taskmanager_t {
public:
    // `hardwareThreads`: the processor's thread count (injected by tests);
    // the maximum is twice it, the minimum 4.
    taskmanager_t();
    explicit taskmanager_t(unsigned hardwareThreads);
    // Running workers are detached; they end with their last task or the
    // process.
    ~taskmanager_t();
    taskmanager_t(const taskmanager_t&) = delete;
    taskmanager_t& operator=(const taskmanager_t&) = delete;

    void submit(boost::shared_ptr<task_t> task);
    // Reaps finished threads and counts the rest.
    unsigned long threads() const;
    bool stopped() const { return threads() == 0; }
    unsigned long tasks() const;
    velmora::comms::io_t io() const { return mIo; }
    // Removes the first listed entry that is `task`.
    void markComplete(boost::shared_ptr<task_t> task);
    // Stops the service, waits for the workers (at most `seconds` when above
    // 0, then interrupts those left), and cancels every unfinished task.
    // Later submissions start the service again.
    void stop(int seconds);
    void removeCompletedThreads() const;
    static bool thread_completed(boost::shared_ptr<boost::thread> thread);
    static void runThread(velmora::comms::io_t io);

    unsigned long minimumThreads() const { return mMinThreads; }
    unsigned long maximumThreads() const { return mMaxThreads; }

private:
    velmora::comms::io_t mIo;
    // mThreadLock guards mThreads.
    mutable boost::recursive_mutex mThreadLock;
    // mTaskLock guards mTasks; taken inside mThreadLock, never around it.
    mutable boost::recursive_mutex mTaskLock;
    mutable std::vector<boost::shared_ptr<boost::thread>> mThreads;
    std::vector<boost::shared_ptr<task_t>> mTasks;
    const unsigned long mMinThreads = 4;
    const unsigned long mMaxThreads;
};

}  // namespace comms
