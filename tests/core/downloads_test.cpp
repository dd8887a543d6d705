// Background downloads from the stand-in over TLS on loopback: the per-host
// limit seen from the server's own connection counts, hosts that do not wait
// for each other, the failure records with the old file kept whole and no
// temporary file left, start failures that give their slot back, and the
// cache names against sha1sum.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "downloads.h"
#include "eventually.h"
#include "globals.h"
#include "standin.h"
#include "taskmanager.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/trust.h"
#include "velmora/json.h"

namespace coretest {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Drives http::download_t through a task pool against a local HTTPS server and compares three
// views of each download: the record passed to its callback, the file on disk and the server's
// connection counts. A test calls fetch, which submits a download whose callback appends a copy of
// the record to done, and then finished, which blocks until enough records are there. Digests and
// cache names are checked against separate programs, so a mistake in the code under test cannot
// cancel itself out.
velmora::json_t parse(const std::string& text) {
    std::istringstream in(text);
    velmora::json_t v(velmora::json::Null);
    in >> v;
    return v;
}

// Gives the JSON text of a record, printed when a check on it fails.
std::string text(const velmora::json_t& v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// The stand-in's file bytes for a size.
std::string pattern(std::size_t size) {
    std::string out(size, '\0');
    // Byte i is i mod 256, so index 255 holds 255 and index 256 starts again at 0; a piece lost or
    // moved by anything but a multiple of 256 bytes breaks the sequence.
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>(i % 256);
    return out;
}

class NetDownloads : public ::testing::Test {
protected:
    NetDownloads() {
        // Trust is registered per host name, and the tests reach the one server under both names
        // to have two hosts with separate limits.
        velmora::comms::ssl::trustForHost("localhost", testsupport::test_ca().ca_cert);
        velmora::comms::ssl::trustForHost("127.0.0.1", testsupport::test_ca().ca_cert);
        velmora::comms::set_online(true);
        paths::userdata = (dir.path() / "profile").string();
        fs::create_directories(dir.path() / "profile");
    }
    ~NetDownloads() override {
        // The exchanges' last handlers (closing the connections) run out
        // first: a stopped service would keep them, and what they hold.
        eventually([&] { return pool.stopped(); });
        // Members are destroyed in reverse order, so done, changed and lock would go before the
        // pool. Stopping it here, in the destructor's body, comes while everything the callbacks
        // use still exists.
        pool.stop(10);
        // Trust, the online flag and the profile path are process-wide, so they are put back for
        // the tests that follow.
        velmora::comms::ssl::clearHostTrust();
        velmora::comms::set_online(false);
        paths::userdata.clear();
    }

    std::string url(const std::string& host, const std::string& path) const {
        return "https://" + host + ":" + std::to_string(service.port()) + path;
    }
    fs::path target(const std::string& name) const { return dir.path() / "profile" / name; }

    // Submits a download; its record arrives in `done` in completion order.
    void fetch(const std::string& address, const fs::path& file, std::chrono::milliseconds timeout = 20s) {
        http::download_t::record_t record;
        {
            // The handle lives only in this block, so the record is released before it is passed
            // to the download.
            auto r = record.data();
            (*r)["url"] = velmora::u8string(address);
        }
        auto d = boost::make_shared<http::download_t>(velmora::comms::url_t(address, ""), file, record,
                                                       [this](http::download_t::record_t r) {
                                                           // Its own copy, taken under the record's lock.
                                                           velmora::json_t copy(velmora::json::Null);
                                                           {
                                                               auto held = r.data();
                                                               copy = *held;
                                                               copy.make_unique(false);
                                                           }
                                                           // The record's handle is already gone here, so the
                                                           // two locks are never held together.
                                                           std::lock_guard<std::mutex> l(lock);
                                                           done.push_back(std::move(copy));
                                                           changed.notify_all();
                                                       });
        // The time limit has to be set before submit, since the pool may start the download at
        // once.
        d->timeout(timeout);
        pool.submit(d);
    }
    // Returns false if the limit passes first. The tests read done without the lock afterwards,
    // which works because n equals the number of downloads submitted since the last clear, so no
    // callback is left to add a record.
    bool finished(std::size_t n, std::chrono::milliseconds limit = 30s) {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, limit, [&] { return done.size() >= n; });
    }
    // The server's own counts, keyed by "host:port" as the client addressed it, each with current,
    // max and total.
    velmora::json_t hosts() { return parse(service.control("GET", "connections"))["hosts"]; }
    // Only the target itself in its folder: no temporary file beside it.
    void expectAlone(const fs::path& file) {
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            EXPECT_EQ(e.path().filename(), file.filename()) << e.path();
    }

    testsupport::standin_t service;
    testsupport::temp_dir_t dir;
    // Declared after service and dir, so it is destroyed before the server and the folder its
    // downloads use.
    comms::taskmanager_t pool{4};
    std::mutex lock;  // guards done
    std::condition_variable changed;
    std::vector<velmora::json_t> done;
};

TEST_F(NetDownloads, SixToOneHostRunFiveAtOnceAndAnotherHostDoesNotWait) {
    for (int i = 0; i < 6; ++i)
        fetch(url("localhost", "/files/f" + std::to_string(i) + "?size=1000&delay=2"), target("f" + std::to_string(i)));
    // The other host's download starts only once the server sees five connections open, so
    // localhost is known to be at its limit by then.
    ASSERT_TRUE(eventually([&] { return hosts()["localhost:" + std::to_string(service.port())]["current"].asIntOr(0) == 5; }));
    fetch(url("127.0.0.1", "/files/other?size=10"), target("other"));
    ASSERT_TRUE(finished(7));
    // The other host's download ended while the first five still waited.
    EXPECT_EQ(done[0]["url"].asString().string(), url("127.0.0.1", "/files/other?size=10"));
    const velmora::json_t h = hosts()["localhost:" + std::to_string(service.port())];
    // A maximum of 5 with a total of 6 shows that the sixth download was held back and then ran
    // when a slot came free.
    EXPECT_EQ(h["max"].asIntOr(0), 5) << text(h);
    EXPECT_EQ(h["total"].asIntOr(0), 6);
    for (const velmora::json_t& r : done) EXPECT_TRUE(r["success"].asBool(false)) << text(r);
    EXPECT_EQ(testsupport::read_file(target("f5")), pattern(1000));
    // The client counts by host name alone, without the port that the server's keys carry.
    EXPECT_EQ(http::download_t::_getHostCount("localhost"), 0u);
    // Polled, because the last record can arrive before the pool has dropped its task.
    EXPECT_TRUE(eventually([&] { return pool.tasks() == 0; }));
}

TEST_F(NetDownloads, AFailureKeepsTheOldFileAndLeavesNoTemporaryFile) {
    struct case_t {
        const char* name;
        const char* fault;  // kind and more, or null
        const char* more;
        const char* log;
    } const cases[] = {
        {"404", "status", "\"status\": 404", "HTTP error, status code 404"},
        {"short", "short", "", "HTTP error, status code 0"},
        {"stall", "stall", "\"seconds\": 20", "HTTP error, status code 0"},
        {"refused", nullptr, "", "HTTP error, status code 0"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::string address = url("localhost", std::string("/files/") + c.name + "?size=5000");
        if (!c.fault) {
            // A port nothing listens on.
            address = "https://localhost:1/files/refused";
        } else {
            service.fault(std::string("/files/") + c.name, c.fault, 1, c.more);
        }
        const fs::path file = target(c.name);
        testsupport::write_file(file, "old");
        const auto before = std::chrono::steady_clock::now();
        // The stall is set to 20 seconds and the download's limit to 2, so ending in under 10
        // shows that the client's own limit stopped it.
        fetch(address, file, 2s);
        ASSERT_TRUE(finished(1, 15s));
        EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
        EXPECT_FALSE(done[0]["success"].asBool(true)) << text(done[0]);
        EXPECT_EQ(done[0]["log"].asString().string(), c.log) << text(done[0]);
        EXPECT_EQ(testsupport::read_file(file), "old");
        expectAlone(file);
        // expectAlone rejects every other name in the folder, so this case's file must go before
        // the next case runs.
        fs::remove(file);
        // Without this, finished(1) would return at once in the next case and the checks would
        // read the old record.
        done.clear();
    }
    // Success replaces the file, also with an empty body.
    const fs::path file = target("empty");
    testsupport::write_file(file, "old");
    fetch(url("localhost", "/files/empty?size=0"), file);
    ASSERT_TRUE(finished(1));
    EXPECT_TRUE(done[0]["success"].asBool(false)) << text(done[0]);
    // A successful record has no log entry at all, not an empty one.
    EXPECT_FALSE(done[0].exists("log"));
    EXPECT_EQ(testsupport::read_file(file), "");
    expectAlone(file);
}

TEST_F(NetDownloads, StartFailuresGiveTheirSlotBack) {
    // A scheme the client refuses: the request cannot be made.
    for (int i = 0; i < 6; ++i)
        fetch("ftp://localhost:" + std::to_string(service.port()) + "/files/x" + std::to_string(i), target("x"));
    // Six failures are one more than the five slots of a host. If a failed start kept its slot,
    // the count below would not be 0 and the seventh download would wait in vain.
    ASSERT_TRUE(finished(6));
    for (const velmora::json_t& r : done) {
        EXPECT_FALSE(r["success"].asBool(true));
        EXPECT_EQ(r["log"].asString().string(), "could not initiate download");
    }
    EXPECT_EQ(http::download_t::_getHostCount("localhost"), 0u);
    fetch(url("localhost", "/files/seventh?size=3"), target("seventh"));
    ASSERT_TRUE(finished(7));
    // Nothing was cleared in between, so the seventh record is at index 6.
    EXPECT_TRUE(done[6]["success"].asBool(false)) << text(done[6]);
}

// Digests of the downloaded file (sha1sum) and of the stand-in's pattern
// (python's hashlib), each computed by its own peer.
std::string sha1sumOf(const fs::path& file) {
    const auto r = testsupport::run_process({"/usr/bin/sha1sum", file.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // sha1sum prints 40 hex digits and then the file name; only the digits are kept.
    return r.out.substr(0, 40);
}

std::string patternSha1(std::size_t size) {
    // The block is 256 * 4096 bytes, 1 MiB. Being a multiple of 256 it continues the pattern from
    // one block to the next, and min() cuts the last one to what is left.
    const auto r = testsupport::run_python(
        "import hashlib, sys\n"
        "n = int(sys.argv[1])\n"
        "block = bytes(range(256)) * 4096\n"
        "h = hashlib.sha1()\n"
        "for at in range(0, n, len(block)):\n"
        "    h.update(block[:min(len(block), n - at)])\n"
        "print(h.hexdigest())\n",
        {std::to_string(size)});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out.substr(0, 40);
}

TEST_F(NetDownloads, ALargeBodyArrivesByteExactOverAnOldFile) {
    // This is 33566777 bytes: 32 full blocks of 1 MiB and a rest of 12345, so the end of the body
    // falls on no round boundary.
    const std::size_t size = (32u << 20) + 12345;
    const fs::path file = target("large");
    testsupport::write_file(file, "old");
    fetch(url("localhost", "/files/large?size=" + std::to_string(size)), file, 60s);
    ASSERT_TRUE(finished(1, 90s));
    EXPECT_TRUE(done[0]["success"].asBool(false)) << text(done[0]);
    EXPECT_EQ(fs::file_size(file), size);
    EXPECT_EQ(sha1sumOf(file), patternSha1(size));
    expectAlone(file);
}

TEST_F(NetDownloads, ABodyCutShortMidStreamKeepsTheOldFile) {
    // The stand-in sends half of the 20 MB, then drops the connection.
    service.fault("/files/cut", "short", 1, "");
    const fs::path file = target("cut");
    testsupport::write_file(file, "old");
    fetch(url("localhost", "/files/cut?size=" + std::to_string(20u << 20)), file, 60s);
    ASSERT_TRUE(finished(1, 90s));
    EXPECT_FALSE(done[0]["success"].asBool(true)) << text(done[0]);
    EXPECT_EQ(done[0]["log"].asString().string(), "HTTP error, status code 0") << text(done[0]);
    EXPECT_EQ(testsupport::read_file(file), "old");
    expectAlone(file);
}

// Lowers the largest file this process may write while it lives: a write
// beyond it fails (EFBIG), as on a full disk.
class file_size_limit_t {
public:
    explicit file_size_limit_t(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &mSaved);
        // The default action of SIGXFSZ ends the process. It is ignored before the limit drops, so
        // that an oversized write returns an error instead.
        mSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = mSaved;
        // Only the soft limit is lowered; the hard limit stays, which lets an unprivileged process
        // raise the soft one again.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit goes back before the signal handler, so the low limit is never in force with the
    // default action.
    ~file_size_limit_t() {
        ::setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mSignal);
    }
    // A copy would restore the limit and the handler a second time, perhaps in the middle of
    // another object's life.
    file_size_limit_t(const file_size_limit_t&) = delete;
    file_size_limit_t& operator=(const file_size_limit_t&) = delete;

private:
    rlimit mSaved{};
    void (*mSignal)(int);
};

TEST_F(NetDownloads, AWriteThatFailsIsAFailedDownload) {
    {
        SCOPED_TRACE("the target's folder removed while the reply is on its way");
        const fs::path folder = dir.path() / "profile" / "gone";
        fs::create_directories(folder);
        fetch(url("localhost", "/files/gone?size=100000&delay=1"), folder / "file");
        // The reply is delayed by the request's delay=1, which leaves time to remove the folder
        // before the body can be stored.
        fs::remove_all(folder);
        ASSERT_TRUE(finished(1));
        EXPECT_FALSE(done[0]["success"].asBool(true)) << text(done[0]);
        EXPECT_EQ(done[0]["log"].asString().string(), "error writing file") << text(done[0]);
        // The download must not create the missing folder again.
        EXPECT_FALSE(fs::exists(folder));
        done.clear();
    }
    {
        SCOPED_TRACE("a write refused mid-body");
        const fs::path file = target("limited");
        testsupport::write_file(file, "old");
        // The limit is 2 MiB and the body 16 MiB, so the write fails part way. It covers the whole
        // process, hence the narrow block, and it comes after the old file is written.
        file_size_limit_t limit(2u << 20);
        fetch(url("localhost", "/files/limited?size=" + std::to_string(16u << 20)), file, 60s);
        ASSERT_TRUE(finished(1, 90s));
        EXPECT_FALSE(done[0]["success"].asBool(true)) << text(done[0]);
        EXPECT_EQ(done[0]["log"].asString().string(), "error writing file") << text(done[0]);
        EXPECT_EQ(testsupport::read_file(file), "old");
        expectAlone(file);
    }
}

TEST(CacheNames, AreTheSha1OfTheUrlText) {
    paths::userdata = "/profile";
    EXPECT_TRUE(http::localname(std::string()).empty());
    // The first two differ only in the case of the host and must still get different names, as the
    // text is hashed unchanged. The third has a two-byte UTF-8 character, which is hashed as its
    // bytes.
    for (const char* u : {"https://files.example/a/b.jpg", "https://FILES.example/a/b.jpg", "https://x/\xc3\xa9?q=1"}) {
        SCOPED_TRACE(u);
        // Without a file argument sha1sum reads standard input, so the URL goes in with no newline
        // added.
        const auto r = testsupport::run_process({"/usr/bin/sha1sum"}, u);
        ASSERT_EQ(r.exit_code, 0);
        EXPECT_EQ(http::localname(std::string(u)).string(), "/profile/" + r.out.substr(0, 40));
        EXPECT_EQ(http::localname(velmora::u8string(u)), http::localname(std::string(u)));
    }
    paths::userdata.clear();
}

}  // namespace
}  // namespace coretest
