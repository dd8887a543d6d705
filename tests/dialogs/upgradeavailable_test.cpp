// The update-available dialog against a loopback https version file: the
// ignore box with Escape stores the mark, after which the same build is not
// offered and a later one is; unticking stores nothing; both page buttons
// launch the maker's https addresses; a failed launch shows its box.
#include <wx/button.h>
#include <wx/checkbox.h>

#include "buildinfo.h"
#include "constants.h"
#include "dialogs/upgradeavailable.h"
#include "options_fixture.h"
#include "screenshot.h"
#include "updatecheck.h"
#include "version_site.h"
#include "zuzedozav/service/zuzedozav.h"

namespace dialogstest {
namespace {

constexpr long cStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

std::string _reply(unsigned long long build)
{
    // The length includes the newline: build 120 gives a body of 4 bytes.
    const std::string body = std::to_string(build) + "\n";
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Replaces the update check's hooks and address for one test. Both live outside the fixture, so
// the destructor has to put them back.
class NetUpgradeAvailable : public dialog_test {
protected:
    NetUpgradeAvailable()
    {
        updatecheck::hooks_t h;
        h.online = [] { return true; };
        // Counts how often a requested check ends with nothing to offer. The hook keeps a pointer
        // to this fixture and must not outlive it.
        h.noUpdates = [this] { ++sorry; };
        updatecheck::setHooks(h);
    }
    ~NetUpgradeAvailable() override
    {
        updatecheck::setHooks({});
        updatecheck::setVersionUrl(std::nullopt);
    }

    // The frame's road for a requested check: the dialog when one is offered.
    bool check(const std::function<void(upgradeavailable_t*)>& drive, int* result = nullptr)
    {
        // When no build is offered this returns false, and neither `drive` nor `result` is
        // touched.
        if (!cfg->checkForNewVersion(true))
            return false;
        upgradeavailable_t dialog(nullptr, upgradeavailable_t::ID_DIALOG, "Upgrade Available",
                                  wxDefaultPosition, wxSize(400, 300), cStyle);
        // Must come before ShowModal(), which does not return until the dialog is closed; `drive`
        // does its work inside that call and has to end the dialog.
        whenModal<upgradeavailable_t>(drive);
        const int r = dialog.ShowModal();
        if (result)
            *result = r;
        return true;
    }
    // The mark is the lowest build that will be offered again, one above the ignored one; the
    // tests read 0 as nothing ignored.
    long long storedMark() { return held()["stored"]["ib"].asInteger(0); }

    int sorry = 0;
};

TEST_F(NetUpgradeAvailable, IgnoredWithEscapeUntilALaterBuild)
{
    const unsigned long long offered = constants::buildNumber + 2;
    testsupport::version_site_t site(dir, _reply(offered));
    updatecheck::setVersionUrl(site.url());
    int result = -1;
    ASSERT_TRUE(check(
        [](upgradeavailable_t* d) {
            // Ticking the box changes both buttons, so their state is checked before and after.
            EXPECT_EQ(d->closeButton()->GetLabel(), "Remind me &Later");
            EXPECT_TRUE(d->downloadButton()->IsEnabled());
            guitest::screenshot(d, "upgrade-available");
            click(d->ignoreBox());
            EXPECT_EQ(d->closeButton()->GetLabel(), "Close");
            EXPECT_FALSE(d->downloadButton()->IsEnabled());
            guitest::screenshot(d, "upgrade-available-ignored");
            escape(d->ignoreBox());
        },
        &result));
    EXPECT_EQ(result, 0);
    // With the running build at 100, 102 is offered and 103 stored. "lv" below keeps the offered
    // number itself, 102.
    EXPECT_EQ(storedMark(), static_cast<long long>(offered + 1)) << "saved before the dialog closed";
    EXPECT_EQ(held()["stored"]["lv"].asInteger(0), static_cast<long long>(offered));

    // No dialog is expected here. The callback is there to close one that appears wrongly, so the
    // test fails rather than hangs.
    EXPECT_FALSE(check([](upgradeavailable_t* d) { press(d, wxID_CANCEL); }));
    EXPECT_EQ(sorry, 1) << "the same build is not offered again";
    // One request for each check: the second refusal came after asking the site again.
    EXPECT_EQ(site.requests(), 2u);

    // Offers exactly the stored mark, the first build past the ignored one.
    testsupport::version_site_t later(dir, _reply(offered + 1));
    updatecheck::setVersionUrl(later.url());
    EXPECT_TRUE(check([](upgradeavailable_t* d) { press(d, wxID_CANCEL); }));
}

TEST_F(NetUpgradeAvailable, TickedThenUntickedStoresNothing)
{
    testsupport::version_site_t site(dir, _reply(constants::buildNumber + 1));
    updatecheck::setVersionUrl(site.url());
    const std::vector<std::pair<const char*, std::function<void(upgradeavailable_t*)>>> endings = {
        {"close button", [](upgradeavailable_t* d) { press(d, wxID_CANCEL); }},
        {"close box", [](upgradeavailable_t* d) { d->Close(); }},
    };
    for (const auto& [what, end] : endings) {
        SCOPED_TRACE(what);
        int result = -1;
        // The copy `end = end` is needed because capturing a structured binding directly is not
        // allowed before C++20.
        ASSERT_TRUE(check(
            [&, end = end](upgradeavailable_t* d) {
                // Two clicks leave the box as it was, and the label and download button must
                // follow it back.
                click(d->ignoreBox());
                click(d->ignoreBox());
                EXPECT_EQ(d->closeButton()->GetLabel(), "Remind me &Later");
                EXPECT_TRUE(d->downloadButton()->IsEnabled());
                end(d);
            },
            &result));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(storedMark(), 0);
    }
    // The close box with the box ticked honours it as the button does.
    ASSERT_TRUE(check([](upgradeavailable_t* d) {
        click(d->ignoreBox());
        d->Close();
    }));
    // Here build + 1 was offered, so the mark is build + 2. This part runs last because the mark
    // would keep the same build from being offered in the loop above.
    EXPECT_EQ(storedMark(), static_cast<long long>(constants::buildNumber + 2));
}

TEST_F(NetUpgradeAvailable, ThePageButtonsLaunchTheMakersAddresses)
{
    testsupport::version_site_t site(dir, _reply(constants::buildNumber + 1));
    updatecheck::setVersionUrl(site.url());
    int result = -1;
    ASSERT_TRUE(check(
        [](upgradeavailable_t* d) {
            // Pressed twice to show that the dialog stays usable and each press launches the page
            // again.
            press(d, upgradeavailable_t::ID_WHATS_CHANGED);
            press(d, upgradeavailable_t::ID_WHATS_CHANGED);
            EXPECT_TRUE(d->IsModal()) << "the release history leaves the dialog open";
            press(d, upgradeavailable_t::ID_DOWNLOAD);
        },
        &result));
    // Downloading ends the dialog with 1, the other ways of closing it with 0.
    EXPECT_EQ(result, 1);
    ASSERT_EQ(prompt.urls.size(), 3u);
    EXPECT_EQ(prompt.urls[0].utf8_string(), constants::releaseHistoryUrl);
    EXPECT_EQ(prompt.urls[1].utf8_string(), constants::releaseHistoryUrl);
    EXPECT_EQ(prompt.urls[2].utf8_string(), constants::downloadPageUrl);
    // Searching backwards from position 0 can match only at the very start, so 0 means the address
    // begins with the base and its slash.
    for (const wxString& url : prompt.urls)
        EXPECT_EQ(url.utf8_string().rfind(constants::makerWebBase + "/", 0), 0u);
    EXPECT_EQ(storedMark(), 0);

    // A browser that will not start: the box, and the download still closes.
    prompt.launchResult(false);
    // One box is expected for each of the two presses below.
    prompt.expect("Error", wxOK, "Attempted to launch browser, but couldn't!")
        .expect("Error", wxOK, "Attempted to launch browser, but couldn't!");
    ASSERT_TRUE(check(
        [](upgradeavailable_t* d) {
            press(d, upgradeavailable_t::ID_WHATS_CHANGED);
            EXPECT_TRUE(d->IsModal());
            press(d, upgradeavailable_t::ID_DOWNLOAD);
        },
        &result));
    EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace dialogstest
