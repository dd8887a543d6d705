// The minute check fires the alarms the user sets here, offline, at the
// times set: the stand-in's demo alarms, stored as a download stores them,
// then edited through tracked copies as the alarm editor's OK does, with the
// check's clock moved on by hand; in three time zones around the
// daylight-saving changes of 2024.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "json_text.h"
#include "localdb_fixture.h"
#include "localzone.h"
#include "signals.h"
#include "standin.h"
#include "utility/database.h"
#include "zuzedozav/block.h"
#include "zuzedozav/date.h"
#include "zuzedozav/repeat.h"
#include "zuzedozav/uuid.h"

namespace {

using zuzedozav::uuid_t;

constexpr long long minute = 60 * 1000;

using testsupport::local;
using testsupport::zone_t;

// The same wall-clock time `days` later.
long long daysOn(long long ms, int days) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_mday += days;
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm)) * 1000;
}

class AlarmCheck : public coretest::localdb_test {
public:
    // The demo account's items by name, as the stand-in serves them.
    static void SetUpTestSuite() {
        testsupport::standin_t service({"--demo"});
        const velmora::json_t all = coretest::parse(service.control("GET", "account"));
        served = new std::map<std::string, std::string>();
        for (std::size_t i = 0; i < all["items"].size(); ++i) {
            const velmora::json_t& item = all["items"][i];
            std::ostringstream text;
            text << item;
            served->emplace(item["name"].asString().string(), text.str());
        }
    }
    static void TearDownTestSuite() {
        delete served;
        served = nullptr;
    }

    // A fresh profile whose checks read `now`, marked by a first check, with
    // the demo alarm stored as downloaded.
    uuid_t start(const std::string& name) {
        close();
        std::filesystem::remove_all(profile);
        auto& d = open();
        d.user.shard(velmora::u8string("ab"));
        d.setClock([this] { return now; });
        EXPECT_FALSE(d.checkPendingAlerts());
        const auto found = served->find(name);
        EXPECT_NE(found, served->end()) << name;
        const zuzedozav::block_t block(coretest::parse(found->second));
        EXPECT_TRUE(d.addOrUpdate(block, zuzedozav::override::server));
        return block.uuid();
    }
    // A local edit: a tracked copy changed and let go.
    void edit(const uuid_t& id, const std::function<void(zuzedozav::block_t&)>& change) {
        const zuzedozav::block_t stored(id, zuzedozav::override::local);
        ASSERT_FALSE(stored.isNull());
        auto tracked = stored.dupeAndTrack();
        change(*tracked);
    }
    void when(const uuid_t& id, long long at) {
        edit(id, [&](zuzedozav::block_t& b) {
            const velmora::json_t old = b.prop("date");
            b.prop("date") = zuzedozav::date_t(at).datetimeSubitem(old);
        });
    }
    std::optional<long long> armed(const uuid_t& id) {
        auto st = db->sql()->query("SELECT value FROM pendingalerts WHERE name=='" + id.value() + "'");
        if (st->done()) return std::nullopt;
        return st->value_as_int64(0);
    }
    // Runs the minute check at each minute from the present one through
    // `until`; the moments at which an alarm fired.
    std::vector<long long> checksThrough(long long until) {
        std::vector<long long> fired;
        for (; now <= until; now += minute)
            if (db->checkPendingAlerts()) fired.push_back(now);
        now -= minute;
        return fired;
    }

    static std::map<std::string, std::string>* served;
    long long now = 0;
};

std::map<std::string, std::string>* AlarmCheck::served = nullptr;

TEST_F(AlarmCheck, AlarmsSetHereFireAtTheirTimesOnly) {
    struct zonecase_t {
        const char* tz;
        int month, day;
        bool changeDay;  // at 01:58 on the day of a change, else a few days before one at 09:58
    };
    const zonecase_t zones[] = {{"UTC", 3, 7, false},
                                {"America/New_York", 3, 7, false},
                                {"America/New_York", 10, 31, false},
                                {"America/New_York", 3, 10, true},
                                {"America/New_York", 11, 3, true},
                                {"Europe/London", 3, 28, false},
                                {"Europe/London", 10, 24, false},
                                {"Europe/London", 3, 31, true},
                                {"Europe/London", 10, 27, true}};
    for (const zonecase_t& z : zones) {
        zone_t zone(z.tz);
        const long long t0 =
            z.changeDay ? local(2024, z.month, z.day, 1, 58) : local(2024, z.month, z.day, 9, 58);
        SCOPED_TRACE(std::string(z.tz) + " from " + std::to_string(t0));

        // Two minutes ahead: armed with the store, fired at that minute.
        now = t0;
        uuid_t flight = start("Check in for the flight");
        when(flight, t0 + 2 * minute);
        EXPECT_EQ(armed(flight), t0 + 2 * minute);
        EXPECT_EQ(checksThrough(t0 + 10 * minute), std::vector<long long>{t0 + 2 * minute});
        const auto alerts = db->activeAlerts(false);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].value(), flight.value());
        EXPECT_FALSE(armed(flight));

        // Changed to later before it fired: only then.
        now = t0;
        flight = start("Check in for the flight");
        when(flight, t0 + 2 * minute);
        now = t0 + minute;
        when(flight, t0 + 5 * minute);
        EXPECT_EQ(checksThrough(t0 + 10 * minute), std::vector<long long>{t0 + 5 * minute});

        // Turned off: never, and disarmed at once.
        now = t0;
        flight = start("Check in for the flight");
        when(flight, t0 + 2 * minute);
        edit(flight,
             [](zuzedozav::block_t& b) { b.prop("enabled") = velmora::json_t(velmora::json::False); });
        EXPECT_FALSE(armed(flight));
        EXPECT_TRUE(checksThrough(t0 + 10 * minute).empty());
        EXPECT_EQ(db->activeAlertCounts(uuid_t::all()).first, 0u);

        // Weekly on the day it is set for: again a week on, at the same
        // wall-clock time, whatever the clocks did meanwhile.
        now = t0;
        const uuid_t bins = start("Take the bins out");
        const long long first = t0 + 2 * minute;
        const std::time_t firstSeconds = static_cast<std::time_t>(first / 1000);
        std::tm tm{};
        localtime_r(&firstSeconds, &tm);
        const unsigned char today = static_cast<unsigned char>(1u << ((tm.tm_wday + 6) % 7));
        edit(bins, [&](zuzedozav::block_t& b) {
            const velmora::json_t oldDate = b.prop("date");
            b.prop("date") = zuzedozav::date_t(first).datetimeSubitem(oldDate);
            const velmora::json_t oldRule = b.prop("frequency");
            b.prop("frequency") =
                zuzedozav::repeat_t(zuzedozav::repeat::frequency::weekly, 1, today).frequencySubitem(oldRule);
        });
        EXPECT_EQ(armed(bins), first);
        EXPECT_EQ(checksThrough(first), std::vector<long long>{first});
        const long long again = daysOn(first, 7);
        EXPECT_EQ(armed(bins), again);
        now = again - 1000;
        EXPECT_FALSE(db->checkPendingAlerts());
        now = again;
        EXPECT_TRUE(db->checkPendingAlerts());
        EXPECT_EQ(armed(bins), daysOn(first, 14));
        EXPECT_EQ(db->activeAlertCounts(uuid_t::all()).first, 2u);
    }
}

// A downloaded copy's "nextFireTime" holds as the service sent it: the
// local reckoning is for edits made here.
TEST_F(AlarmCheck, TheServicesTimeHoldsForDownloadedCopies) {
    now = local(2024, 6, 1, 12, 0);
    const uuid_t flight = start("Check in for the flight");
    const zuzedozav::block_t stored(flight, zuzedozav::override::local);
    velmora::json_t copy = stored.json();
    const long long serviceTime = now + 7 * minute;
    copy["properties"]["nextFireTime"] =
        zuzedozav::date_t(serviceTime).datetimeSubitem(copy["properties"]["nextFireTime"]);
    ASSERT_TRUE(db->addOrUpdate(zuzedozav::block_t(copy), zuzedozav::override::server));
    EXPECT_EQ(armed(flight), serviceTime);
}

}  // namespace
