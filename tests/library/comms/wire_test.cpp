// The HTTP exchange on the wire against loopback fakes and nginx, in both
// forms: the bytes written, the replies read, every failure's reason.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "velmora/comms/connector.h"
#include "velmora/comms/http.h"
#include "velmora/comms/session_error.h"
#include "wiretest.h"

namespace {

using namespace velmora::comms;
using http::cookiejar_t;
using http::request_t;
using http::response_t;
using wiretest::body_of;
using wiretest::fake_t;
using wiretest::ok_reply;

// An empty derived class gives these tests their own suite name while the setup stays in the
// shared fixture.
class NetWire : public wiretest::wire_test_t {};

url_t local(unsigned short port, const std::string& path, const std::string& scheme = "http") {
    return url_t(scheme + "://127.0.0.1:" + std::to_string(port) + path, std::string());
}

// Sends a GET in the synchronous form and a POST in the background form to one fake, and compares
// the bytes the fake recorded with the text the request says it would write.
TEST_F(NetWire, GetAndPostWriteExactlyTheRequestText) {
    fake_t peer(dir, "peer", {"--send", testsupport::hex(ok_reply("hello\n"))});
    // wireText takes a jar because cookies are part of the request text. An empty one matches a
    // send that was given no jar.
    const cookiejar_t none;

    request_t get(local(peer.port(), "/users/me"), http::get);
    // The blank in the value must arrive percent-encoded: "1 2" becomes a=1%202 in the request
    // line.
    get.addParam("a", "1 2");
    const response_t got = get.send();
    EXPECT_EQ(got.statuscode(), 200u) << got.reasonphrase();
    EXPECT_EQ(body_of(got), "hello\n");
    // Read before the POST goes out, because the same fake serves both and last() then gives the
    // later request.
    EXPECT_EQ(peer.last("http"), get.wireText(none));
    // The literal pins the format on its own. Comparing with wireText alone would still pass if
    // the sender and wireText changed together.
    EXPECT_EQ(peer.last("http"), "GET /users/me?a=1%202 HTTP/1.0\r\nHost: 127.0.0.1:" +
                                     std::to_string(peer.port()) + "\r\n\r\n");

    request_t post(local(peer.port(), "/users/me/commands"), http::post);
    post.addHeaderLine("Content-Type: application/json");
    post.addBodyLine("[[\"set\"]]");
    post.addBodyLine("x");
    const response_t posted = wiretest::send_background(post);
    EXPECT_EQ(posted.statuscode(), 200u) << posted.reasonphrase();
    EXPECT_EQ(body_of(posted), "hello\n");
    // The POST text is checked only against wireText, which covers the added header line and both
    // body lines.
    EXPECT_EQ(peer.last("http"), post.wireText(none));
}

TEST_F(NetWire, HttpsAgainstNginxChecksTheCertificate) {
    const auto& ca = testsupport::test_ca();
    testsupport::nginx_server_t good(ca.cert("localhost"), ca.key("localhost"), dir.path() / "good",
                                     "location /v { return 200 \"42\\n\"; }");
    // The URL names localhost because the certificate is issued for that name; the numeric address
    // would not exercise the same match.
    request_t request(url_t("https://localhost:" + std::to_string(good.port()) + "/v", std::string()), http::get);
    response_t got = request.send();
    EXPECT_EQ(got.statuscode(), 200u) << got.reasonphrase();
    EXPECT_EQ(body_of(got), "42\n");

    // A refused certificate: the synchronous form gives the text its TLS
    // start throws (kind, message, verify result), the background form the
    // error code's text.
    const struct {
        // Selects the certificate and key from the test CA, and also names the server's own
        // directory, so the values must differ from each other and from "good".
        const char* cert;
        // The two forms word the same refusal differently. The synchronous text keeps the verify
        // result, so expired (10) and unknown (20) can be told apart; the background text is the
        // same for both.
        const char* sync_reason;
        const char* background_reason;
    } refused[] = {
        {"other", "overridable_ssl_error: host name mismatch", "ssl hostname mismatch"},
        {"expired", "overridable_ssl_error: general SSL verification failure 10",
         "ssl general verification failure"},
        {"unknown", "overridable_ssl_error: general SSL verification failure 20",
         "ssl general verification failure"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.cert);
        testsupport::nginx_server_t wrong(ca.cert(c.cert), ca.key(c.cert), dir.path() / c.cert);
        // One request object goes through both forms, so the second send also shows that a refused
        // handshake leaves the request usable.
        request_t mismatch(url_t("https://localhost:" + std::to_string(wrong.port()) + "/", std::string()),
                           http::get);
        got = mismatch.send();
        EXPECT_EQ(got.statuscode(), 0u);
        EXPECT_EQ(got.reasonphrase(), c.sync_reason);
        got = wiretest::send_background(mismatch);
        EXPECT_EQ(got.statuscode(), 0u);
        EXPECT_EQ(got.reasonphrase(), c.background_reason);
    }
}

// A failed exchange does not throw out of send: it gives a response with status 0 and the cause in
// the reason phrase. The cases cut or spoil the reply at successive points, from before the status
// line to inside the body.
TEST_F(NetWire, EveryFailureIsStatusZeroWithItsReason) {
    const struct {
        const char* name;
        std::string reply;
        const char* then;
        // Compared in full, so the wording is fixed here. The forms differ only for the short
        // body, where the synchronous text has a source position in front. There the header
        // promises 10 bytes and "1234567" delivers 7, hence "expected 10 bytes, received 7
        // instead".
        std::string sync_reason;
        std::string background_reason;
    } cases[] = {
        {"closed at once", "", "close", "error while waiting for first header line",
         "error while waiting for first header line"},
        {"closed after the status line", "HTTP/1.0 200 OK\r\n", "close", "error while waiting for header lines",
         "error while waiting for header lines"},
        {"short body", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n1234567", "close",
         "src/comms/http 308:expected 10 bytes, received 7 instead", "expected 10 bytes, received 7 instead"},
        {"bad length", "HTTP/1.0 200 OK\r\nContent-Length: 1x\r\n\r\n", "close",
         "invalid Content-Length in reply: 1x", "invalid Content-Length in reply: 1x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake_t peer(dir, c.name, {"--send", testsupport::hex(c.reply), "--then", c.then});
        request_t request(local(peer.port(), "/"), http::get);
        response_t got = request.send();
        EXPECT_EQ(got.statuscode(), 0u);
        EXPECT_EQ(got.reasonphrase(), c.sync_reason);
        // The request may hold no session at all, so the pointer is tested first. If it holds one,
        // it must be disconnected, or a later send could pick up a connection that stopped in the
        // middle of a reply.
        EXPECT_FALSE(request.session() && request.session()->is_connected());
        got = wiretest::send_background(request);
        EXPECT_EQ(got.statuscode(), 0u);
        EXPECT_EQ(got.reasonphrase(), c.background_reason);
    }

    // The short body stays in the response.
    fake_t shortbody(dir, "short", {"--send", testsupport::hex("HTTP/1.0 200 OK\r\nA: 1\r\nContent-Length: 10\r\n\r\n1234567")});
    // Status 0 does not mean an empty response: the seven bytes that came before the close can
    // still be read.
    const response_t cut = request_t(local(shortbody.port(), "/"), http::get).send();
    EXPECT_EQ(body_of(cut), "1234567");
    // The two are A and Content-Length; the status line is not counted among the header lines.
    EXPECT_EQ(cut.headerLines().size(), 2u);

    // Nobody listening.
    const unsigned short closed = testsupport::free_port();
    const response_t refused = request_t(local(closed, "/"), http::get).send();
    EXPECT_EQ(refused.statuscode(), 0u);
    // rfind with start position 0 matches only at the beginning, so this is a prefix test. The
    // rest of the text is left open.
    EXPECT_EQ(refused.reasonphrase().rfind("connection error: ", 0), 0u) << refused.reasonphrase();
}

// Shows what decides where a body ends: the 204 status overrides its Content-Length of 10, a
// length of 0 leaves "extra" out, and with no length the body runs to the end of the stream. A 404
// is still a completed exchange and keeps its body.
TEST_F(NetWire, BodiesByLengthStatusAndEndOfStream) {
    const struct {
        std::string reply;
        // Tells a missing body from an empty one: bodyBytes() must be null here, a difference that
        // body_of hides by giving "" for it.
        bool has_body;
        std::string body;
    } cases[] = {
        {"HTTP/1.0 204 No Content\r\nContent-Length: 10\r\n\r\n0123456789", false, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\nextra", false, ""},
        {"HTTP/1.0 200 OK\r\n\r\nto the end", true, "to the end"},
        {"HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", true, "gone"},
        {"HTTP/1.0 301 Moved\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n", false, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The counter gives each case's fake its own name, peer1, peer2 and so on.
        fake_t peer(dir, "peer" + std::to_string(++n), {"--send", testsupport::hex(c.reply)});
        // Both forms use the same fake, which is why two records are expected after the loop.
        for (bool background : {false, true}) {
            request_t request(local(peer.port(), "/"), http::get);
            const response_t got = background ? wiretest::send_background(request) : request.send();
            EXPECT_NE(got.statuscode(), 0u) << got.reasonphrase();
            EXPECT_EQ(got.bodyBytes() != nullptr, c.has_body);
            EXPECT_EQ(body_of(got), c.body);
        }
        EXPECT_EQ(peer.records().size(), 2u);  // no redirect followed, nothing retried
    }
}

// Checks the offline switch at three entries: the synchronous send, the background send and the
// connector called directly.
TEST_F(NetWire, OfflineFailsBeforeAnyConnection) {
    fake_t peer(dir, "peer", {"--send", testsupport::hex(ok_reply("x"))});
    set_online(false);
    request_t request(local(peer.port(), "/"), http::get);
    response_t got = request.send();
    EXPECT_EQ(got.statuscode(), 0u);
    EXPECT_EQ(got.reasonphrase(), "connection error: comms set to offline");
    got = wiretest::send_background(request);
    // The background form gives the bare text, without the "connection error: " lead of the
    // synchronous one.
    EXPECT_EQ(got.reasonphrase(), "comms set to offline");
    try {
        const connector_t connector{io_t()};
        // Called directly, the connector throws; send() turns the same failure into a response
        // with the same text. The next line is reached only if nothing was thrown.
        connector(local(peer.port(), "/"), 80);
        ADD_FAILURE() << "connected while offline";
    } catch (const session_error& e) {
        EXPECT_STREQ(e.what(), "connection error: comms set to offline");
    }
    // The error text alone would not prove that nothing went out, so the fake's records are
    // checked as well.
    EXPECT_TRUE(peer.records().empty());
    set_online(true);
    // The same port answers once the switch is back on, so the earlier failures came from the
    // switch and not from an unreachable fake.
    EXPECT_EQ(request_t(local(peer.port(), "/"), http::get).send().statuscode(), 200u);
}

TEST_F(NetWire, AStalledPeerEndsWithinTheLimit) {
    // Takes the connection, sends nothing and holds it open, so the client waits for the first
    // line of the reply.
    fake_t silent(dir, "silent", {"--send", "", "--then", "hold"});
    // Promises 9 body bytes, sends 2 and holds, so the wait falls inside the body.
    fake_t midbody(dir, "mid", {"--send", testsupport::hex("HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\n12"),
                                "--then", "hold"});
    for (const fake_t* peer : {&silent, &midbody}) {
        for (bool background : {false, true}) {
            request_t request(local(peer->port(), "/"), http::get);
            request.timeout(std::chrono::milliseconds(800));
            const auto start = std::chrono::steady_clock::now();
            const response_t got = background ? wiretest::send_background(request) : request.send();
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(got.statuscode(), 0u);
            EXPECT_FALSE(got.reasonphrase().empty());
            // The ceiling is far above the 800 ms limit, to leave room for a slow machine while
            // still catching an exchange that ignores its limit.
            EXPECT_LT(took, std::chrono::seconds(5));
        }
    }
}

// An owner ends an exchange from another thread by aborting the session its
// connector made: the exchange fails at once however long its limit, also
// while connecting, inside the TLS handshake or when aborted before the
// connection was opened.
TEST_F(NetWire, AnAbortedSessionEndsItsExchangeAtOnce) {
    fake_t silent(dir, "silent", {"--send", "", "--then", "hold"});
    fake_t midbody(dir, "mid", {"--send", testsupport::hex("HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\n12"),
                                "--then", "hold"});
    struct case_t {
        const char* name;
        // A pointer, because three of the cases share the silent fake.
        const fake_t* peer;
        const char* scheme;
        bool atOnce;  // aborted as it is made, before it connects
    };
    const case_t cases[] = {{"waiting for the reply", &silent, "http", false},
                            {"inside the body", &midbody, "http", false},
                            {"inside the TLS handshake", &silent, "https", false},
                            {"before connecting", &silent, "http", true}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        io_t io;
        connector_t connector(io);
        std::mutex lock;
        // The watch callback stores the session and signals; the owner thread waits for it. The
        // lock guards the pointer between the two.
        std::condition_variable made;
        session_ptr watched;
        // The hook is set before the request is built from this connector, so it is in place for
        // the session that the send makes.
        connector.watch([&](const session_ptr& session) {
            // Aborting inside the callback comes before the connection is opened. The owner thread
            // aborts the same session again later, so this case also covers a repeated abort.
            if (c.atOnce) session->abort();
            std::lock_guard<std::mutex> hold(lock);
            watched = session;
            made.notify_all();
        });
        request_t request(local(c.peer->port(), "/", c.scheme), http::get, connector);
        // Twenty times the bound checked below, so an early end can only come from the abort and
        // not from the limit.
        request.timeout(std::chrono::seconds(60));
        std::thread owner([&] {
            std::unique_lock<std::mutex> hold(lock);
            // The predicate covers a session made before this thread starts to wait. If none is
            // made within 10 seconds the thread returns, so the join below cannot hang on it.
            if (!made.wait_for(hold, std::chrono::seconds(10), [&] { return bool(watched); })) return;
            // Released before the sleep and the abort, so that the callback is never kept waiting
            // for the lock meanwhile.
            hold.unlock();
            // Gives the exchange time to reach the point that the case names before it is aborted.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            watched->abort();
        });
        const auto start = std::chrono::steady_clock::now();
        const response_t got = request.send();
        const auto took = std::chrono::steady_clock::now() - start;
        // The thread uses locals of this loop body by reference, so it must end before they go out
        // of scope.
        owner.join();
        EXPECT_EQ(got.statuscode(), 0u);
        EXPECT_FALSE(got.reasonphrase().empty());
        EXPECT_LT(took, std::chrono::seconds(3));
    }
}

TEST_F(NetWire, ASecondSendConnectsAnewUnlessKeptAlive) {
    const std::string reply = "HTTP/1.0 200 OK\r\nSet-Cookie: s=1\r\nContent-Length: 2\r\n\r\nok";
    fake_t peer(dir, "peer", {"--send", testsupport::hex(reply)});
    request_t request(local(peer.port(), "/"), http::get);
    EXPECT_EQ(request.send().statuscode(), 200u);
    ASSERT_TRUE(request.session());
    // The peer closed after its reply: the second send connects anew, and
    // sends no cookie from the first reply's throwaway jar.
    const response_t second = request.send();
    EXPECT_EQ(second.statuscode(), 200u) << second.reasonphrase();
    EXPECT_EQ(peer.records().size(), 2u);
    EXPECT_EQ(peer.last("http").find("Cookie"), std::string::npos);

    // With a jar of the caller's the cookie lasts between sends: the first reply stores s=1 and
    // the second request carries it back.
    cookiejar_t jar;
    EXPECT_EQ(request.send(jar).statuscode(), 200u);
    EXPECT_EQ(request.send(jar).statuscode(), 200u);
    EXPECT_NE(peer.last("http").find("Cookie: s=1"), std::string::npos) << peer.last("http");
}

TEST_F(NetWire, BackgroundTraceLineForLine) {
    const auto& ca = testsupport::test_ca();
    fake_t peer(dir, "peer", {"--send", testsupport::hex("HTTP/1.0 200 OK\r\nA: 1\r\nB: 2\r\nContent-Length: 2\r\n\r\nok"),
                              "--cert", ca.cert("localhost").string(), "--key", ca.key("localhost").string()});
    // Must exist before the send, as the trace is read from the lines it captures.
    commstest::log_capture_t log;
    request_t request(url_t("https://localhost:" + std::to_string(peer.port()) + "/t", std::string()), http::get);
    request.addHeaderLine("X-One: 1");
    // The true asks for a disconnect after the exchange, which accounts for the last two steps of
    // the expected trace.
    const response_t got = wiretest::send_background(request, true);
    ASSERT_EQ(got.statuscode(), 200u) << got.reasonphrase();

    std::vector<std::string> trace;
    for (const auto& line : log.lines()) {
        const auto at = line.find("step::");
        const auto lead = line.find("  not connected");
        // Keeps the step changes and the three connection details, and drops other log lines. The
        // cut after the first ": " removes the log's own lead but leaves the two blanks before
        // "host: ", as the expected list has them.
        if (at != std::string::npos && line.find(" from ") != std::string::npos)
            trace.push_back(line.substr(line.find(": ") + 2));
        else if (lead != std::string::npos || line.find("  host: ") != std::string::npos ||
                 line.find("  port: ") != std::string::npos)
            trace.push_back(line.substr(line.find(": ") + 2));
    }
    // A step that follows itself is numbered from its second repeat on. The four entries into
    // receivenextlines match the three header lines of the reply and the blank line that ends
    // them.
    const std::vector<std::string> expected = {
        "step::connect from step::init",
        "  not connected, secure = 1",
        "  host: localhost",
        "  port: " + std::to_string(peer.port()),
        "step::connect_ssl from step::connect",
        "step::preparehdr from step::connect_ssl",
        "step::sendhdr from step::preparehdr",
        "step::sendhdr from step::sendhdr",
        "step::sendhdr from step::sendhdr#1",
        "step::sendhdr from step::sendhdr#2",
        "step::sendhdr from step::sendhdr#3",
        "step::sendbody from step::sendhdr#4",
        "step::receivehdr from step::sendbody",
        "step::receivefirstline from step::receivehdr",
        "step::receivenextlines from step::receivefirstline",
        "step::receivenextlines from step::receivenextlines",
        "step::receivenextlines from step::receivenextlines#1",
        "step::receivenextlines from step::receivenextlines#2",
        "step::receivebody from step::receivenextlines#3",
        "step::receivebodyerrorcheck from step::receivebody",
        "step::done from step::receivebodyerrorcheck",
        "step::disconnect from step::done",
        "step::done from step::disconnect",
    };
    // Comparing whole lists makes a missing, repeated or reordered step fail the test.
    EXPECT_EQ(trace, expected);
}

// Covers a full reply, a reply cut after its status line and a port without a listener, each with
// and without disconnecting, and then the offline case.
TEST_F(NetWire, TheCallbackRunsOnceOnEveryPath) {
    fake_t good(dir, "good", {"--send", testsupport::hex(ok_reply("x"))});
    fake_t cut(dir, "cut", {"--send", testsupport::hex("HTTP/1.0 200 OK\r\n")});
    const unsigned short nobody = testsupport::free_port();
    for (unsigned short port : {good.port(), cut.port(), nobody}) {
        for (bool disconnect : {false, true}) {
            SCOPED_TRACE(port);
            int calls = 0;
            // The count is checked right after this statement, so the callback must have run by
            // the time send returns.
            request_t(local(port, "/"), http::get).send(
                [&](response_t) {
                    ++calls;
                    // An exception from the callback must neither leave send nor be taken for a
                    // failed exchange that is reported by a second call.
                    throw std::runtime_error("callback fault");
                },
                disconnect);
            EXPECT_EQ(calls, 1);
        }
    }
    set_online(false);
    int calls = 0;
    request_t(local(good.port(), "/"), http::get).send([&](response_t) { ++calls; }, false);
    EXPECT_EQ(calls, 1);
}

// The limit must hold whether or not the reply announces its length: 5000 bytes against 4096 fail
// both times, and the reason names the limit.
TEST_F(NetWire, ABodyBeyondTheLimitIsRefused) {
    const std::string big(5000, 'x');
    // The second reply has no Content-Length, so its excess can show only while the body is being
    // read.
    for (const std::string& reply : {ok_reply(big), "HTTP/1.0 200 OK\r\n\r\n" + big}) {
        fake_t peer(dir, "peer", {"--send", testsupport::hex(reply)});
        request_t request(local(peer.port(), "/"), http::get);
        request.maxBody(4096);
        const response_t got = request.send();
        EXPECT_EQ(got.statuscode(), 0u);
        EXPECT_NE(got.reasonphrase().find("4096"), std::string::npos) << got.reasonphrase();
    }
    fake_t small(dir, "small", {"--send", testsupport::hex("HTTP/1.0 200 OK\r\n\r\n1234")});
    request_t request(local(small.port(), "/"), http::get);
    request.maxBody(4096);
    // Four bytes under the same limit pass, also without a length, so setting a limit does not
    // refuse such replies as such.
    EXPECT_EQ(body_of(request.send()), "1234");
}

}  // namespace

namespace {

// Without a proper TLS close the end of the stream proves nothing, so only a met Content-Length
// can show that the body is whole. Three of three bytes succeed; three of nine fail, and so do
// three with no length given.
TEST_F(NetWire, ATruncatedTlsCloseCountsOnlyWhereTheLengthWasNotMet) {
    const auto& ca = testsupport::test_ca();
    const struct {
        const char* name;
        std::string reply;
        bool ok;
    } cases[] = {
        {"length satisfied", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc", true},
        {"no length", "HTTP/1.0 200 OK\r\n\r\nabc", false},
        {"length not met", "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nabc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake_t peer(dir, c.name, {"--send", testsupport::hex(c.reply), "--then", "truncate", "--cert",
                                  ca.cert("localhost").string(), "--key", ca.key("localhost").string()});
        // Uses the name the certificate was issued for, so that a failure here comes from the
        // truncated close and not from a host mismatch.
        const url_t url("https://localhost:" + std::to_string(peer.port()) + "/", std::string());
        for (bool background : {false, true}) {
            request_t request(url, http::get);
            const response_t got = background ? wiretest::send_background(request) : request.send();
            EXPECT_EQ(got.statuscode(), c.ok ? 200u : 0u) << got.reasonphrase();
        }
    }
}

}  // namespace

namespace {

// A reply whose Content-Length bytes are in ends the exchange there: a
// peer that keeps the connection open after it (no close, no TLS close)
// holds up neither form (the background one keeping its connection), over
// plain http and TLS. The limit is well beyond what the exchange needs and
// well short of the peer's hold.
TEST_F(NetWire, AReplyEndsWithItsLengthWhileThePeerKeepsTheConnection) {
    const auto& ca = testsupport::test_ca();
    for (const bool tls : {false, true})
        for (const bool background : {false, true}) {
            SCOPED_TRACE(std::string(tls ? "https" : "http") + (background ? ", background" : ""));
            // The fake serves one connection at a time: one each.
            std::vector<std::string> options = {"--send", testsupport::hex(ok_reply("[1,2]")), "--then",
                                                "hold"};
            // Certificate and key turn the fake into a TLS server; without them it speaks plain
            // http.
            if (tls)
                options.insert(options.end(), {"--cert", ca.cert("localhost").string(), "--key",
                                               ca.key("localhost").string()});
            fake_t peer(dir, std::string("held") + (tls ? "-tls" : "") + (background ? "-bg" : ""), options);
            // Only the TLS variant needs the name localhost, for the certificate check.
            const url_t url(std::string(tls ? "https://localhost:" : "http://127.0.0.1:") +
                                std::to_string(peer.port()) + "/users/me/commands",
                            std::string());
            request_t request(url, http::post);
            request.addBodyLine("[]");
            request.timeout(std::chrono::seconds(20));
            // The false leaves the background connection open after the reply, so the exchange has
            // to finish without a close from either side.
            const response_t got = background ? wiretest::send_background(request, false) : request.send();
            EXPECT_EQ(got.statuscode(), 200u) << got.reasonphrase();
            EXPECT_EQ(body_of(got), "[1,2]");
        }
}

}  // namespace
