// The online switch, proxy discovery and the connector's call forms.
#include "velmora/comms/connector.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

// Only libproxy's declarations: the library is opened at the first query.
#include <proxy.h>

#include "operation.h"
#include "velmora/comms/async.h"
#include "velmora/comms/log.h"
#include "velmora/comms/session_error.h"
#include "velmora/dynlib.h"
#include "velmora/number.h"

namespace velmora {
namespace comms {

namespace {

std::atomic<bool>& masterOnline() {
    static std::atomic<bool> online{true};
    return online;
}

// mProxyFactoryMutex guards mProxyFactory and every call into libproxy.
std::mutex mProxyFactoryMutex;
std::shared_ptr<pxProxyFactory> mProxyFactory;

// libproxy's entry points; start-up need not load the library (nor the
// modules it loads itself), so it is opened at the first query.
struct proxyapi_t {
    decltype(&px_proxy_factory_new) create;
    decltype(&px_proxy_factory_get_proxies) query;
    decltype(&px_proxy_factory_free) destroy;
};

// Nothing when the library or one of its functions is missing: then every
// URL is reached directly, as when libproxy finds no proxy.
const proxyapi_t* _proxyApi() {
    static os::dynlib_t library("libproxy.so.1");
    static proxyapi_t api;
    static const bool complete = library.bind(api.create, "px_proxy_factory_new") &&
                                 library.bind(api.query, "px_proxy_factory_get_proxies") &&
                                 library.bind(api.destroy, "px_proxy_factory_free");
    return complete ? &api : nullptr;
}

// The synchronous form waits at most this long for an attempt that runs on
// other threads; every session wait has its own, shorter deadline.
constexpr std::chrono::minutes cSyncLimit{10};

}  // namespace

bool is_online() {
    return masterOnline().load();
}
bool is_offline() {
    return !is_online();
}
void set_online(bool online) {
    masterOnline().store(online);
}
void set_offline(bool offline) {
    set_online(!offline);
}

connector_t::connector_t(io_t io) : mIo(std::move(io)) {}

std::vector<url_t> connector_t::getProxies(const url_t& url) const {
    char** proxies = nullptr;
    {
        std::lock_guard<std::mutex> lock(mProxyFactoryMutex);
        const proxyapi_t* api = _proxyApi();
        if (!api) return {};
        if (!mProxyFactory) {
            pxProxyFactory* factory = api->create();
            if (!factory) return {};
            mProxyFactory.reset(factory, api->destroy);
        }
        proxies = api->query(mProxyFactory.get(), url.fullNoParameters(false).c_str());
    }
    std::vector<url_t> list;
    if (!proxies) return list;
    for (char** p = proxies; *p; ++p) {
        try {
            list.emplace_back(std::string(*p), std::string());
        } catch (const std::exception& e) {
            // An entry that is no URL cannot be tried; the others still can.
            log().error << "ignoring unreadable proxy entry: " << e.what() << std::endl;
        }
        std::free(*p);
    }
    std::free(proxies);
    return list;
}

session_ptr connector_t::operator()(const url_t& url, const std::string& service) const {
    auto attempt = std::make_shared<async_t>(*this, getProxies(url), url, service);
    std::weak_ptr<async_t> weak = attempt;
    auto completion = [weak](session_ptr session, boost::system::error_code error) {
        async_t::sync_result(weak, std::move(session), error);
    };
    io_t io = mIo;
    if (detail::can_run_here(io)) {
        // Every operation of the attempt then starts on a running service and
        // reports through its handler; this thread runs them all.
        io.reset();
        async_t::start(attempt, completion);
        io.run();
    } else {
        async_t::start(attempt, completion);
    }
    if (!attempt->wait(cSyncLimit))
        throw session_error("connection error: " + boost::system::error_code(boost::asio::error::timed_out).message(),
                            "");
    if (session_ptr session = attempt->resultSession()) return session;
    throw session_error("connection error: " + attempt->resultError().message(), "");
}

session_ptr connector_t::operator()(const url_t& url, unsigned short port) const {
    return (*this)(url, velmora::str(port));
}

void connector_t::operator()(const url_t& url, const std::string& service, connect_callback_t callback) const {
    auto attempt = std::make_shared<async_t>(*this, getProxies(url), url, service);
    io_t io = mIo;
    if (detail::can_run_here(io)) {
        io.reset();
        async_t::start(attempt, std::move(callback));
        io.run();
    } else {
        async_t::start(attempt, std::move(callback));
    }
}

void connector_t::operator()(const url_t& url, unsigned short port, connect_callback_t callback) const {
    (*this)(url, velmora::str(port), std::move(callback));
}

}  // namespace comms
}  // namespace velmora
