/*
 * Runs openssl s_server and nginx as child processes on loopback ports picked beforehand. Each
 * constructor takes a port from free_port(), names its files after it, and has start_on_port()
 * launch the program and wait until it accepts connections. A server is therefore ready once
 * constructed, and servers sharing a folder keep their files apart.
 */
#include "testservers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

sockaddr_in loopback(unsigned short port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

}  // namespace

unsigned short free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("free_port: socket failed");
    sockaddr_in addr = loopback(0);
    socklen_t length = sizeof addr;
    // Binding to port 0 lets the kernel choose; getsockname then writes the chosen port back into
    // `addr`.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("free_port: bind failed");
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

void wait_listening(unsigned short port, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each try uses a new socket, and the deadline is looked at after the try, so even a zero
    // timeout makes one attempt. The connection that succeeds is closed at once, and the server
    // sees it as a client that sent nothing.
    for (;;) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = loopback(port);
        const bool up = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (fd >= 0) ::close(fd);
        if (up) return;
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("server on port " + std::to_string(port) + " did not start listening");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::unique_ptr<server_process_t> start_on_port(unsigned short port, const fs::path& log,
                                                const std::vector<std::string>& argv) {
    // With sh -c the port becomes $0 and the log $1; after the shift, "$@" is the program's own
    // command line. The echo runs before the redirection, so the port still reaches the original
    // stdout. exec replaces the shell, so the child process is the server itself.
    std::vector<std::string> wrapped = {
        "/bin/sh", "-c", "echo \"$0\"; log=\"$1\"; shift; exec \"$@\" >\"$log\" 2>&1 </dev/null",
        std::to_string(port), log.string()};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    auto process = std::make_unique<server_process_t>(wrapped);
    // If this throws, `process` goes out of scope and the server is stopped.
    wait_listening(port);
    return process;
}

// mLog is built from mPort, so mPort must stay declared before it; members are initialized in the
// order of their declaration.
openssl_server_t::openssl_server_t(const fs::path& cert, const fs::path& key, const fs::path& dir,
                                   const std::vector<std::string>& extra)
    : mPort(free_port()), mLog(dir / ("s_server-" + std::to_string(mPort) + ".log")) {
    std::vector<std::string> argv = {
        "openssl", "s_server",    "-www", "-accept",   "127.0.0.1:" + std::to_string(mPort),
        "-cert",   cert.string(), "-key", key.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    mProcess = start_on_port(mPort, mLog, argv);
}

nginx_server_t::nginx_server_t(const fs::path& cert, const fs::path& key, const fs::path& dir,
                               const std::string& locations)
    : mPort(free_port()), mDir(dir / ("nginx-" + std::to_string(mPort))) {
    fs::create_directories(mDir / "tmp");
    const std::string d = mDir.string();
    // Without these two settings nginx would detach or fork a worker, and the child held in
    // mProcess would not be the process that serves.
    std::string conf = "daemon off;\nmaster_process off;\nworker_processes 1;\n";
    conf += "pid " + d + "/nginx.pid;\nerror_log " + d + "/error.log;\n";
    conf += "events { worker_connections 256; }\n";
    conf += "http {\n  access_log " + d + "/access.log;\n";
    // The built-in temporary paths may not be writable for the user running the tests, so each is
    // moved under `d`.
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        conf += std::string("  ") + kind + "_temp_path " + d + "/tmp/" + kind + ";\n";
    conf += "  server {\n    listen 127.0.0.1:" + std::to_string(mPort) + " ssl;\n";
    conf += "    ssl_certificate " + cert.string() + ";\n    ssl_certificate_key " + key.string() + ";\n";
    conf += "    ssl_protocols TLSv1.2 TLSv1.3;\n";
    // The exact match covers "/" alone, so `locations` may still add a prefix "location /". nginx
    // itself fills in the variable and turns the \n into a line feed.
    conf += "    location = / { return 200 \"sni=$ssl_server_name\\n\"; }\n";
    conf += locations;
    conf += "  }\n}\n";
    write_file(mDir / "nginx.conf", conf);
    // -e sets the error log for the time before the configuration has been read.
    mProcess = start_on_port(mPort, mDir / "stdout.log",
                             {"/usr/sbin/nginx", "-p", d, "-c", d + "/nginx.conf", "-e", d + "/error.log"});
}

}  // namespace testsupport
