// What a session's operations share: the stream, the read buffer and the
// flags. Operations hold it by shared pointer, so a pending handler never
// outlives what it touches even when the session is destroyed first. Only
// handlers on `mStrand` (or the one thread running a synchronous call) touch
// it. Private to library/comms.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/strand.hpp>
#include <boost/function.hpp>

#include "operation.h"
#include "velmora/comms/certificate.h"
#include "velmora/comms/io.h"
#include "velmora/comms/session.h"

namespace velmora {
namespace comms {
namespace detail {

using strand_t = boost::asio::strand<boost::asio::io_context::executor_type>;
using stream_t = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;

// The TLS client context every session shares: built once per process with
// the CA file parsed once; rebuilt while the CA file could not be loaded (so
// that each session logs it and a repaired file is picked up). Throws
// fatal_session_error when no cipher is usable.
std::shared_ptr<boost::asio::ssl::context> shared_context();
// A new context trusting `ca_file`; `loaded` tells whether it could be read.
std::shared_ptr<boost::asio::ssl::context> make_context(const std::string& ca_file, bool& loaded);
// "cert.pem" in the program's resources folder.
std::string ca_file();
// The verification store of a host given extra trust (ssl::trustForHost),
// with a reference for the caller; null for any other host.
X509_STORE* host_store(const std::string& host);

struct session_state_t {
    explicit session_state_t(io_t io);

    io_t mIo;
    strand_t mStrand;
    std::shared_ptr<boost::asio::ssl::context> mContext;
    std::shared_ptr<stream_t> mStream;  // made once, never replaced
    std::string mBuffer;                // received, not yet handed out
    std::string mHost;                  // certificate checks and SNI
    ssl::certificate mCertificate;
    bool mSsl = false;
    bool mEof = false;
    bool mBodyComplete = false;
    bool mHandshakeDone = false;  // a close-notify can be exchanged
    session_t::timeouts_t mTimeouts;
    // The last failure an operation reported through its callback, and the
    // text the synchronous form would have thrown for it.
    boost::system::error_code mFailureCode;
    std::string mFailureText;

    void noteFailure(const boost::system::error_code& code, std::string text) {
        mFailureCode = code;
        mFailureText = std::move(text);
    }
    std::atomic<bool> mAborted{false};  // session_t::abort: no connect starts

    boost::asio::ip::tcp::socket& socket() { return mStream->next_layer(); }
};

// Base of the session's operations: the shared state, and the deadline of
// the one wait outstanding.
class session_coroutine : public comm_coroutine {
public:
    session_coroutine(std::shared_ptr<session_state_t> state, callback_t callback);
    // Notes a failure's text in the state before reporting it.
    void terminate() override;

protected:
    // Arms the deadline; its expiry cancels the socket's waits.
    void _arm(std::chrono::milliseconds limit);
    void _disarm() { comm_coroutine::_disarm(mTimer); }
    // Records the expiry as a transient failure: `what` + the timed_out text.
    void _timeout(const std::string& what);

    std::shared_ptr<session_state_t> mState;
    boost::asio::steady_timer mTimer;
};

using state_callback_t = boost::function<void(boost::system::error_code)>;
// Shuts the socket down and closes it (no TLS close); TLS is off afterwards.
// Without a callback a failure is logged and thrown.
void close(session_state_t& state, const state_callback_t& callback);


}  // namespace detail
}  // namespace comms
}  // namespace velmora
