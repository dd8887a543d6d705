// Fixtures of the wire tests: the scripted python fakes (wire_peer.py), the
// proxy environment libproxy reads, and reading responses in both forms.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "commstest.h"
#include "velmora/comms/http.h"

namespace wiretest {

// A wire_peer.py child with its record file in `dir`.
class fake_t {
public:
    fake_t(const testsupport::temp_dir_t& dir, const std::string& name, const std::vector<std::string>& options);
    unsigned short port() const { return mProcess->port(); }
    // The recorded client blocks: (kind, bytes), oldest first.
    std::vector<std::pair<std::string, std::string>> records() const;
    // The bytes of the last recorded block of that kind; empty when none.
    std::string last(const std::string& kind) const;

private:
    std::filesystem::path mRecord;
    std::unique_ptr<testsupport::server_process_t> mProcess;
};

// A python fake of tests/support: `script` (a file name there) run with
// `options`; it prints its port first.
std::unique_ptr<testsupport::server_process_t> support_fake(const std::string& script,
                                                            const std::vector<std::string>& options = {});

// capture_server.py: records every request it is sent and answers 200 "ok".
class capture_t {
public:
    capture_t(const testsupport::temp_dir_t& dir, const std::string& name);
    unsigned short port() const { return mProcess->port(); }
    // The bytes of every request received, oldest first.
    std::vector<std::string> requests() const;

private:
    std::filesystem::path mRecord;
    std::unique_ptr<testsupport::server_process_t> mProcess;
};

// Sets the proxy variables libproxy reads for the test's lifetime (every
// one unset that `values` does not name), and restores them afterwards.
class proxy_env_t {
public:
    explicit proxy_env_t(const std::map<std::string, std::string>& values = {});
    ~proxy_env_t();

private:
    std::map<std::string, std::pair<bool, std::string>> mSaved;
};

// The test fixture of every wire test: no proxy unless the test sets one,
// and the library online.
class wire_test_t : public ::testing::Test {
protected:
    wire_test_t();
    ~wire_test_t() override;
    testsupport::temp_dir_t dir;
    proxy_env_t env;
};

// The reply "HTTP/1.0 200 OK" with Content-Length and `body`.
std::string ok_reply(const std::string& body);

// Sends `request` in the background on its (foreground) service and returns
// the one response, failing when the callback ran other than once.
velmora::comms::http::response_t send_background(const velmora::comms::http::request_t& request,
                                                 bool disconnect = true);

std::string body_of(const velmora::comms::http::response_t& response);

}  // namespace wiretest
