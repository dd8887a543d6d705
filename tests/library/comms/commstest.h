// Fixtures shared by the networking tests: the communications log captured
// at debug level, and a scripted python peer.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "testca.h"
#include "testservers.h"
#include "testsupport.h"
#include "velmora/comms/log.h"

namespace commstest {

// Captures the communications log while it lives.
class log_capture_t {
public:
    log_capture_t();
    ~log_capture_t();
    std::vector<std::string> lines() const;
    // Some captured line contains `text`.
    bool contains(const std::string& text) const;

private:
    mutable std::mutex mMutex;
    // Guarded by mMutex.
    std::vector<std::string> mLines;
};

// The scripted peer (peer.py): `send` is sent `count` times, then `tail`; `then` is "close",
// "truncate" or "hold"; with `tls` it serves the test CA's localhost
// certificate.
std::unique_ptr<testsupport::server_process_t> start_peer(const std::string& send, const std::string& then,
                                                          bool tls = false, bool read_line = false,
                                                          bool echo = false, int count = 1,
                                                          const std::string& tail = {});

}  // namespace commstest
