// Extra trust for chosen hosts: a server whose CA the program does not trust
// is accepted for the host given that CA, and for no other host.
#include "velmora/comms/trust.h"

#include <gtest/gtest.h>

#include "commstest.h"
#include "velmora/comms/session.h"
#include "velmora/comms/session_error.h"

namespace {

using namespace velmora::comms;

class NetTlsTrust : public testsupport::temp_dir_test {
protected:
    const testsupport::test_ca_t& ca = testsupport::test_ca();
    void TearDown() override { ssl::clearHostTrust(); }

    // The TLS start's outcome: empty on success, else the exception's text.
    static std::string start(const std::string& host, unsigned short port) {
        io_t io;
        session_t session(io);
        session._connect(host, port);
        try {
            session.ssl_start({});
        } catch (const std::exception& e) {
            return e.what();
        }
        session.disconnect();
        return {};
    }
};

TEST_F(NetTlsTrust, AnExtraCaCountsOnlyForItsHost) {
    // "unknown" is signed by a CA that only the extra trust names.
    testsupport::openssl_server_t server(ca.cert("unknown"), ca.key("unknown"), dir.path());
    const std::string refused = "overridable_ssl_error: general SSL verification failure 20";
    EXPECT_EQ(start("localhost", server.port()), refused);

    ssl::trustForHost("LocalHost", (ca.dir / "otherca.pem").string());
    EXPECT_EQ(start("localhost", server.port()), "") << "trusted for localhost (case ignored)";
    EXPECT_EQ(start("127.0.0.1", server.port()), refused) << "another host name is not covered";

    // The program's own CAs still count for the host with extra trust.
    testsupport::openssl_server_t usual(ca.cert("localhost"), ca.key("localhost"), dir.path());
    EXPECT_EQ(start("localhost", usual.port()), "");

    ssl::clearHostTrust();
    EXPECT_EQ(start("localhost", server.port()), refused);
}

TEST_F(NetTlsTrust, AFileWithoutCertificatesIsRefused) {
    testsupport::write_file(dir / "empty.pem", "");
    testsupport::write_file(dir / "junk.pem",
                            "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n");
    for (const char* name : {"empty.pem", "junk.pem", "missing.pem"}) {
        SCOPED_TRACE(name);
        try {
            ssl::trustForHost("localhost", (dir / name).string());
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

}  // namespace
