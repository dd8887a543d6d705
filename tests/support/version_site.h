// A loopback https version file for the update-check tests: wire_peer.py
// answering every request with the bytes given, with the test CA's
// certificate for `cert`, then closing, cutting or holding the connection.
// It records each request as one line. Test thread only.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testca.h"
#include "testsupport.h"

namespace testsupport {

class version_site_t {
public:
    version_site_t(const temp_dir_t& dir, const std::string& reply, const std::string& cert = "localhost",
                   const std::string& then = "close")
        : mRecord(dir / ("site-" + std::to_string(++mCount) + ".record"))
    {
        const auto& ca = test_ca();
        mProcess = std::make_unique<server_process_t>(std::vector<std::string>{
            "/usr/bin/python3", (source_dir() / "tests/library/comms/wire_peer.py").string(), "--record",
            mRecord.string(), "--send", hex(reply), "--then", then, "--cert", ca.cert(cert).string(), "--key",
            ca.key(cert).string()});
    }
    std::string url() const { return "https://localhost:" + std::to_string(mProcess->port()) + "/version.txt"; }
    // Requests recorded so far.
    std::size_t requests() const
    {
        if (!std::filesystem::exists(mRecord))
            return 0;
        const std::string text = read_file(mRecord);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

private:
    static inline int mCount = 0;
    std::filesystem::path mRecord;
    std::unique_ptr<server_process_t> mProcess;
};

}  // namespace testsupport
