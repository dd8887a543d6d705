/*
 * Checks how the settings object divides its values between "profile.cfg", the settings object in
 * the database and the credential store, and what it does with missing or malformed input. Most
 * tests seed the file or the database, call make() to build the object and run readDb(), then
 * compare its getters and what a save wrote. Order matters: nothing is saved before readDb(), and
 * destroying the object saves too, so input is put in place after cfg.reset(). The warning tokens
 * and the presenter are shared by the whole process and have to be put back between tests.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/string.h>

#include "buildinfo.h"
#include "config_fixture.h"
#include "credentials.h"
#include "utility/mimetype.h"

namespace coretest {
namespace {

using velmora::json_t;
using velmora::u8string;

// Only the nine permission bits are kept, so the result compares directly with values such as
// 0600. If stat fails, the check records it and the zeroed structure yields 0.
mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

// Gives the JSON text as the library prints it, for checks where the order of elements or the
// exact content matters.
std::string text(const json_t& v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

TEST_F(config_test, FirstSaveWritesOnlyTheDefaults) {
    // Built without readDb(), so the getters show the defaults as constructed.
    config_t& c = make(false);
    EXPECT_FALSE(c.startOffline());
    EXPECT_EQ(c.logwhat(), logGeneral);
    EXPECT_EQ(c.logKeep(), 3u);
    EXPECT_FALSE(c.logTo());
    EXPECT_TRUE(c.isInitialRun());
    // With nothing stored, readDb() returns false and the run still counts as the initial one.
    EXPECT_FALSE(c.readDb());
    EXPECT_TRUE(c.isInitialRun());
    EXPECT_EQ(c.backgroundImage(), wxString("#default-background.jpg"));
    EXPECT_EQ(c.latestVersion(), constants::buildNumber);
    EXPECT_EQ(c.minutesBetweenUpdates(), 120);

    EXPECT_TRUE(c.timeBetweenUpdates(2, 0));
    // Defaults stay out of the file, except for the number of log sessions, which is written even
    // at its default of 3.
    EXPECT_EQ(parse(fileText()).compare(parse("{\"logSessionsToKeep\":3}")), 0) << fileText();
    EXPECT_EQ(modeOf(file()), 0600u);
    const json_t object = stored();
    for (const char* key : {"smu", "bi", "lv", "dw", "lk"}) EXPECT_FALSE(object[key].isNoValue()) << key;
    // Exactly the five keys above, so the interval just set has no "tbu": 2 hours are the default
    // 120 minutes.
    EXPECT_EQ(object.size(), 5u) << text(object);
    EXPECT_TRUE(object["dw"].isArray());
    EXPECT_EQ(object["dw"].size(), 0u);
    // No temporary file stays behind.
    for (auto& entry : std::filesystem::directory_iterator(profile))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(config_test, SaveBeforeReadDbWritesNothing) {
    testsupport::write_file(file(), "{\"logSessionsToKeep\":7}");
    {
        config_t& c = make(false);
        // Without readDb() the object does not know what is on disk. A save now would replace the
        // 7 with values that were never read, so the setter reports false and the file stays.
        EXPECT_FALSE(c.logKeep(9));
        cfg.reset();  // the destructor's save writes nothing either
    }
    EXPECT_EQ(fileText(), "{\"logSessionsToKeep\":7}");
    EXPECT_TRUE(stored().isNoValue());
}

TEST_F(config_test, ProfileFileReadAndWrittenBack) {
    struct file_case_t {
        const char* text;
        bool offline;
        logwhat_t what;
        unsigned long long keep;
        const char* logTo;  // null: unset
        const char* written;
    };
    // Each case gives the input, the values read and the text written back. "*" in the file stands
    // for a set but empty logTo, so "" and "*" both read as empty and are written as "*". An
    // unknown logWhat falls back to general and is left out, and a count of "x" or -4 becomes 3.
    const file_case_t cases[] = {
        {"", false, logGeneral, 3, nullptr, "{\"logSessionsToKeep\":3}"},
        {"not json", false, logGeneral, 3, nullptr, "{\"logSessionsToKeep\":3}"},
        {"{\"startOffline\":true,\"logWhat\":\"dbg\",\"logSessionsToKeep\":5,\"logTo\":\"*\"}", true, logDebug, 5,
         "", "{\"logSessionsToKeep\":5,\"logTo\":\"*\",\"logWhat\":\"dbg\",\"startOffline\":true}"},
        {"{\"logWhat\":\"dbgComp\",\"logTo\":\"\"}", false, logDebugComponents, 3, "",
         "{\"logSessionsToKeep\":3,\"logTo\":\"*\",\"logWhat\":\"dbgComp\"}"},
        {"{\"logWhat\":\"other\",\"logSessionsToKeep\":\"x\",\"logTo\":\"/var/logs\"}", false, logGeneral, 3,
         "/var/logs", "{\"logSessionsToKeep\":3,\"logTo\":\"/var/logs\"}"},
        {"{\"startOffline\":false,\"logSessionsToKeep\":-4}", false, logGeneral, 3, nullptr,
         "{\"logSessionsToKeep\":3}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The old object has to go first: its destructor saves and would overwrite the text of
        // this case.
        cfg.reset();
        testsupport::write_file(file(), c.text);
        config_t& s = make();
        EXPECT_EQ(s.startOffline(), c.offline);
        EXPECT_EQ(s.logwhat(), c.what);
        EXPECT_EQ(s.logKeep(), c.keep);
        // An unset logTo and an empty one are different states, so presence is compared before the
        // text.
        ASSERT_EQ(bool(s.logTo()), c.logTo != nullptr);
        if (c.logTo) {
            EXPECT_EQ(s.logTo()->string(), c.logTo);
        }
        // Destroying the object triggers the save whose result is compared next.
        cfg.reset();
        EXPECT_EQ(parse(fileText()).compare(parse(c.written)), 0) << fileText();
    }
}

TEST_F(config_test, StoredObjectReadByItsTable) {
    make();
    // Destroyed before the test stores its own object, which the save in the destructor would
    // otherwise replace.
    cfg.reset();
    db->config(parse(
        "{\"tbu\":\"abc\",\"ist\":5,\"ust\":[],\"dw\":[\"launchBrowserForVideo\",\"unknown\",\"launchBrowserForVideo\"],"
        "\"smu\":true,\"bi\":\"\",\"lv\":0,\"ib\":7,\"lvc\":-3,\"llau\":\"my-opener\",\"olau\":\"/Applications/X\","
        "\"lk\":4294967297}"));
    config_t& c = make();
    EXPECT_FALSE(c.isInitialRun());
    // "abc" is not a number and reads as 0, not as the default of 120, so the save below writes
    // "tbu" as 0.
    EXPECT_EQ(c.minutesBetweenUpdates(), 0);
    EXPECT_EQ(c.initialSyncTime(), boost::optional<long long>(5));
    EXPECT_FALSE(c.updateSyncTime());
    // The list in "dw" holds an unknown name and one name twice. The unknown one is skipped and
    // the known one disables its warning; the save then writes it once.
    EXPECT_TRUE(warning::launchBrowserForVideo()->disabled);
    EXPECT_FALSE(warning::updateCheck()->disabled);
    EXPECT_TRUE(c.sortItemsByMostUsed());
    // An empty "bi" counts as not set and gives the default picture; likewise 0 for "lv" gives the
    // current build number.
    EXPECT_EQ(c.backgroundImage(), wxString("#default-background.jpg"));
    EXPECT_EQ(c.latestVersion(), constants::buildNumber);
    EXPECT_EQ(c.ignoreBelowVersion(), 7u);
    EXPECT_EQ(c.lastVersionCheck(), -3);
    EXPECT_EQ(c.launcher(), u8string("my-opener"));
    // 4294967297 is 2^32 + 1, of which only the low 32 bits remain, so the value is 1.
    EXPECT_EQ(c.look(), 1);

    c.ignoreNewVersion();
    const json_t object = stored();
    EXPECT_EQ(object["tbu"].asInteger(-1), 0);
    // Ignoring the new version replaces the 7 read above with the current build number plus one.
    EXPECT_EQ(object["ib"].asInteger(), static_cast<long long>(constants::buildNumber) + 1);
    EXPECT_EQ(text(object["dw"]), "[\"launchBrowserForVideo\"]");
    // "olau" does not affect launcher(), which took its value from "llau", yet a save has to carry
    // it over unchanged.
    EXPECT_EQ(object["olau"].asString(), u8string("/Applications/X"));
    EXPECT_EQ(object["llau"].asString(), u8string("my-opener"));
    EXPECT_TRUE(object["ust"].isNoValue());

    // 120 minutes is the default and is left out.
    EXPECT_TRUE(c.timeBetweenUpdates(velmora::datetime::minutes(120)));
    EXPECT_TRUE(stored()["tbu"].isNoValue());
}

TEST_F(config_test, DisabledWarningsKeptInListOrder) {
    make();
    // The tokens are global, so this would leak into later tests if the fixture did not enable
    // them all again in its constructor.
    for (auto& token : warning::all()) token->disabled = true;
    cfg.reset();
    EXPECT_EQ(text(stored()["dw"]),
              "[\"noWarnUpdateCheck\",\"cannotChangeFileAttachment\",\"cannotChangePhotoAttachment\","
              "\"launchBrowserForVideo\"]");
}

TEST_F(config_test, WarningAsksOnceAndSavesWhenSwitchedOff) {
    config_t& c = make();
    int shown = 0;
    // Stands in for the dialog: it may set disabled on the token, and its result says whether the
    // action goes ahead.
    config_t::setWarningPresenter([&](boost::shared_ptr<warning::base_token_t> token) {
        ++shown;
        token->disabled = true;  // the check box
        return true;
    });
    EXPECT_TRUE(c.warnCannotChangeFileAttachment());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(text(stored()["dw"]), "[\"cannotChangeFileAttachment\"]");
    // With the warning switched off, the answer is true at once and the presenter is not called,
    // so shown stays at 1.
    EXPECT_TRUE(c.warnCannotChangeFileAttachment());
    EXPECT_EQ(shown, 1);

    // Ticked and unticked, then Cancel: nothing saved, no go.
    config_t::setWarningPresenter([&](boost::shared_ptr<warning::base_token_t> token) {
        ++shown;
        token->disabled = true;
        token->disabled = false;
        return false;
    });
    // A marker put into the database behind the back of the settings object. Any save would
    // replace it, so finding it unchanged proves that none took place.
    db->config(parse("{\"lk\":9}"));
    EXPECT_FALSE(c.warnCheckForUpdates());
    EXPECT_EQ(text(stored()), "{\"lk\":9}");
    // The presenter is static and the lambda refers to the local shown, so it must not outlive
    // this test.
    config_t::setWarningPresenter({});
}

TEST_F(config_test, StartOfflineSavesOnlyOnChange) {
    config_t& c = make();
    db->config(parse("{\"lk\":9}"));
    // false is already the value, so the marker stays; only the real change to true below leads to
    // a save.
    c.startOffline(false);
    EXPECT_EQ(text(stored()), "{\"lk\":9}");
    c.startOffline(true);
    EXPECT_TRUE(parse(fileText())["startOffline"].asBool());
}

TEST_F(config_test, LauncherKeysAndTheOpenersSource) {
    config_t& c = make();
    EXPECT_EQ(c.launcher(), u8string("xdg-open"));
    // An empty launcher is refused, and setting the value already held returns false as well, so
    // true means that something changed.
    EXPECT_FALSE(c.launcher(u8string("")));
    EXPECT_TRUE(c.launcher(u8string("/opt/opener")));
    EXPECT_EQ(stored()["llau"].asString(), u8string("/opt/opener"));
    EXPECT_FALSE(c.launcher(u8string("/opt/opener")));
    // Going back to the default removes the key instead of storing "xdg-open", so the stored
    // object again has no launcher of its own.
    EXPECT_TRUE(c.launcher(u8string("xdg-open")));
    EXPECT_TRUE(stored()["llau"].isNoValue());
    EXPECT_TRUE(stored()["olau"].isNoValue());
    // The opener follows the settings: a missing program fails to start.
    EXPECT_TRUE(c.launcher(u8string((dir / "no-such-opener").string())));
    testsupport::write_file(dir / "f.txt", "x");
    // The file to open exists, so the failure can only come from the missing opener.
    EXPECT_FALSE(openInDefaultProgram(u8string((dir / "f.txt").string())));
}

TEST_F(config_test, ClearTokenMovesToTheStoreAtOnce) {
    make();
    cfg.reset();
    // Puts a token in clear text into the database under "at", the place from which it has to be
    // moved.
    db->config(parse("{\"at\":\"oauth_token=TOKEN123&oauth_token_secret=SECRET456\",\"lk\":0}"));
    config_t& c = make();
    EXPECT_EQ(c.authToken(), "oauth_token=TOKEN123&oauth_token_secret=SECRET456");
    // Saved at once, without waiting for another save.
    EXPECT_TRUE(stored()["at"].isNoValue());
    // Searches the whole stored object, not just "at", so the token may not linger under another
    // key either.
    EXPECT_EQ(stored().asString().string().find("TOKEN123"), std::string::npos);
    EXPECT_EQ(fileText().find("TOKEN123"), std::string::npos);
    // The fixture points the session bus at a path that does not exist, so the token ends up in
    // the fallback file.
    const std::filesystem::path fallback = credentials::fallbackFile(profile.string()).string();
    EXPECT_EQ(modeOf(fallback), 0600u);
    EXPECT_EQ(modeOf(profile), 0700u);
    EXPECT_EQ(testsupport::read_file(fallback), "oauth_token=TOKEN123&oauth_token_secret=SECRET456");

    cfg.reset();
    // A new object no longer finds "at" and has to get the token from the credential store.
    EXPECT_EQ(make().authToken(), "oauth_token=TOKEN123&oauth_token_secret=SECRET456");
    // Passing none removes the token from the store as well as from memory, and the fallback file
    // goes with it.
    EXPECT_TRUE(cfg->authToken(boost::none));
    EXPECT_EQ(cfg->authToken(), "");
    EXPECT_FALSE(std::filesystem::exists(fallback));
}

// The credential store is read at the first use of the token, not by readDb,
// and then once: a token that reaches the store between readDb and that use
// is the one seen, and a later change of the store is not.
TEST_F(config_test, TheStoredTokenIsReadAtItsFirstUseAndOnce) {
    const std::filesystem::path fallback = credentials::fallbackFile(profile.string()).string();
    // make() has already run readDb() when the file is written, so the token can only come from a
    // read made at first use.
    config_t& c = make();
    testsupport::write_file(fallback, "oauth_token=LATE");
    EXPECT_EQ(c.authToken(), "oauth_token=LATE");
    testsupport::write_file(fallback, "oauth_token=CHANGED");
    EXPECT_EQ(c.authToken(), "oauth_token=LATE");
    // A token set before the first read is the one held.
    config_t& d = make();
    // The file still holds the changed token at this point. Setting one first must win over it and
    // not be replaced by a late read.
    EXPECT_TRUE(d.authToken(std::string("oauth_token=SET")));
    EXPECT_EQ(d.authToken(), "oauth_token=SET");
    // Before readDb there is no token, and nothing is read.
    cfg.reset(new config_t(file()));
    EXPECT_EQ(cfg->authToken(), "");
    cfg->readDb();
    // The early call that returned an empty text did not count as the first read: after readDb()
    // the store is read and gives the token saved by the object before.
    EXPECT_EQ(cfg->authToken(), "oauth_token=SET");
}

// A "profile.cfg" that is a folder: the read fails without an exception,
// every file value keeps its default, and a save reports the failure.
TEST_F(config_test, AFolderForTheFileKeepsTheDefaults) {
    std::filesystem::create_directories(file());
    config_t& c = make();
    EXPECT_FALSE(c.startOffline());
    EXPECT_EQ(c.logwhat(), logGeneral);
    EXPECT_EQ(c.logKeep(), 3u);
    EXPECT_FALSE(c.logTo());
    // The new file cannot take the place of a folder, so the save returns false although the
    // database part succeeds.
    EXPECT_FALSE(c.logKeep(4));
    EXPECT_TRUE(std::filesystem::is_directory(file()));
    // The database part is saved all the same, and no temporary stays.
    EXPECT_FALSE(stored()["lk"].isNoValue());
    for (auto& entry : std::filesystem::directory_iterator(profile))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

// Temporaries of writers killed before their rename go at the next save;
// those of a running process, of other files and anything not a plain file
// stay.
TEST_F(config_test, ASaveRemovesTheTemporariesOfKilledWriters) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    // Waiting for the child releases its process number; an exited child that nobody has waited
    // for would still hold it.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    // The parent of the test process is sure to be another process that is still running.
    const std::string running = std::to_string(::getppid());
    // The second name uses a number above the largest process number Linux hands out, so no
    // process can have it.
    const std::vector<std::string> gone{".profile.cfg." + dead + ".tmp", ".profile.cfg.999999999.tmp"};
    // Each name misses the pattern in one way: a running process, another file's temporary, a
    // letter before the number, no number at all, and no leading dot.
    const std::vector<std::string> kept{".profile.cfg." + running + ".tmp", ".storage.sqlite." + dead + ".tmp",
                                        ".profile.cfg.x" + dead + ".tmp", ".profile.cfg..tmp", "profile.cfg." + dead + ".tmp"};
    for (const auto& name : gone) testsupport::write_file(profile / name, "{\"logSessionsToKeep\":");
    for (const auto& name : kept) testsupport::write_file(profile / name, "x");
    // The name fits and no such process exists, but a folder is not a plain file and has to stay.
    std::filesystem::create_directories(profile / (".profile.cfg.999999998.tmp"));

    make();
    EXPECT_TRUE(cfg->logKeep(6));
    for (const auto& name : gone) EXPECT_FALSE(std::filesystem::exists(profile / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(profile / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(profile / ".profile.cfg.999999998.tmp"));
    // The clean-up does not get in the way of the save itself: the new value is in the file.
    EXPECT_EQ(parse(fileText())["logSessionsToKeep"].asInteger(0), 6);
}

}  // namespace
}  // namespace coretest
