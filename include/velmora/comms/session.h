// velmora::comms::session_t: one TCP connection that can be switched to TLS.
// A connector makes it on an io_t and connects it; the HTTP client starts TLS
// and then sends and receives lines and bytes on it.
//
// Every operation has two forms on the same code. With a callback it is
// asynchronous and reports only through the callback's error code (called
// exactly once). With an empty callback it is synchronous: it runs the
// session's stopped I/O service on the calling thread and throws
// transient_session_error (worth retrying) or fatal_session_error (not);
// certificate checks the caller could have accepted throw
// overridable_ssl_error.
//
// Every wait has a deadline (connect, handshake, each read, each write);
// expiry is a transient failure with Asio's timed_out error. A read ends at
// its deadline also while the peer keeps sending.
//
// Thread-safety: no lock (abort() aside). One operation at a time per session: start the
// next from the previous one's callback or after the synchronous call
// returned. Callbacks run on a thread running the session's service,
// serialised per session. The results an asynchronous receive writes to (and
// the session) must outlive its callback.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "velmora/comms/certificate.h"
#include "velmora/comms/io.h"

namespace velmora {
namespace comms {

namespace ssl {
// The kind of a failed certificate check, as given to an override.
enum error_type { no_certificate = 0, hostname_mismatch = 1, verification_failure = 2 };
// Answers true to accept the connection despite that failure.
using override_t = boost::function<bool(error_type, const certificate&)>;
}  // namespace ssl

namespace detail {
struct session_state_t;
}

class session_t {
public:
    using callback_t = boost::function<void(boost::system::error_code)>;

    struct timeouts_t {
        std::chrono::milliseconds connect{30000};    // resolving and every address tried
        std::chrono::milliseconds handshake{30000};  // the TLS handshake
        std::chrono::milliseconds read{60000};       // each receive
        std::chrono::milliseconds write{60000};      // each send and the TLS close
    };

    // The longest line receive() takes, its line end included.
    static constexpr std::size_t max_line = 64 * 1024;
    // receiveBinary's count for "everything up to the end of the stream".
    static constexpr std::size_t to_eof = static_cast<std::size_t>(-1);

    // Trusts the CA certificates of "cert.pem" in the program's resources
    // folder (logged when they cannot be loaded: every verification then
    // fails). Throws fatal_session_error when no cipher is usable.
    explicit session_t(io_t io);
    // Closes the socket (without a TLS close); runs no handlers.
    ~session_t();
    session_t(const session_t&) = delete;
    session_t& operator=(const session_t&) = delete;

    // Connects to `host` (a name, resolved and tried address by address, or
    // an IP literal) on `service` (a decimal port or a service name such as
    // "https"). Name resolution failing is fatal, connecting transient.
    void _connect(const std::string& host, std::string service, callback_t completion = {});
    void _connect(const std::string& host, unsigned short port, callback_t completion = {});
    // The name later certificate checks and SNI use (the target behind a proxy).
    void _resetHost(const std::string& host);

    bool is_connected() const;
    bool is_ssl() const;
    // The peer has closed its side.
    bool eof() const;
    // The peer certificate of the last TLS start (kept after a refusal).
    ssl::certificate certificate() const;
    // What the synchronous form would have thrown (kind and message) for
    // the last operation's failure, when that failure was `error`; empty
    // otherwise. Lets a callback chain report a failure as that form would.
    std::string failure(const boost::system::error_code& error) const;

    void timeouts(const timeouts_t& limits);
    timeouts_t timeouts() const;

    // Told by the layer above once the data it expects has all arrived (a
    // satisfied Content-Length): a TLS peer that then closes without
    // close-notify ends the stream normally. Otherwise such a close is a
    // read failure, since the data may have been cut short. Cleared by every
    // connect and TLS start.
    void body_complete(bool complete);

    // TLS 1.2 or later with peer verification against the trusted CAs, SNI
    // for names, then three checks: a certificate is present, it names the
    // host, it verified. `override` may accept a failed check; without it,
    // every failure disconnects: errors 1, 2, 3 of "velmora.comms", or
    // fatal_session_error ("no ssl certificate") / overridable_ssl_error.
    void ssl_start(ssl::override_t override, callback_t completion = {});

    // Sends the line followed by CR LF.
    void send(const std::string& line, callback_t callback = {});
    void sendBinary(const void* data, std::size_t length, callback_t callback = {});

    // One line, up to and without its LF; every CR is dropped. After the end
    // of the stream a last line without LF is returned once, then nothing.
    // A line longer than max_line fails. `used`, when given, receives the
    // number of bytes the line took.
    void receive(callback_t callback, boost::optional<std::string>& line, std::size_t* used = nullptr);
    boost::optional<std::string> receive(std::size_t* used = nullptr);

    // Exactly `count` bytes (fails when the stream ends first), or with
    // to_eof everything up to the end of the stream.
    void receiveBinary(callback_t callback, boost::shared_ptr<std::vector<char>>& bytes, std::size_t count);
    boost::shared_ptr<std::vector<char>> receiveBinary(std::size_t count);
    // The next piece of the stream, at most `most` bytes (most > 0): what
    // the read buffer holds when it holds anything, else a read of `most`
    // bytes that ends early only at the end of the stream; none once the
    // stream has ended. `bytes` is replaced. For reading a long body piece
    // by piece without holding it whole; callback form only.
    void receiveSome(callback_t callback, std::string& bytes, std::size_t most);

    // Sends TLS close-notify and waits for the peer's; TLS is off afterwards.
    void ssl_end(callback_t callback = {});
    // Ends TLS, shuts the socket down and closes it. Safe on a closed session.
    void disconnect(callback_t callback = {});
    // Any thread: ends the connection at once, as a vanished peer would. The
    // socket is closed on the session's strand, so the wait under way fails
    // (operation_aborted) and so does every later one; a connect fails
    // before it starts. The owner still ends the session as usual.
    void abort();

private:
    // Everything the operations touch; pending operations hold it too, so a
    // handler that runs after the session is gone touches nothing freed.
    std::shared_ptr<detail::session_state_t> mState;
};

}  // namespace comms
}  // namespace velmora
