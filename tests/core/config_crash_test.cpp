// Crash test of the settings file: a child process (forked while the test
// runs no other thread) saves the settings over and over and is killed with
// SIGKILL at random moments. After every kill "profile.cfg" must hold a whole
// settings text, the old or a new one, never an empty or cut one. The seed is
// printed; set BRINDLE_CRASH_SEED to repeat a run. The next save removes the
// temporaries the killed writers left.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "config_fixture.h"

namespace coretest {
namespace {

TEST_F(config_test, SaveKilledAtRandomLeavesAWholeFile) {
    const char* given = std::getenv("BRINDLE_CRASH_SEED");
    const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device()();
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 4000);  // microseconds

    make();
    cfg.reset();
    db.reset();
    int kills = 0;
    for (int round = 0; round < 60; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            db.reset(new localdb::database_t());
            cfg.reset(new config_t(file()));
            cfg->readDb();
            // Texts of changing length, so a cut file would show.
            for (unsigned long long i = 0;; ++i) {
                cfg->logKeep(i % 2 ? i : i * 1000003ULL);
                cfg->startOffline(i % 3 == 0);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) ++kills;

        const std::string text = fileText();
        SCOPED_TRACE("round " + std::to_string(round) + ": '" + text + "'");
        ASSERT_FALSE(text.empty());
        const velmora::json_t v = parse(text);
        ASSERT_TRUE(v.isObject());
        ASSERT_TRUE(v["logSessionsToKeep"].isInteger());
    }
    EXPECT_EQ(kills, 60);

    // The killed writers' temporaries go with the next save.
    make();
    EXPECT_TRUE(cfg->logKeep(3));
    for (auto& entry : std::filesystem::directory_iterator(profile))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace coretest
