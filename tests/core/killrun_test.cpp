// Kill run: a child process (forked while the test runs no other thread)
// edits items through the item model while sync rounds run back to back
// against the stand-in service, and is killed with SIGKILL at random
// moments, over and over, on one profile. Each edit sets "killmark" to a
// token of its own; the child writes the token to a pipe
// once the edit's release has returned (acknowledged). A last child, not
// killed, runs rounds until the queue is empty. Then: every acknowledged
// edit reached the service, every stored item equals the stand-in's copy,
// and the file passes SQLite's integrity check; edits applied twice (a kill
// between a send and its erasure) are counted, not refused.
//
// BRINDLE_KILLRUN_KILLS sets the number of kills (a short run by default;
// tools/brindle.sh killrun runs a long one), BRINDLE_CRASH_SEED the seed.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "config.h"
#include "constants.h"
#include "globals.h"
#include "json_text.h"
#include "localdb.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "utility/database.h"
#include "velmora/comms/connector.h"
#include "zuzedozav/block.h"
#include "zuzedozav/zuzedozav.h"

namespace coretest {
namespace {

using clock_type = std::chrono::steady_clock;

struct child_args_t {
    std::string profile;
    std::string key, secret;
    std::vector<std::string> items;  // identifier texts of the items edited
    int run = 0;
    unsigned seed = 0;
    int out = -1;
};

void say(int out, const std::string& line) {
    const std::string text = line + "\n";
    // One write per line: what the parent reads whole was acknowledged.
    if (::write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(3);
}

void openProgram(const child_args_t& a) {
    paths::userdata = a.profile;
    std::filesystem::create_directories(a.profile);
    globals::initService();
    velmora::comms::set_online(true);
    db.reset(new localdb::database_t());
    cfg.reset(new config_t(std::filesystem::path(a.profile) / "profile.cfg"));
    cfg->readDb();
    svc.reset(new zuzedozav_t(constants::oauthInfo, oauth::token_t(a.key, a.secret)));
    svc->callTimeout(std::chrono::seconds(5));
}

void closeProgram() {
    svc.reset();
    cfg.reset();
    db.reset();
    globals::deinitService();
}

// One edit: a new mark set. False when the item is not stored (yet).
bool edit(const std::string& id, const std::string& token) {
    zuzedozav::block_t item{zuzedozav::uuid_t(id), zuzedozav::override::local};
    if (item.isNull()) return false;
    item.startTracking();
    item.prop("killmark") = velmora::json_t(velmora::u8string(token));
    return true;
}  // released: stored and queued

[[noreturn]] void editUntilKilled(const child_args_t& a) {
    try {
        openProgram(a);
        std::atomic<bool> stop{false};
        std::thread rounds([&stop] {
            while (!stop) {
                zuzedozav::status_t status = zuzedozav::status_none;
                std::string error;
                if (!svc->round(&status, error)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        std::mt19937 random(a.seed);
        for (long n = 0; n < 1000000; ++n) {
            const std::string token = "k" + std::to_string(a.run) + "-" + std::to_string(n);
            if (edit(a.items[random() % a.items.size()], token))
                say(a.out, "ack " + token);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 8));
        }
        stop = true;
        rounds.join();
    } catch (const std::exception& e) {
        say(a.out, std::string("error: ") + e.what());
    }
    ::_exit(0);
}

// Rounds until one succeeds with the queue empty.
[[noreturn]] void finish(const child_args_t& a) {
    try {
        openProgram(a);
        std::string error;
        bool done = false;
        for (int i = 0; i < 20 && !done; ++i) {
            zuzedozav::status_t status = zuzedozav::status_none;
            error.clear();
            done = svc->round(&status, error) && db->nextChange() == 0;
        }
        say(a.out, done ? "finished" : "error: no clean round: " + error);
        closeProgram();
    } catch (const std::exception& e) {
        say(a.out, std::string("error: ") + e.what());
    }
    ::_exit(0);
}

// Reads what the child wrote until `deadline`, the end of the pipe, or
// (with `untilLine`) a whole line.
void drain(int fd, std::string& buffer, clock_type::time_point deadline, bool untilLine = false) {
    char chunk[4096];
    for (;;) {
        if (untilLine && buffer.find('\n') != std::string::npos) return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0) <= 0) return;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) return;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

struct child_t {
    pid_t pid = -1;
    int out = -1;
};

child_t spawn(child_args_t a, bool last) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("no pipe");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("no fork");
    if (pid == 0) {
        ::close(fds[0]);
        a.out = fds[1];
        if (last) finish(a);
        editUntilKilled(a);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

TEST(NetKillRun, EveryAcknowledgedEditReachesTheServiceAndTheCopiesAgree) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    int kills = 12;
    if (const char* k = std::getenv("BRINDLE_KILLRUN_KILLS")) kills = std::max(1, std::atoi(k));
    unsigned seed = static_cast<unsigned>(clock_type::now().time_since_epoch().count());
    if (const char* s = std::getenv("BRINDLE_CRASH_SEED")) seed = static_cast<unsigned>(std::stoul(s));
    std::printf("kill run seed: %u\n", seed);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);

    testsupport::temp_dir_t dir;
    testsupport::standin_t service({"--items", "12"});
    ::setenv("BRINDLE_SERVICE", service.origin().c_str(), 1);
    ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
    const velmora::json_t token = parse(service.control("POST", "access-token"));
    child_args_t args;
    args.profile = (dir / "profile").string();
    args.key = token["key"].asString().string();
    args.secret = token["secret"].asString().string();
    const velmora::json_t generated = parse(service.control("GET", "account"))["items"];
    for (const velmora::json_t& item : generated) {
        const zuzedozav::block_t b(item);
        if (!b.isDeleted() && b.type().rawstr() != velmora::u8string("Workbook")) args.items.push_back(b.uuid().value());
    }
    ASSERT_FALSE(args.items.empty());

    // One kill in four at any moment from the start (opening the file, the
    // first download); the others once the child has acknowledged an edit.
    std::uniform_int_distribution<int> whenever_ms(0, 400), editing_ms(0, 600);
    std::set<std::string> acknowledged;
    const auto started = clock_type::now();
    for (int run = 0; run < kills; ++run) {
        args.run = run;
        args.seed = static_cast<unsigned>(random());
        child_t child = spawn(args, false);
        std::string received;
        if (random() % 4 == 0) {
            drain(child.out, received, clock_type::now() + std::chrono::milliseconds(whenever_ms(random)));
        } else {
            drain(child.out, received, clock_type::now() + std::chrono::seconds(30), true);
            drain(child.out, received, clock_type::now() + std::chrono::milliseconds(editing_ms(random)));
        }
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        // What the child wrote before it died is still in the pipe.
        drain(child.out, received, clock_type::now() + std::chrono::seconds(5));
        ::close(child.out);
        // A line cut by the kill was not acknowledged.
        for (const std::string& line : lines(received)) {
            ASSERT_NE(line.rfind("error: ", 0), 0u) << "run " << run << ": " << line;
            if (line.rfind("ack ", 0) == 0) acknowledged.insert(line.substr(4));
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "run " << run << ": the child ended by itself, status " << status;
    }
    ASSERT_GT(acknowledged.size(), 0u) << "no edit was ever acknowledged before a kill";

    // The last child runs clean rounds and ends by itself.
    {
        child_t child = spawn(args, true);
        std::string received;
        drain(child.out, received, clock_type::now() + std::chrono::seconds(90));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        ::close(child.out);
        ASSERT_EQ(received, "finished\n");
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const long long took =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - started).count();

    // What the stand-in received: each mark once per record applied.
    const velmora::json_t account = parse(service.control("GET", "account"));
    std::map<std::string, int> applied;
    const velmora::json_t commands = account["commands"];
    for (const velmora::json_t& record : commands)
        for (const velmora::json_t& command : record)
            if (command[0].asString() == velmora::u8string("set") &&
                command[2].asString() == velmora::u8string("killmark"))
                ++applied[command[3].asString().string()];
    std::size_t lost = 0, twice = 0;
    for (const std::string& mark : acknowledged) {
        const auto found = applied.find(mark);
        if (found == applied.end()) {
            ++lost;
            ADD_FAILURE() << "acknowledged edit " << mark << " never reached the service";
        }
    }
    for (const auto& [mark, times] : applied) twice += times > 1;

    // This process's own look at the file, now that no child is left.
    paths::userdata = args.profile;
    std::size_t differ = 0;
    std::string integrity;
    {
        localdb::database_t local;
        const velmora::json_t items = account["items"];
        for (const velmora::json_t& item : items) {
            const zuzedozav::block_t expected(item);
            const zuzedozav::block_t stored = local.getData(expected.uuid(), nullptr, zuzedozav::override::local);
            const bool same = expected.isDeleted() ? stored.isNull() : stored.json().compare(item) == 0;
            if (!same) {
                ++differ;
                ADD_FAILURE() << "item " << expected.uuid().value() << " differs:\n  local    " << text(stored.json())
                              << "\n  stand-in " << text(item);
            }
        }
        integrity = local.sql()->query("PRAGMA integrity_check")->value(0).string();
    }
    paths::userdata.clear();

    std::printf("kill run: seed %u, %d kills, %zu edits acknowledged, %zu never reached the service, "
                "%zu applied twice, %zu items differ, integrity_check %s, %lld ms\n",
                seed, kills, acknowledged.size(), lost, twice, differ, integrity.c_str(), took);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(integrity, "ok");
}

}  // namespace
}  // namespace coretest
