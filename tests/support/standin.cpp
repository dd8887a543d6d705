#include "standin.h"

#include <fstream>
#include <stdexcept>

#include "testca.h"

namespace testsupport {

namespace {

// `index` counts from 0, so index 1 reads two lines and returns the second. The file is opened
// afresh on each call.
std::string consumerLine(int index) {
    std::ifstream in(standin_t::consumerFile());
    std::string line;
    for (int i = 0; i <= index; ++i)
        if (!std::getline(in, line)) throw std::runtime_error("stand-in: the consumer file is short");
    return line;
}

}  // namespace

std::filesystem::path standin_t::consumerFile() {
    return BRINDLE_OAUTH_CONSUMER_PATH;
}
std::string standin_t::consumerKey() {
    return consumerLine(0);
}
std::string standin_t::consumerSecret() {
    return consumerLine(1);
}
std::filesystem::path standin_t::script() {
    return source_dir() / "tools" / "standin" / "standin.py";
}

standin_t::standin_t(const std::vector<std::string>& extra) {
    // The first call in a process makes sure the certificates exist, so it must come before the
    // child that opens them.
    const test_ca_t& ca = test_ca();
    std::vector<std::string> argv{"/usr/bin/python3",
                                  script().string(),
                                  "--consumer",
                                  consumerFile().string(),
                                  "--cert",
                                  ca.cert("localhost").string(),
                                  "--key",
                                  ca.key("localhost").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    mProcess = std::make_unique<server_process_t>(argv);
}

std::string standin_t::origin() const {
    return "https://localhost:" + std::to_string(port());
}

std::string standin_t::control(const std::string& method, const std::string& path, const std::string& json,
                               std::chrono::milliseconds timeout) const {
    // `path` carries no leading slash: "fault" becomes /_standin/fault.
    std::string request = method + " /_standin/" + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    if (!json.empty())
        request +=
            "Content-Type: application/json\r\nContent-Length: " + std::to_string(json.size()) + "\r\n";
    request += "\r\n" + json;
    const std::string reply = loopback_exchange(port(), request, timeout);
    const std::size_t end = reply.find("\r\n\r\n");
    // The 13 characters compared include the space after the status, and a reply without the blank
    // line ending its headers fails too.
    if (reply.compare(0, 13, "HTTP/1.0 200 ") != 0 || end == std::string::npos)
        throw std::runtime_error("stand-in control " + path + " failed: " + reply.substr(0, 200));
    return reply.substr(end + 4);
}

void standin_t::fault(const std::string& path, const std::string& kind, int count,
                      const std::string& more) const {
    // The strings go in unescaped, so they must already be valid inside JSON. With count 1 and
    // `more` as "status": 401 the object ends in "count": 1, "status": 401}.
    control("POST", "fault",
            "{\"path\": \"" + path + "\", \"kind\": \"" + kind + "\", \"count\": " + std::to_string(count) +
                (more.empty() ? "" : ", " + more) + "}");
}

}  // namespace testsupport
