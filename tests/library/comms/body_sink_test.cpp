// A reply body handed to a sink piece by piece: the same bodies, checks and
// failure texts as a body held whole, in both forms, byte-exact across many
// pieces over TLS from nginx, and a sink that fails stops the exchange.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "velmora/comms/http.h"
#include "velmora/comms/session.h"
#include "wiretest.h"

namespace {

using namespace velmora::comms;
using http::request_t;
using http::response_t;
using wiretest::body_of;
using wiretest::fake_t;
using wiretest::ok_reply;

class NetBodySink : public wiretest::wire_test_t {};

// Records what it is given; takes the body only when `take` says so, and
// throws once `failAt` bytes have arrived.
struct recording_sink_t : http::body_sink_t {
    // Notes the status before answering, so a test can see what the sink was offered even when it
    // declines or the exchange fails later.
    bool open(const response_t& response) override {
        ++opened;
        status = response.statuscode();
        return take;
    }
    void write(const char* bytes, std::size_t length) override {
        // A piece is never empty; a reply without body bytes leads to no write at all.
        EXPECT_GT(length, 0u);
        ++pieces;
        largest = std::max(largest, length);
        received.append(bytes, length);
        // The bytes are appended before the throw, so received includes the piece that reached the
        // limit. A failAt of 0 turns the failure off.
        if (failAt && received.size() >= failAt) throw std::runtime_error("disk full");
    }
    bool take = true;
    std::size_t failAt = 0;
    int opened = 0;
    std::uint64_t status = 0;
    int pieces = 0;
    std::size_t largest = 0;
    std::string received;
};

// The fixed seed gives the same bytes on each run. They cover all byte values, zero and line ends
// included, so code that treats a body as text would show up.
std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xff);
    return out;
}

url_t local(unsigned short port, const std::string& path) {
    return url_t("http://127.0.0.1:" + std::to_string(port) + path, std::string());
}

TEST_F(NetBodySink, TakesEveryBodyFormWithTheChecksOfAWholeBody) {
    const std::string body = noise(40000, 1);
    // A status of 0 marks an exchange that fails. The 204 and zero-length replies are followed by
    // bytes that must not reach the sink, and the short one delivers its 7 bytes before the
    // failure is known.
    const struct {
        const char* name;
        std::string reply;
        std::uint64_t status;
        std::string bytes;   // what the sink receives
        std::string reason;  // of a failure, background form
    } cases[] = {
        {"by length", ok_reply(body), 200, body, ""},
        {"to the end of the stream", "HTTP/1.0 200 OK\r\n\r\n" + body, 200, body, ""},
        {"a status without a body", "HTTP/1.0 204 No Content\r\nContent-Length: 10\r\n\r\n0123456789", 204, "", ""},
        {"length zero", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\nextra", 200, "", ""},
        {"short", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n1234567", 0, "1234567",
         "expected 10 bytes, received 7 instead"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The reply is passed as hex because it contains zero bytes, which a command-line argument
        // cannot hold. One peer serves both forms of the request.
        fake_t peer(dir, "peer" + std::to_string(++n), {"--send", testsupport::hex(c.reply)});
        for (bool background : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (background ? ", background" : ", synchronous"));
            // A new sink for each exchange, since its counts and bytes add up.
            auto sink = std::make_shared<recording_sink_t>();
            request_t request(local(peer.port(), "/"), http::get);
            request.bodySink(sink);
            const response_t got = background ? wiretest::send_background(request) : request.send();
            EXPECT_EQ(got.statuscode(), c.status) << got.reasonphrase();
            if (!c.reason.empty()) {
                // The two forms word the same failure differently: the synchronous one puts a
                // source prefix before the reason.
                EXPECT_EQ(got.reasonphrase(), background ? c.reason : "src/comms/http 308:" + c.reason);
            }
            EXPECT_EQ(sink->opened, 1);
            // In the short case the response ends with status 0, but the sink was opened with the
            // 200 of the header, before the shortfall showed.
            EXPECT_EQ(sink->status, c.status ? c.status : 200u);
            // Compared inside EXPECT_TRUE so that a mismatch prints a size instead of 40000 raw
            // bytes.
            EXPECT_TRUE(sink->received == c.bytes) << sink->received.size() << " bytes";
            EXPECT_EQ(got.bodyBytes(), nullptr);
        }
    }

    // A sink that declines leaves the body to the response.
    fake_t gone(dir, "gone", {"--send", testsupport::hex("HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\ngone")});
    auto sink = std::make_shared<recording_sink_t>();
    sink->take = false;
    request_t request(local(gone.port(), "/"), http::get);
    request.bodySink(sink);
    const response_t got = wiretest::send_background(request);
    EXPECT_EQ(got.statuscode(), 404u);
    EXPECT_EQ(body_of(got), "gone");
    EXPECT_EQ(sink->opened, 1);
    // A declined sink is asked once and then gets no bytes; the response holds the body as if no
    // sink were set.
    EXPECT_EQ(sink->pieces, 0);
}

class NetBodySinkTls : public NetBodySink {
protected:
    // The member initialisers run before this body, so big is already filled although it is
    // declared further down. The file is written before nginx starts to serve it.
    NetBodySinkTls() {
        testsupport::write_file(dir.path() / "big", big);
        const auto& ca = testsupport::test_ca();
        server = std::make_unique<testsupport::nginx_server_t>(
            ca.cert("localhost"), ca.key("localhost"), dir.path() / "nginx",
            "    location = /big { alias " + (dir.path() / "big").string() + "; }\n");
    }
    // The host has to be "localhost", the name the server's certificate is made for.
    url_t bigUrl() const { return url_t("https://localhost:" + std::to_string(server->port()) + "/big", ""); }

    const std::string big = noise(3u << 20, 2);
    std::unique_ptr<testsupport::nginx_server_t> server;
};

TEST_F(NetBodySinkTls, ALongBodyArrivesWholeInBoundedPieces) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "synchronous");
        auto sink = std::make_shared<recording_sink_t>();
        request_t request(bigUrl(), http::get);
        request.bodySink(sink);
        const response_t got = background ? wiretest::send_background(request) : request.send();
        EXPECT_EQ(got.statuscode(), 200u) << got.reasonphrase();
        EXPECT_EQ(sink->received.size(), big.size());
        EXPECT_TRUE(sink->received == big);
        // The body has 3145728 bytes, and at 65536 a piece that takes at least 48 pieces, so more
        // than 40 follows from the limit checked next.
        EXPECT_GT(sink->pieces, 40);
        EXPECT_LE(sink->largest, 64u * 1024);
        EXPECT_EQ(got.bodyLength(), 0u);
    }
}

TEST_F(NetBodySinkTls, ASinkThatFailsEndsTheExchangeAndClosesTheConnection) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "synchronous");
        auto sink = std::make_shared<recording_sink_t>();
        sink->failAt = 100000;
        request_t request(bigUrl(), http::get);
        request.bodySink(sink);
        const response_t got = background ? wiretest::send_background(request) : request.send();
        EXPECT_EQ(got.statuscode(), 0u);
        // The sink's own message arrives unchanged in both forms, without the prefix that a short
        // body gets in the synchronous one.
        EXPECT_EQ(got.reasonphrase(), "disk full");
        // Nothing read after the failure.
        EXPECT_LT(sink->received.size(), 100000u + 64 * 1024);
        // Either outcome will do: the request has no session left, or it has one that is no longer
        // connected.
        if (!background) {
            EXPECT_FALSE(request.session() && request.session()->is_connected());
        }
    }

    // The body limit holds for a sink too.
    auto sink = std::make_shared<recording_sink_t>();
    request_t request(bigUrl(), http::get);
    request.maxBody(4096);
    request.bodySink(sink);
    const response_t got = request.send();
    EXPECT_EQ(got.statuscode(), 0u);
    EXPECT_NE(got.reasonphrase().find("4096"), std::string::npos) << got.reasonphrase();
    // nginx announces the length of a file in the header, so a body of 3 MiB is refused against
    // the limit of 4096 before any piece is handed over.
    EXPECT_EQ(sink->received, "");

    // This reply announces no length, so the limit shows only while the 5000 bytes arrive. The
    // sink may already hold some of them, but no more than 4096.
    fake_t endless(dir, "endless", {"--send", testsupport::hex("HTTP/1.0 200 OK\r\n\r\n" + std::string(5000, 'x'))});
    auto limited = std::make_shared<recording_sink_t>();
    request_t unbounded(local(endless.port(), "/"), http::get);
    unbounded.maxBody(4096);
    unbounded.bodySink(limited);
    const response_t cut = unbounded.send();
    EXPECT_EQ(cut.statuscode(), 0u);
    EXPECT_NE(cut.reasonphrase().find("4096"), std::string::npos) << cut.reasonphrase();
    EXPECT_LE(limited->received.size(), 4096u);
}

}  // namespace
