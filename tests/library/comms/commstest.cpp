/*
 * Gives the networking tests a way to read the communications log and to start a scripted peer. A
 * log_capture_t installs itself as the log's receiver when built and removes itself when
 * destroyed; in between, lines arrive under a mutex that readers take as well. start_peer turns
 * its arguments into a command line for peer.py.
 */
#include "commstest.h"

namespace commstest {

log_capture_t::log_capture_t() {
    velmora::comms::log().reset(
        [this](velmora::loglevel::type_t level, const velmora::u8string& line) {
            // Indexed by the numeric level, so the order must follow loglevel: 2 gives "err", and
            // the stored line reads "err: " plus the message.
            static const char* const labels[] = {"", "ftl", "err", "wrn", "inf", "dbg"};
            std::lock_guard<std::mutex> lock(mMutex);
            mLines.push_back(std::string(labels[level]) + ": " + line.string());
        },
        velmora::loglevel::debug);
}

log_capture_t::~log_capture_t() {
    // The installed lambda holds this, so it has to go before mLines and mMutex are destroyed.
    velmora::comms::log().reset({}, velmora::loglevel::debug);
}

std::vector<std::string> log_capture_t::lines() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
}

bool log_capture_t::contains(const std::string& text) const {
    // Searches the copy made by lines(), which does the locking; locking here as well would
    // deadlock on the non-recursive mutex.
    for (const auto& line : lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::unique_ptr<testsupport::server_process_t> start_peer(const std::string& send, const std::string& then,
                                                          bool tls, bool read_line, bool echo, int count,
                                                          const std::string& tail) {
    std::vector<std::string> argv = {
        "/usr/bin/python3", (testsupport::source_dir() / "tests/library/comms/peer.py").string(),
        "--send",           testsupport::hex(send),
        "--then",           then};
    if (tls) {
        const auto& ca = testsupport::test_ca();
        argv.insert(argv.end(),
                    {"--cert", ca.cert("localhost").string(), "--key", ca.key("localhost").string()});
    }
    if (read_line) argv.push_back("--read-line");
    if (echo) argv.push_back("--echo");
    if (count != 1) argv.insert(argv.end(), {"--count", std::to_string(count)});
    if (!tail.empty()) argv.insert(argv.end(), {"--tail", testsupport::hex(tail)});
    return std::make_unique<testsupport::server_process_t>(argv);
}

}  // namespace commstest
