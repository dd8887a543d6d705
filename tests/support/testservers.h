// TLS test servers on loopback ports, each a child process with its own
// files under a given folder: `openssl s_server` and nginx. The destructor
// stops the server. Every wait is bounded.
// Thread-safety: call from the test thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testsupport.h"

namespace testsupport {

// A loopback port that was free a moment ago (bound to port 0 and released).
unsigned short free_port();

// Waits until 127.0.0.1:port accepts a connection; throws after `timeout`.
void wait_listening(unsigned short port, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Starts `argv` through a small shell wrapper that prints `port` first (as
// server_process_t expects) and sends the program's output to `log`.
std::unique_ptr<server_process_t> start_on_port(unsigned short port, const std::filesystem::path& log,
                                                const std::vector<std::string>& argv);

// `openssl s_server -www` with the given certificate; `extra` options are
// appended (for instance {"-tls1_1", "-cipher", "DEFAULT:@SECLEVEL=0"}).
class openssl_server_t {
public:
    openssl_server_t(const std::filesystem::path& cert, const std::filesystem::path& key,
                     const std::filesystem::path& dir, const std::vector<std::string>& extra = {});
    unsigned short port() const { return mPort; }
    std::filesystem::path log() const { return mLog; }

private:
    unsigned short mPort;
    std::filesystem::path mLog;
    std::unique_ptr<server_process_t> mProcess;
};

// nginx in the foreground ("daemon off", no master process) serving TLS 1.2+
// on a loopback port with its prefix, pid, logs and temporary files in `dir`.
// "/" answers "sni=" + the server name the client sent + LF; `locations` is
// further server-block text.
class nginx_server_t {
public:
    nginx_server_t(const std::filesystem::path& cert, const std::filesystem::path& key,
                   const std::filesystem::path& dir, const std::string& locations = {});
    unsigned short port() const { return mPort; }
    std::filesystem::path error_log() const { return mDir / "error.log"; }

private:
    unsigned short mPort;
    std::filesystem::path mDir;
    std::unique_ptr<server_process_t> mProcess;
};

}  // namespace testsupport
