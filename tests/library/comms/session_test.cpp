// Sessions over plain TCP against a scripted python peer: connecting, line
// and byte reads, bounds, deadlines, the traffic log and disconnecting.
#include "velmora/comms/session.h"

#include <gtest/gtest.h>

#include "commstest.h"
#include "session_state.h"
#include "velmora/comms/session_error.h"
#include "velmora/logmask.h"

namespace {

using namespace velmora::comms;
using std::chrono::milliseconds;

using codes_t = std::vector<boost::system::error_code>;

// A session connected to a peer that plays `send`, then `then`.
struct peer_session_t {
    // The fixed false keeps the peer on plain TCP; `read_line` and `echo` are passed on to it. The
    // connect uses the blocking form, so a test body starts with a connected session, and a failed
    // connect throws out of the constructor.
    peer_session_t(const std::string& send, const std::string& then, bool read_line = false,
                   bool echo = false)
        : peer(commstest::start_peer(send, then, false, read_line, echo)), session(io) {
        session._connect("127.0.0.1", peer->port());
    }
    // Members are built in this order and destroyed in reverse: the peer must exist before the
    // constructor body asks for its port, and `io` must exist before the session built on it and
    // outlive it.
    std::unique_ptr<testsupport::server_process_t> peer;
    io_t io;
    session_t session;
};

// A null pointer becomes "<null>", so a comparison can tell a missing vector from an empty one,
// which gives "".
std::string text(const boost::shared_ptr<std::vector<char>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<null>";
}

TEST(NetSession, ConnectsByAddressAndByName) {
    auto peer = commstest::start_peer("", "close");
    commstest::log_capture_t log;
    io_t io;
    session_t by_address(io);
    EXPECT_FALSE(by_address.is_connected());
    by_address._connect("127.0.0.1", peer->port());
    EXPECT_TRUE(by_address.is_connected());
    EXPECT_FALSE(by_address.is_ssl());
    // The log wording tells the two paths apart: "provided address" for a literal with a numeric
    // port, "resolved address" once a host or service name had to be translated.
    EXPECT_TRUE(log.contains("dbg:   trying to connect to provided address 127.0.0.1:" +
                             std::to_string(peer->port())));
    // This has to be checked before the connect by name below, which writes that very text into
    // the same log capture.
    EXPECT_FALSE(log.contains("attempting to resolve"));

    // localhost may also resolve to ::1, where nobody listens: the next address is tried.
    session_t by_name(io);
    // The port is passed as a string here, the form that also takes service names such as "https"
    // further down.
    by_name._connect("localhost", std::to_string(peer->port()));
    EXPECT_TRUE(by_name.is_connected());
    EXPECT_TRUE(log.contains("dbg: attempting to resolve localhost, port " + std::to_string(peer->port())));
    EXPECT_TRUE(log.contains("dbg:   connection succeeded"));

    // A service name on an IP literal: its port, the address not looked up.
    session_t https(io);
    // Whether something listens on port 443 depends on the machine, so both success and a
    // transient failure are accepted. The log line alone decides; an exception of another class
    // would still fail the test.
    try {
        https._connect("127.0.0.1", "https");
    } catch (const transient_session_error&) {
        // nobody listens there
    }
    EXPECT_TRUE(log.contains("dbg:   trying to connect to resolved address 127.0.0.1:443"));
}

// A round makes hundreds of calls to one host: a name is looked up once for
// a while, and again as soon as its addresses all fail.
TEST(NetSession, NamesResolvedLatelyAreKeptUntilTheirAddressesFail) {
    auto peer = commstest::start_peer("", "hold");
    const std::string port = std::to_string(peer->port());
    commstest::log_capture_t log;
    // Counts the log lines for a real lookup of this port. A name served from memory logs
    // "resolved lately" instead and does not match.
    const auto lookups = [&] {
        int n = 0;
        for (const std::string& line : log.lines()) n += line.find("attempting to resolve localhost, port " + port) != std::string::npos;
        return n;
    };
    io_t io;
    session_t first(io);
    first._connect("localhost", port);
    session_t second(io);
    second._connect("localhost", port);
    EXPECT_TRUE(second.is_connected());
    // Two connects, one lookup: the second session used the addresses found by the first, so they
    // are shared beyond a single session.
    EXPECT_EQ(lookups(), 1);
    EXPECT_TRUE(log.contains("dbg: resolved lately: localhost, port " + port));

    // With both sessions closed and the peer gone, nothing listens on the port any more, so the
    // next connects are refused.
    first.disconnect();
    second.disconnect();
    peer.reset();
    // This attempt still uses the remembered addresses, so the count stays at 1. Their failure
    // drops the entry, which is why the attempt after it has to look the name up again and brings
    // the count to 2.
    session_t refused(io);
    EXPECT_THROW(refused._connect("localhost", port), transient_session_error);
    EXPECT_EQ(lookups(), 1);
    session_t again(io);
    EXPECT_THROW(again._connect("localhost", port), transient_session_error);
    EXPECT_EQ(lookups(), 2);
}

TEST(NetSession, ConnectFailureIsTransientInBothForms) {
    const unsigned short closed = testsupport::free_port();
    io_t io;
    session_t session(io);
    try {
        session._connect("127.0.0.1", closed);
        ADD_FAILURE() << "connected to a closed port";
    } catch (const transient_session_error& e) {
        // The expected text is built from asio's own message for the code, because that wording
        // differs between platforms.
        EXPECT_EQ(std::string(e.what()),
                  "transient_session_error: connection failure: " +
                      boost::system::error_code(boost::asio::error::connection_refused).message());
    }
    EXPECT_FALSE(session.is_connected());

    // The callback form reports the same failure as a code and throws nothing. The connect is
    // queued first, and run() then returns when no work is left, so `calls` is complete when it is
    // checked.
    io_t background(true);
    session_t async(background);
    codes_t calls;
    async._connect("127.0.0.1", closed, [&](boost::system::error_code e) { calls.push_back(e); });
    background.reset();
    background.run();
    // Exactly one callback is required. The assertion is fatal because the next line indexes the
    // vector.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], boost::asio::error::connection_refused);
}

TEST(NetSession, LineEndings) {
    const struct {
        std::string sent;
        // The byte count covers what was taken from the stream, not the length of the line:
        // "a\r\n" gives "a" but 3 bytes. A carriage return is dropped even inside a line, so
        // "x\ry\n" gives "xy" with 4 bytes. A last line without an end, such as "c", is still
        // delivered when the peer closes.
        std::vector<std::pair<std::string, std::size_t>> lines;  // line, bytes used
    } cases[] = {
        {"a\r\nb\nc", {{"a", 3}, {"b", 2}, {"c", 1}}},
        {"\r\n", {{"", 2}}},
        {"x\ry\n", {{"xy", 4}}},
        {"one\n\ntwo\r\n", {{"one", 4}, {"", 1}, {"two", 5}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // Hexadecimal makes carriage returns and line feeds visible in a failure message.
        SCOPED_TRACE(testsupport::hex(c.sent));
        commstest::log_capture_t log;
        peer_session_t p(c.sent, "close");
        for (const auto& [expected, used] : c.lines) {
            // 99 matches no expected count, so a receive that left the argument untouched would be
            // noticed.
            std::size_t got_used = 99;
            boost::optional<std::string> line = p.session.receive(&got_used);
            // Fatal on purpose, since the optional is dereferenced on the next line.
            ASSERT_TRUE(line);
            EXPECT_EQ(*line, expected);
            EXPECT_EQ(got_used, used);
            EXPECT_TRUE(log.contains("dbg: << " + expected));
        }
        std::size_t got_used = 99;
        // The end of the stream is an empty optional, unlike an empty line, which is an optional
        // holding "". The count is set to 0, and asking again gives the same answer instead of an
        // error.
        EXPECT_FALSE(p.session.receive(&got_used));
        EXPECT_EQ(got_used, 0u);
        EXPECT_FALSE(p.session.receive());
        EXPECT_TRUE(p.session.eof());
        EXPECT_TRUE(log.contains("dbg: Recevied EOF"));
    }
}

TEST(NetSession, BinaryReads) {
    commstest::log_capture_t log;
    {
        peer_session_t p("L\n1234567", "close");
        EXPECT_EQ(p.session.receive().value_or("<none>"), "L");
        // Buffered by the line read: taken without a read, the callback before the call returns.
        boost::shared_ptr<std::vector<char>> five;
        codes_t calls;
        // Seven bytes follow the line "L". This read takes "12345", the read of 0 bytes takes
        // nothing, and the read to the end returns the remaining "67". `five` is filled by the
        // time the callback has run.
        p.session.receiveBinary([&](boost::system::error_code e) { calls.push_back(e); }, five, 5);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FALSE(calls[0]);
        EXPECT_EQ(text(five), "12345");
        EXPECT_EQ(text(p.session.receiveBinary(0)), "") << "an empty vector, not a null pointer";
        EXPECT_EQ(text(p.session.receiveBinary(session_t::to_eof)), "67");
        EXPECT_TRUE(p.session.eof());
    }
    {
        // The explicit length keeps the zero byte; built from the bare literal, the string would
        // stop before it.
        peer_session_t p(std::string("\x05\x00", 2), "close");
        EXPECT_EQ(text(p.session.receiveBinary(2)), std::string("\x05\x00", 2));
        EXPECT_TRUE(log.contains("dbg: << (binary/2: 05 00)"));
    }
    {
        // 25 bytes are more than the log prints: it gives the full size, then the first 20 bytes
        // and "...".
        std::string bytes(25, '\x01');
        peer_session_t p(bytes, "close");
        EXPECT_EQ(text(p.session.receiveBinary(25)), bytes);
        EXPECT_TRUE(log.contains(
            "dbg: << (binary/25: 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01...)"));
    }
}

TEST(NetSession, BinaryReadEndingEarlyIsAnError) {
    commstest::log_capture_t log;
    peer_session_t p("abcdef", "close");
    // The peer sends 6 bytes and closes, so a request for 10 cannot be met. The blocking form
    // throws and gives both numbers in its text.
    try {
        p.session.receiveBinary(10);
        ADD_FAILURE() << "a short read succeeded";
    } catch (const transient_session_error& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "transient_session_error: read/write error during receive: receiveBinary expected 10, got 6");
    }
    EXPECT_TRUE(log.contains("wrn: WARNING: receiveBinary expected 10, got 6!"));
    EXPECT_TRUE(p.session.eof());
    // What arrived is still there for a reader that accepts less.
    EXPECT_EQ(text(p.session.receiveBinary(session_t::to_eof)), "abcdef");

    // The callback form of the same short read reports end of file and leaves `bytes` null, so a
    // caller must look at the code before using the pointer.
    io_t background(true);
    auto peer = commstest::start_peer("abcdef", "close");
    session_t async(background);
    codes_t calls;
    boost::shared_ptr<std::vector<char>> bytes;
    // The read is started inside the connect callback, because the session is not connected before
    // that. `calls` therefore holds the connect result first and the read result second. The
    // lambdas refer to local variables, which have to live until run() returns.
    async._connect("127.0.0.1", peer->port(), [&](boost::system::error_code e) {
        calls.push_back(e);
        async.receiveBinary([&](boost::system::error_code e) { calls.push_back(e); }, bytes, 10);
    });
    background.reset();
    background.run();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0]);
    EXPECT_EQ(calls[1], boost::asio::error::eof);
    EXPECT_FALSE(bytes);
}

TEST(NetSession, SendWritesTheLineAndItsEnd) {
    commstest::log_capture_t log;
    // The peer waits for a line and echoes it, so the test sees the bytes that really went over
    // the wire.
    peer_session_t p("", "close", true, true);
    p.session.send("fourteen chars");
    // 14 characters plus the carriage return and line feed added by send make 16 bytes.
    EXPECT_EQ(text(p.session.receiveBinary(16)), "fourteen chars\r\n");
    EXPECT_TRUE(log.contains("dbg: >> fourteen chars"));

    peer_session_t b("", "close", true, true);
    // Binary data goes out without an added line end. The final line feed is part of the 3 bytes
    // and completes the line the peer waits for. The log records the size and not the content.
    b.session.sendBinary("\x01\x02\n", 3);
    EXPECT_EQ(text(b.session.receiveBinary(3)), "\x01\x02\n");
    EXPECT_TRUE(log.contains("dbg: >> (binary/3)"));

}

TEST(NetSession, LinesAreBounded) {
    {
        // The longest line taken: its end makes max_line bytes.
        const std::string longest(session_t::max_line - 1, 'x');
        // The peer repeats "x" max_line - 1 times and then sends the line feed. With a limit of
        // 65536 that is 65535 characters plus one, exactly the limit, so the line must still be
        // accepted.
        auto peer = commstest::start_peer("x", "close", false, false, false, session_t::max_line - 1, "\n");
        io_t io;
        session_t session(io);
        session._connect("127.0.0.1", peer->port());
        std::size_t used = 0;
        EXPECT_EQ(session.receive(&used).value_or("<none>"), longest);
        EXPECT_EQ(used, session_t::max_line);
    }
    // Ten bytes over the limit with no line end, from a peer that keeps the connection open.
    // Neither a line feed nor a close can end this read, so the length check has to.
    auto endless = commstest::start_peer("x", "hold", false, false, false, session_t::max_line + 10);
    io_t io;
    session_t session(io);
    session._connect("127.0.0.1", endless->port());
    try {
        session.receive();
        ADD_FAILURE() << "an endless line was taken";
    } catch (const transient_session_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "transient_session_error: read/write error during receive: line longer than 65536 bytes");
    }
}

TEST(NetSession, SilentPeerTimesOutWithinTheDeadline) {
    peer_session_t p("", "hold");
    session_t::timeouts_t limits;
    // The read limit is the one changed here; the other limits keep their defaults.
    limits.read = milliseconds(300);
    p.session.timeouts(limits);
    const auto start = std::chrono::steady_clock::now();
    try {
        p.session.receive();
        ADD_FAILURE() << "a silent peer answered";
    } catch (const transient_session_error& e) {
        // Converted to an error_code to get the platform's message for it, which is then searched
        // for in the exception text.
        const boost::system::error_code timed_out = boost::asio::error::timed_out;
        EXPECT_NE(std::string(e.what()).find("read/write error during receive: " + timed_out.message()),
                  std::string::npos)
            << e.what();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The lower bound allows 10 ms of timer slack under the 300 ms limit and shows that the read
    // did wait. The upper bound shows that the short limit was applied.
    EXPECT_GE(elapsed, milliseconds(290));
    EXPECT_LT(elapsed, milliseconds(3000));

    // A TLS start against a peer that never answers the handshake.
    limits.handshake = milliseconds(300);
    p.session.timeouts(limits);
    // A new session is used because the read on the first one has already timed out. Its peer
    // speaks plain TCP and stays silent, so the handshake limit is what ends ssl_start.
    peer_session_t h("", "hold");
    h.session.timeouts(limits);
    EXPECT_THROW(h.session.ssl_start({}), transient_session_error);
}

TEST(NetSession, DisconnectIsSafeWhenClosed) {
    io_t io;
    session_t never(io);
    never.disconnect();
    codes_t calls;
    // On a session that never connected, both calls run their callback before they return: nothing
    // runs the service here, yet two codes are expected. A vector of two default codes means
    // success twice.
    never.disconnect([&](boost::system::error_code e) { calls.push_back(e); });
    never.ssl_end([&](boost::system::error_code e) { calls.push_back(e); });
    EXPECT_EQ(calls, codes_t(2));

    peer_session_t p("", "hold");
    EXPECT_TRUE(p.session.is_connected());
    p.session.disconnect();
    EXPECT_FALSE(p.session.is_connected());
    // A second disconnect after a real one must do nothing and must not throw.
    p.session.disconnect();
}

TEST(Session, TrafficLogMasksCredentials) {
    // The lower-case proxy header is masked too, while "X-Authorization" is left alone because a
    // header name has to match from the start of the line. In a query, the value is hidden up to
    // the next "&" or space, and "xoauth_token" does not count as "oauth_token".
    const struct {
        const char* line;
        const char* logged;
    } cases[] = {
        {"Authorization: OAuth oauth_signature=\"x\"", "Authorization: [hidden]"},
        {"proxy-authorization: Basic dXNlcjpwYXNz", "proxy-authorization: [hidden]"},
        {"Cookie: session=1", "Cookie: [hidden]"},
        {"Set-Cookie: session=1; Path=/", "Set-Cookie: [hidden]"},
        {"GET /a?oauth_token=abc&x=1 HTTP/1.0", "GET /a?oauth_token=[hidden]&x=1 HTTP/1.0"},
        {"POST /a?oauth_signature=c2ln HTTP/1.0", "POST /a?oauth_signature=[hidden] HTTP/1.0"},
        {"oauth_token=abc&oauth_token_secret=def", "oauth_token=[hidden]&oauth_token_secret=[hidden]"},
        {"xoauth_token=abc", "xoauth_token=abc"},
        {"Host: example.test", "Host: example.test"},
        {"X-Authorization: a", "X-Authorization: a"},
    };
    // Calls the masking function directly, so this needs neither a peer nor a log capture.
    for (const auto& c : cases) EXPECT_EQ(velmora::mask_credentials(c.line), c.logged) << c.line;
}

}  // namespace

namespace {

TEST(Session, ContextWithoutItsCaFileIsUsableAndSaysSo) {
    commstest::log_capture_t log;
    // Starts as true so that the false checked below can come from make_context alone.
    bool loaded = true;
    auto context = velmora::comms::detail::make_context("/nonexistent/cert.pem", loaded);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(context);
    EXPECT_TRUE(
        log.contains("err: Failed to load certificate file. Program will not be able to contact SSL sites."));
    // The lower limit of TLS 1.2 must be in place even when loading the certificates failed, since
    // the context is handed out all the same.
    EXPECT_EQ(SSL_CTX_get_min_proto_version(context->native_handle()), TLS1_2_VERSION);
}

}  // namespace
