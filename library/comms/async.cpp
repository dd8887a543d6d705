// The connection attempt: its frame, the walk through the proxies, the
// direct connection and the HTTP CONNECT tunnel. The SOCKS steps are in
// socks.cpp.
#include "velmora/comms/async.h"

#include <algorithm>
#include <chrono>

#include <boost/asio/error.hpp>

#include "velmora/base64.h"
#include "velmora/comms/error.h"
#include "velmora/comms/http_error.h"
#include "velmora/comms/log.h"
#include "velmora/number.h"

namespace velmora {
namespace comms {

// Tells dowork what an error means for step s: 0 ends the attempt with it, 1 hands it to the step
// itself, 2 moves on to the next proxy. A connection refused on the way to direct_done gives 2, so
// the walk continues.
int async_t::step::onError(int s) {
    switch (s) {
        case start:
        case choose:
        case direct:
        case http_proxy:
        case socks:
        case socks4:
        case socks5:
            return 0;
        case next:
            return 1;
        default:
            return 2;
    }
}

// Members are initialized in the order of their declaration, so mConnector must be declared before
// mIo and mProxies before mCurrentProxy. The iterator points into mProxies, which therefore must
// not change during the walk.
async_t::async_t(connector_t connector, std::vector<url_t> proxies, url_t url, std::string service)
    : mUrl(std::move(url)),
      mService(std::move(service)),
      mConnector(std::move(connector)),
      mIo(mConnector.io()),
      mProxies(std::move(proxies)),
      mCurrentProxy(mProxies.cbegin()) {}

async_t::~async_t() = default;

// The callback is stored before the first step because the attempt can finish inside this call,
// for instance when the program is offline.
void async_t::start(const ptr& attempt, connect_callback_t callback) {
    attempt->mCallback = std::move(callback);
    dowork(attempt, step::start, {});
}

// The weak pointer lets a caller that stopped waiting drop the attempt; a late result is then
// discarded. Session, error and mDone change under one lock, so a waiter that sees mDone also sees
// the matching result.
void async_t::sync_result(const std::weak_ptr<async_t>& attempt, session_ptr session,
                          boost::system::error_code error) {
    ptr self = attempt.lock();
    if (!self) return;
    {
        std::lock_guard<std::mutex> lock(self->mDoneMutex);
        self->mResultSession = std::move(session);
        self->mResultError = error;
        self->mDone = true;
    }
    self->mDoneCondition.notify_all();
}

// Steps receive only an error code, so the response is parked in mResponse before the step that
// reads it runs.
void async_t::http_request(ptr attempt, int s, http::response_t response) {
    attempt->mResponse = std::move(response);
    dowork(std::move(attempt), s, {});
}

bool async_t::wait(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mDoneMutex);
    // The predicate covers spurious wakeups and a result that arrived before the wait began. The
    // return is false only if the limit passes with no result.
    return mDoneCondition.wait_for(lock, limit, [this] { return mDone; });
}

session_ptr async_t::resultSession() const {
    std::lock_guard<std::mutex> lock(mDoneMutex);
    return mResultSession;
}

boost::system::error_code async_t::resultError() const {
    std::lock_guard<std::mutex> lock(mDoneMutex);
    return mResultError;
}

// Every step is entered here: first the deadline is checked, then the error is sorted by onError,
// then the step runs. Steps that need no waiting call this again directly; the others come back
// through a handler.
void async_t::dowork(ptr attempt, int s, boost::system::error_code error) {
    // The start step is exempt, so an attempt begun offline with no time left reports
    // comms_offline rather than timed_out.
    if (s != step::start && !attempt->mCalledBack && !attempt->_withinDeadline()) {
        log().debug << "connection attempt past its deadline at step " << s << std::endl;
        attempt->_finish({}, boost::asio::error::timed_out);
        return;
    }
    if (error) {
        switch (step::onError(s)) {
            case 2:
                log().debug << "received error, trying next proxy: " << error << std::endl;
                // Only the step changes. The error travels along, so that step::next can report it
                // when no proxy is left.
                s = step::next;
                break;
            case 0:
                log().debug << "received error, returning it: " << error << std::endl;
                attempt->_finish({}, error);
                return;
            default:
                log().debug << "received error, passing to code: " << error << std::endl;
                break;
        }
    }
    try {
        attempt->_step(attempt, s, error);
    } catch (const std::exception& e) {
        // Steps may run on a worker thread, where an exception would end the
        // program: the try fails instead, and the walk goes on.
        log().error << "connection attempt failed at step " << s << ": " << e.what() << std::endl;
        // Once the caller has its answer, a late exception must not start another proxy.
        if (attempt->mCalledBack) return;
        const boost::system::error_code failed = error::make_error_code(error::attempt_failed);
        // A failure inside step::next ends the attempt, since sending it back to the same step
        // could repeat without end.
        if (s == step::next)
            attempt->_finish({}, failed);
        else
            dowork(attempt, step::next, failed);
    }
}

// Reports the outcome once; whatever arrives later, such as a completion after a timeout, is
// dropped. The flag is set and the callback moved out before the call, so a nested call finds
// nothing left to do, and what the callback captured is released on return.
void async_t::_finish(session_ptr session, boost::system::error_code error) {
    if (mCalledBack) return;
    mCalledBack = true;
    connect_callback_t callback = std::move(mCallback);
    mCallback.clear();
    if (!callback) return;
    try {
        callback(std::move(session), error);
    } catch (const std::exception& e) {
        log().error << "connection callback threw: " << e.what() << std::endl;
    }
}

session_t::callback_t async_t::_resume(const ptr& self, int s) {
    // The captured shared pointer keeps the attempt alive while an operation is pending, even if
    // the caller holds no reference.
    return [self, s](boost::system::error_code error) { dowork(self, s, error); };
}

std::optional<std::chrono::milliseconds> async_t::_left() const {
    if (!mConnector.deadline()) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*mConnector.deadline() -
                                                                            std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

// Caps each configured timeout at the time left: with 5 s to go, a 30 s connect limit becomes 5 s
// and a 2 s read limit stays.
session_t::timeouts_t async_t::_limits() const {
    session_t::timeouts_t limits = mConnector.timeouts().value_or(session_t::timeouts_t());
    if (const auto left = _left()) {
        limits.connect = std::min(limits.connect, *left);
        limits.handshake = std::min(limits.handshake, *left);
        limits.read = std::min(limits.read, *left);
        limits.write = std::min(limits.write, *left);
    }
    return limits;
}

// Runs before each step after start until the result is reported, so the limits shrink as the
// attempt proceeds: if 10 s were left and connecting took 4 s, the next step gets at most 6 s.
bool async_t::_withinDeadline() {
    const auto left = _left();
    if (!left) return true;
    if (left->count() <= 0) return false;
    // Whatever the step waits for next takes only what is left.
    if (mSession) mSession->timeouts(_limits());
    return true;
}

session_ptr async_t::_newSession() {
    auto session = std::make_shared<session_t>(mIo);
    session->timeouts(_limits());
    // The watcher receives the session before it connects, and so also sees sessions whose
    // connection fails.
    if (mConnector.watch()) mConnector.watch()(session);
    return session;
}

// One step of the state machine. A step either finishes, goes to another step through dowork, or
// starts an operation whose handler names the step to resume.
void async_t::_step(const ptr& self, int s, const boost::system::error_code& error) {
    switch (s) {
        case step::start:
            if (is_offline()) return _finish({}, error::make_error_code(error::comms_offline));
            if (log().enabled(loglevel::debug)) {
                log().debug << "connector_t: host " << mUrl.fullNoParameters(false) << std::endl;
                log().debug << "  proxies:" << std::endl;
                for (const auto& proxy : mProxies) log().debug << "    " << proxy.fullNoParameters(false) << std::endl;
            }
            mCurrentProxy = mProxies.cbegin();
            // With a proxy list, a direct connection is tried only where an entry has the scheme
            // "direct".
            return dowork(self, mProxies.empty() ? step::direct : step::choose, {});

        case step::choose: {
            mProxy = *mCurrentProxy;
            log().debug << "Attempting to connect to host " << mUrl.fullNoParameters(false) << " through proxy "
                        << mProxy.fullNoParameters(false) << std::endl;
            const std::string& scheme = mProxy.scheme();
            if (scheme == "http") return dowork(self, step::http_proxy, {});
            if (scheme == "socks") return dowork(self, step::socks, {});
            if (scheme == "socks4") return dowork(self, step::socks4, {});
            if (scheme == "socks5") return dowork(self, step::socks5, {});
            if (scheme == "direct") return dowork(self, step::direct, {});
            // An entry with another scheme is skipped without an error.
            return dowork(self, step::next, {});
        }

        case step::next: {
            mSession.reset();
            // A pending return step goes before the next proxy. The latest one pushed is taken
            // first, and it resumes without the error and without a session.
            if (!mReturnSteps.empty()) {
                const int resume = mReturnSteps.back();
                mReturnSteps.pop_back();
                return dowork(self, resume, {});
            }
            // The empty test must come first: with no proxies the iterator is already at the end
            // and may not be advanced.
            if (mProxies.empty() || ++mCurrentProxy == mProxies.cend()) {
                boost::system::error_code last = error;
                // Reached without an error when, for example, the last entry had an unknown
                // scheme.
                if (!last) last = boost::asio::error::host_unreachable;
                return _finish({}, last);
            }
            return dowork(self, step::choose, {});
        }

        case step::direct: {
            mSession = _newSession();
            // A port in the URL takes precedence over the service the caller named.
            const std::string service = mUrl.port() ? velmora::str(*mUrl.port()) : mService;
            return mSession->_connect(mUrl.host(false), service, _resume(self, step::direct_done));
        }

        case step::direct_done:
            if (mSession && mSession->is_connected()) {
                log().debug << "direct connection successful" << std::endl;
                return _finish(mSession, {});
            }
            log().debug << "direct connection failed" << std::endl;
            return dowork(self, step::next, {});

        case step::http_proxy: {
            mSession = _newSession();
            log().debug << "attempting to connect via HTTP proxy" << std::endl;
            const std::string service = mProxy.port() ? velmora::str(*mProxy.port()) : mService;
            return mSession->_connect(mProxy.host(false), service, _resume(self, step::http_connected));
        }

        case step::http_connected: {
            log().debug << "  HTTP proxy connection apparently succeeded (" << (mSession->is_connected() ? 1 : 0)
                        << "), sending connect request" << std::endl;
            // The tunnel request names its target as host:port, so a service name is turned into a
            // number here, with 80 as the fallback.
            const unsigned short port = mUrl.port() ? *mUrl.port() : serviceToPort(mService, 80).value_or(80);
            http::request_t request(url_t(mUrl.host(false) + ":" + velmora::str(port), std::string()), http::connect,
                                    mConnector, mSession);
            // The tunnel is part of the caller's exchange and has only what
            // is left of its limit.
            if (const auto left = _left()) request.timeout(std::min(request.timeout(), *left));
            if (mProxy.user()) {
                if (!mProxy.password()) {
                    log().error << "attempted http proxy authentication without password" << std::endl;
                    // Leaves this proxy before any request is sent to it; the error reaches the
                    // caller if no proxy remains.
                    return dowork(self, step::next, error::make_error_code(error::proxy_auth_without_password));
                }
                const std::string credentials = *mProxy.user() + ":" + *mProxy.password();
                std::string encoded;
                velmora::base64::encode(credentials.begin(), credentials.end(), std::back_inserter(encoded));
                request.addHeaderLine("Proxy-Authorization: Basic " + encoded);
            }
            request.send([self](http::response_t response) { http_request(self, step::http_reply, std::move(response)); },
                         false);
            return;
        }

        case step::http_reply: {
            const std::uint64_t status = mResponse.statuscode();
            // Any 2xx status means that the tunnel is open, not just 200.
            if (status >= 200 && status <= 299) {
                log().debug << "  HTTP proxy request succeeded (" << status << ")" << std::endl;
                // The session was connected under the proxy's name; from here on its peer is the
                // target host.
                mSession->_resetHost(mUrl.host(false));
                return _finish(mSession, {});
            }
            // The status itself becomes the error value, so if the last proxy answers 407, the
            // caller receives 407 in the HTTP category.
            const boost::system::error_code refused(static_cast<int>(status), velmora::http::error::http_category);
            log().debug << "  HTTP proxy request failed: " << refused.message() << std::endl;
            return dowork(self, step::next, refused);
        }

        default:
            // The range test relies on the SOCKS steps being declared together, from socks to
            // socks5_reconnected.
            if (s >= step::socks && s <= step::socks5_reconnected) return _socks_step(self, s);
            return;
    }
}

}  // namespace comms
}  // namespace velmora
