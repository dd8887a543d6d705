// Certificates made by the test CA, read with OpenSSL and checked against the
// openssl command.
#include "velmora/comms/certificate.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>

#include "commstest.h"
#include "velmora/comms/session_error.h"

namespace {

using velmora::comms::ssl::certificate;

// Decodes the first PEM certificate found in the file. A path that cannot be opened throws with
// its name, so the test stops there and not at a later comparison.
certificate load_file(const std::filesystem::path& pem) {
    FILE* file = std::fopen(pem.c_str(), "r");
    if (!file) throw std::runtime_error("cannot open " + pem.string());
    X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
    // PEM_read_X509 has decoded the certificate into memory by now, so the file can be closed
    // before the pointer is used. This function does not free cert; it hands the pointer to the
    // certificate object.
    std::fclose(file);
    return certificate(cert);
}

certificate load(const std::string& name) {
    return load_file(testsupport::test_ca().cert(name));
}

TEST(Certificate, NamesAndHostMatching) {
    EXPECT_EQ(load("localhost").fully_qualified_domain_name(), "localhost");
    EXPECT_EQ(load("cn_only").fully_qualified_domain_name(), "localhost");
    EXPECT_EQ(load("wildcard").fully_qualified_domain_name(), "*.wild.test");

    const struct {
        const char* cert;
        // A std::string and not a C string, because one row holds a NUL byte: its 15 bytes are
        // localhost (9), the NUL (1) and .evil (5). As a C string that row would shrink to
        // localhost and test nothing new.
        std::string host;
        bool match;
    } cases[] = {
        {"localhost", "localhost", true},
        {"localhost", "LocalHost", true},  // DNS names compare without case
        {"localhost", "127.0.0.1", true},  // IP entries of the subjectAltName
        {"localhost", "::1", true},
        {"localhost", "[::1]", true},
        {"localhost", "127.0.0.2", false},
        {"localhost", "localhost.evil", false},
        {"localhost", "xlocalhost", false},
        {"localhost", std::string("localhost\0.evil", 15), false},
        {"localhost", "", false},
        {"cn_only", "localhost", true},  // the common name counts without a subjectAltName
        {"cn_only", "127.0.0.1", false},
        {"wildcard", "a.wild.test", true},
        {"wildcard", "A.WILD.TEST", true},
        {"wildcard", "a.b.wild.test", false},  // one level only
        {"wildcard", "wild.test", false},      // the common name is ignored beside a subjectAltName
        {"wildcard", ".wild.test", false},
        {"other", "other.test", true},
        {"other", "localhost", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cert) + " / " + c.host);
        EXPECT_EQ(load(c.cert).domain_name_match(c.host), c.match);
    }
}

TEST(Certificate, IdIsTheSha1FingerprintOfOpenssl) {
    for (const char* name : {"localhost", "selfsigned", "expired"}) {
        SCOPED_TRACE(name);
        auto result =
            testsupport::run_process({"openssl", "x509", "-in", testsupport::test_ca().cert(name).string(),
                                      "-noout", "-fingerprint", "-sha1"});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        // "SHA1 Fingerprint=AB:CD:...\n"
        std::string expected = result.out.substr(result.out.find('=') + 1);
        // Brings the openssl output into the form of id(): a start of AB:CD becomes ABCD here and
        // abcd after the next step. SHA-1 yields 20 bytes, so dropping the 19 colons and the
        // newline leaves 40 hex digits.
        expected.erase(
            std::remove_if(expected.begin(), expected.end(), [](char c) { return c == ':' || c == '\n'; }),
            expected.end());
        // The parameter is unsigned char because std::tolower is undefined for negative values
        // other than EOF, which a plain char can hold.
        std::transform(expected.begin(), expected.end(), expected.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        EXPECT_EQ(load(name).id(), expected);
        EXPECT_EQ(load(name).id().size(), 40u);
    }
}

TEST(Certificate, ViewIsOpensslsDumpWithoutATemporaryFile) {
    // A directory_iterator does not descend, so the distance counts the direct entries of the
    // temporary directory. Keep the view() call between the two counts, or their equality says
    // nothing about it.
    const auto before =
        std::distance(std::filesystem::directory_iterator(std::filesystem::temp_directory_path()),
                      std::filesystem::directory_iterator());
    const std::vector<std::string> lines = load("localhost").view();
    const auto after =
        std::distance(std::filesystem::directory_iterator(std::filesystem::temp_directory_path()),
                      std::filesystem::directory_iterator());
    EXPECT_EQ(before, after);
    auto result =
        testsupport::run_process({"openssl", "x509", "-in", testsupport::test_ca().cert("localhost").string(),
                                  "-noout", "-text", "-nameopt", "compat"});
    ASSERT_EQ(result.exit_code, 0);
    // The lines from view() carry no line ends. Putting one after each, the last included,
    // rebuilds the command's output, so the comparison also covers blank lines and the final
    // newline.
    std::string joined;
    for (const auto& line : lines) joined += line + "\n";
    EXPECT_EQ(joined, result.out);
}

TEST(Certificate, EmptyCertificate) {
    commstest::log_capture_t log;
    certificate empty;
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.domain_name_match("localhost"));
    EXPECT_FALSE(log.contains("No SSL certificate")) << "a match answers without logging";
    // The unary plus turns each lambda into a plain function pointer. Without it the three lambdas
    // would have three different types and the braced list could not be deduced.
    for (auto question :
         {+[](const certificate& c) { (void)c.fully_qualified_domain_name(); },
          +[](const certificate& c) { (void)c.id(); }, +[](const certificate& c) { (void)c.view(); }}) {
        // A try block and not EXPECT_THROW, since the text of the exception is checked too.
        // ADD_FAILURE reports a question that returns normally.
        try {
            question(empty);
            ADD_FAILURE() << "no exception";
        } catch (const velmora::comms::no_ssl_certificate& e) {
            EXPECT_STREQ(e.what(), "no_ssl_certificate: no further info");
        }
    }
    // The same text was absent after domain_name_match, so the entry comes from the questions that
    // threw.
    EXPECT_TRUE(log.contains("err: No SSL certificate"));

    certificate held = load("localhost");
    certificate copy = held;
    held.reset();
    EXPECT_FALSE(held);
    EXPECT_TRUE(copy) << "copies share the object";
    // An explicit null leaves the object as empty as reset() without an argument does.
    copy.reset(nullptr);
    EXPECT_FALSE(copy);
}

}  // namespace
