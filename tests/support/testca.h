// A test certificate authority and server certificates, made with the
// openssl command once per test run (every test process that ctest starts
// for one run shares them) and trusted by the networking library through the
// test executable's own resources folder (Resources/cert.pem beside its bin
// folder; give such an executable a folder of its own), never through the
// shipped bundle.
// Thread-safety: call from the test thread.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class test_ca_t {
public:
    // Server certificates (file stem, each with .pem and .key), all RSA 2048
    // with SHA-256, signed by the test CA unless noted:
    //   localhost   SAN DNS:localhost, IP:127.0.0.1, IP:::1; CN localhost
    //   cn_only     no subjectAltName; CN localhost
    //   wildcard    SAN DNS:*.wild.test; CN wild.test
    //   other       SAN DNS:other.test; CN other.test
    //   expired     as localhost, validity ended before it began
    //   selfsigned  as localhost, signed by its own key
    //   unknown     as localhost, signed by a CA nobody trusts
    std::filesystem::path cert(const std::string& name) const { return dir / (name + ".pem"); }
    std::filesystem::path key(const std::string& name) const { return dir / (name + ".key"); }

    std::filesystem::path dir;
    std::filesystem::path ca_cert;  // the trusted CA certificate (PEM)
};

// Makes the CA on the first call of a run and installs its certificate as
// the tests' cert.pem. Throws std::runtime_error when openssl fails.
const test_ca_t& test_ca();

// The resources folder of the running test executable.
std::filesystem::path test_resources_dir();

}  // namespace testsupport
