/*
 * Checks what becomes of log lines: which channel and level lets them through, how they are
 * labelled, and where they end up, in the window model's history or in a file. The fixture sets up
 * the state a start-up leaves; a test then writes to the main or the comms channel and reads the
 * result. Lines reach the history when pumpData() is called, so each check of the history pumps
 * first. Files are checked by their names and contents, because starting a new session renames the
 * earlier ones.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "config_fixture.h"
#include "gui/logwindow.h"
#include "velmora/comms/log.h"
#include "velmora/folders.h"
#include "velmora/log.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;
using velmora::u8string;

// The log as the start-up leaves it: a window model without a window, the
// line stream open, both channels set up.
class logging_test : public config_test {
public:
    // The line stream is global and may still be open from an earlier test, so it is opened once;
    // the model is made anew for each test.
    logging_test() {
        if (!_errlog.is_open()) _errlog.open(logsink_t::singleton());
        model.reset(new log_t(nullptr, false));
    }
    // The comms channel needs its own reset, with an empty sink: deinitLog() silences the main log
    // but leaves comms running, as LevelsLabelsAndPrefixes shows.
    ~logging_test() override {
        model.reset();
        logsink_t::sendToFile(boost::none);
        deinitLog();
        velmora::comms::log().reset(velmora::log_t::sink_t(), velmora::loglevel::debug);
    }
    // Sorted because a directory iterator gives entries in no specified order.
    std::vector<std::string> names(const fs::path& folder) {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::unique_ptr<log_t> model;
};

TEST_F(logging_test, RotationKeepsTheConfiguredSessions) {
    struct rotation_case_t {
        unsigned long long keep;
        std::vector<std::string> before;  // files present, each holding its own name
        std::vector<std::string> after;   // name=content after the shift
    };
    // The kept count includes the session about to start, so 3 leaves at most brindle1.log and
    // brindle2.log, and 1 leaves no old file, not even number 98. With 0 there is no limit and all
    // three files move up. Without a brindle.log nothing shifts, as the second case shows.
    const rotation_case_t cases[] = {
        {3, {"brindle.log", "brindle1.log", "brindle5.log"}, {"brindle1.log=brindle.log", "brindle2.log=brindle1.log"}},
        {3, {"brindle1.log", "brindle2.log"}, {"brindle1.log=brindle1.log", "brindle2.log=brindle2.log"}},
        {1, {"brindle.log", "brindle1.log", "brindle98.log"}, {}},
        {2, {"brindle.log", "brindle1.log"}, {"brindle1.log=brindle.log"}},
        {0, {"brindle.log", "brindle1.log", "brindle2.log"},
         {"brindle1.log=brindle.log", "brindle2.log=brindle1.log", "brindle3.log=brindle2.log"}},
        {5, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        testsupport::temp_dir_t folder;
        for (const auto& name : c.before) testsupport::write_file(folder / name, name);
        logdetail::renameLogs(folder / "brindle.log", 0, c.keep);
        std::vector<std::string> found;
        // The content is the file's former name, so each pair tells where a file came from.
        for (const auto& name : names(folder.path())) found.push_back(name + "=" + testsupport::read_file(folder / name));
        EXPECT_EQ(found, c.after);
    }
}

TEST_F(logging_test, FileNamesAndNewSessionFile) {
    make();
    const fs::path desktop = velmora::os::path::desktop().string();
    EXPECT_EQ(logdetail::getLogFilename(u8string("x.log")).string(), (desktop / "x.log").string());
    EXPECT_EQ(logdetail::getLogFilename(u8string("")).string(), (desktop / "brindle.log").string());
    // The number goes before the extension, or at the end when there is none; 0 leaves the name as
    // it is.
    EXPECT_EQ(logdetail::numberedFilename("/a/log", 4).string(), "/a/log4");
    EXPECT_EQ(logdetail::numberedFilename("/a/b.log", 0).string(), "/a/b.log");

    // The settings' folder, with the kept-sessions count: a new empty file.
    const fs::path folder = dir / "logs";
    fs::create_directories(folder);
    testsupport::write_file(folder / "brindle.log", "old session\n");
    // Storing the setting is enough to switch files: it rotates the old session and starts the new
    // file without a call to initLog().
    cfg->logTo(u8string(folder.string()));
    EXPECT_EQ(logfile()->string(), (folder / "brindle.log").string());
    EXPECT_EQ(testsupport::read_file(folder / "brindle1.log"), "old session\n");
    struct stat st {};
    ASSERT_EQ(::stat((folder / "brindle.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string now = testsupport::read_file(folder / "brindle.log");
    // Position 0 means the new file starts with these lines; the match stops before the date,
    // which varies.
    EXPECT_EQ(now.find("inf: Switching log file settings...\ninf: --------------------8<--------------------\n"
                       "inf: Log file now written to " + (folder / "brindle.log").string() + "\ninf:   Date/time: "),
              0u)
        << now;
    EXPECT_NE(now.find("inf:   Log level: General\n"), std::string::npos);
    // The folder is what gets saved, not the full file name.
    EXPECT_EQ(parse(fileText())["logTo"].asString().string(), folder.string());

    cfg->logTo(boost::none);
    EXPECT_FALSE(logfile());
    model->pumpData();
    EXPECT_EQ(model->history().back(), "inf: Log file now disabled\n");
}

TEST_F(logging_test, UnopenableFileReportedAndNameKept) {
    make();
    // The parent folders do not exist, so opening fails, yet the main log still feeds the model.
    EXPECT_FALSE(initLog(u8string((dir / "no" / "such" / "b.log").string())));
    EXPECT_EQ(logfile()->string(), (dir / "no" / "such" / "b.log").string());
    mainlog.info << "still kept" << std::endl;
    model->pumpData();
    EXPECT_EQ(model->history().back(), "inf: still kept\n");
}

TEST_F(logging_test, NoTrafficLineHoldsACredential) {
    // Without this setting the comms channel hides even info lines, and the debug lines below
    // would not be written.
    testsupport::write_file(file(), "{\"logWhat\":\"dbgComp\"}");
    make();
    const fs::path log = dir / "traffic.log";
    ASSERT_TRUE(initLog(u8string(log.string())));
    auto& comms = velmora::comms::log();
    comms.debug << ">> GET /users/me?oauth_token=TOKEN1&oauth_signature=SIGN1%3D HTTP/1.0" << std::endl;
    comms.debug << ">> Authorization: OAuth oauth_token=\"TOKEN1\", oauth_signature=\"SIGN1\"" << std::endl;
    comms.debug << ">> Cookie: sid=COOKIE1" << std::endl;
    comms.debug << "<< Set-Cookie: sid=COOKIE1; Path=/" << std::endl;
    comms.debug << "<< oauth_token=TOKEN1&oauth_token_secret=SECRET1" << std::endl;
    comms.debug << "<< {\"oauth_token\":\"TOKEN1\",\"oauth_token_secret\":\"SECRET1\"}" << std::endl;
    comms.debug << ">> Proxy-Authorization: Basic PROXY1" << std::endl;
    comms.debug << ">> Host: api.example.test" << std::endl;
    logsink_t::sendToFile(boost::none);
    // grep exits with 1 when it counts no match, so its output is compared and not its exit code.
    const auto r = testsupport::run_process({"grep", "-cE", "TOKEN1|SIGN1|SECRET1|COOKIE1|PROXY1", log.string()});
    EXPECT_EQ(r.out, "0\n") << testsupport::read_file(log);
    // All eight lines must still be there: credentials are masked within a line, and the line is
    // not dropped.
    const auto all = testsupport::run_process({"grep", "-c", "^comms-dbg: ", log.string()});
    EXPECT_EQ(all.out, "8\n") << testsupport::read_file(log);
}

TEST_F(logging_test, LevelsLabelsAndPrefixes) {
    make();
    initLog();
    mainlog.debug << "hidden at the general level" << std::endl;
    mainlog.warning << "a warning" << std::endl;
    velmora::comms::log().info << "hidden" << std::endl;
    velmora::comms::log().error << "a failure" << std::endl;
    // From here even a fatal line on the main log is lost, while a comms warning still arrives.
    deinitLog();
    mainlog.fatal << "after deinit" << std::endl;
    velmora::comms::log().warning << "comms still on" << std::endl;
    model->pumpData();
    const std::deque<std::string> expected{"wrn: a warning\n", "comms-err: a failure\n", "comms-wrn: comms still on\n"};
    EXPECT_EQ(model->history(), expected);
}

TEST_F(logging_test, HistoryHoldsTheLast500Lines) {
    make();
    initLog();
    for (int i = 1; i <= 501; ++i) mainlog.info << "line " << i << std::endl;
    model->pumpData();
    ASSERT_EQ(model->history().size(), 500u);
    EXPECT_EQ(model->history().front(), "inf: line 2\n");
    EXPECT_EQ(model->history().back(), "inf: line 501\n");
}

TEST_F(logging_test, ConsoleRoadKeepsNoLineButMakesTheFile) {
    make();
    // With no model the info line does not reach the file either, but initLog() still moves the
    // earlier file to console1.log and makes an empty one.
    model.reset();
    const fs::path log = dir / "console.log";
    testsupport::write_file(log, "earlier\n");
    ASSERT_TRUE(initLog(u8string(log.string())));
    mainlog.info << "nowhere" << std::endl;
    EXPECT_EQ(testsupport::read_file(log), "");
    EXPECT_EQ(testsupport::read_file(dir / "console1.log"), "earlier\n");
}

}  // namespace
}  // namespace coretest
