// The stand-in service keeps its account in a state file (--state): a client
// holding a token and a sync time carries on after a restart, --fresh starts
// over, a file it cannot read is set aside whole. And it works out the
// "nextFireTime" of alarms and events, which the program's own block reader
// reads back. Requests go through the program's service client.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "constants.h"
#include "globals.h"
#include "json_text.h"
#include "oauth.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/http.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/zuzedozav.h"

namespace coretest {
namespace {

using testsupport::standin_t;
namespace http = velmora::comms::http;

// Reads in binary mode because callers compare the result byte for byte with what they wrote. A
// file that cannot be opened gives an empty string and no error.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Takes the milliseconds out of a date in the service's form: "/Date(1500)/" gives 1500, as stoll
// stops at the closing bracket. Text without that prefix gives -1, the same value page_t::syncTime
// has when the header is missing.
long long dateValue(const std::string& text) {
    return text.rfind("/Date(", 0) == 0 ? std::stoll(text.substr(6)) : -1;
}

// A stand-in (started by the test) and the program's service client for it.
class peer_t {
public:
    // The two constructors differ in who owns the server: this one takes a process the test
    // started itself, the next starts a standin_t. One of mProcess and mService is therefore null
    // for the whole life of the peer, and port() and control() choose by that. attach() runs in
    // the body because it needs the port of the member set just before.
    explicit peer_t(std::unique_ptr<testsupport::server_process_t> process)
        : mProcess(std::move(process)) {
        attach();
    }
    explicit peer_t(const std::vector<std::string>& options) : mService(std::make_unique<standin_t>(options)) {
        attach();
    }
    ~peer_t() {
        mClient.reset();
        globals::deinitService();
        velmora::comms::set_online(false);
    }

    unsigned short port() const { return mService ? mService->port() : mProcess->port(); }
    std::string control(const std::string& method, const std::string& path, const std::string& json = {}) const {
        if (mService) return mService->control(method, path, json);
        const std::string reply = testsupport::loopback_exchange(
            port(), method + " /_standin/" + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: " +
                        std::to_string(json.size()) + "\r\n\r\n" + json);
        const std::size_t end = reply.find("\r\n\r\n");
        // The compared prefix is 13 characters long, up to and including the space after the
        // status. A reply with another status, or without the blank line that ends the headers,
        // throws, so a failed control request stops the test at once.
        if (reply.compare(0, 13, "HTTP/1.0 200 ") != 0 || end == std::string::npos)
            throw std::runtime_error("stand-in control " + path + " failed: " + reply.substr(0, 200));
        return reply.substr(end + 4);
    }
    oauth::token_t newToken() const {
        const velmora::json_t t = parse(control("POST", "access-token"));
        return oauth::token_t(t["key"].asString().string(), t["secret"].asString().string());
    }
    // Replaces the client, so later calls go out under this token alone. It has to come before
    // sync(), commands() and item(), which use mClient without checking it.
    void use(const oauth::token_t& token) {
        mClient = std::make_unique<zuzedozav_t>(constants::oauthInfo, token);
        mClient->callTimeout(std::chrono::seconds(10));
    }

    struct page_t {
        int status = 0;
        velmora::json_t items = velmora::json::NoValue;
        long long syncTime = -1;
    };
    // The status is filled in even when the call yields no JSON, so a test can expect a 401; items
    // then stays NoValue and syncTime stays -1 unless the header came.
    page_t sync(const std::string& query) {
        http::response_t response;
        page_t page;
        const auto got = mClient->call("/users/me/sync?" + query, response);
        page.status = static_cast<int>(response.statuscode());
        if (got) page.items = *got;
        if (const auto header = response.findHeader("X-Zuzedozav-Sync-Time")) page.syncTime = dateValue(*header);
        return page;
    }
    int commands(const std::string& json) {
        http::response_t response;
        mClient->call("/users/me/commands", parse(json), response);
        return static_cast<int>(response.statuscode());
    }
    // Every item of the account, by one sync from the start.
    velmora::json_t item(const std::string& uuid) {
        // The limit is far above the size of these accounts, so one page holds them whole and no
        // cursor has to be followed. An item that is not found comes back as NoValue, which one
        // test relies on to show that a note is gone.
        const page_t all = sync("limit=100000&createdAfter=0");
        for (const velmora::json_t& i : all.items)
            if (i["uuid"].asString() == velmora::u8string("/UUID(" + uuid + ")/")) return i;
        return velmora::json::NoValue;
    }

private:
    void attach() {
        // The address uses the name "localhost", the one startCapturing() asks a certificate for,
        // and the port of the server this peer holds. The port can differ from the last peer's, so
        // the variables are overwritten and the service globals set up again for each peer.
        const std::string origin = "https://localhost:" + std::to_string(port());
        ::setenv("BRINDLE_SERVICE", origin.c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        velmora::comms::set_online(true);
    }

    std::unique_ptr<standin_t> mService;
    std::unique_ptr<testsupport::server_process_t> mProcess;
    std::unique_ptr<zuzedozav_t> mClient;
};

class NetStandinState : public ::testing::Test {
protected:
    testsupport::temp_dir_t dir;
    const std::filesystem::path state = dir / "standin" / "state.json";

    std::vector<std::string> options(bool fresh = false) const {
        std::vector<std::string> o{"--items", "30", "--system-data", "--state", state.string()};
        if (fresh) o.push_back("--fresh");
        return o;
    }
    // The stand-in with its standard error into `err`.
    std::unique_ptr<peer_t> startCapturing(const std::filesystem::path& err) const {
        const testsupport::test_ca_t& ca = testsupport::test_ca();
        std::vector<std::string> argv{"/bin/sh", "-c", "e=$1; shift; exec \"$@\" 2>\"$e\"", "sh", err.string(),
                                      "/usr/bin/python3", standin_t::script().string(), "--consumer",
                                      standin_t::consumerFile().string(), "--cert", ca.cert("localhost").string(),
                                      "--key", ca.key("localhost").string()};
        for (const std::string& o : options()) argv.push_back(o);
        return std::make_unique<peer_t>(std::make_unique<testsupport::server_process_t>(argv));
    }
    std::vector<std::filesystem::path> setAside() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(state.parent_path()))
            if (e.path().filename().string().rfind("state.json.unreadable-", 0) == 0) out.push_back(e.path());
        return out;
    }
};

const char* const kNote = "5a1d0e2c-0000-4000-8000-00000000b001";

TEST_F(NetStandinState, ATokenACommandAndTheSyncTimeLiveOnAcrossARestart) {
    oauth::token_t token;
    long long before = 0;
    std::string tokens;
    unsigned short port = 0;
    std::unique_ptr<oauth_t> flow;
    {
        peer_t first(options());
        port = first.port();
        token = first.newToken();
        first.use(token);
        // A raw string ends at the first bracket followed by a quote, so the brackets of
        // "/UUID(...)/" are split over two pieces: one ends with the opening bracket, the next
        // begins with the closing one. Joined, they read
        // [["create","Note","/UUID(5a1d0e2c-0000-4000-8000-00000000b001)/"],["set",...]].
        ASSERT_EQ(first.commands(std::string(R"([["create","Note","/UUID()") + kNote +
                                 R"()/"],["set","/UUID()" + kNote + R"()/","name","Kept"]])"),
                  200);
        // What counts here is the sync time, not the items: the limit may cut the page short, yet
        // asking from this time after the restart must bring nothing.
        const auto page = first.sync("limit=25&modifiedAfter=0");
        ASSERT_EQ(page.status, 200);
        before = page.syncTime;
        ASSERT_GT(before, 0);
        // An authorisation under way, too.
        flow = std::make_unique<oauth_t>(constants::oauthInfo);
        ASSERT_TRUE(flow->requestTemporaryToken());
        tokens = first.control("GET", "tokens");
    }
    struct stat st {};
    ASSERT_EQ(::stat(state.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds token secrets";
    EXPECT_EQ(parse(slurp(state))["version"].asInteger(), 1);

    peer_t second(options());
    EXPECT_EQ(second.port(), port) << "the last run's port, which generated files name";
    second.use(token);
    EXPECT_EQ(second.control("GET", "tokens"), tokens);
    const auto page = second.sync("limit=25&modifiedAfter=" + std::to_string(before));
    ASSERT_EQ(page.status, 200) << "the first stand-in's token";
    EXPECT_EQ(page.items.size(), 0u) << text(page.items);
    // With nothing changed since, the time must be exactly the stored one; a clock started anew
    // would lose changes or send old ones again.
    EXPECT_EQ(page.syncTime, before) << "the sync time carries on";
    const velmora::json_t note = second.item(kNote);
    EXPECT_EQ(note["name"].asString().string(), "Kept") << text(note);
    const velmora::json_t recorded = parse(second.control("GET", "account"))["commands"];
    // The create and the set went out in one request, and the account keeps them as one record,
    // hence 1 and not 2.
    EXPECT_EQ(recorded.size(), 1u) << text(recorded);

    ASSERT_EQ(second.commands(std::string(R"([["set","/UUID()") + kNote + R"()/","name","Again"]])"), 200);
    const auto later = second.sync("limit=25&modifiedAfter=" + std::to_string(before));
    ASSERT_EQ(later.items.size(), 1u);
    EXPECT_EQ(later.items[0]["name"].asString().string(), "Again");
    // Strictly later: a change stamped at or before the old sync time would never reach a client
    // that asks from there.
    EXPECT_GT(later.syncTime, before);

    // The authorisation begun before the restart finishes after it.
    second.control("POST", "approve", R"({"token": ")" + flow->temporaryToken()->key + R"("})");
    ASSERT_TRUE(flow->requestPermanentToken());
    second.use(*flow->authorizationKeys());
    EXPECT_EQ(second.sync("limit=25&createdAfter=0").status, 200);
}

TEST_F(NetStandinState, FreshStartsANewAccountThatRefusesTheOldToken) {
    oauth::token_t token;
    {
        peer_t first(options());
        token = first.newToken();
        first.use(token);
        ASSERT_EQ(first.commands(std::string(R"([["create","Note","/UUID()") + kNote + R"()/"]])"), 200);
    }
    {
        peer_t fresh(options(true));
        fresh.use(token);
        EXPECT_EQ(fresh.sync("limit=25&createdAfter=0").status, 401);
        fresh.use(fresh.newToken());
        EXPECT_TRUE(fresh.item(kNote).isNoValue());
    }
    // Searches the raw text, so the old key would be found wherever in the file it was left.
    EXPECT_EQ(slurp(state).find(token.key), std::string::npos) << "the old file is replaced";
    // Started without --fresh, this one loads what the fresh run stored, and shows that the old
    // account does not come back.
    peer_t again(options());
    again.use(token);
    EXPECT_EQ(again.sync("limit=25&createdAfter=0").status, 401) << "and stays so";
}

TEST_F(NetStandinState, AStateItCannotReadIsSetAsideWholeAndANewAccountStarts) {
    // A stored token that a half-loaded state would accept.
    oauth::token_t token;
    std::string good;
    {
        peer_t first(options());
        token = first.newToken();
        good = slurp(state);
    }
    const velmora::json_t stored = parse(good);
    ASSERT_TRUE(stored.isObject()) << good;
    // Copies the good state and replaces one top-level key, so each case built with it is broken
    // in a single place.
    auto with = [&](const char* key, const velmora::json_t& value) {
        velmora::json_t v = stored;
        v[key] = value;
        return text(v);
    };
    // Everything but the items stays valid, the stored token included. A loader that took in the
    // tokens before it noticed the bad account would answer 200 to the old token below instead of
    // 401.
    velmora::json_t badAccount = stored["account"];
    badAccount["items"] = "none";
    struct broken_t {
        const char* name;
        std::string content;
    } const cases[] = {
        {"broken JSON", good.substr(0, good.size() / 2)},
        {"an older format", with("version", velmora::json_t(0))},
        {"not a state", "[1, 2]"},
        {"tokens fine, account broken", with("account", badAccount)},
    };
    int n = 0;
    for (const broken_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so that the count of one below belongs to this case.
        for (const auto& old : setAside()) std::filesystem::remove(old);
        {
            std::ofstream(state, std::ios::binary | std::ios::trunc) << c.content;
        }
        const std::filesystem::path err = dir / ("err-" + std::to_string(++n));
        std::unique_ptr<peer_t> service = startCapturing(err);
        const auto aside = setAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(slurp(aside[0]), c.content) << "kept as it was";
        const std::string line = slurp(err);
        // Exactly one line: a stack trace or a second message would fail here.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_EQ(line.rfind("standin: the stored state " + state.string() + " cannot be read (", 0), 0u) << line;
        EXPECT_NE(line.find("set aside as " + aside[0].string() + ", starting a new account"), std::string::npos)
            << line;

        service->use(token);
        EXPECT_EQ(service->sync("limit=25&createdAfter=0").status, 401) << "nothing of it was taken";
        service->use(service->newToken());
        const auto page = service->sync("limit=100&createdAfter=0");
        EXPECT_EQ(page.status, 200);
        // The options ask for 30 items and the account holds others besides. The limit of 100
        // leaves room to see more than 30 on one page.
        EXPECT_GT(page.items.size(), 30u) << "a new generated account";
        EXPECT_EQ(parse(slurp(state))["format"].asString().string(), "brindle-standin-state");
    }
}

// -- "nextFireTime"

long long localShift(long long ms, int days) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    ::localtime_r(&t, &parts);
    // The day may leave the month's range, as mktime carries it over: 3 March less 8 days is day
    // -5, which becomes 23 February in a year without a leap day.
    parts.tm_mday += days;
    // Lets mktime work out whether summer time holds on the new day. The clock time then stays the
    // same across a change of the clocks, which adding 24 hours a day would not give.
    parts.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&parts)) * 1000 + ms % 1000;
}

std::string weekdayKey(long long ms) {
    static const char* const keys[7] = {"repeatOnSu", "repeatOnMo", "repeatOnTu", "repeatOnWe",
                                        "repeatOnTh", "repeatOnFr", "repeatOnSa"};
    // Uses local time, as localShift() does, so the key names the weekday on which the shifted
    // date falls for the user. The table starts with Sunday because tm_wday does.
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    ::localtime_r(&t, &parts);
    return keys[parts.tm_wday];
}

std::string subitem(const std::string& uuid, const std::string& type, const std::string& props) {
    // The properties come as bare JSON members without braces, such as "repeat":"Daily"; the
    // braces are added here.
    return R"({"uuid":"/UUID()" + uuid + R"()/","type":"/Type()" + type + R"()/","properties":{)" + props + "}}";
}

// A change record creating an item of `type` with the given properties.
std::string created(const std::string& type, const std::string& uuid,
                    const std::vector<std::pair<std::string, std::string>>& props) {
    // Builds one create followed by a set for each property. The values go in as JSON text, so a
    // string must bring its own quotes: "enabled" with false gives
    // ["set","/UUID(...)/","enabled",false].
    std::string out = R"([["create",")" + type + R"(","/UUID()" + uuid + R"()/"])";
    for (const auto& [name, value] : props)
        out += R"(,["set","/UUID()" + uuid + R"()/",")" + name + R"(",)" + value + "]";
    return out + "]";
}

// Looks at the JSON itself, so a sub-item left behind with an empty date would still count as
// present.
bool hasFireTime(const velmora::json_t& item) {
    return !item["properties"]["nextFireTime"].isNoValue();
}

std::string dated(const std::string& uuid, long long ms) {
    return subitem(uuid, "DateTimeObject", R"("date":"/Date()" + std::to_string(ms) + R"()/")");
}

TEST(NetStandinAlarms, AlarmsAndEventsGetTheirNextFireTimeAsChangesComeAndTimePasses) {
    peer_t service(std::vector<std::string>{});
    service.use(service.newToken());
    // Whole seconds, so the times derived from it have no milliseconds and can be compared
    // exactly.
    const long long now = static_cast<long long>(std::time(nullptr)) * 1000;
    const long long soon = now + 2 * 60 * 1000;
    // With a weekly repeat this date falls 8 days ago, then 1 day ago, then 6 days ahead. The
    // first one still to come is therefore 14 days after it, the value expected below.
    const long long past = localShift(now, -8);
    const long long minute = now + 60 * 1000;

    struct alarm_t {
        const char* name;
        const char* uuid;
        std::string type;
        std::vector<std::pair<std::string, std::string>> props;
        long long expected;  // 0: none
    } const alarms[] = {
        {"two minutes ahead", "5a1d0e2c-0000-4000-8000-00000000a001", "Reminder",
         {{"date", dated("5a1d0e2c-0000-4000-8000-00000000d001", soon)}, {"notes", R"("Tea")"}}, soon},
        {"weekly, its date eight days ago", "5a1d0e2c-0000-4000-8000-00000000a002", "Reminder",
         {{"date", dated("5a1d0e2c-0000-4000-8000-00000000d002", past)},
          {"frequency", subitem("5a1d0e2c-0000-4000-8000-00000000f002", "Frequency",
                                R"("repeat":"Weekly",")" + weekdayKey(past) + R"(":true)")}},
         localShift(past, 14)},
        {"disabled", "5a1d0e2c-0000-4000-8000-00000000a003", "Reminder",
         {{"date", dated("5a1d0e2c-0000-4000-8000-00000000d003", soon)}, {"enabled", "false"}}, 0},
        {"an event in a minute", "5a1d0e2c-0000-4000-8000-00000000a004", "Appointment",
         {{"date", dated("5a1d0e2c-0000-4000-8000-00000000d004", minute)}}, minute},
        {"daily, from a minute ahead", "5a1d0e2c-0000-4000-8000-00000000a005", "Reminder",
         {{"date", dated("5a1d0e2c-0000-4000-8000-00000000d005", minute)},
          {"frequency", subitem("5a1d0e2c-0000-4000-8000-00000000f005", "Frequency", R"("repeat":"Daily")")}},
         minute},
    };
    std::string record = "[";
    for (const alarm_t& a : alarms) {
        const std::string one = created(a.type, a.uuid, a.props);
        // Each change record is an array of commands. Cutting its outer brackets turns [[a],[b]]
        // into [a],[b], and the pieces joined by commas make one record, so all the alarms arrive
        // in a single request.
        record += (record.size() > 1 ? "," : "") + one.substr(1, one.size() - 2);
    }
    ASSERT_EQ(service.commands(record + "]"), 200);

    std::string fireUuid;
    for (const alarm_t& a : alarms) {
        SCOPED_TRACE(a.name);
        const velmora::json_t item = service.item(a.uuid);
        ASSERT_TRUE(item.isObject());
        const zuzedozav::block_t block(item, false);
        EXPECT_EQ(block.nextFireTime().value(), a.expected) << text(item);
        EXPECT_EQ(hasFireTime(item), a.expected != 0) << text(item);
        if (a.expected) {
            EXPECT_EQ(item["properties"]["nextFireTime"]["type"].asString().string(), "/Type(DateTimeObject)/");
        }
    }
    // Kept to show later that moving the time on changes the date inside this sub-item and does
    // not put a new one in its place. The indexes into alarms here and below depend on the order
    // of the table.
    fireUuid = service.item(alarms[4].uuid)["properties"]["nextFireTime"]["uuid"].asString().string();

    // Enabled again: armed; disabled: gone.
    const std::string a3 = std::string("/UUID(") + alarms[2].uuid + ")/";
    ASSERT_EQ(service.commands(R"([["set",")" + a3 + R"(","enabled",true]])"), 200);
    EXPECT_EQ(zuzedozav::block_t(service.item(alarms[2].uuid), false).nextFireTime().value(), soon);

    // Ten minutes on: the passed times move on at the next sync, stamped.
    const long long synced = service.sync("limit=100000&createdAfter=0").syncTime;
    service.control("POST", "clock", R"({"advance": 600})");
    const auto page = service.sync("limit=100&modifiedAfter=" + std::to_string(synced));
    ASSERT_EQ(page.status, 200);
    std::map<std::string, velmora::json_t> changed;
    for (const velmora::json_t& i : page.items) changed.emplace(zuzedozav::block_t(i, false).uuid().value(), i);
    // Four have passed: the two-minute reminder, the one enabled again, the event and the daily
    // one. The weekly one is still days ahead, so it must be neither changed nor stamped.
    EXPECT_EQ(changed.size(), 4u) << text(page.items);
    for (const char* gone : {alarms[0].uuid, alarms[2].uuid, alarms[3].uuid}) {
        ASSERT_TRUE(changed.count(gone)) << gone;
        EXPECT_FALSE(hasFireTime(changed.at(gone))) << text(changed.at(gone));
    }
    ASSERT_TRUE(changed.count(alarms[4].uuid));
    const velmora::json_t daily = changed.at(alarms[4].uuid);
    // The next day at the same local time, which is 23 or 25 hours later when the clocks change in
    // between.
    EXPECT_EQ(zuzedozav::block_t(daily, false).nextFireTime().value(), localShift(minute, 1));
    EXPECT_EQ(daily["properties"]["nextFireTime"]["uuid"].asString().string(), fireUuid) << "the same sub-item";
    // Asking again from the new sync time brings nothing: a passed time is moved and stamped by
    // one sync, not by each that follows.
    EXPECT_EQ(service.sync("limit=100&modifiedAfter=" + std::to_string(page.syncTime)).items.size(), 0u)
        << "moved once";
}

}  // namespace
}  // namespace coretest
