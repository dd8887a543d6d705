/*
 * Exercises the support helpers against real processes: python3 scripts, sleep, and this
 * executable itself. Each test picks a child whose output or exit code could only come out right
 * if the helper did its part, such as reversed input or an exit code of 3. The environment test
 * relies on the shared test main having set its variables before the tests run.
 */
#include "testsupport.h"

#include <cstdlib>
#include <filesystem>

using namespace testsupport;

TEST(TempDir, IsFreshUnderTmpdirAndRemovedWithItsContents) {
    // Declared outside the block so that the path can still be checked after the folder's
    // destructor has run.
    std::filesystem::path kept;
    {
        temp_dir_t dir;
        kept = dir.path();
        ASSERT_TRUE(std::filesystem::is_directory(kept));
        EXPECT_TRUE(std::filesystem::is_empty(kept));
        const char* tmp = std::getenv("TMPDIR");
        if (tmp && *tmp) {
            EXPECT_EQ(kept.parent_path(), std::filesystem::path(tmp));
        }
        // The explicit length 3 keeps the zero byte, which a plain literal conversion would cut
        // at. The nested path also makes write_file create the folders `a` and `a/b`.
        write_file(dir / "a/b/c.bin", std::string("x\0y", 3));
        EXPECT_EQ(read_file(dir / "a/b/c.bin"), std::string("x\0y", 3));
        temp_dir_t other;
        EXPECT_NE(other.path(), kept);
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(RunPython, PassesArgumentsInputAndExitCode) {
    // Each channel carries something different, so a mix-up shows: "arg:" comes from the
    // arguments, "hello" is the input "olleh" reversed, "e" goes to standard error.
    auto r = run_python("import sys; d=sys.stdin.buffer.read(); sys.stdout.write(sys.argv[1] + d.decode()[::-1]); "
                        "sys.stderr.write('e'); sys.exit(3)",
                        {"arg:"}, "olleh");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.out, "arg:hello");
    EXPECT_EQ(r.err, "e");
}

TEST(RunPython, LargeInputAndOutputDoNotDeadlock) {
    // 3 << 20 is 3145728 bytes, far more than a pipe's default capacity, so both directions need
    // many partial transfers. Upper-casing tells the child's output from an echo of the input.
    std::string big(3 << 20, 'q');
    auto r = run_python("import sys; sys.stdout.write(sys.stdin.read().upper())", {}, big);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string(3 << 20, 'Q'));
}

TEST(RunProcess, TimeoutKillsTheChild) {
    auto start = std::chrono::steady_clock::now();
    auto r = run_process({"sleep", "30"}, {}, std::chrono::milliseconds(300));
    EXPECT_EQ(r.exit_code, -1);
    // The bound is loose for slow machines but well below the 30 seconds the child would sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(RunProcess, MissingProgramExits127) {
    // The failed exec happens in the forked child, so it arrives as an exit code and not as an
    // exception.
    EXPECT_EQ(run_process({"no-such-program-brindle"}).exit_code, 127);
}

namespace {
// Echo server on an ephemeral loopback port: prints the port, answers one
// connection per accept with the bytes it received, reversed.
const char* echo_server = R"(
import socket, sys
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(4)
print(s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept(); c.settimeout(10); data = b''
    while True:
        d = c.recv(4096)
        if not d: break
        data += d
    c.sendall(data[::-1]); c.close()
)";
}  // namespace

TEST(NetServerProcess, StartsReportsPortAndServesLoopback) {
    server_process_t server({"python3", "-c", echo_server});
    ASSERT_GT(server.port(), 0);
    // The script answers only after reading end of file, so this also depends on loopback_exchange
    // closing its sending side.
    EXPECT_EQ(loopback_exchange(server.port(), "abc"), "cba");
    // A second connection to the same process; an empty request still gets a normal, empty reply.
    EXPECT_EQ(loopback_exchange(server.port(), ""), "");
}

TEST(NetServerProcess, ChildThatReportsNoPortIsAnError) {
    // The first child prints a line that holds no number; the second prints nothing within 300 ms.
    // They reach the constructor's two separate error paths.
    EXPECT_THROW(server_process_t({"python3", "-c", "print('nope')"}), std::runtime_error);
    EXPECT_THROW(server_process_t({"sleep", "30"}, std::chrono::milliseconds(300)), std::runtime_error);
}

TEST(Environment, IsPinnedByTheTestMain) {
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
    EXPECT_STREQ(std::getenv("LANG"), "C.UTF-8");
    std::string home = std::getenv("HOME"), tmp = std::getenv("TMPDIR");
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(home.rfind("/tmp/brindle-run-", 0), 0u) << home;
    EXPECT_EQ(std::filesystem::path(home).parent_path(), std::filesystem::path(tmp).parent_path());
    EXPECT_TRUE(std::filesystem::is_directory(source_dir() / "tests" / "support"));
}

// A child entry point runs in the child and is neither listed nor skipped in
// an ordinary run of the executable.
TESTSUPPORT_CHILD_TEST(SupportChild, RunsOnlyInTheChild) {
    EXPECT_TRUE(in_child_process());
}

TEST(ChildTest, RunsInAChildAndIsNotListedOtherwise) {
    EXPECT_FALSE(in_child_process());
    run_child_test("SupportChild.RunsOnlyInTheChild");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // run_child_test has removed its variable again, so this run counts as an ordinary one.
    // Finding "ChildTest." first shows the listing worked, which gives the missing "SupportChild"
    // its meaning.
    const process_result_t list = run_process({self, "--gtest_list_tests"});
    ASSERT_EQ(list.exit_code, 0) << list.err;
    EXPECT_NE(list.out.find("ChildTest."), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("SupportChild"), std::string::npos) << list.out;
}
