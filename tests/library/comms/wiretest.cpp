/*
 * Starts the python servers the wire tests talk to, reads back the bytes they recorded, and sets
 * up the process-wide state a test depends on. A server gets the path of a record file on its
 * command line and writes hex text there. The accessors open and decode that file afresh on each
 * call, so a result covers what had been written by then. Proxy variables and the online flag
 * belong to the whole process, so constructors set them and destructors put them back for the next
 * test.
 */
#include "wiretest.h"

#include <fstream>
#include <sstream>

#include "velmora/comms/connector.h"

namespace wiretest {

namespace {

const char* const cProxyVariables[] = {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "no_proxy",
                                       "NO_PROXY",   "all_proxy",   "ALL_PROXY",  "ftp_proxy"};

// Two hex digits make one byte, so "6f6b" becomes "ok". The i + 1 bound drops an odd last digit,
// and a pair such as "zz" makes std::stoi throw.
std::string unhex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

fake_t::fake_t(const testsupport::temp_dir_t& dir, const std::string& name,
               const std::vector<std::string>& options)
    : mRecord(dir / (name + ".record")) {
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     (testsupport::source_dir() / "tests/library/comms/wire_peer.py").string(),
                                     "--record", mRecord.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    mProcess = std::make_unique<testsupport::server_process_t>(argv);
}

std::vector<std::pair<std::string, std::string>> fake_t::records() const {
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(mRecord);
    for (std::string line; std::getline(in, line);) {
        const auto blank = line.find(' ');
        // A line without a blank has no kind to file it under and is skipped.
        if (blank == std::string::npos) continue;
        out.emplace_back(line.substr(0, blank), unhex(line.substr(blank + 1)));
    }
    return out;
}

std::string fake_t::last(const std::string& kind) const {
    std::string found;
    // There is no early exit, so a later block of the same kind replaces an earlier one.
    for (const auto& [k, bytes] : records())
        if (k == kind) found = bytes;
    return found;
}

std::unique_ptr<testsupport::server_process_t> support_fake(const std::string& script,
                                                            const std::vector<std::string>& options) {
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     (testsupport::source_dir() / "tests/support" / script).string()};
    argv.insert(argv.end(), options.begin(), options.end());
    return std::make_unique<testsupport::server_process_t>(argv);
}

// mRecord is declared before mProcess and so is built first; the child's arguments need its path.
capture_t::capture_t(const testsupport::temp_dir_t& dir, const std::string& name)
    : mRecord(dir / (name + ".record")),
      mProcess(support_fake("capture_server.py", {"--record", mRecord.string()})) {}

std::vector<std::string> capture_t::requests() const {
    std::vector<std::string> out;
    std::ifstream in(mRecord);
    for (std::string line; std::getline(in, line);) out.push_back(unhex(line));
    return out;
}

proxy_env_t::proxy_env_t(const std::map<std::string, std::string>& values) {
    for (const char* name : cProxyVariables) {
        const char* old = std::getenv(name);
        // The flag tells a variable that was unset from one set to the empty string, which the
        // destructor restores differently.
        mSaved[name] = {old != nullptr, old ? old : ""};
        ::unsetenv(name);
    }
    for (const auto& [name, value] : values) {
        // Names from the fixed list are already unset here; saving them again would lose their
        // original values.
        if (!mSaved.count(name)) {
            const char* old = std::getenv(name.c_str());
            mSaved[name] = {old != nullptr, old ? old : ""};
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

proxy_env_t::~proxy_env_t() {
    for (const auto& [name, saved] : mSaved) {
        if (saved.first)
            ::setenv(name.c_str(), saved.second.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

wire_test_t::wire_test_t() {
    testsupport::test_ca();
    velmora::comms::set_online(true);
}

wire_test_t::~wire_test_t() {
    velmora::comms::set_online(true);
}

std::string ok_reply(const std::string& body) {
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

velmora::comms::http::response_t send_background(const velmora::comms::http::request_t& request, bool disconnect) {
    int calls = 0;
    velmora::comms::http::response_t got;
    request.send(
        [&](velmora::comms::http::response_t response) {
            ++calls;
            got = std::move(response);
        },
        disconnect);
    // The callback writes to locals by reference, so it must have run by the time send() returns.
    EXPECT_EQ(calls, 1) << request.url();
    return got;
}

std::string body_of(const velmora::comms::http::response_t& response) {
    // The explicit length keeps zero bytes inside the body, and a null pointer must not reach the
    // string constructor.
    return response.bodyBytes() ? std::string(response.bodyBytes(), response.bodyLength()) : std::string();
}

}  // namespace wiretest
