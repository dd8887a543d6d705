// velmora::comms::connector_t: how every network session is opened. Given a
// target URL and a service (or a port, the fallback when the URL names
// none), it asks libproxy which proxies to try and runs one connection
// attempt (async_t) that walks them in order: direct, HTTP CONNECT, SOCKS4,
// SOCKS4a or SOCKS5. The attempt ends with a connected session_t, which
// carries the target's bytes, or with an error code.
//
// The process-wide online switch: while it is off every attempt fails at
// once, before any network activity, with "velmora.comms" error 4.
//
// Call forms: with a callback the call returns at once and the callback
// runs exactly once (on the calling thread before the call returns when the
// attempt ends before its first network operation, else on a thread running
// the connector's service). Without one it returns the session or throws
// session_error "connection error: " + the error's message. On a foreground
// io_t that nobody runs, both forms run the service on the calling thread
// until the attempt is over.
//
// Thread-safety: a connector is a small value; copies share the I/O
// service and may be used on any thread. getProxies serialises every
// libproxy call of the process.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/system/error_code.hpp>

#include "velmora/comms/io.h"
#include "velmora/comms/session.h"
#include "velmora/comms/url.h"

namespace velmora {
namespace comms {

using session_ptr = std::shared_ptr<session_t>;
using connect_callback_t = boost::function<void(session_ptr, boost::system::error_code)>;

bool is_online();
bool is_offline();
void set_online(bool online);
void set_offline(bool offline);

class connector_t {
public:
    explicit connector_t(io_t io);

    io_t io() const { return mIo; }

    // The proxies to try for `url` in libproxy's order of preference
    // ("direct", "http", "socks", "socks4", "socks5" and whatever else it
    // names); empty when libproxy answers nothing.
    std::vector<url_t> getProxies(const url_t& url) const;

    session_ptr operator()(const url_t& url, const std::string& service) const;
    session_ptr operator()(const url_t& url, unsigned short port) const;
    void operator()(const url_t& url, const std::string& service, connect_callback_t callback) const;
    void operator()(const url_t& url, unsigned short port, connect_callback_t callback) const;

    // Time limits given to every session the connector makes; the session's
    // defaults when unset. An HTTP exchange narrows them to what is left of
    // its own limit.
    void timeouts(const std::optional<session_t::timeouts_t>& limits) { mTimeouts = limits; }
    const std::optional<session_t::timeouts_t>& timeouts() const { return mTimeouts; }
    // When an attempt must be over: each of its steps (connecting, a
    // proxy's CONNECT exchange, the SOCKS messages) waits only for what is
    // left, and an attempt past it ends with Asio's timed_out. An HTTP
    // exchange sets its own deadline here. None when unset.
    using deadline_t = std::chrono::steady_clock::time_point;
    void deadline(const std::optional<deadline_t>& when) { mDeadline = when; }
    const std::optional<deadline_t>& deadline() const { return mDeadline; }

    // Called with every session the connector makes, before it connects, on
    // the thread running the attempt: lets the owner of an exchange reach
    // its connection (for session_t::abort). Copies share it.
    using watch_t = std::function<void(const session_ptr&)>;
    void watch(watch_t watcher) { mWatch = std::move(watcher); }
    const watch_t& watch() const { return mWatch; }

private:
    io_t mIo;
    std::optional<session_t::timeouts_t> mTimeouts;
    std::optional<deadline_t> mDeadline;
    watch_t mWatch;
};

}  // namespace comms
}  // namespace velmora
