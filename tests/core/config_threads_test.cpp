// The GUI thread and the sync thread save the settings and log at once.
#include <atomic>
#include <thread>

#include "config_fixture.h"
#include "gui/logwindow.h"
#include "velmora/comms/log.h"
#include "velmora/log.h"

namespace coretest {
namespace {

// Runs two threads against one config object and the two program-wide logs, then checks what is
// left behind. Each round writes three lines, two from the sync thread and one from the GUI loop,
// so a lost, torn or doubled line shows up in the checks at the end. Those checks start only once
// the thread is joined and deinitLog has run.
class ThreadsConfig : public config_test {};

TEST_F(ThreadsConfig, GuiAndSyncThreadSaveAndLogAtOnce) {
    make();
    if (!_errlog.is_open()) _errlog.open(logsink_t::singleton());
    log_t model(nullptr, false);
    const auto log = dir / "threads.log";
    ASSERT_TRUE(initLog(velmora::u8string(log.string())));
    mainlog.level(velmora::loglevel::debug);
    velmora::comms::log().level(velmora::loglevel::debug);

    const int rounds = 150;
    // Only non-fatal EXPECT checks stand between here and the join: an early return would destroy
    // a joinable thread, which ends the process.
    std::thread sync([&] {
        for (int i = 0; i < rounds; ++i) {
            EXPECT_TRUE(cfg->updateSyncTime(1000 + i));
            cfg->initialSyncTime(i);
            (void)cfg->timeBetweenUpdates();
            velmora::comms::log().debug << "<< oauth_token=T" << i << "&x=1" << std::endl;
            mainlog.info << "sync " << i << std::endl;
        }
    });
    for (int i = 0; i < rounds; ++i) {
        EXPECT_TRUE(cfg->logKeep(3 + i % 5));
        cfg->sortItemsByMostUsed(i % 2);
        (void)cfg->updateSyncTime();
        mainlog.info << "gui " << i << std::endl;
        if (i % 10 == 0) model.pumpData();
        // At i = 75 the log moves to another file while the sync thread may still be writing, so
        // the total is counted over both files.
        if (i == rounds / 2) logsink_t::sendToFile(velmora::u8string((dir / "second.log").string()));
    }
    sync.join();
    model.pumpData();
    logsink_t::sendToFile(boost::none);
    deinitLog();
    velmora::comms::log().reset(velmora::log_t::sink_t(), velmora::loglevel::debug);

    // Every line whole, in one of the two files, and none holds the token.
    const std::string all = testsupport::read_file(log) + testsupport::read_file(dir / "second.log");
    std::istringstream lines(all);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_TRUE(line.rfind("inf: ", 0) == 0 || line.rfind("comms-dbg: << oauth_token=[hidden]&x=1", 0) == 0)
            << line;
    }
    EXPECT_EQ(count, 3 * rounds);
    EXPECT_EQ(model.history().size(), std::size_t(3 * rounds));
    // Only the sync thread sets this value, so its last write stays: 1000 + 150 - 1 = 1149.
    EXPECT_EQ(cfg->updateSyncTime(), boost::optional<long long>(1000 + rounds - 1));
    EXPECT_EQ(stored()["ust"].asInteger(), 1000 + rounds - 1);
}

}  // namespace
}  // namespace coretest
