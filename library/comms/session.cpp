// Session construction, connecting and the state queries.
#include "velmora/comms/session.h"

#include <charconv>
#include <chrono>
#include <map>
#include <mutex>

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>

#include "hostname.h"
#include "operation.h"
#include "session_state.h"
#include "velmora/comms/log.h"
#include "velmora/number.h"

namespace velmora {
namespace comms {

namespace detail {

session_state_t::session_state_t(io_t io)
    : mIo(std::move(io)),
      mStrand(boost::asio::make_strand(mIo.ios())),
      mContext(shared_context()),
      mStream(std::make_shared<stream_t>(boost::asio::ip::tcp::socket(mStrand), *mContext)) {}

session_coroutine::session_coroutine(std::shared_ptr<session_state_t> state, callback_t callback)
    : comm_coroutine(state->mIo, std::move(callback)), mState(std::move(state)), mTimer(mState->mStrand) {
    mState->noteFailure({}, {});
}

void session_coroutine::terminate() {
    if (error())
        mState->noteFailure(error(),
                            (fatal() ? "fatal_session_error: " : "transient_session_error: ") + errorText());
    comm_coroutine::terminate();
}

void session_coroutine::_arm(std::chrono::milliseconds limit) {
    comm_coroutine::_arm(mTimer, limit, [state = mState] {
        boost::system::error_code ignored;
        state->socket().cancel(ignored);
    });
}

void session_coroutine::_timeout(const std::string& what) {
    const boost::system::error_code timed_out = boost::asio::error::timed_out;
    transientError(what + timed_out.message(), timed_out);
}

namespace {

using boost::asio::ip::tcp;

// Names resolved lately, kept for a few seconds: a sync round makes hundreds
// of calls to one host, and each resolve costs the service a thread of its
// own. A failed resolve is not kept, and a name whose addresses all failed
// is resolved again.
class resolved_names_t {
public:
    static constexpr std::chrono::seconds cKeptFor{10};

    static std::string key(const std::string& host, const std::string& service, bool numeric) {
        return host + '\n' + service + (numeric ? "\n1" : "\n0");
    }
    boost::optional<tcp::resolver::results_type> find(const std::string& key) {
        std::lock_guard<std::mutex> lock(mLock);
        const auto found = mNames.find(key);
        if (found == mNames.end()) return boost::none;
        if (std::chrono::steady_clock::now() >= found->second.until) {
            mNames.erase(found);
            return boost::none;
        }
        return found->second.results;
    }
    void keep(const std::string& key, const tcp::resolver::results_type& results) {
        if (results.empty()) return;
        std::lock_guard<std::mutex> lock(mLock);
        // Expired entries go as new ones come: the table stays as small as
        // the set of hosts of the last few seconds.
        const auto now = std::chrono::steady_clock::now();
        for (auto i = mNames.begin(); i != mNames.end();) i = i->second.until <= now ? mNames.erase(i) : std::next(i);
        mNames[key] = {results, now + cKeptFor};
    }
    void forget(const std::string& key) {
        std::lock_guard<std::mutex> lock(mLock);
        mNames.erase(key);
    }

private:
    struct entry_t {
        tcp::resolver::results_type results;
        std::chrono::steady_clock::time_point until;
    };
    std::mutex mLock;
    // Guarded by mLock.
    std::map<std::string, entry_t> mNames;
};

resolved_names_t& resolvedNames() {
    static resolved_names_t names;
    return names;
}

// Resolves a name and tries its addresses in turn, or connects to one
// address; one deadline covers the whole operation.
class connector_coroutine : public session_coroutine {
public:
    // Address form.
    connector_coroutine(std::shared_ptr<session_state_t> state, tcp::endpoint endpoint, callback_t callback)
        : session_coroutine(state, std::move(callback)), mEndpoint(endpoint) {}
    // Name form; `numeric` when the host is an IP literal with a service name.
    connector_coroutine(std::shared_ptr<session_state_t> state, std::string host, std::string service,
                        bool numeric, callback_t callback)
        : session_coroutine(state, std::move(callback)),
          mHost(std::move(host)),
          mService(std::move(service)),
          mNumeric(numeric),
          mResolver(std::make_shared<tcp::resolver>(state->mStrand)) {}

    void operator()() override { step(boost::system::error_code()); }

    void step(const boost::system::error_code& error, const tcp::resolver::results_type& results) {
        mResults = results;
        mNext = mResults.begin();
        step(error);
    }

    void step(const boost::system::error_code& error) {
        velmora::coroutine_ref ref(this);
        tcp::socket& socket = mState->socket();
        boost::system::error_code ignored;
        switch (ref) {
            case 0:
                if (mState->mAborted) return _fail("connection failure: " + aborted().message(), aborted(), true);
                comm_coroutine::_arm(mTimer, mState->mTimeouts.connect, [this] {
                    if (mResolver) mResolver->cancel();
                    boost::system::error_code ignored;
                    mState->socket().cancel(ignored);
                });
                if (!mResolver) {
                    socket.close(ignored);
                    if (log().enabled(loglevel::debug))
                        log().debug << "  trying to connect to provided address " << mEndpoint << std::endl;
                    ref = 1;
                    socket.async_connect(mEndpoint, wrapper<connector_coroutine>(this));
                    return;
                }
                if (boost::optional<tcp::resolver::results_type> known = resolvedNames().find(_key())) {
                    log().debug << "resolved lately: " << mHost << ", port " << mService << std::endl;
                    mKnown = true;
                    ref = 2;
                    return step(boost::system::error_code(), *known);
                }
                log().debug << "attempting to resolve " << mHost << ", port " << mService << std::endl;
                ref = 2;
                mResolver->async_resolve(
                    mHost, mService,
                    mNumeric ? tcp::resolver::numeric_host : tcp::resolver::address_configured,
                    wrapper<connector_coroutine>(this));
                return;

            case 1:  // address form connected
                _disarm();
                if (_timed_out(error))
                    return _fail("connection failure: " + timed_out().message(), timed_out(), false);
                if (error) return _fail("connection failure: " + error.message(), error, false);
                _connected();
                return;

            case 2:  // resolved
                if (_timed_out(error)) {
                    _disarm();
                    return _fail("cannot resolve URL: " + timed_out().message(), timed_out(), false);
                }
                if (error) {
                    _disarm();
                    return _fail("cannot resolve URL: " + error.message(), error, true);
                }
                if (!mKnown) resolvedNames().keep(_key(), mResults);
                [[fallthrough]];
            case 3:  // an address tried
                if (ref == 3) {
                    if (_timed_out(error)) {
                        _disarm();
                        resolvedNames().forget(_key());
                        return _fail("connection failure: " + timed_out().message(), timed_out(), false);
                    }
                    if (!error) {
                        _disarm();
                        _connected();
                        return;
                    }
                    mLastError = error;
                }
                if (mNext != mResults.end() && mState->mAborted) {
                    _disarm();
                    return _fail("connection failure: " + aborted().message(), aborted(), true);
                }
                if (mNext != mResults.end()) {
                    socket.close(ignored);
                    mEndpoint = mNext->endpoint();
                    ++mNext;
                    if (log().enabled(loglevel::debug))
                        log().debug << "  trying to connect to resolved address " << mEndpoint << std::endl;
                    ref = 3;
                    socket.async_connect(mEndpoint, wrapper<connector_coroutine>(this));
                    return;
                }
                _disarm();
                if (mResolver) resolvedNames().forget(_key());
                if (!mLastError) mLastError = boost::asio::error::host_unreachable;
                return _fail("connection failure: " + mLastError.message(), mLastError, false);
        }
    }

private:
    static boost::system::error_code timed_out() { return boost::asio::error::timed_out; }
    static boost::system::error_code aborted() { return boost::asio::error::operation_aborted; }

    std::string _key() const { return resolved_names_t::key(mHost, mService, mNumeric); }

    void _connected() {
        // Requests go out line by line: each line leaves at once instead of
        // waiting for the acknowledgement of the one before.
        boost::system::error_code ignored;
        mState->socket().set_option(tcp::no_delay(true), ignored);
        log().debug << "  connection succeeded" << std::endl;
    }

    // A failed connect leaves no half-open socket behind.
    void _fail(const std::string& text, const boost::system::error_code& error, bool fatal) {
        boost::system::error_code ignored;
        mState->socket().close(ignored);
        if (fatal)
            fatalError(text, error);
        else
            transientError(text, error);
    }

    std::string mHost;
    std::string mService;
    bool mNumeric = false;
    // The addresses came from the table of names resolved lately.
    bool mKnown = false;
    std::shared_ptr<tcp::resolver> mResolver;
    tcp::resolver::results_type mResults;
    tcp::resolver::results_type::const_iterator mNext;
    tcp::endpoint mEndpoint;
    boost::system::error_code mLastError;
};

}  // namespace
}  // namespace detail

session_t::session_t(io_t io) : mState(std::make_shared<detail::session_state_t>(std::move(io))) {}

session_t::~session_t() {
    // Pending operations keep the state alive and end with operation_aborted
    // on whichever thread runs the service; this thread runs none of them.
    // Without pending operations the state, and with it the socket, goes
    // right here; the queued close holds it weakly so that a service nobody
    // runs any more is not kept alive by it.
    std::shared_ptr<detail::session_state_t> state = std::move(mState);
    if (detail::can_run_here(state->mIo) || state->mStrand.running_in_this_thread()) {
        boost::system::error_code ignored;
        state->socket().close(ignored);
        return;
    }
    std::weak_ptr<detail::session_state_t> weak = state;
    boost::asio::post(state->mStrand, [weak] {
        if (auto alive = weak.lock()) {
            boost::system::error_code ignored;
            alive->socket().close(ignored);
        }
    });
}

void session_t::_connect(const std::string& host, std::string service, callback_t completion) {
    log().debug << "connecting to " << host << ", port " << service << std::endl;
    mState->mCertificate.reset();
    mState->mHost = host;
    mState->mEof = false;
    mState->mBodyComplete = false;
    mState->mHandshakeDone = false;
    mState->mBuffer.clear();

    detail::comm_coroutine* op;
    const std::string address_text = detail::strip_brackets(host);
    boost::system::error_code not_ip;
    boost::asio::ip::address address = boost::asio::ip::make_address(address_text, not_ip);
    unsigned short port = 0;
    const char* end = service.data() + service.size();
    auto [stop, parse_error] = std::from_chars(service.data(), end, port);
    const bool numeric_service = !service.empty() && parse_error == std::errc() && stop == end;
    if (!not_ip && numeric_service) {
        op = new detail::connector_coroutine(mState, {address, port}, std::move(completion));
    } else {
        // A service name ("https") on an IP literal is looked up like any
        // other; the address itself is not resolved.
        op = new detail::connector_coroutine(mState, not_ip ? host : address_text, std::move(service),
                                             !not_ip, std::move(completion));
    }
    detail::run(static_cast<detail::connector_coroutine*>(op), mState->mStrand);
}

void session_t::_connect(const std::string& host, unsigned short port, callback_t completion) {
    _connect(host, velmora::str(port), std::move(completion));
}

void session_t::abort() {
    mState->mAborted = true;
    // Held weakly, as the destructor's close: a service nobody runs any
    // more is not kept alive by it.
    std::weak_ptr<detail::session_state_t> weak = mState;
    boost::asio::post(mState->mStrand, [weak] {
        if (auto state = weak.lock()) {
            boost::system::error_code ignored;
            state->socket().close(ignored);
        }
    });
}

void session_t::_resetHost(const std::string& host) {
    mState->mHost = host;
}

bool session_t::is_connected() const {
    return mState->mStream && mState->socket().is_open();
}
bool session_t::is_ssl() const {
    return mState->mSsl;
}
bool session_t::eof() const {
    return mState->mEof;
}
std::string session_t::failure(const boost::system::error_code& error) const {
    if (!error || mState->mFailureCode != error) return {};
    return mState->mFailureText;
}

ssl::certificate session_t::certificate() const {
    return mState->mCertificate;
}
void session_t::timeouts(const timeouts_t& limits) {
    mState->mTimeouts = limits;
}
session_t::timeouts_t session_t::timeouts() const {
    return mState->mTimeouts;
}
void session_t::body_complete(bool complete) {
    mState->mBodyComplete = complete;
}

}  // namespace comms
}  // namespace velmora
