// The operation machinery of the session module: every session operation is
// a self-owning coroutine (velmora::coroutine) that records at most one
// failure and reports its completion exactly once. The same operation serves
// both call forms: with a callback it reports through it; started on a
// stopped foreground service it runs on the calling thread and its failure is
// thrown (runWrapper).
// Private to library/comms.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/function.hpp>
#include <boost/system/error_code.hpp>

#include "velmora/comms/io.h"
#include "velmora/coroutine.h"

namespace velmora {
namespace comms {
namespace detail {

using callback_t = boost::function<void(boost::system::error_code)>;

class comm_coroutine : public velmora::coroutine {
public:
    comm_coroutine(io_t io, callback_t callback);

    io_t ios() const { return mIo; }
    const boost::system::error_code& error() const { return mError; }
    bool fatal() const { return mFatal; }
    const std::string& errorText() const { return mErrorText; }

    // Log the failure, record it and end the operation (reported once).
    void transientError(const std::string& text, const boost::system::error_code& error);
    void fatalError(const std::string& text, const boost::system::error_code& error);
    // Records a failure without logging it; the caller reports it otherwise.
    void _quietError(const std::string& text, const boost::system::error_code& error, bool fatal);
    // Throws the recorded failure as fatal_session_error or
    // transient_session_error; nothing on success.
    void throwOnError() const;

    void terminate() override;

    template <class T>
    class wrapper;

protected:
    // Arms the operation's deadline: when `limit` passes before _disarm,
    // the step sees its wait cancelled and _timed_out() is true. `cancel`
    // aborts the outstanding wait (runs on the timer's executor).
    void _arm(boost::asio::steady_timer& timer, std::chrono::milliseconds limit,
              std::function<void()> cancel);
    void _disarm(boost::asio::steady_timer& timer);
    // The wait was aborted because its deadline passed.
    bool _timed_out(const boost::system::error_code& error) const;

private:
    bool mFatal = false;
    boost::system::error_code mError;
    std::string mErrorText;
    io_t mIo;
    callback_t mCallback;
    bool mReported = false;
    bool mTimedOut = false;
};

// The completion handler of an operation's waits: keeps the operation alive
// and forwards the wait's outcome to T::step.
template <class T>
class comm_coroutine::wrapper : public velmora::coroutine::wrapper<T> {
public:
    explicit wrapper(T* op) : velmora::coroutine::wrapper<T>(op) {}
    io_t ios() const { return this->cast().ios(); }
    void throwOnError() const { this->cast().throwOnError(); }
};

// Starts the operation's first step through `executor` (the session's
// strand). On a stopped foreground service the calling thread then runs the
// service until it has no work left and the recorded failure is thrown.
template <class W, class Executor>
void runWrapper(W& handle, const Executor& executor) {
    io_t io = handle.ios();
    boost::asio::dispatch(executor, [handle]() mutable { handle(); });
    if (!io.is_background() && io.stopped()) {
        io.reset();
        io.run();
        handle.throwOnError();
    }
}

// `op` is newly allocated with new; from here on it owns itself.
template <class T, class Executor>
void run(T* op, const Executor& executor) {
    velmora::coroutine::_adopt(op);
    typename comm_coroutine::wrapper<T> handle(op);
    runWrapper(handle, executor);
}

// Runs the operation without throwing: the caller reads its outcome.
template <class T, class Executor>
comm_coroutine::wrapper<T> run_nothrow(T* op, const Executor& executor) {
    velmora::coroutine::_adopt(op);
    typename comm_coroutine::wrapper<T> handle(op);
    io_t io = handle.ios();
    boost::asio::dispatch(executor, [handle]() mutable { handle(); });
    if (!io.is_background() && io.stopped()) {
        io.reset();
        io.run();
    }
    return handle;
}

// A TLS peer closed the connection without close-notify: Asio's
// stream_truncated, OpenSSL 3's unexpected EOF, or the old short-read reason.
bool isSslShortRead(const boost::system::error_code& error);

// The calling thread may run `io` to completion (synchronous form).
inline bool can_run_here(const io_t& io) {
    return !io.is_background() && io.stopped();
}

}  // namespace detail
}  // namespace comms
}  // namespace velmora
