// Kill run: a child process (forked while the test runs no other thread)
// edits items through the item model while sync rounds run back to back
// against the stand-in service, and is killed with SIGKILL at random
// moments, over and over, on one profile. The edits make every command
// kind: sets of a property and of the tags, checklist and contact entries
// added, deleted and moved, attachments added and deleted, a property
// removed, new items made and deleted. Each edit but the deletion of an
// item also sets "killmark" to a token of its own; the child writes the
// token (or, for a deletion, "del:" and the identifier) to a pipe once the
// edit's release has returned (acknowledged). A last child, not killed,
// runs rounds until the queue is empty. Then: every acknowledged edit
// reached the service exactly once, every stored item equals the
// stand-in's copy, and the file passes SQLite's integrity check.
//
// BRINDLE_KILLRUN_KILLS sets the number of kills (a short run by default;
// tools/brindle.sh killrun runs a long one), BRINDLE_CRASH_SEED the seed.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "../../core/json_text.h"
#include "localdb.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "utility/database.h"
#include "velmora/comms/connector.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/zuzedozav.h"

namespace coretest {
namespace {

using clock_type = std::chrono::steady_clock;

struct child_args_t {
    std::string profile;
    std::string key, secret;
    // The items edited: identifier text and raw type name.
    std::vector<std::pair<std::string, std::string>> items;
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

std::string newId(std::mt19937& random) {
    static const char* const hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        id += i == 12 ? '4' : i == 16 ? hex[8 + random() % 4] : hex[random() % 16];
    }
    return id;
}

velmora::json_t str(const std::string& text) {
    return velmora::json_t(velmora::u8string(text));
}

// What this child made: new items, and sub-items added. Only these are
// deleted: a download lets the service's copy of an item stand until the
// deletion queued for it is sent, so one made elsewhere could be deleted
// twice, which the service refuses.
struct made_t {
    std::vector<std::string> items;
    std::set<std::string> subitems;
};

// A list property of sub-items changed by `kind`: 0 one added (at a random
// place), 1 one this child added deleted, 2 the order turned. False when
// the list does not allow it.
bool changeList(zuzedozav::block_t& item, const char* prop, int kind, std::mt19937& random,
                const velmora::json_t& added, made_t& made) {
    const velmora::json_t old = item.prop(prop);
    std::vector<velmora::json_t> elements;
    if (old.isArray())
        for (const velmora::json_t& e : old) elements.push_back(e);
    if (kind == 0) {
        elements.insert(elements.begin() + static_cast<long>(random() % (elements.size() + 1)), added);
        made.subitems.insert(added["uuid"].asString().string());
    } else if (kind == 1) {
        std::vector<std::size_t> mine;
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (made.subitems.count(elements[i]["uuid"].asString().string())) mine.push_back(i);
        if (mine.empty()) return false;
        const std::size_t at = mine[random() % mine.size()];
        made.subitems.erase(elements[at]["uuid"].asString().string());
        elements.erase(elements.begin() + static_cast<long>(at));
    } else {
        if (elements.size() < 2) return false;
        std::rotate(elements.begin(), elements.begin() + 1, elements.end());
    }
    velmora::json_t list(velmora::json::EmptyArray);
    for (const velmora::json_t& e : elements) list.push_back(e);
    item.prop(prop) = list;
    return true;
}

// One edit, released (stored and queued) on return: what it acknowledges,
// empty when nothing fit.
std::string edit(const child_args_t& a, std::mt19937& random, const std::string& token, made_t& made) {
    const int kind = static_cast<int>(random() % 12);
    if (kind == 10) {
        const std::string id = newId(random);
        zuzedozav::block_t item{zuzedozav::type_t(zuzedozav::type::note), zuzedozav::uuid_t(id), true};
        item.name(velmora::u8string("note " + token));
        item.prop("killmark") = str(token);
        made.items.push_back(id);
        return token;
    }
    if (kind == 11) {
        if (made.items.empty()) return {};
        const std::string id = made.items[random() % made.items.size()];
        made.items.erase(std::find(made.items.begin(), made.items.end(), id));
        zuzedozav::block_t item{zuzedozav::uuid_t(id), zuzedozav::override::local};
        if (item.isNull()) return {};
        item.startTracking();
        item.eraseItem();
        return "del:" + id;
    }
    // The kinds that need a list of their own look for an item that has one.
    const char* wanted = kind >= 3 && kind <= 5   ? "GeneralList"
                         : kind >= 6 && kind <= 7 ? "Business"
                                                  : nullptr;
    std::vector<std::string> fit;
    for (const auto& [id, type] : a.items)
        if (!wanted || type == wanted) fit.push_back(id);
    if (fit.empty()) return {};
    zuzedozav::block_t item{zuzedozav::uuid_t(fit[random() % fit.size()]), zuzedozav::override::local};
    if (item.isNull()) return {};
    item.startTracking();
    item.prop("killmark") = str(token);
    const auto subitem = [&](const char* type, const char* name, velmora::json_t props) {
        velmora::json_t e(velmora::json::EmptyObject);
        e["uuid"] = str(zuzedozav::uuid_t(newId(random)).str());
        e["type"] = str(std::string("/Type(") + type + ")/");
        if (name) e["name"] = str(name);
        e["properties"] = props;
        return e;
    };
    velmora::json_t props(velmora::json::EmptyObject);
    switch (kind) {
        case 2: {
            velmora::json_t tags(velmora::json::EmptyArray);
            tags.push_back(str("tag " + std::to_string(random() % 5)));
            if (random() % 2) tags.push_back(str("tag " + token));
            item.tags() = tags;
            break;
        }
        case 3:
        case 4:
        case 5:
            changeList(item, "items", kind - 3, random, subitem("CheckListItem", token.c_str(), props), made);
            break;
        case 6:
        case 7:
            props["type"] = str("Work Phone");
            props["number"] = str(token);
            changeList(item, "contactInfo", kind - 6, random, subitem("Phone", nullptr, props), made);
            break;
        case 8:
            props["isAttachment"] = velmora::json_t(true);
            props["url"] = str("https://example.org/" + token);
            props["description"] = str(token);
            changeList(item, "attachments", static_cast<int>(random() % 2), random,
                       subitem("Hyperlink", token.c_str(), props), made);
            break;
        case 9:
            if (item.prop("killnote").isNoValue())
                item.prop("killnote") = str(token);
            else
                item.eraseProp("killnote");
            break;
        default:
            break;
    }
    return token;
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
        made_t made;
        for (long n = 0; n < 1000000; ++n) {
            const std::string token = "k" + std::to_string(a.run) + "-" + std::to_string(n);
            const std::string acknowledged = edit(a, random, token, made);
            if (!acknowledged.empty())
                say(a.out, "ack " + acknowledged);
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
        if (!b.isDeleted() && b.type().rawstr() != velmora::u8string("Workbook"))
            args.items.emplace_back(b.uuid().value(), b.type().rawstr());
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

    // What the stand-in applied (the records it answered with 200): each
    // mark (or deleted item) once per record.
    const velmora::json_t account = parse(service.control("GET", "account"));
    std::map<std::string, int> applied;
    std::map<std::string, std::string> records;  // by mark: the records' texts, for a failure's message
    std::map<std::string, int> kinds;
    const velmora::json_t requests = parse(service.control("GET", "requests"))["requests"];
    for (const velmora::json_t& request : requests) {
        if (request["path"].asString() != velmora::u8string("/api/users/me/commands") ||
            request["status"].asInteger() != 200)
            continue;
        const velmora::json_t record = parse(request["body"].asString().string());
        for (const velmora::json_t& command : record) {
            const std::string verb = command[0].asString().string();
            ++kinds[verb];
            std::string mark;
            if (verb == "set" && command[2].asString() == velmora::u8string("killmark"))
                mark = command[3].asString().string();
            else if (verb == "delete" && record.size() == 1)
                mark = "del:" + zuzedozav::uuid_t(command[1].asString().string()).value();
            if (mark.empty()) continue;
            ++applied[mark];
            records[mark] += "\n  " + text(record);
        }
    }
    std::size_t lost = 0, twice = 0;
    for (const std::string& mark : acknowledged) {
        const auto found = applied.find(mark);
        if (found == applied.end()) {
            ++lost;
            ADD_FAILURE() << "acknowledged edit " << mark << " never reached the service";
        }
    }
    for (const auto& [mark, times] : applied)
        if (times > 1) {
            ++twice;
            ADD_FAILURE() << "edit " << mark << " applied " << times << " times:" << records[mark];
        }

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

    std::string received;
    for (const auto& [verb, count] : kinds) received += " " + verb + " " + std::to_string(count);
    std::printf(
        "kill run: seed %u, %d kills, %zu edits acknowledged, %zu never reached the service, "
        "%zu applied twice, %zu items differ, integrity_check %s, %lld ms; commands received:%s\n",
        seed, kills, acknowledged.size(), lost, twice, differ, integrity.c_str(), took, received.c_str());
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(twice, 0u);
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(integrity, "ok");
}

}  // namespace
}  // namespace coretest
