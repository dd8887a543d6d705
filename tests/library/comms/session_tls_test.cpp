// TLS starts against real servers (openssl s_server, nginx, a python TLS
// peer) with the test CA's certificates: the three checks, both call forms,
// SNI, the protocol floor and closes without close-notify.
#include "velmora/comms/session.h"

#include <gtest/gtest.h>

#include "commstest.h"
#include "velmora/comms/error.h"
#include "velmora/comms/session_error.h"

namespace {

using namespace velmora::comms;

class NetTls : public testsupport::temp_dir_test {
protected:
    const testsupport::test_ca_t& ca = testsupport::test_ca();

    // `cert` names both the certificate and its key in the test CA; `extra` adds command line
    // options. The caller owns the returned server and has to keep it while sessions use it.
    std::unique_ptr<testsupport::openssl_server_t> s_server(const std::string& cert,
                                                            const std::vector<std::string>& extra = {}) {
        return std::make_unique<testsupport::openssl_server_t>(ca.cert(cert), ca.key(cert), dir.path(),
                                                               extra);
    }
};

struct check_case_t {
    const char* cert;      // served by s_server
    const char* host;      // connected to
    const char* check_as;  // empty: the host connected to; else set with _resetHost
    int code;              // "velmora.comms" error, 0 for success
    const char* thrown;    // text of the synchronous form's exception
};

// Code 2 is a wrong host name and code 3 a failed chain check, whose text ends in OpenSSL's verify
// result: 18 self-signed, 20 issuer not found, 10 expired. A wildcard stands for one label, so
// "a.wild.test" passes and "a.b.wild.test" does not.
const check_case_t check_cases[] = {
    {"localhost", "localhost", "", 0, ""},
    {"localhost", "127.0.0.1", "", 0, ""},  // an IP entry of the subjectAltName
    {"cn_only", "localhost", "", 0, ""},    // common name without subjectAltName
    {"wildcard", "127.0.0.1", "a.wild.test", 0, ""},
    {"wildcard", "127.0.0.1", "a.b.wild.test", 2, "overridable_ssl_error: host name mismatch"},
    {"other", "localhost", "", 2, "overridable_ssl_error: host name mismatch"},
    {"localhost", "127.0.0.1", "other.test", 2, "overridable_ssl_error: host name mismatch"},
    {"selfsigned", "localhost", "", 3, "overridable_ssl_error: general SSL verification failure 18"},
    {"unknown", "localhost", "", 3, "overridable_ssl_error: general SSL verification failure 20"},
    {"expired", "localhost", "", 3, "overridable_ssl_error: general SSL verification failure 10"},
};

TEST_F(NetTls, CertificateChecksInBothCallForms) {
    for (const auto& c : check_cases) {
        SCOPED_TRACE(std::string(c.cert) + " at " + c.host + " as " + c.check_as);
        auto server = s_server(c.cert);
        commstest::log_capture_t log;

        // Synchronous: throws the check's class, or succeeds and TLS is on.
        io_t io;
        session_t sync(io);
        sync._connect(c.host, server->port());
        // Replaces the name to check against without changing the connection. It has to come after
        // the connect and before ssl_start, which does the check.
        if (*c.check_as) sync._resetHost(c.check_as);
        std::string thrown;
        try {
            // The empty argument means that there is no override to ask, so a failed check is
            // final. An exception of another class is not caught below and fails the test.
            sync.ssl_start({});
        } catch (const overridable_ssl_error& e) {
            thrown = e.what();
        }
        EXPECT_EQ(thrown, c.thrown);
        EXPECT_EQ(sync.is_ssl(), c.code == 0);
        EXPECT_EQ(sync.is_connected(), c.code == 0) << "a refused peer is disconnected";
        EXPECT_TRUE(sync.certificate()) << "the refused certificate is kept";
        if (c.code == 0) {
            // The request line and the empty line make a full request; the answer shows that data
            // really passes through the TLS layer.
            sync.send("GET / HTTP/1.0");
            sync.send("");
            EXPECT_EQ(sync.receive().value_or("<none>"), "HTTP/1.0 200 ok");
            sync.disconnect();
            EXPECT_FALSE(sync.is_ssl());
        }
        if (c.code == 2) {
            EXPECT_TRUE(log.contains("err: SSL: host name mismatch"));
            // The log names the host that was checked, which is the replaced name where one was
            // set and the host connected to otherwise.
            EXPECT_TRUE(log.contains(std::string("err:   ") + (*c.check_as ? c.check_as : c.host)));
        }
        if (c.code == 3) {
            EXPECT_TRUE(log.contains("err: SSL: general SSL verification failure "));
        }

        // Asynchronous: the callback exactly once, with the check's code.
        io_t background(true);
        session_t async(background);
        std::vector<boost::system::error_code> calls;
        // The name is replaced and TLS started from inside the connect callback, in the same order
        // as in the blocking form above.
        async._connect(c.host, server->port(), [&](boost::system::error_code e) {
            // A failure here leaves just the lambda, not the test. `calls` then stays empty, and
            // the size check after run() stops the test.
            ASSERT_FALSE(e);
            if (*c.check_as) async._resetHost(c.check_as);
            async.ssl_start({}, [&](boost::system::error_code e) { calls.push_back(e); });
        });
        background.reset();
        background.run();
        ASSERT_EQ(calls.size(), 1u);
        if (c.code == 0) {
            EXPECT_FALSE(calls[0]);
        } else {
            // The table's numbers are the values of the error enumeration, so the cast yields the
            // very code the callback should deliver.
            EXPECT_EQ(calls[0], error::make_error_code(static_cast<error::errors>(c.code)));
        }
    }
}

TEST_F(NetTls, OverrideAnswersForItsOwnCheckOnly) {
    // A certificate for another name from an unknown issuer.
    auto server = s_server("unknown");
    // Records which checks asked the override, and in what order.
    std::vector<ssl::error_type> asked;
    // Accepts the wrong name and nothing else. The start must still fail, because the unknown
    // issuer is a separate question: the name is asked about first, then the chain, and the second
    // answer is no.
    auto only_hostname = [&](ssl::error_type kind, const ssl::certificate& cert) {
        asked.push_back(kind);
        EXPECT_TRUE(cert);
        return kind == ssl::hostname_mismatch;
    };
    io_t io;
    session_t session(io);
    session._connect("127.0.0.1", server->port());
    session._resetHost("elsewhere.test");
    EXPECT_THROW(session.ssl_start(only_hostname), overridable_ssl_error);
    EXPECT_EQ(asked, (std::vector<ssl::error_type>{ssl::hostname_mismatch, ssl::verification_failure}));

    asked.clear();
    session_t accepted(io);
    accepted._connect("127.0.0.1", server->port());
    accepted._resetHost("elsewhere.test");
    // Says yes to both questions, so TLS starts. The certificate kept is the one served, for
    // "localhost", and not one for the name that was asked for.
    accepted.ssl_start([&](ssl::error_type kind, const ssl::certificate&) {
        asked.push_back(kind);
        return true;
    });
    EXPECT_TRUE(accepted.is_ssl());
    EXPECT_EQ(accepted.certificate().fully_qualified_domain_name(), "localhost");
    accepted.disconnect();
}

TEST_F(NetTls, WeakProtocolsAndCiphersAreRefused) {
    // Security level 0 lets the server offer these settings at all, so that the refusal comes from
    // the client. The first server fails on its protocol version, the second on a cipher without
    // encryption.
    const std::vector<std::vector<std::string>> servers = {
        {"-tls1_1", "-cipher", "DEFAULT:@SECLEVEL=0"},
        {"-tls1_2", "-cipher", "NULL-SHA256:@SECLEVEL=0"},
    };
    for (const auto& options : servers) {
        SCOPED_TRACE(options[0] + " " + options[2]);
        auto server = s_server("localhost", options);
        io_t io;
        session_t session(io);
        session._connect("localhost", server->port());
        try {
            session.ssl_start({});
            ADD_FAILURE() << "a weak server was accepted";
        } catch (const fatal_session_error& e) {
            // rfind with position 0 tests for a prefix. What follows is the TLS library's own
            // reason, which is left open.
            EXPECT_EQ(
                std::string(e.what()).rfind("fatal_session_error: fatal SSL error during SSL handshake: ", 0),
                0u)
                << e.what();
        }
        EXPECT_FALSE(session.is_ssl());
        // The handshake broke off before a certificate was accepted for checking, so none is kept,
        // unlike after a failed certificate check.
        EXPECT_FALSE(session.certificate());
    }
}

// A minimal HTTP/1.0 exchange: the status line, then the body after the headers.
std::string get(session_t& session, const std::string& path) {
    session.send("GET " + path + " HTTP/1.0");
    session.send("");
    std::string status = session.receive().value_or("<none>");
    // Without a length header the body runs to the end of the stream.
    std::size_t length = session_t::to_eof;
    while (auto line = session.receive()) {
        if (line->empty()) break;
        // The header name with its colon and space is 16 characters, so "Content-Length: 14"
        // leaves "14" to convert. The match is case-sensitive.
        if (line->rfind("Content-Length: ", 0) == 0) length = std::stoul(line->substr(16));
    }
    auto body = session.receiveBinary(length);
    // With a known length the whole body has been read by now. Saying so makes a later close
    // without close-notify acceptable; without a length, the end of the stream is itself the end
    // of the body.
    if (length != session_t::to_eof) session.body_complete(true);
    return status + "|" + std::string(body->begin(), body->end());
}

TEST_F(NetTls, NginxSeesTheServerName) {
    testsupport::nginx_server_t nginx(ca.cert("localhost"), ca.key("localhost"), dir.path());
    const struct {
        const char* host;
        const char* body;
    } cases[] = {
        {"localhost", "sni=localhost\n"}, {"127.0.0.1", "sni=\n"},  // no server name for an address
    };
    // The server returns the name it received in the handshake, so the body shows what the client
    // sent: a host name is passed on, an IP address is not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        io_t io;
        session_t session(io);
        session._connect(c.host, nginx.port());
        session.ssl_start({});
        EXPECT_EQ(get(session, "/"), std::string("HTTP/1.1 200 OK|") + c.body);
        session.disconnect();
    }
}

TEST_F(NetTls, CloseWithoutCloseNotify) {
    // "truncate" drops the connection without close-notify, which could hide lost data; it is an
    // error unless the layer above has declared its data complete. "close" ends the TLS stream
    // properly and is fine either way.
    const struct {
        const char* then;
        bool complete;  // the layer above has all it expected
        bool fails;
    } cases[] = {
        {"truncate", false, true},
        {"truncate", true, false},
        {"close", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.then) + (c.complete ? " complete" : ""));
        commstest::log_capture_t log;
        auto peer = commstest::start_peer("body\n", c.then, true);
        io_t io;
        session_t session(io);
        session._connect("localhost", peer->port());
        session.ssl_start({});
        EXPECT_EQ(session.receive().value_or("<none>"), "body");
        // Has to be set before the next receive, because that is the call that meets the end of
        // the stream and decides whether it is an error.
        session.body_complete(c.complete);
        if (c.fails) {
            try {
                session.receive();
                ADD_FAILURE() << "a cut stream ended normally";
            } catch (const transient_session_error& e) {
                EXPECT_NE(std::string(e.what()).find("read/write error during receive: "), std::string::npos);
            }
            // A cut stream is not reported as a normal end, so eof() stays false after the
            // exception.
            EXPECT_FALSE(session.eof());
        } else {
            EXPECT_FALSE(session.receive());
            EXPECT_TRUE(session.eof());
            // The tolerated cut leaves a trace in the log, and a proper close must not.
            EXPECT_EQ(log.contains("dbg: Received SSL short-read"), std::string(c.then) == "truncate");
        }
        session.disconnect();
    }
}

}  // namespace
