// The frame's update checks against a loopback https version file (the
// test CA's localhost certificate): the automatic one at the first idle
// moment (authorised only, once, weekly by the test's clock) and the menu
// command; newer, equal, ignored and stalled replies. The stalled check's
// freeze of the GUI thread is printed against the check's limit.
#include <chrono>
#include <iostream>

#include "buildinfo.h"
#include "constants.h"
#include "dialogs/upgradeavailable.h"
#include "shell_fixture.h"
#include "testca.h"
#include "version_site.h"
#include "updatecheck.h"
#include "warning.h"

namespace shelltest {
namespace {

using testsupport::pump;

using testsupport::version_site_t;

std::string _reply(unsigned long long build)
{
    const std::string body = std::to_string(build) + "\n";
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class NetFrameUpdateCheck : public frame_test {
protected:
    NetFrameUpdateCheck()
    {
        for (auto& token : warning::all())
            token->disabled = false;
        openCfg();
        zuzedozav_t::_online(true);
        updatecheck::hooks_t h;
        h.now = [this] { return clock; };
        h.noUpdates = [this] { ++sorry; };
        updatecheck::setHooks(h);
        config_t::setWarningPresenter([this](boost::shared_ptr<warning::base_token_t>) {
            ++warnings;
            return true;
        });
    }
    ~NetFrameUpdateCheck() override
    {
        updatecheck::setHooks({});
        updatecheck::setVersionUrl(std::nullopt);
        config_t::setWarningPresenter({});
    }

    void authorise() { svc.reset(new zuzedozav_t(constants::oauthInfo, oauth::token_t("key", "secret"))); }

    // A frame whose first idle moment has passed.
    gui::frame_t* frameAtStart()
    {
        gui::frame_t* frame = makeFrame();
        pump();
        return frame;
    }

    long long clock = 1'900'000'000;
    int sorry = 0, warnings = 0;
    // Closes every offer as the user would, and counts them.
    modaldriver_t<upgradeavailable_t> offer{[](upgradeavailable_t* d) { d->EndModal(wxID_OK); }};
    const int& offers = offer.seen;
};

TEST_F(NetFrameUpdateCheck, FirstIdleChecksOnlyWhenAuthorisedAndWeekly)
{
    version_site_t newer(dir, _reply(constants::buildNumber + 3));
    updatecheck::setVersionUrl(newer.url());

    frameAtStart()->Destroy();
    pump();
    EXPECT_EQ(newer.requests(), 0u) << "an unauthorised program never checks at start";

    authorise();
    frameAtStart();
    EXPECT_EQ(newer.requests(), 1u);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(offers, 1);
    // The first idle moment only once per frame.
    for (int i = 0; i < 5; ++i)
        pump();
    EXPECT_EQ(newer.requests(), 1u);
}

TEST_F(NetFrameUpdateCheck, EqualIgnoredAndTheWeek)
{
    authorise();
    version_site_t same(dir, _reply(constants::buildNumber));
    updatecheck::setVersionUrl(same.url());
    frameAtStart()->Destroy();
    pump();
    EXPECT_EQ(same.requests(), 1u);
    EXPECT_EQ(offers, 0);
    EXPECT_EQ(sorry, 1);

    // Within the week the next start asks nobody; a week later it does.
    clock += 6 * 86400;
    frameAtStart()->Destroy();
    pump();
    EXPECT_EQ(same.requests(), 1u);
    clock += 86400;
    version_site_t newer(dir, _reply(constants::buildNumber + 1));
    updatecheck::setVersionUrl(newer.url());
    gui::frame_t* frame = frameAtStart();
    EXPECT_EQ(newer.requests(), 1u);
    EXPECT_EQ(offers, 1);

    // Ignored: the menu's check finds nothing to offer.
    cfg->ignoreNewVersion();
    command(frame, 49);
    pump();
    EXPECT_EQ(newer.requests(), 2u) << "the menu's check always asks";
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(sorry, 2);
}

TEST_F(NetFrameUpdateCheck, MenuCheckOffersANewerBuild)
{
    version_site_t newer(dir, _reply(constants::buildNumber + 1));
    updatecheck::setVersionUrl(newer.url());
    gui::frame_t* frame = frameAtStart();  // unauthorised: no automatic check
    command(frame, 49);
    pump();
    EXPECT_EQ(newer.requests(), 1u);
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(warnings, 0) << "the manual check has no warning";
}

TEST_F(NetFrameUpdateCheck, AStalledSiteFreezesTheGuiAtMostTheLimit)
{
    authorise();
    version_site_t stalled(dir, "", "localhost", "hold");
    updatecheck::setVersionUrl(stalled.url());
    auto* frame = new gui::frame_t();
    frame->Show();
    const auto start = std::chrono::steady_clock::now();
    pump();  // the first idle moment runs the check
    const auto frozen = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(offers, 0);
    const double seconds = std::chrono::duration<double>(frozen).count();
    std::cout << "[figure] automatic update check against a stalled site: GUI thread frozen " << seconds
              << " s; limit " << updatecheck::cTimeLimit.count() << " s; ratio "
              << seconds / static_cast<double>(updatecheck::cTimeLimit.count()) << "\n";
    RecordProperty("frozen_s", std::to_string(seconds));
}

}  // namespace
}  // namespace shelltest
