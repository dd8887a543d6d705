// Requests through real proxies started here on loopback: tinyproxy for
// CONNECT (Basic authentication, a refused port), dante for SOCKS4, 4a and
// 5, microsocks for SOCKS5 with username/password; proxies found by
// libproxy from http_proxy, https_proxy and no_proxy. Also background
// exchanges and the synchronous connector with worker threads.
#include <condition_variable>
#include <map>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "velmora/comms/async.h"
#include "velmora/comms/http_error.h"
#include "velmora/comms/session_error.h"
#include "velmora/dynlib.h"
#include "wiretest.h"

namespace {

using namespace velmora::comms;
using http::request_t;
using http::response_t;
using wiretest::body_of;
using wiretest::fake_t;
using wiretest::proxy_env_t;

std::string port_text(unsigned short port) {
    return std::to_string(port);
}

// tinyproxy in the foreground; CONNECT allowed to `ports` only.
std::unique_ptr<testsupport::server_process_t> tinyproxy(const testsupport::temp_dir_t& dir, const std::string& name,
                                                         unsigned short& port, const std::vector<unsigned short>& ports,
                                                         bool auth) {
    port = testsupport::free_port();
    std::string conf = "Port " + port_text(port) + "\nListen 127.0.0.1\nTimeout 30\nLogLevel Info\nMaxClients 20\n"
                       "Allow 127.0.0.1\n";
    if (auth) conf += "BasicAuth user secret\n";
    for (unsigned short p : ports) conf += "ConnectPort " + port_text(p) + "\n";
    testsupport::write_file(dir / (name + ".conf"), conf);
    return testsupport::start_on_port(port, dir / (name + ".log"),
                                      {"/usr/bin/tinyproxy", "-d", "-c", (dir / (name + ".conf")).string()});
}

std::unique_ptr<testsupport::server_process_t> dante(const testsupport::temp_dir_t& dir, unsigned short& port) {
    port = testsupport::free_port();
    const std::string conf = "logoutput: stderr\ninternal: 127.0.0.1 port = " + port_text(port) +
                             "\nexternal: 127.0.0.1\nsocksmethod: none\nclientmethod: none\n"
                             "user.privileged: root\nuser.unprivileged: nobody\n"
                             "client pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n}\n"
                             "socks pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n  command: connect\n}\n";
    testsupport::write_file(dir / "danted.conf", conf);
    return testsupport::start_on_port(port, dir / "danted.log",
                                      {"/usr/sbin/danted", "-f", (dir / "danted.conf").string(), "-N", "1", "-p",
                                       (dir / "danted.pid").string()});
}

std::unique_ptr<testsupport::server_process_t> microsocks(const testsupport::temp_dir_t& dir, unsigned short& port) {
    port = testsupport::free_port();
    return testsupport::start_on_port(
        port, dir / "microsocks.log",
        {"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", port_text(port), "-u", "user", "-P", "secret"});
}

class NetProxies : public wiretest::wire_test_t {};

TEST_F(NetProxies, ConnectThroughTinyproxyFoundByLibproxy) {
    const auto& ca = testsupport::test_ca();
    fake_t web(dir, "web", {"--send", testsupport::hex(wiretest::ok_reply("through"))});
    testsupport::nginx_server_t tls(ca.cert("localhost"), ca.key("localhost"), dir.path() / "nginx",
                                    "location /v { return 200 \"7\\n\"; }");
    unsigned short proxy = 0, strict = 0;
    auto tiny = tinyproxy(dir, "tiny", proxy, {web.port(), tls.port()}, true);
    auto refusing = tinyproxy(dir, "refusing", strict, {1}, false);
    const url_t plain("http://127.0.0.1:" + port_text(web.port()) + "/p", std::string());
    const url_t secure("https://localhost:" + port_text(tls.port()) + "/v", std::string());
    const std::string good = "http://user:secret@127.0.0.1:" + port_text(proxy);

    {
        proxy_env_t env({{"http_proxy", good}, {"https_proxy", good}});
        const std::vector<url_t> found = connector_t(io_t()).getProxies(plain);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].scheme(), "http");

        commstest::log_capture_t log;
        request_t get(plain, http::get);
        response_t got = get.send();
        EXPECT_EQ(got.statuscode(), 200u) << got.reasonphrase();
        EXPECT_EQ(body_of(got), "through");
        // The credentials went out, and not into the traffic log.
        EXPECT_TRUE(log.contains(">> Proxy-Authorization: [hidden]"));
        for (const auto& line : log.lines()) EXPECT_EQ(line.find("dXNlcjpzZWNyZXQ"), std::string::npos) << line;
        request_t post(plain, http::post);
        post.addBodyLine("a=1");
        got = wiretest::send_background(post);
        EXPECT_EQ(got.statuscode(), 200u) << got.reasonphrase();
        EXPECT_NE(web.last("http").find("\r\n\r\na=1\r\n"), std::string::npos);

        // TLS through the tunnel checks the target's certificate.
        got = request_t(secure, http::get).send();
        EXPECT_EQ(got.statuscode(), 200u) << got.reasonphrase();
        EXPECT_EQ(body_of(got), "7\n");
    }
    {
        proxy_env_t env({{"http_proxy", "http://127.0.0.1:" + port_text(proxy)}});
        const response_t got = request_t(plain, http::get).send();
        EXPECT_EQ(got.statuscode(), 0u);
        const boost::system::error_code code(407, velmora::http::error::http_category);
        EXPECT_EQ(got.reasonphrase(), "connection error: " + code.message());
    }
    {
        // tinyproxy answers wrong credentials with 401.
        proxy_env_t env({{"http_proxy", "http://user:wrong@127.0.0.1:" + port_text(proxy)}});
        const response_t got = request_t(plain, http::get).send();
        EXPECT_EQ(got.statuscode(), 0u);
        EXPECT_EQ(got.reasonphrase().rfind("connection error: client error: ", 0), 0u) << got.reasonphrase();
    }
    {
        proxy_env_t env({{"http_proxy", "http://127.0.0.1:" + port_text(strict)}});
        const response_t got = request_t(plain, http::get).send();
        const boost::system::error_code code(403, velmora::http::error::http_category);
        EXPECT_EQ(got.reasonphrase(), "connection error: " + code.message());
    }
    {
        // no_proxy sends the request direct, past a proxy nobody runs.
        proxy_env_t env({{"http_proxy", "http://127.0.0.1:" + port_text(testsupport::free_port())},
                         {"no_proxy", "127.0.0.1"}});
        EXPECT_EQ(request_t(plain, http::get).send().statuscode(), 200u);
    }

    // A refusing proxy first, then the working one.
    io_t io;
    auto attempt = std::make_shared<async_t>(
        connector_t(io),
        std::vector<url_t>{url_t("http://127.0.0.1:" + port_text(strict), std::string()), url_t(good, std::string())},
        plain, "80");
    session_ptr session;
    io.reset();
    async_t::start(attempt, [&](session_ptr s, boost::system::error_code) { session = std::move(s); });
    io.run();
    ASSERT_TRUE(session);
    request_t over(plain, http::get, connector_t(io), session);
    EXPECT_EQ(body_of(over.send()), "through");
}

// Without libproxy every URL is reached directly, as when it finds no proxy.
TEST_F(NetProxies, DirectWithoutTheLibrary) { testsupport::run_child_test("NetProxiesChild.DirectWithoutLibrary"); }

TESTSUPPORT_CHILD_TEST(NetProxiesChild, DirectWithoutLibrary) {
    velmora::os::hideLibrary("libproxy.so.1");
    set_online(true);
    testsupport::temp_dir_t dir;
    fake_t web(dir, "web", {"--send", testsupport::hex(wiretest::ok_reply("direct"))});
    const url_t plain("http://127.0.0.1:" + port_text(web.port()) + "/p", std::string());
    proxy_env_t env({{"http_proxy", "http://127.0.0.1:" + port_text(testsupport::free_port())}});
    EXPECT_TRUE(connector_t(io_t()).getProxies(plain).empty());
    EXPECT_EQ(body_of(request_t(plain, http::get).send()), "direct");
}

TEST_F(NetProxies, SocksThroughDanteAndMicrosocks) {
    fake_t web(dir, "web", {"--send", testsupport::hex(wiretest::ok_reply("socks"))});
    unsigned short dport = 0, mport = 0;
    auto danted = dante(dir, dport);
    auto micro = microsocks(dir, mport);
    const struct {
        std::string proxy;
        std::string host;
        int status;
    } cases[] = {
        {"socks5://127.0.0.1:" + port_text(dport), "127.0.0.1", 200},
        {"socks5://127.0.0.1:" + port_text(dport), "localhost", 200},
        {"socks4://127.0.0.1:" + port_text(dport), "127.0.0.1", 200},
        {"socks://127.0.0.1:" + port_text(dport), "localhost", 200},
        {"socks5://user:secret@127.0.0.1:" + port_text(mport), "127.0.0.1", 200},
        {"socks5://user:secret@127.0.0.1:" + port_text(mport), "localhost", 200},
        {"socks5://user:wrong@127.0.0.1:" + port_text(mport), "127.0.0.1", 0},
        {"socks5://127.0.0.1:" + port_text(mport), "127.0.0.1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proxy + " to " + c.host);
        proxy_env_t env({{"http_proxy", c.proxy}});
        const url_t target("http://" + c.host + ":" + port_text(web.port()) + "/s", std::string());
        for (bool background : {false, true}) {
            request_t request(target, http::get);
            const response_t got = background ? wiretest::send_background(request) : request.send();
            EXPECT_EQ(got.statuscode(), static_cast<unsigned>(c.status)) << got.reasonphrase();
            if (c.status) {
                EXPECT_EQ(body_of(got), "socks");
            }
        }
    }
    proxy_env_t env({{"http_proxy", "socks5://user:wrong@127.0.0.1:" + port_text(mport)}});
    const response_t refused = request_t(url_t("http://127.0.0.1:" + port_text(web.port()), ""), http::get).send();
    EXPECT_EQ(refused.reasonphrase(), "connection error: SOCKS5: username/password rejected");
}

// A background service run by worker threads, as the worker pool runs it.
class workers_t {
public:
    explicit workers_t(io_t io, int count) : mIo(io), mGuard(io.ios().get_executor()) {
        mIo.reset();
        for (int i = 0; i < count; ++i) mThreads.emplace_back([this] { mIo.run(); });
    }
    ~workers_t() {
        mGuard.reset();
        for (auto& t : mThreads) t.join();
    }

private:
    io_t mIo;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> mGuard;
    std::vector<std::thread> mThreads;
};

class ThreadsWire : public wiretest::wire_test_t {};

TEST_F(ThreadsWire, BackgroundExchangesAndTheWaitingConnector) {
    fake_t web(dir, "web", {"--send", testsupport::hex(wiretest::ok_reply("w"))});
    fake_t cut(dir, "cut", {"--send", testsupport::hex("HTTP/1.0 200 OK\r\n")});
    unsigned short dport = 0;
    auto danted = dante(dir, dport);
    io_t io(true);
    workers_t workers(io, 3);
    connector_t connector(io);

    std::mutex mutex;
    std::condition_variable done;
    // Guarded by mutex.
    std::vector<response_t> responses;
    std::map<std::thread::id, int> threads;
    const int count = 12;
    {
        proxy_env_t env({{"http_proxy", "socks5://127.0.0.1:" + port_text(dport)}});
        for (int i = 0; i < count; ++i) {
            const unsigned short port = i % 3 == 2 ? cut.port() : web.port();
            request_t request(url_t("http://127.0.0.1:" + port_text(port) + "/", ""), http::get, connector);
            request.send(
                [&](response_t r) {
                    std::lock_guard<std::mutex> lock(mutex);
                    responses.push_back(std::move(r));
                    ++threads[std::this_thread::get_id()];
                    done.notify_all();
                    throw std::runtime_error("ignored");
                },
                true);
        }
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(60), [&] { return responses.size() == static_cast<std::size_t>(count); }));
        EXPECT_FALSE(threads.count(std::this_thread::get_id()));
    }
    int good = 0;
    for (const auto& r : responses) good += r.statuscode() == 200;
    EXPECT_EQ(good, 8);

    // The synchronous forms wait for the workers.
    session_ptr session = connector(url_t("http://127.0.0.1:" + port_text(web.port()), ""), 80);
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->is_connected());
    session.reset();  // the fake serves one connection at a time
    request_t request(url_t("http://127.0.0.1:" + port_text(web.port()) + "/", ""), http::get, connector);
    const response_t got = request.send();
    EXPECT_EQ(body_of(got), "w") << got.reasonphrase();
    set_online(false);
    EXPECT_THROW(connector(url_t("http://127.0.0.1:" + port_text(web.port()), ""), 80), session_error);
}

}  // namespace
