// The access token in a real Secret Service: gnome-keyring in a private
// session bus (dbus-run-session), unlocked with an empty password. The parent
// test starts this executable again inside that session with one child test
// selected; the child tests exist only in such a child.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include "credentials.h"
#include "globals.h"
#include "logging.h"
#include "testsupport.h"
#include "velmora/dynlib.h"
#include "velmora/log.h"

namespace coretest {
namespace {

// The store's paths are the file-system library's; the tests' are the standard ones.
boost::filesystem::path bp(const std::filesystem::path& p) { return p.string(); }
std::filesystem::path fb(const std::filesystem::path& profile) {
    return credentials::fallbackFile(bp(profile)).string();
}

// The child under a new session bus with an unlocked keyring.
void runWithKeyring(const std::string& test) { testsupport::run_child_test_with_keyring(test, 90); }

// The child with a session bus address where nothing answers.
void runWithoutService(const std::string& test) {
    testsupport::run_child_test(test, {"timeout", "60", "env", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"},
                                std::chrono::seconds(70));
}

TEST(Keyring, TokenRoundTripsThroughTheSecretService) { runWithKeyring("KeyringChild.RoundTrip"); }

TEST(Keyring, FallbackFileWhenNoServiceAnswers) { runWithoutService("KeyringChild.Fallback"); }

// Without the library no service can answer either: the same fallback.
TEST(Keyring, FallbackFileWithoutTheLibrary) {
    testsupport::run_child_test("KeyringChild.FallbackWithoutLibrary");
}

// Lines of the main log, kept for the child's checks.
struct captured_log_t {
    captured_log_t() {
        mainlog.reset([this](velmora::loglevel::type_t level, const velmora::u8string& line) {
            text << int(level) << ":" << line.string() << "\n";
        }, velmora::loglevel::debug);
    }
    ~captured_log_t() { mainlog.reset(velmora::log_t::sink_t(), velmora::loglevel::debug); }
    std::ostringstream text;
};

TESTSUPPORT_CHILD_TEST(KeyringChild, RoundTrip) {
    captured_log_t log;
    testsupport::temp_dir_t dir;
    const auto a = dir / "a", b = dir / "b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    EXPECT_FALSE(credentials::load(bp(a)));
    ASSERT_TRUE(credentials::store(bp(a), "oauth_token=AAA&oauth_token_secret=SSS"));
    ASSERT_TRUE(credentials::store(bp(b), "oauth_token=BBB"));
    EXPECT_EQ(credentials::load(bp(a)), std::string("oauth_token=AAA&oauth_token_secret=SSS"));
    EXPECT_EQ(credentials::load(bp(b)), std::string("oauth_token=BBB"));
    // Kept in the service, not on disk.
    EXPECT_FALSE(std::filesystem::exists(fb(a)));
    ASSERT_TRUE(credentials::store(bp(a), "oauth_token=NEW"));
    EXPECT_EQ(credentials::load(bp(a)), std::string("oauth_token=NEW"));
    EXPECT_TRUE(credentials::remove(bp(a)));
    EXPECT_FALSE(credentials::load(bp(a)));
    EXPECT_EQ(credentials::load(bp(b)), std::string("oauth_token=BBB"));
    // A token left in the fallback file moves into the service.
    testsupport::write_file(fb(a), "oauth_token=FROMFILE");
    EXPECT_EQ(credentials::load(bp(a)), std::string("oauth_token=FROMFILE"));
    EXPECT_FALSE(std::filesystem::exists(fb(a)));
    EXPECT_EQ(credentials::load(bp(a)), std::string("oauth_token=FROMFILE"));
    EXPECT_EQ(log.text.str().find("wrn"), std::string::npos);
    EXPECT_EQ(log.text.str().find("No Secret Service"), std::string::npos) << log.text.str();
}

void _checkFallback(const std::string& reason);

TESTSUPPORT_CHILD_TEST(KeyringChild, Fallback) { _checkFallback(""); }

TESTSUPPORT_CHILD_TEST(KeyringChild, FallbackWithoutLibrary) {
    velmora::os::hideLibrary("libsecret-1.so.0");
    _checkFallback("No Secret Service answers (libsecret-1.so.0: ");
}

// `reason`, when given, starts the one warning.
void _checkFallback(const std::string& reason) {
    captured_log_t log;
    testsupport::temp_dir_t dir;
    const auto profile = dir / "p";
    ASSERT_TRUE(credentials::store(bp(profile), "oauth_token=FFF"));
    ASSERT_TRUE(credentials::store(bp(profile), "oauth_token=GGG"));
    const auto file = fb(profile);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(profile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(credentials::load(bp(profile)), std::string("oauth_token=GGG"));
    const std::string lines = log.text.str();
    // One warning for the process, and no token in it.
    std::size_t count = 0;
    for (std::size_t at = 0; (at = lines.find("No Secret Service", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 1u) << lines;
    EXPECT_EQ(lines.find("3:No Secret Service"), 0u) << lines;
    if (!reason.empty()) {
        EXPECT_EQ(lines.find("3:" + reason), 0u) << lines;
    }
    EXPECT_EQ(lines.find("GGG"), std::string::npos);
    EXPECT_EQ(lines.find("FFF"), std::string::npos);
    EXPECT_TRUE(credentials::remove(bp(profile)));
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace coretest
