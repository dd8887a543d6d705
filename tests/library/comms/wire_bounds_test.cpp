// Bounds that hold against a hostile peer, in both forms: a reply body that
// never ends stops at the exchange's time limit or its size limit; a proxy
// that stalls keeps to the caller's limit; no text of a URL or a header
// line writes lines of its own on the wire.
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/error.hpp>

#include "velmora/comms/async.h"
#include "velmora/comms/http.h"
#include "wiretest.h"

namespace {

using namespace velmora::comms;
using http::request_t;
using http::response_t;
using namespace std::chrono_literals;

class NetWireBounds : public wiretest::wire_test_t {};

url_t local(unsigned short port, const std::string& path) {
    return url_t("http://127.0.0.1:" + std::to_string(port) + path, std::string());
}

// Counts what it is given and keeps none of it.
struct counting_sink_t : http::body_sink_t {
    bool open(const response_t&) override { return true; }
    void write(const char*, std::size_t length) override { received += length; }
    std::size_t received = 0;
};

TEST_F(NetWireBounds, ABodyThatNeverEndsStopsAtTheLimit) {
    auto flood = wiretest::support_fake("endless_server.py", {"--pace", "flood"});
    auto trickle = wiretest::support_fake("endless_server.py", {"--pace", "trickle"});
    const struct {
        const char* name;
        unsigned short port;
        bool sink;
        std::chrono::milliseconds limit;
        const char* reason;  // a part of the reason phrase
    } cases[] = {
        // Held in memory: the default size bound ends it long before the time.
        {"flood, held", flood->port(), false, 60s, "67108864"},
        // For a sink only the time bounds it.
        {"flood, to a sink", flood->port(), true, 1500ms, "timed out"},
        {"trickle, held", trickle->port(), false, 1500ms, "timed out"},
        {"trickle, to a sink", trickle->port(), true, 1500ms, "timed out"},
    };
    for (const auto& c : cases) {
        for (bool background : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (background ? ", background" : ", synchronous"));
            request_t request(local(c.port, "/"), http::get);
            request.timeout(c.limit);
            auto sink = std::make_shared<counting_sink_t>();
            if (c.sink) request.bodySink(sink);
            const auto start = std::chrono::steady_clock::now();
            const response_t got = background ? wiretest::send_background(request) : request.send();
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(got.statuscode(), 0u);
            EXPECT_NE(got.reasonphrase().find(c.reason), std::string::npos) << got.reasonphrase();
            EXPECT_LT(took, std::min<std::chrono::steady_clock::duration>(c.limit + 5s, 40s));
            EXPECT_LE(got.bodyLength(), request_t::cDefaultMaxBody + 1);
            if (c.sink) {
                EXPECT_GT(sink->received, 0u);
            }
        }
    }
}

TEST_F(NetWireBounds, AStalledProxyKeepsTheCallersLimit) {
    // The http fake reads the CONNECT request and answers nothing; the
    // socks fake reads the greeting and answers nothing.
    wiretest::fake_t http(dir, "http", {"--send", "", "--then", "hold"});
    wiretest::fake_t socks(dir, "socks", {"--mode", "socks", "--method", ""});
    auto target = wiretest::support_fake("capture_server.py", {"--record", (dir / "target.record").string()});
    const struct {
        const char* name;
        std::string proxy;
    } cases[] = {
        {"http CONNECT", "http://127.0.0.1:" + std::to_string(http.port())},
        {"socks5", "socks5://127.0.0.1:" + std::to_string(socks.port())},
    };
    for (const auto& c : cases) {
        wiretest::proxy_env_t env({{"http_proxy", c.proxy}, {"https_proxy", c.proxy}});
        for (const char* scheme : {"http", "https"}) {
            for (bool background : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", " + scheme +
                             (background ? ", background" : ", synchronous"));
                request_t request(
                    url_t(std::string(scheme) + "://127.0.0.1:" + std::to_string(target->port()) + "/",
                          std::string()),
                    http::get);
                request.timeout(2s);
                const auto start = std::chrono::steady_clock::now();
                const response_t got = background ? wiretest::send_background(request) : request.send();
                const auto took = std::chrono::steady_clock::now() - start;
                EXPECT_EQ(got.statuscode(), 0u);
                EXPECT_LT(took, 6s) << got.reasonphrase();
            }
        }
    }

    // One deadline covers the whole walk: three stalled proxies in a row
    // take no longer than one.
    io_t io;
    connector_t connector(io);
    connector.deadline(std::chrono::steady_clock::now() + 2s);
    const std::vector<url_t> proxies = {url_t(cases[0].proxy, ""), url_t(cases[1].proxy, ""),
                                        url_t(cases[0].proxy, "")};
    auto attempt = std::make_shared<async_t>(
        connector, proxies, url_t("http://127.0.0.1:" + std::to_string(target->port()), ""), "80");
    int calls = 0;
    boost::system::error_code outcome;
    const auto start = std::chrono::steady_clock::now();
    io.reset();
    async_t::start(attempt, [&](session_ptr, boost::system::error_code error) {
        ++calls;
        outcome = error;
    });
    io.run();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(outcome, boost::asio::error::timed_out) << outcome.message();
}

TEST_F(NetWireBounds, NoLineBreakReachesTheWire) {
    wiretest::capture_t server(dir, "capture");
    const std::string at = "http://127.0.0.1:" + std::to_string(server.port());
    const struct {
        const char* name;
        std::string url;
        std::string header;
        std::string requestLine;  // empty: refused before anything is sent
    } cases[] = {
        {"CR LF in the host", "http://127.0.0.1\r\nX-Injected: 1\r\n:" + std::to_string(server.port()) + "/",
         "", ""},
        {"TAB in the host", "http://127.0.0.1\t:" + std::to_string(server.port()) + "/", "", ""},
        {"CR LF in the path", at + "/a\r\nX-Injected: 1\r\n\r\n", "",
         "GET /a%0D%0AX-Injected:%201%0D%0A%0D%0A HTTP/1.0"},
        {"other control bytes and a blank in the path", at + "/b\x01\x1b\x7f c\td", "",
         "GET /b%01%1B%7F%20c%09d HTTP/1.0"},
        {"CR LF in a header line", at + "/c", "X-Fine: 1\r\nX-Injected: 1", ""},
        {"LF in a header line", at + "/c", "X-Fine: 1\nX-Injected: 1", ""},
        {"CR in a header line", at + "/c", "X-Fine: 1\rX-Injected: 1", ""},
        {"a sound header line", at + "/d", "X-Fine: 1", "GET /d HTTP/1.0"},
    };
    std::vector<std::string> sent;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<response_t()> exchange = [&] {
            request_t request(url_t(c.url, std::string()), http::get);
            if (!c.header.empty()) request.addHeaderLine(c.header);
            return request.send();
        };
        if (c.requestLine.empty()) {
            EXPECT_THROW(exchange(), std::invalid_argument);
            continue;
        }
        const response_t got = exchange();
        EXPECT_EQ(got.statuscode(), 200u) << got.reasonphrase();
        sent.push_back(c.requestLine);
    }
    // The server saw only the requests that went out, each with its line
    // as encoded and no line of the text's making.
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), sent.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i]);
        std::vector<std::string> lines;
        for (std::size_t from = 0, end; (end = requests[i].find("\r\n", from)) != std::string::npos;
             from = end + 2)
            lines.push_back(requests[i].substr(from, end - from));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), sent[i]);
        for (const auto& line : lines) {
            EXPECT_EQ(line.rfind("X-Injected", 0), std::string::npos);
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        }
    }
}

}  // namespace
