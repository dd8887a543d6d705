// The update check against a loopback https fake trusted through the test
// CA: the replies it learns from and those it refuses, its time limit, and
// the weekly rule with a clock set by the test.
#include <chrono>

#include <gtest/gtest.h>

#include "buildinfo.h"
#include "config_fixture.h"
#include "testca.h"
#include "version_site.h"
#include "testservers.h"
#include "updatecheck.h"
#include "velmora/comms/connector.h"

namespace {

using coretest::config_test;

using testsupport::version_site_t;

std::string reply(const std::string& status, const std::string& body) {
    return "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class NetUpdateCheck : public config_test {
protected:
    NetUpdateCheck() {
        velmora::comms::set_online(true);
        updatecheck::hooks_t h;
        h.now = [this] { return clock; };
        h.online = [this] { return online; };
        h.goOnline = [this] { online = true; ++wentOnline; };
        h.confirmGoOnline = [this] { ++confirmations; return confirm; };
        h.noUpdates = [this] { ++sorry; };
        updatecheck::setHooks(h);
        config_t::setWarningPresenter([](boost::shared_ptr<warning::base_token_t>) { return true; });
    }
    ~NetUpdateCheck() override {
        updatecheck::setHooks({});
        updatecheck::setVersionUrl(std::nullopt);
        config_t::setWarningPresenter({});
    }

    long long clock = 1'800'000'000;
    bool online = true;
    bool confirm = true;
    int wentOnline = 0, confirmations = 0, sorry = 0;
};

TEST_F(NetUpdateCheck, WhatTheSiteSaysAndWhatIsLearned) {
    const unsigned long long ours = constants::buildNumber;
    const struct {
        const char* name;
        std::string reply;
        std::optional<unsigned long long> learned;
    } cases[] = {
        {"newer", reply("200 OK", std::to_string(ours + 4) + "\n"), ours + 4},
        {"equal", reply("200 OK", std::to_string(ours)), ours},
        {"several lines", reply("200 OK", "77\r\nnotes\nmore\n"), 77},
        {"one trailing CR", reply("200 OK", "12\r"), 12},
        {"empty", reply("200 OK", ""), std::nullopt},
        {"letters", reply("200 OK", "12a\n"), std::nullopt},
        {"twenty digits", reply("200 OK", "12345678901234567890\n"), std::nullopt},
        {"ten digits", reply("200 OK", "1234567890\n"), std::nullopt},
        {"nine digits", reply("200 OK", "123456789\n"), 123456789},
        {"signed", reply("200 OK", "+5\n"), std::nullopt},
        {"server error", reply("503 Service Unavailable", "9\n"), std::nullopt},
        {"too long", reply("200 OK", "9\n" + std::string(5000, '#')), std::nullopt},
        {"too long without length", "HTTP/1.0 200 OK\r\n\r\n9\n" + std::string(5000, '#'), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        version_site_t site(dir, c.reply);
        EXPECT_EQ(updatecheck::fetchLatestBuild(site.url(), ours), c.learned);
    }

    // The certificate must name the host; plain http is never asked.
    version_site_t other(dir, reply("200 OK", "99\n"), "other");
    EXPECT_EQ(updatecheck::fetchLatestBuild(other.url(), ours), std::nullopt);
    version_site_t plain(dir, reply("200 OK", "99\n"));
    std::string http = plain.url();
    http.replace(0, 5, "http");
    EXPECT_EQ(updatecheck::fetchLatestBuild(http, ours), std::nullopt);
    EXPECT_EQ(plain.requests(), 0u);
}

TEST_F(NetUpdateCheck, AStalledSiteEndsWithinTheLimit) {
    EXPECT_EQ(updatecheck::cTimeLimit, std::chrono::seconds(10));
    version_site_t stalled(dir, "", "localhost", "hold");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(updatecheck::fetchLatestBuild(stalled.url(), 1, std::chrono::milliseconds(1500)), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
}

TEST_F(NetUpdateCheck, ManualCheckLearnsSavesAndIsIgnoredOnRequest) {
    config_t& c = make();
    version_site_t newer(dir, reply("200 OK", std::to_string(constants::buildNumber + 1) + "\n"));
    updatecheck::setVersionUrl(newer.url());
    EXPECT_TRUE(c.checkForNewVersion(true));
    EXPECT_EQ(c.latestVersion(), constants::buildNumber + 1);
    EXPECT_EQ(c.lastVersionCheck(), clock);
    EXPECT_EQ(stored()["lv"].asInteger(), static_cast<long long>(constants::buildNumber + 1));
    EXPECT_EQ(sorry, 0);
    // Known already: no request at all, even offline.
    online = false;
    EXPECT_TRUE(c.checkForNewVersion(false));
    EXPECT_EQ(newer.requests(), 1u);

    online = true;
    c.ignoreNewVersion();
    EXPECT_FALSE(c.checkForNewVersion(true));
    EXPECT_EQ(sorry, 1);
    EXPECT_EQ(newer.requests(), 2u);
}

TEST_F(NetUpdateCheck, AutomaticChecksOncePerWeekAndOnlyOnline) {
    config_t& c = make();
    version_site_t same(dir, reply("200 OK", std::to_string(constants::buildNumber) + "\n"));
    updatecheck::setVersionUrl(same.url());

    online = false;
    EXPECT_FALSE(c.checkForNewVersion(false));
    EXPECT_EQ(c.lastVersionCheck(), 0);
    EXPECT_EQ(confirmations, 0);

    online = true;
    EXPECT_FALSE(c.checkForNewVersion(false));
    EXPECT_EQ(same.requests(), 1u);
    const long long first = clock;
    clock = first + 6 * 86400;
    EXPECT_FALSE(c.checkForNewVersion(false));
    EXPECT_EQ(same.requests(), 1u);
    clock = first + 7 * 86400;
    EXPECT_FALSE(c.checkForNewVersion(false));
    EXPECT_EQ(same.requests(), 2u);
    EXPECT_EQ(c.lastVersionCheck(), clock);

    // Its warning declined: no request, but the week starts again.
    config_t::setWarningPresenter([](boost::shared_ptr<warning::base_token_t>) { return false; });
    clock += 8 * 86400;
    EXPECT_FALSE(c.checkForNewVersion(false));
    EXPECT_EQ(same.requests(), 2u);
    EXPECT_EQ(c.lastVersionCheck(), clock);
}

TEST_F(NetUpdateCheck, ManualCheckWhileOfflineAsksFirst) {
    config_t& c = make();
    version_site_t same(dir, reply("200 OK", std::to_string(constants::buildNumber) + "\n"));
    updatecheck::setVersionUrl(same.url());
    online = false;
    confirm = false;
    EXPECT_FALSE(c.checkForNewVersion(true));
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(same.requests(), 0u);
    confirm = true;
    EXPECT_FALSE(c.checkForNewVersion(true));
    EXPECT_EQ(wentOnline, 1);
    EXPECT_TRUE(online);
    EXPECT_EQ(same.requests(), 1u);
    EXPECT_EQ(sorry, 1);
}

}  // namespace
