// The stand-in service against clients: one that signs with oauthlib, and
// requests signed here and sent as they go on the wire; its fault switches,
// recorded requests and authorise page.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "oauth.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/comms/cookies.h"
#include "velmora/comms/http.h"
#include "velmora/comms/url.h"
#include "velmora/json.h"

namespace coretest {
namespace {

using testsupport::standin_t;
using velmora::comms::url_t;
using velmora::comms::http::request_t;
namespace http = velmora::comms::http;

// The same script is run in two ways: as a relay for bytes made here, and as a client that does
// its own signing. It is found through the source tree, so that tree must be there when the tests
// run.
std::filesystem::path peer() {
    return testsupport::source_dir() / "tests" / "core" / "oauth_peer.py";
}

// Sends the bytes over TLS to the stand-in and returns the whole reply.
std::string relay(const standin_t& service, const std::string& wire) {
    const auto r =
        testsupport::run_process({"/usr/bin/python3", peer().string(), "relay",
                                  std::to_string(service.port()), testsupport::test_ca().ca_cert.string()},
                                 wire, std::chrono::seconds(30));
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed
    // run the caller still gets whatever was printed, and an empty text reads as status 0 below.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

velmora::json_t parse(const std::string& text) {
    std::istringstream in(text);
    // The stream's state is dropped on return, so a caller cannot tell that the text failed to
    // parse. The garbage test reads its stream itself for that reason.
    velmora::json_t value = velmora::json::NoValue;
    in >> value;
    return value;
}

class NetStandin : public ::testing::Test {
protected:
    // Must stay above account, whose initialiser calls service.origin(). GoogleTest builds a new
    // fixture for each test, so armed faults and recorded requests do not carry over.
    standin_t service;
    const oauth::accountinfo_t account{
        standin_t::consumerKey(), standin_t::consumerSecret(), service.origin() + "/api/oauth-request-token",
        service.origin() + "/api/oauth-authorize", service.origin() + "/api/oauth-access-token"};

    std::string relay(const std::string& wire) const { return coretest::relay(service, wire); }
    // 9 is the length of "HTTP/1.0 ", and atoi stops at the space after the number: "HTTP/1.0 503
    // x" gives 503. An empty reply or another protocol version gives 0, which matches no status
    // expected here.
    static int status(const std::string& reply) {
        return reply.compare(0, 9, "HTTP/1.0 ") == 0 ? std::atoi(reply.c_str() + 9) : 0;
    }
    // Cuts after the first blank line. A reply without one gives an empty string, the same as an
    // empty body.
    static std::string body(const std::string& reply) {
        const std::size_t end = reply.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : reply.substr(end + 4);
    }
    // Takes a ready access token from the control interface, so tests need not go through the
    // temporary token and its approval.
    oauth::token_t accessToken() const {
        const auto t = parse(service.control("POST", "access-token"));
        return oauth::token_t(t["key"].asString().string(), t["secret"].asString().string());
    }
    // A request signed here as the service client signs it, in its wire form.
    std::string signedWire(const std::string& path, http::requesttype_t method,
                           const boost::optional<oauth::token_t>& token, bool apiVersion = true) const {
        request_t r(url_t(service.origin() + path, ""), method);
        if (apiVersion) r.addHeaderLine("X-Zuzedozav-Api-Version: 7");
        if (method == http::post) r.addBodyLine("[]");
        // Signing comes after the header and body lines, so that it works on the finished request.
        // Pass the result on unchanged: a later edit to a signed part makes the service answer
        // 401.
        oauth_t(account).signRequest(r, token);
        return r.wireText(http::cookiejar_t());
    }
};

TEST_F(NetStandin, VerifiesAClientThatSignsWithOauthlib) {
    const auto r = testsupport::run_process(
        {"/usr/bin/python3", peer().string(), "client", std::to_string(service.port()),
         testsupport::test_ca().ca_cert.string(), standin_t::consumerFile().string()},
        {}, std::chrono::seconds(60));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The transcript is compared as a whole, so a missing, extra or reordered step fails as surely
    // as a wrong status.
    EXPECT_EQ(r.out,
              "request-token 200\n"
              "access-unapproved 401\n"
              "authorize-page 200\n"
              "access-token 200\n"
              "access-again 401\n"  // an access token only once per temporary token
              "get-header 200\n"
              "get-query 200\n"
              "get-replayed 401\n"
              "get-no-version 400\n"
              "get-changed-query 401\n"
              "get-changed-nonce 401\n"
              "get-wrong-consumer-secret 401\n"
              "get-wrong-token-secret 401\n"
              "get-temporary-token 401\n"
              "get-old-timestamp 401\n"
              "get-unsigned 401\n"
              "post-json 404\n");  // accepted (not 401) whatever the JSON body; no such POST
}

TEST_F(NetStandin, AcceptsRequestsSignedHereAndRefusesAnyChangedByte) {
    const oauth::token_t token = accessToken();
    const std::string me = "/api/users/me?limit=25&createdAfter=0";

    // Signed anew for each send, because a repeated request is refused, as "get-replayed 401"
    // above shows.
    const std::string got = relay(signedWire(me, http::get, token));
    EXPECT_EQ(status(got), 200) << got;
    EXPECT_EQ(parse(body(got))["username"].asString().string(), "standin");
    // 400 and not 401: the signature is good and the missing header alone is the cause.
    EXPECT_EQ(status(relay(signedWire(me, http::get, token, false))), 400) << "no API version";

    const std::string temporary = relay(signedWire("/api/oauth-request-token", http::post, oauth::token_t()));
    EXPECT_EQ(status(temporary), 200) << temporary;
    EXPECT_NE(body(temporary).find("oauth_token="), std::string::npos);
    EXPECT_EQ(status(relay(signedWire("/api/users/me/commands", http::post, token))), 404)
        << "a signed POST passes the check";

    struct change_t {
        const char* name;
        http::requesttype_t method;
        const char* marker;  // the byte right after it changes
    };
    // GET rows look for the parameters in the query, POST rows for their quoted form in the
    // header. The "=" in "oauth_signature=" keeps the search from stopping at
    // oauth_signature_method.
    const change_t changes[] = {
        {"query value", http::get, "limit="},
        {"path", http::get, "/users/"},
        {"nonce in the query", http::get, "oauth_nonce="},
        {"consumer key in the query", http::get, "oauth_consumer_key="},
        {"signature in the query", http::get, "oauth_signature="},
        {"timestamp in the header", http::post, "oauth_timestamp=\""},
        {"token in the header", http::post, "oauth_token=\""},
        {"signature in the header", http::post, "oauth_signature=\""},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // A fresh request per row, so that the changed byte is the one reason for a 401 and not a
        // replay.
        std::string wire = signedWire(c.method == http::get ? me : "/api/users/me/commands", c.method, token);
        const std::size_t at = wire.find(c.marker);
        ASSERT_NE(at, std::string::npos) << wire;
        char& byte = wire[at + std::string(c.marker).size()];
        // Gives a different byte whatever stood there, and keeps the length: "limit=25" becomes
        // "limit=15", and a timestamp starting with 1 then starts with 2.
        byte = byte == '1' ? '2' : '1';
        const std::string reply = relay(wire);
        EXPECT_EQ(status(reply), 401) << reply;
    }
}

TEST_F(NetStandin, FaultSwitchesActOnTheNextRequestsOfTheirPath) {
    const oauth::token_t token = accessToken();
    const std::string me = "/api/users/me";
    auto send = [&] { return relay(signedWire(me, http::get, token)); };

    service.fault(me, "status", 2, "\"status\": 503");
    EXPECT_EQ(status(send()), 503);
    EXPECT_EQ(status(send()), 503);
    EXPECT_EQ(status(send()), 200) << "armed for two requests only";

    service.fault(me, "close");
    // The reply ends after its status line, with no headers or blank line. The whole text is
    // compared because status() would report a plain 200.
    EXPECT_EQ(send(), "HTTP/1.0 200 OK\r\n");

    service.fault(me, "short");
    std::string reply = send();
    const std::string length = "Content-Length: ";
    const std::size_t at = reply.find(length);
    ASSERT_NE(at, std::string::npos) << reply;
    // The announced length exceeds the bytes that came, which is how a client can notice the cut.
    // stoul stops at the line end after the number.
    EXPECT_GT(std::stoul(reply.substr(at + length.size())), body(reply).size()) << reply;

    service.fault(me, "garbage");
    reply = send();
    EXPECT_EQ(status(reply), 200);
    std::istringstream in(body(reply));
    velmora::json_t value = velmora::json::NoValue;
    in >> value;
    EXPECT_TRUE(in.fail()) << body(reply);

    service.fault(me, "noheader", 1, "\"header\": \"content-type\"");
    reply = send();
    EXPECT_EQ(status(reply), 200);
    EXPECT_EQ(reply.find("Content-Type"), std::string::npos) << reply;

    service.fault(me, "stall", 1, "\"seconds\": 1");
    const auto start = std::chrono::steady_clock::now();
    // Nothing at all arrives from a stalled request. The time bound sits a little under the one
    // second asked for, to leave room for timing differences.
    EXPECT_EQ(send(), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

    service.fault("/api/elsewhere", "status", 1, "\"status\": 500");
    EXPECT_EQ(status(send()), 200) << "a fault of another path";

    const auto recorded = parse(service.control("GET", "requests"))["requests"];
    // Three sends for the status fault, then one each for close, short, garbage, noheader, stall
    // and the fault of another path: 3 + 6 = 9. Control calls are not recorded, and index 2 is the
    // first send after the 503s.
    ASSERT_EQ(recorded.size(), 9u);
    EXPECT_EQ(recorded[0]["path"].asString().string(), me);
    EXPECT_EQ(recorded[0]["fault"].asString().string(), "status");
    EXPECT_EQ(recorded[2]["oauth"].asString().string(), "ok");
    EXPECT_EQ(recorded[2]["status"].asInteger(), 200);
    service.control("POST", "clear");
    EXPECT_EQ(parse(service.control("GET", "requests"))["requests"].size(), 0u);

    EXPECT_ANY_THROW(service.fault(me, "explode")) << "an unknown kind is refused";
}

TEST_F(NetStandin, ServesOnlyHttpsAndControlOnlyOverLoopback) {
    // Sent without TLS to the TLS port; the refusal comes back as readable plain text.
    const std::string plain = testsupport::loopback_exchange(
        service.port(), "GET /api/users/me HTTP/1.0\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(status(plain), 400) << plain;
    EXPECT_ANY_THROW(service.control("GET", "nothing-here"));
}

TEST(NetStandinApproval, WithoutAutoApprovalThePageAsksFirst) {
    // Has its own service instead of the fixture's, which is started without this switch.
    standin_t service({"--no-auto-approve"});
    const oauth::accountinfo_t account(standin_t::consumerKey(), standin_t::consumerSecret(), "", "", "");
    request_t r(url_t(service.origin() + "/api/oauth-request-token", ""), http::post);
    oauth_t(account).signRequest(r, oauth::token_t());
    // The qualified name is needed: inside its own initialiser, a bare relay would mean this
    // variable.
    auto relay = [&](const std::string& wire) { return coretest::relay(service, wire); };
    const std::string reply = relay(r.wireText(http::cookiejar_t()));
    const std::size_t at = reply.find("oauth_token=");
    ASSERT_NE(at, std::string::npos) << reply;
    // 12 is the length of "oauth_token=", and the key is the 32 characters after it.
    const std::string key = reply.substr(at + 12, 32);
    // Asks the service again at each call. Index 0 is the right entry because this service has
    // handed out one temporary token.
    auto approved = [&] {
        return parse(service.control("GET", "tokens"))["temporary"][0]["approved"].asBool();
    };

    const std::string page = relay("GET /api/oauth-authorize?oauth_token=" + key + " HTTP/1.0\r\n\r\n");
    EXPECT_NE(page.find("<form"), std::string::npos) << page;
    // Fetching the page must not approve by itself; the form's answer decides.
    EXPECT_FALSE(approved());
    const std::string no = "oauth_token=" + key + "&approve=no";
    relay("POST /api/oauth-authorize HTTP/1.0\r\nContent-Length: " + std::to_string(no.size()) + "\r\n\r\n" +
          no);
    // A refusal leaves the token usable, since the same key is approved next.
    EXPECT_FALSE(approved());
    const std::string yes = "oauth_token=" + key + "&approve=yes";
    const std::string done =
        relay("POST /api/oauth-authorize HTTP/1.0\r\nContent-Length: " + std::to_string(yes.size()) +
              "\r\n\r\n" + yes);
    EXPECT_NE(done.find("Brindle is authorised"), std::string::npos) << done;
    EXPECT_TRUE(approved());
    EXPECT_NE(relay("GET /api/oauth-authorize?oauth_token=unknown HTTP/1.0\r\n\r\n").find("HTTP/1.0 404"),
              std::string::npos);
}

}  // namespace
}  // namespace coretest
