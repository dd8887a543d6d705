// The main of every test executable: pins the environment so that no test
// depends on the developer's machine or touches the real home folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    ::setenv("TZ", "UTC", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::tzset();

    // A private HOME and TMPDIR for this run, removed afterwards.
    std::string pattern = "/tmp/brindle-run-XXXXXX";
    std::filesystem::path scratch;
    if (char* made = ::mkdtemp(pattern.data())) {
        scratch = made;
        std::filesystem::create_directories(scratch / "home");
        std::filesystem::create_directories(scratch / "tmp");
        ::setenv("HOME", (scratch / "home").c_str(), 1);
        ::setenv("TMPDIR", (scratch / "tmp").c_str(), 1);
    }

    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();

    if (!scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return rc;
}
