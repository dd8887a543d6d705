// velmora::comms::async_t: one connection attempt of connector_t, always
// held by a shared pointer. It carries the target, the proxy list and the
// state of the walk from one step to the next; dowork runs one step. Each
// step either calls the next directly or starts exactly one session
// operation (or the CONNECT exchange) whose completion resumes the chain
// with the attempt's pointer, so the attempt lives until its last handler
// has run. Every attempt ends by calling its callback exactly once.
//
// Steps 0-7: start, choose by the proxy's scheme, next proxy, direct
// connection, HTTP CONNECT. Steps 8-27: SOCKS ("socks" tries SOCKS5, then
// SOCKS4 on the same proxy), SOCKS4 / SOCKS4a, SOCKS5 with or without
// username/password. A successful SOCKS5 CONNECT keeps the tunnel.
//
// No exception leaves a step: a step that throws ends the try with an
// error code and the walk goes on with the next proxy.
// Thread-safety: the steps of one attempt never run at the same time; only
// the synchronous waiter reads the result, under mDoneMutex.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "velmora/comms/connector.h"
#include "velmora/comms/http.h"

namespace velmora {
namespace comms {

class async_t {
public:
    using ptr = std::shared_ptr<async_t>;
    using bytes_t = boost::shared_ptr<std::vector<char>>;

    struct step {
        enum type_t : int {
            start = 0,
            choose = 1,
            next = 2,
            direct = 3,
            direct_done = 4,
            http_proxy = 5,
            http_connected = 6,
            http_reply = 7,
            socks = 8,
            socks_fallback = 9,
            socks4 = 10,
            socks4_connected = 11,
            socks4_sent = 12,
            socks4_reply = 13,
            socks5 = 14,
            socks5_connected = 15,
            socks5_greeted = 16,
            socks5_method = 17,
            socks5_auth_sent = 18,
            socks5_auth_reply = 19,
            socks5_request = 20,
            socks5_request_sent = 21,
            socks5_reply_head = 22,
            socks5_reply_address = 23,
            socks5_reply_name_length = 24,
            socks5_reply_name = 25,
            socks5_established = 26,
            socks5_reconnected = 27,
        };
        // How an error arriving at a step is treated: 0 report it and end,
        // 1 hand it to the step (step 2 only), 2 the try failed: go to step 2.
        static int onError(int s);
    };

    static constexpr unsigned short cDefaultSocksPort = 1080;

    async_t(connector_t connector, std::vector<url_t> proxies, url_t url, std::string service);
    ~async_t();
    async_t(const async_t&) = delete;
    async_t& operator=(const async_t&) = delete;

    static void start(const ptr& attempt, connect_callback_t callback);
    static void dowork(ptr attempt, int s, boost::system::error_code error);
    // The synchronous form's completion: stores the result and wakes the waiter.
    static void sync_result(const std::weak_ptr<async_t>& attempt, session_ptr session,
                            boost::system::error_code error);
    // The CONNECT exchange's completion; judged by the next step.
    static void http_request(ptr attempt, int s, http::response_t response);

    // Waits for sync_result; false when `limit` passed first.
    bool wait(std::chrono::milliseconds limit);
    session_ptr resultSession() const;
    boost::system::error_code resultError() const;

    // The SOCKS request forms. A field longer than 255 bytes cannot be
    // written in its length byte: those builders throw std::length_error.
    static bytes_t _build_socks4_initial_request(const url_t& target, unsigned short port, const std::string& user);
    static bytes_t _build_socks5_initial_request(bool offerUserPassword);
    static bytes_t _build_socks5_username_password(const std::string& user, const std::string& password);
    static bytes_t _build_socks5_connect_request(const url_t& target, unsigned short port);

private:
    void _step(const ptr& self, int s, const boost::system::error_code& error);
    void _socks_step(const ptr& self, int s);
    void _finish(session_ptr session, boost::system::error_code error);
    // A completion handler resuming at step `s`.
    static session_t::callback_t _resume(const ptr& self, int s);
    void _socks_error(const ptr& self, int code, const char* which);
    // A new session whose waits fit the connector's limits and deadline.
    session_ptr _newSession();
    // What is left before the connector's deadline; none without one.
    std::optional<std::chrono::milliseconds> _left() const;
    session_t::timeouts_t _limits() const;
    // False once the deadline has passed; else narrows the session's waits
    // to what is left.
    bool _withinDeadline();

    url_t mUrl;
    std::string mService;
    connector_t mConnector;
    connect_callback_t mCallback;
    io_t mIo;
    std::vector<url_t> mProxies;
    std::vector<url_t>::const_iterator mCurrentProxy;
    session_ptr mSession;
    url_t mProxy;
    url_t mSocksAddress;
    http::response_t mResponse;
    bytes_t mSocksBuffer;
    std::vector<int> mReturnSteps;
    bool mSocksUseCurrent = false;
    bool mCalledBack = false;
    std::size_t mSocksExpected = 0;

    // mDoneMutex guards mDone, mResultSession and mResultError.
    mutable std::mutex mDoneMutex;
    std::condition_variable mDoneCondition;
    bool mDone = false;
    session_ptr mResultSession;
    boost::system::error_code mResultError;
};

}  // namespace comms
}  // namespace velmora
