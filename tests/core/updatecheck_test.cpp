// The update check against a loopback https fake trusted through the test
// CA: the replies it learns from and those it refuses, why a check could not
// check (and that it is neither an update nor "no updates"), its time limit,
// and the weekly rule with a clock set by the test.
#include <chrono>
#include <string>
#include <vector>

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

// Content-Length is taken from the body, so these replies are consistent. Cases that need a
// missing or wrong length write their text by hand.
std::string reply(const std::string& status, const std::string& body) {
    return "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class NetUpdateCheck : public config_test {
protected:
    NetUpdateCheck() {
        // The library's own switch, apart from the member online, which is just what the hook
        // reports. A test that plays offline therefore does not cut the real connection.
        velmora::comms::set_online(true);
        updatecheck::hooks_t h;
        h.now = [this] { return clock; };
        h.online = [this] { return online; };
        // Sets online as well as counting, so that the check which asked to go online then finds
        // itself online.
        h.goOnline = [this] { online = true; ++wentOnline; };
        h.confirmGoOnline = [this] { ++confirmations; return confirm; };
        h.noUpdates = [this] { ++sorry; };
        h.couldNotCheck = [this](const std::string& reason) { failures.push_back(reason); };
        updatecheck::setHooks(h);
        // Accepts each warning without a dialog; the weekly test swaps in a presenter that
        // declines.
        config_t::setWarningPresenter([](boost::shared_ptr<warning::base_token_t>) { return true; });
    }
    // The hooks capture this and must be gone before the fixture is. The address and presenter are
    // static too and would otherwise reach the next test.
    ~NetUpdateCheck() override {
        updatecheck::setHooks({});
        updatecheck::setVersionUrl(std::nullopt);
        config_t::setWarningPresenter({});
    }

    // Seconds, moved by the tests alone, so that a week passes without waiting.
    long long clock = 1'800'000'000;
    bool online = true;
    bool confirm = true;
    int wentOnline = 0, confirmations = 0, sorry = 0;
    std::vector<std::string> failures;
};

TEST_F(NetUpdateCheck, WhatTheSiteSaysAndWhatIsLearned) {
    const unsigned long long ours = constants::buildNumber;
    // The digit limit lies between two rows: 123456789 is learned, 1234567890 is not. In "several
    // lines" the first line counts, without its CR. Both "too long" bodies begin with a valid 9
    // but run to 5002 bytes, and are refused with or without an announced length.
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
        const updatecheck::answer_t answer = updatecheck::fetchLatestBuild(site.url(), ours);
        EXPECT_EQ(answer.build, c.learned);
        // The failure text is empty exactly when a build was learned, so a caller can rely on
        // either one.
        EXPECT_EQ(answer.failure.empty(), bool(c.learned)) << answer.failure;
    }

    // The certificate must name the host; plain http is never asked.
    version_site_t other(dir, reply("200 OK", "99\n"), "other");
    // The reply itself is a good one, so the refusal comes from the certificate's name.
    EXPECT_EQ(updatecheck::fetchLatestBuild(other.url(), ours).build, std::nullopt);
    version_site_t plain(dir, reply("200 OK", "99\n"));
    std::string http = plain.url();
    // Replaces the five letters of "https" and keeps host and port, so a request would have
    // reached this same site.
    http.replace(0, 5, "http");
    EXPECT_EQ(updatecheck::fetchLatestBuild(http, ours).build, std::nullopt);
    EXPECT_EQ(plain.requests(), 0u);
}

// Each way of not getting an answer names itself; a redirect is never followed.
TEST_F(NetUpdateCheck, WhyACheckCouldNotCheck) {
    // Has a valid answer ready, so a followed redirect would show up as build 99 and in the
    // request count checked below.
    version_site_t target(dir, reply("200 OK", "99\n"));
    std::string plainTarget = target.url();
    plainTarget.replace(0, 5, "http");
    const auto redirect = [](const std::string& status, const std::string& to) {
        return "HTTP/1.0 " + status + "\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n";
    };
    // Every part in named must occur in the failure text. "cut off" announces 50 bytes and sends
    // 2: it must count as no answer, not as build 12.
    const struct {
        const char* name;
        std::string reply;
        std::vector<std::string> named;
    } cases[] = {
        {"server error", reply("500 Internal Server Error", "oops\n"), {"500", "Internal Server Error"}},
        {"not found", reply("404 Not Found", ""), {"404"}},
        {"redirect to http", redirect("302 Found", plainTarget), {"302", plainTarget, "not https"}},
        {"redirect to https", redirect("301 Moved Permanently", target.url()), {"301", target.url(), "not followed"}},
        {"redirect without an address", reply("302 Found", ""), {"302", "without an address"}},
        {"empty", reply("200 OK", ""), {"empty"}},
        {"no build number", reply("200 OK", "<html>\n"), {"not a build number"}},
        {"cut off", "HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\n12", {"no answer from localhost"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        version_site_t site(dir, c.reply);
        const updatecheck::answer_t answer = updatecheck::fetchLatestBuild(site.url(), 1);
        EXPECT_FALSE(answer.build);
        for (const std::string& part : c.named) EXPECT_NE(answer.failure.find(part), std::string::npos) << answer.failure;
    }
    // Covers both redirect rows with an address, since the http and https forms point at this one
    // site.
    EXPECT_EQ(target.requests(), 0u);

    // Nobody listening: the connection's error.
    std::string gone;
    {
        // The site is destroyed at the end of this block, which leaves an address whose port has
        // no listener.
        version_site_t site(dir, reply("200 OK", "99\n"));
        gone = site.url();
    }
    const updatecheck::answer_t refused = updatecheck::fetchLatestBuild(gone, 1, std::chrono::milliseconds(3000));
    EXPECT_FALSE(refused.build);
    EXPECT_NE(refused.failure.find("no answer from localhost: connection"), std::string::npos) << refused.failure;
}

// "Could not check" is its own outcome: the manual check's box names the
// reason, the automatic check shows nothing; neither says "no updates".
TEST_F(NetUpdateCheck, ACheckThatCouldNotCheckSaysSoOnlyWhenAsked) {
    config_t& c = make();
    // Read before the check, to show that a failed one leaves the known build alone.
    const unsigned long long known = c.latestVersion();
    version_site_t broken(dir, reply("500 Internal Server Error", ""));
    updatecheck::setVersionUrl(broken.url());
    EXPECT_FALSE(c.checkForNewVersion(true));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("500"), std::string::npos) << failures[0];
    EXPECT_EQ(sorry, 0);
    EXPECT_EQ(c.latestVersion(), known);

    // A full interval later the automatic check is due, whether or not the failed one counted as a
    // check.
    clock += updatecheck::cInterval;
    EXPECT_FALSE(c.checkForNewVersion(false));
    // The second request proves that the automatic check really asked, so its silence is not that
    // of a skipped check.
    EXPECT_EQ(broken.requests(), 2u);
    EXPECT_EQ(failures.size(), 1u) << "the automatic check shows nothing";
    EXPECT_EQ(sorry, 0);

    // The other two outcomes still show what they did.
    version_site_t same(dir, reply("200 OK", std::to_string(constants::buildNumber) + "\n"));
    updatecheck::setVersionUrl(same.url());
    EXPECT_FALSE(c.checkForNewVersion(true));
    EXPECT_EQ(sorry, 1);
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(NetUpdateCheck, AStalledSiteEndsWithinTheLimit) {
    // Pins the default; the call below passes a shorter limit to keep the test quick.
    EXPECT_EQ(updatecheck::cTimeLimit, std::chrono::seconds(10));
    version_site_t stalled(dir, "", "localhost", "hold");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(updatecheck::fetchLatestBuild(stalled.url(), 1, std::chrono::milliseconds(1500)).build, std::nullopt);
    // Well above the 1.5 seconds given, yet below the default of 10, so passing shows that the
    // limit given is the one that ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
}

TEST_F(NetUpdateCheck, ManualCheckLearnsSavesAndIsIgnoredOnRequest) {
    config_t& c = make();
    version_site_t newer(dir, reply("200 OK", std::to_string(constants::buildNumber + 1) + "\n"));
    updatecheck::setVersionUrl(newer.url());
    EXPECT_TRUE(c.checkForNewVersion(true));
    EXPECT_EQ(c.latestVersion(), constants::buildNumber + 1);
    EXPECT_EQ(c.lastVersionCheck(), clock);
    // Read back from the stored configuration, so the learned build outlives this object.
    EXPECT_EQ(stored()["lv"].asInteger(), static_cast<long long>(constants::buildNumber + 1));
    EXPECT_EQ(sorry, 0);
    // Known already: no request at all, even offline.
    online = false;
    EXPECT_TRUE(c.checkForNewVersion(false));
    // Still the one request from before: a known newer build is reported without asking the site.
    EXPECT_EQ(newer.requests(), 1u);

    online = true;
    c.ignoreNewVersion();
    // The site is asked again and names the same build, but an ignored build counts as no update,
    // so the "no updates" box appears.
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
    // An offline automatic check neither asks to go online nor starts the week, so the next one
    // online is due at once.
    EXPECT_EQ(c.lastVersionCheck(), 0);
    EXPECT_EQ(confirmations, 0);

    online = true;
    EXPECT_FALSE(c.checkForNewVersion(false));
    EXPECT_EQ(same.requests(), 1u);
    const long long first = clock;
    clock = first + 6 * 86400;
    EXPECT_FALSE(c.checkForNewVersion(false));
    EXPECT_EQ(same.requests(), 1u);
    // The limit is inclusive: six days after the first check is too early, exactly seven is due.
    clock = first + 7 * 86400;
    EXPECT_FALSE(c.checkForNewVersion(false));
    EXPECT_EQ(same.requests(), 2u);
    EXPECT_EQ(c.lastVersionCheck(), clock);

    // Its warning declined: no request, but the week starts again.
    config_t::setWarningPresenter([](boost::shared_ptr<warning::base_token_t>) { return false; });
    clock += 8 * 86400;
    EXPECT_FALSE(c.checkForNewVersion(false));
    EXPECT_EQ(same.requests(), 2u);
    // Declining counts as a check for the weekly rule, so the warning does not return at the next
    // automatic check.
    EXPECT_EQ(c.lastVersionCheck(), clock);
}

TEST_F(NetUpdateCheck, ManualCheckWhileOfflineAsksFirst) {
    config_t& c = make();
    version_site_t same(dir, reply("200 OK", std::to_string(constants::buildNumber) + "\n"));
    updatecheck::setVersionUrl(same.url());
    online = false;
    confirm = false;
    // Declining to go online ends the check before any request.
    EXPECT_FALSE(c.checkForNewVersion(true));
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(same.requests(), 0u);
    confirm = true;
    // Once confirmed, the same call goes online and carries on with the check; no second call is
    // needed.
    EXPECT_FALSE(c.checkForNewVersion(true));
    EXPECT_EQ(wentOnline, 1);
    EXPECT_TRUE(online);
    EXPECT_EQ(same.requests(), 1u);
    // One box in total, from the completed check: the declined attempt did not claim that there
    // were no updates.
    EXPECT_EQ(sorry, 1);
}

}  // namespace
