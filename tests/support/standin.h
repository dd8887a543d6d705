// The stand-in service (tools/standin/standin.py) as a test's peer: started
// on a loopback port with the test CA's localhost certificate and the
// build's OAuth consumer pair, stopped on destruction. Its control paths
// (fault switches, recorded requests, tokens) are reached over plain http on
// the same port.
// Thread-safety: call from the test thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testsupport.h"

namespace testsupport {

class standin_t {
public:
    // `extra`: more command-line options (for instance "--no-auto-approve").
    explicit standin_t(const std::vector<std::string>& extra = {});

    unsigned short port() const { return mProcess->port(); }
    // "https://localhost:PORT", the origin the program is pointed at.
    std::string origin() const;

    // One control request; returns the reply's body and fails the test
    // (throws std::runtime_error) unless the status is 200.
    std::string control(const std::string& method, const std::string& path, const std::string& json = {},
                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Arms a fault for `path` (e.g. "/api/users/me"); `more` is further JSON
    // members, such as "\"status\": 401".
    void fault(const std::string& path, const std::string& kind, int count = 1,
               const std::string& more = {}) const;

    // The consumer pair's file and its two values.
    static std::filesystem::path consumerFile();
    static std::string consumerKey();
    static std::string consumerSecret();
    static std::filesystem::path script();

private:
    std::unique_ptr<server_process_t> mProcess;
};

}  // namespace testsupport
