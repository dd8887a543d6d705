/*
 * Records how a session operation ended and reports it once. A step that fails calls
 * transientError() or fatalError(), which log the failure and store it through _quietError(); that
 * ends the operation in terminate(), where a callback receives the stored code. throwOnError()
 * turns the same stored failure into an exception for a caller that ran the service itself. A
 * deadline is a timer whose handler sets mTimedOut and cancels the wait, so that a step can tell
 * its timeout from another abort.
 */
#include "operation.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>

#include "velmora/comms/log.h"
#include "velmora/comms/session_error.h"

namespace velmora {
namespace comms {
namespace detail {

comm_coroutine::comm_coroutine(io_t io, callback_t callback)
    : mIo(std::move(io)), mCallback(std::move(callback)) {}

void comm_coroutine::_quietError(const std::string& text, const boost::system::error_code& error,
                                 bool fatal) {
    mErrorText = text;
    mFatal = fatal;
    mError = error;
    // Comes last: terminate() hands mError to the callback.
    terminate();
}

void comm_coroutine::transientError(const std::string& text, const boost::system::error_code& error) {
    log().error << text << " (error code " << error << ")" << std::endl;
    _quietError(text, error, false);
}

void comm_coroutine::fatalError(const std::string& text, const boost::system::error_code& error) {
    log().error << text << " (error code " << error << ")" << std::endl;
    _quietError(text, error, true);
}

void comm_coroutine::throwOnError() const {
    if (!mError) return;
    if (mFatal) throw fatal_session_error(mErrorText, "fatal_session_error: ");
    throw transient_session_error(mErrorText, "transient_session_error: ");
}

void comm_coroutine::terminate() {
    // Keeps the operation alive while members are still used after base_terminate().
    std::shared_ptr<coroutine> keep = handle();
    base_terminate();
    if (mCallback && !mReported) {
        mReported = true;
        // The callback may start the next operation on the same session;
        // it gets its own copy so that this state can go.
        callback_t callback = std::move(mCallback);
        mCallback.clear();
        callback(mError);
    }
}

void comm_coroutine::_arm(boost::asio::steady_timer& timer, std::chrono::milliseconds limit,
                          std::function<void()> cancel) {
    mTimedOut = false;
    timer.expires_after(limit);
    std::shared_ptr<coroutine> keep = handle();
    timer.async_wait([this, keep, cancel = std::move(cancel)](const boost::system::error_code& error) {
        // A disarmed timer arrives here with an error and must not cancel a later wait.
        if (error || finished()) return;
        mTimedOut = true;
        cancel();
    });
}

void comm_coroutine::_disarm(boost::asio::steady_timer& timer) {
    timer.cancel();
}

bool comm_coroutine::_timed_out(const boost::system::error_code& error) const {
    // Both tests are needed: closing the socket also aborts a wait, without any deadline having
    // passed.
    return mTimedOut && error == boost::asio::error::operation_aborted;
}

bool isSslShortRead(const boost::system::error_code& error) {
    if (error == boost::asio::ssl::error::stream_truncated) return true;
    if (error.category() != boost::asio::error::get_ssl_category()) return false;
    const auto code = static_cast<unsigned long>(error.value());
    return ERR_GET_LIB(code) == ERR_LIB_SSL && ERR_GET_REASON(code) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

}  // namespace detail
}  // namespace comms
}  // namespace velmora
