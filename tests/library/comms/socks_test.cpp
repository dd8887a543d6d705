// The connection attempt: the SOCKS request forms byte for byte, a python
// SOCKS fake that records what the client sends and answers short or bad
// replies, and the walk through several proxies.
#include <boost/asio/error.hpp>
#include <gtest/gtest.h>

#include "velmora/comms/async.h"
#include "velmora/comms/error.h"
#include "velmora/comms/http_error.h"
#include "wiretest.h"

namespace {

using namespace velmora::comms;
using wiretest::fake_t;

std::string bytes(const async_t::bytes_t& b) {
    return std::string(b->begin(), b->end());
}

std::string unhex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

TEST(Socks, RequestForms) {
    const struct {
        const char* name;
        std::string built;
        std::string expected;
    } cases[] = {
        {"socks4 ipv4", bytes(async_t::_build_socks4_initial_request(url_t("http://192.0.2.7/", ""), 80, "")),
         unhex("04010050c000020700")},
        {"socks4a name with user",
         bytes(async_t::_build_socks4_initial_request(url_t("http://Target.Test/", ""), 8080, "u")),
         unhex("04011f9000000001") + "u" + std::string(1, '\0') + "target.test" + std::string(1, '\0')},
        {"socks4a ipv6 literal",
         bytes(async_t::_build_socks4_initial_request(url_t("http://[::1]/", ""), 443, "")),
         unhex("040101bb0000000100") + "[::1]" + std::string(1, '\0')},
        {"greeting", bytes(async_t::_build_socks5_initial_request(false)), unhex("050100")},
        {"greeting with password", bytes(async_t::_build_socks5_initial_request(true)), unhex("05020002")},
        {"user and password", bytes(async_t::_build_socks5_username_password("ab", "")), unhex("01026162") + unhex("00")},
        {"connect ipv4", bytes(async_t::_build_socks5_connect_request(url_t("http://192.0.2.7/", ""), 80)),
         unhex("05010001c00002070050")},
        {"connect ipv6", bytes(async_t::_build_socks5_connect_request(url_t("http://[2001:db8::1]/", ""), 443)),
         unhex("0501000420010db800000000000000000000000101bb")},
        {"connect name", bytes(async_t::_build_socks5_connect_request(url_t("http://Bücher.example/", ""), 80)),
         unhex("0501000315") + "xn--bcher-kva.example" + unhex("0050")},
    };
    for (const auto& c : cases) EXPECT_EQ(testsupport::hex(c.built), testsupport::hex(c.expected)) << c.name;

    EXPECT_THROW(async_t::_build_socks5_username_password(std::string(256, 'u'), "p"), std::length_error);
    EXPECT_THROW(async_t::_build_socks5_connect_request(url_t("http://" + std::string(252, 'a') + ".test/", ""), 80),
                 std::length_error);
    EXPECT_EQ(async_t::_build_socks5_username_password(std::string(255, 'u'), "")->size(), 258u);
}

TEST(Socks, ErrorDispositionsByStep) {
    for (int s = 0; s <= 30; ++s) {
        const int expected = (s == 0 || s == 1 || s == 3 || s == 5 || s == 8 || s == 10 || s == 14) ? 0
                             : s == 2                                                             ? 1
                                                                                                  : 2;
        EXPECT_EQ(async_t::step::onError(s), expected) << s;
    }
}

struct outcome_t {
    int calls = 0;
    session_ptr session;
    boost::system::error_code error;
};

// One attempt over `proxies` on a foreground service run here.
outcome_t attempt(const std::vector<url_t>& proxies, const url_t& target, io_t io = io_t()) {
    const std::string service = "80";
    outcome_t out;
    connector_t connector(io);
    auto a = std::make_shared<async_t>(connector, proxies, target, service);
    io.reset();
    async_t::start(a, [&](session_ptr session, boost::system::error_code error) {
        ++out.calls;
        out.session = std::move(session);
        out.error = error;
    });
    io.run();
    return out;
}

class NetSocks : public wiretest::wire_test_t {};

TEST_F(NetSocks, EachFormOnTheWireAndATunnelThatCarriesHttp) {
    const struct {
        const char* name;
        std::string proxy;  // with PORT for the fake's port
        std::string target;
        std::vector<std::string> replies;
        std::vector<std::pair<std::string, std::string>> records;
    } cases[] = {
        {"socks5 name", "socks5://127.0.0.1:PORT", "http://Target.Test:8080/x", {},
         {{"greeting", unhex("050100")}, {"connect", unhex("050100030b") + "target.test" + unhex("1f90")}}},
        {"socks5 ipv4", "socks5://127.0.0.1:PORT", "http://192.0.2.7/x", {},
         {{"greeting", unhex("050100")}, {"connect", unhex("05010001c00002070050")}}},
        {"socks5 ipv6", "socks5://127.0.0.1:PORT", "http://[2001:db8::1]:8443/x", {},
         {{"greeting", unhex("050100")}, {"connect", unhex("0501000420010db800000000000000000000000120fb")}}},
        {"socks5 user and password", "socks5://us:pw@127.0.0.1:PORT", "http://t.test/", {"--method", "0502"},
         {{"greeting", unhex("05020002")}, {"auth", unhex("01027573") + unhex("02") + "pw"},
          {"connect", unhex("0501000306") + "t.test" + unhex("0050")}}},
        {"socks5 user with empty password", "socks5://us@127.0.0.1:PORT", "http://t.test/", {"--method", "0502"},
         {{"greeting", unhex("05020002")}, {"auth", unhex("01027573") + unhex("00")},
          {"connect", unhex("0501000306") + "t.test" + unhex("0050")}}},
        {"socks5 proxy declines to authenticate", "socks5://us:pw@127.0.0.1:PORT", "http://t.test/", {},
         {{"greeting", unhex("05020002")}, {"connect", unhex("0501000306") + "t.test" + unhex("0050")}}},
        {"socks5 bound address named", "socks5://127.0.0.1:PORT", "http://t.test/",
         {"--connect", "050000010a0000010050"},
         {{"greeting", unhex("050100")}, {"connect", unhex("0501000306") + "t.test" + unhex("0050")}}},
        {"socks4", "socks4://127.0.0.1:PORT", "http://192.0.2.7:81/", {},
         {{"socks4", unhex("04010051c000020700")}}},
        {"socks4a with user", "socks4://me@127.0.0.1:PORT", "http://t.test/", {},
         {{"socks4", unhex("0401005000000001") + "me" + unhex("00") + "t.test" + unhex("00")}}},
        {"socks falls back to socks4", "socks://127.0.0.1:PORT", "http://t.test/", {"--method", "close"},
         {{"greeting", unhex("050100")}, {"socks4", unhex("0401005000000001") + unhex("00") + "t.test" + unhex("00")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = {"--mode", "socks", "--send", testsupport::hex(wiretest::ok_reply("via"))};
        options.insert(options.end(), c.replies.begin(), c.replies.end());
        fake_t fake(dir, c.name, options);
        std::string proxy = c.proxy;
        proxy.replace(proxy.find("PORT"), 4, std::to_string(fake.port()));
        const url_t target(c.target, std::string());
        io_t io;
        const outcome_t out = attempt({url_t(proxy, std::string())}, target, io);
        EXPECT_EQ(out.calls, 1);
        ASSERT_TRUE(out.session) << out.error.message();
        http::request_t request(target, http::get, connector_t(io), out.session);
        const auto response = wiretest::send_background(request, true);
        EXPECT_EQ(response.statuscode(), 200u) << response.reasonphrase();
        EXPECT_EQ(wiretest::body_of(response), "via");
        auto records = fake.records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().first, "http");
        records.pop_back();
        ASSERT_EQ(records.size(), c.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].first, c.records[i].first);
            EXPECT_EQ(testsupport::hex(records[i].second), testsupport::hex(c.records[i].second)) << records[i].first;
        }
    }
}

TEST_F(NetSocks, ShortAndBadRepliesEndTheTryWithTheirCode) {
    using velmora::socks::error::socks_category;
    const struct {
        const char* name;
        std::string scheme;
        std::vector<std::string> replies;
        int code;
        std::string message;
    } cases[] = {
        {"no acceptable method", "socks5", {"--method", "05ff"}, 258, "SOCKS5: no acceptable methods"},
        {"method reply of another version", "socks5", {"--method", "0400"}, 257, "SOCKS: invalid response header"},
        {"method reply cut short", "socks5", {"--method", "05:close"}, 257, "SOCKS: invalid response header"},
        {"method not offered", "socks5", {"--method", "0502"}, 257, "SOCKS: invalid response header"},
        {"refused", "socks5", {"--connect", "05050001000000000000"}, 5, "SOCKS5: connection refused"},
        {"unknown reply code", "socks5", {"--connect", "05800001000000000000"}, 128, "unknown velmora.socks error 128"},
        {"bound address type", "socks5", {"--connect", "05000009:close"}, 260,
         "SOCKS5: returned address type not supported"},
        {"connect reply cut short", "socks5", {"--connect", "0500:close"}, 257, "SOCKS: invalid response header"},
        {"address cut short", "socks5", {"--connect", "050000010a00:close"}, 257, "SOCKS: invalid response header"},
        {"socks4 rejected", "socks4", {"--socks4", "005b000000000000"}, 91, "SOCKS4: request rejected or failed"},
        {"socks4 version", "socks4", {"--socks4", "045a000000000000"}, 257, "SOCKS: invalid response header"},
        {"socks4 cut short", "socks4", {"--socks4", "005a:close"}, 257, "SOCKS: invalid response header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = {"--mode", "socks"};
        options.insert(options.end(), c.replies.begin(), c.replies.end());
        fake_t fake(dir, c.name, options);
        const outcome_t out =
            attempt({url_t(c.scheme + "://127.0.0.1:" + std::to_string(fake.port()), std::string())},
                    url_t("http://t.test/", std::string()));
        EXPECT_EQ(out.calls, 1);
        EXPECT_FALSE(out.session);
        EXPECT_EQ(out.error, boost::system::error_code(c.code, socks_category));
        EXPECT_EQ(out.error.message(), c.message);
    }

    // A password exchange rejected, and a user name too long to send.
    fake_t reject(dir, "reject", {"--mode", "socks", "--method", "0502", "--auth", "0101"});
    outcome_t out = attempt({url_t("socks5://u:p@127.0.0.1:" + std::to_string(reject.port()), std::string())},
                            url_t("http://t.test/", std::string()));
    EXPECT_EQ(out.error, boost::system::error_code(259, socks_category));
    fake_t longname(dir, "long", {"--mode", "socks", "--method", "0502"});
    out = attempt({url_t("socks5://" + std::string(300, 'u') + ":p@127.0.0.1:" + std::to_string(longname.port()),
                         std::string())},
                  url_t("http://t.test/", std::string()));
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.error, error::make_error_code(error::proxy_field_too_long));
    EXPECT_TRUE(longname.last("auth").empty());
}

TEST_F(NetSocks, TheWalkMovesOnAndReportsTheLastFailure) {
    fake_t web(dir, "web", {"--send", testsupport::hex(wiretest::ok_reply("direct"))});
    fake_t forbidding(dir, "forbid", {"--send", testsupport::hex("HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n")});
    fake_t asking(dir, "ask", {"--send", testsupport::hex("HTTP/1.0 407 Proxy Authentication Required\r\n\r\n")});
    const std::string refused = "127.0.0.1:" + std::to_string(testsupport::free_port());
    const url_t target("http://127.0.0.1:" + std::to_string(web.port()) + "/", std::string());
    const auto proxy = [](const std::string& text) { return url_t(text, std::string()); };

    // Refused CONNECT, a SOCKS proxy nobody runs, an unknown scheme: each
    // moves on; the direct entry connects, and nothing earlier is raised.
    commstest::log_capture_t log;
    outcome_t out = attempt({proxy("http://127.0.0.1:" + std::to_string(forbidding.port())), proxy("socks://" + refused),
                             proxy("ftp://" + refused), proxy("direct://")},
                            target);
    EXPECT_EQ(out.calls, 1);
    ASSERT_TRUE(out.session) << out.error.message();
    EXPECT_TRUE(log.contains("received error, passing to code: velmora.http:403"));
    EXPECT_NE(forbidding.last("http").find("CONNECT 127.0.0.1:" + std::to_string(web.port()) + " HTTP/1.0\r\n"),
              std::string::npos);

    // The last entry's failure is what the caller gets.
    out = attempt({proxy("http://127.0.0.1:" + std::to_string(asking.port()))}, target);
    EXPECT_EQ(out.error, boost::system::error_code(407, velmora::http::error::http_category));
    out = attempt({proxy("ftp://" + refused)}, target);
    EXPECT_EQ(out.error, boost::system::error_code(boost::asio::error::host_unreachable));

    // Credentials go out once, in Basic form.
    out = attempt({proxy("http://user:secret@127.0.0.1:" + std::to_string(forbidding.port()))}, target);
    EXPECT_NE(forbidding.last("http").find("\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos);
    out = attempt({proxy("http://user@127.0.0.1:" + std::to_string(forbidding.port()))}, target);
    EXPECT_NE(forbidding.last("http").find("\r\nProxy-Authorization: Basic dXNlcjo=\r\n"), std::string::npos);
}

}  // namespace
