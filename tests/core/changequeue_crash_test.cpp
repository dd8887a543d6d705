// Crash test of the change queue: a child process (forked from the test,
// while it runs no other thread) opens the database and appends records, and
// is killed with SIGKILL at random moments, over and over, on one file. The
// child writes each record's text to a pipe once its append has returned.
// Every such record must be in the queue exactly once, in order, and the
// file must pass SQLite's integrity check. The seed is printed; set
// BRINDLE_CRASH_SEED to repeat a run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "globals.h"
#include "localdb.h"
#include "testsupport.h"

namespace coretest {
namespace {

// One read of what the child wrote, waiting at most until `deadline`.
void drain_some(int fd, std::string& buffer, std::chrono::steady_clock::time_point deadline) {
    char chunk[4096];
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0) <= 0) return;
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) buffer.append(chunk, static_cast<std::size_t>(n));
}

// Reads what the child wrote, until `deadline` or the end of the pipe.
void drain(int fd, std::string& buffer, std::chrono::steady_clock::time_point deadline) {
    char chunk[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready <= 0) return;
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) return;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

// Reads until a whole line has come, the end of the pipe or `deadline`.
void drain_line(int fd, std::string& buffer, std::chrono::steady_clock::time_point deadline) {
    while (buffer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::size_t before = buffer.size();
        drain_some(fd, buffer, deadline);
        if (buffer.size() == before) return;
    }
}

// The child's whole life: it never returns into the test.
[[noreturn]] void append_until_killed(const std::string& profile, int run, int out) {
    try {
        paths::userdata = profile;
        localdb::database_t db;
        for (long n = 0; n < 1000000; ++n) {
            std::string text = "[[\"run\"," + std::to_string(run) + "],[\"n\"," + std::to_string(n) + "]]";
            db.appendChange(text);
            std::string line = text + "\n";
            // One write per line: what the parent reads was acknowledged.
            if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(1);
        }
    } catch (const std::exception& e) {
        std::string line = std::string("error: ") + e.what() + "\n";
        (void)!::write(out, line.data(), line.size());
    }
    ::_exit(0);
}

struct queue_row_t {
    long long key;
    std::string text;
};

TEST(ChangeQueueCrash, EveryReturnedAppendSurvivesSigkill) {
    testsupport::temp_dir_t dir;
    const std::string profile = (dir / "profile").string();
    unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    if (const char* s = std::getenv("BRINDLE_CRASH_SEED")) seed = static_cast<unsigned>(std::stoul(s));
    std::printf("crash test seed: %u\n", seed);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    // One kill in four at any moment from the start (while the file is
    // opened, created or recovered); the others at a moment after the first
    // append has returned, so that most land among the appends.
    std::uniform_int_distribution<int> whenever_us(0, 100000), appending_us(0, 20000);

    constexpr int kills = 210;
    std::vector<std::string> acknowledged;
    auto started = std::chrono::steady_clock::now();
    for (int run = 0; run < kills; ++run) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(out[0]);
            append_until_killed(profile, run, out[1]);
        }
        ::close(out[1]);
        std::string received;
        if (random() % 4 == 0) {
            drain(out[0], received, std::chrono::steady_clock::now() + std::chrono::microseconds(whenever_us(random)));
        } else {
            drain_line(out[0], received, std::chrono::steady_clock::now() + std::chrono::seconds(10));
            drain(out[0], received, std::chrono::steady_clock::now() + std::chrono::microseconds(appending_us(random)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // What the child wrote before it died is still in the pipe.
        drain(out[0], received, std::chrono::steady_clock::now() + std::chrono::seconds(5));
        ::close(out[0]);
        // A line cut by the kill was not acknowledged.
        for (std::size_t start = 0, end; (end = received.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = received.substr(start, end - start);
            ASSERT_NE(line.rfind("error: ", 0), 0u) << "run " << run << ": " << line;
            acknowledged.push_back(line);
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "run " << run << ": the child ended by itself, status " << status;
    }
    auto took = std::chrono::steady_clock::now() - started;
    std::printf("%d kills, %zu acknowledged appends, %lld ms\n", kills, acknowledged.size(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    ASSERT_GT(acknowledged.size(), 0u) << "no append ever returned before a kill: the delays are too short";

    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "profile" / "storage.sqlite").c_str(), &handle), SQLITE_OK);
    auto rows = [&](const char* sql) {
        std::vector<queue_row_t> result;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 1);
            result.push_back({sqlite3_column_int64(st, 0), text ? reinterpret_cast<const char*>(text) : ""});
        }
        sqlite3_finalize(st);
        return result;
    };
    auto check = rows("SELECT 0, integrity_check FROM pragma_integrity_check");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].text, "ok");

    // Kills while the file was being created left no half schema behind.
    auto version = rows("SELECT 0, value FROM numericsettings WHERE name='databaseVersion'");
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0].text, "2");
    std::vector<queue_row_t> queue = rows("SELECT key, value FROM changequeue ORDER BY key");
    sqlite3_close(handle);
    std::map<std::string, long long> keyOf;
    for (auto& r : queue) EXPECT_TRUE(keyOf.emplace(r.text, r.key).second) << "doubled: " << r.text;
    long long previous = 0;
    for (auto& text : acknowledged) {
        auto found = keyOf.find(text);
        ASSERT_NE(found, keyOf.end()) << "acknowledged but lost: " << text;
        EXPECT_GT(found->second, previous) << "out of order: " << text;
        previous = found->second;
    }
}

}  // namespace
}  // namespace coretest
