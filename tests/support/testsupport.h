// Helpers shared by the test executables of every component: a temporary
// folder per test, running python3 as an independent peer, and starting a
// loopback server process. Not thread-safe; call from the test thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

// A fresh folder under $TMPDIR, removed with everything in it on destruction.
class temp_dir_t {
public:
    temp_dir_t();
    ~temp_dir_t();
    temp_dir_t(const temp_dir_t&) = delete;
    temp_dir_t& operator=(const temp_dir_t&) = delete;

    const std::filesystem::path& path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

// Fixture that gives each test its own temporary folder.
class temp_dir_test : public ::testing::Test {
protected:
    temp_dir_t dir;
};

struct process_result_t {
    int exit_code = -1;  // -1 when the process did not exit normally
    std::string out;     // standard output
    std::string err;     // standard error
};

// Runs argv[0] (looked up on PATH) with the given standard input; waits at most
// `timeout`, then kills it and reports exit_code -1.
process_result_t run_process(const std::vector<std::string>& argv, const std::string& input = {},
                             std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Runs /usr/bin/python3 with `script` as its program and `args` as sys.argv[1:].
process_result_t run_python(const std::string& script, const std::vector<std::string>& args = {},
                            const std::string& input = {},
                            std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Lower-case hexadecimal of a byte string, two digits a byte, for messages and peers.
std::string hex(const std::string& bytes);

// Writes a whole file (binary), creating parent folders.
void write_file(const std::filesystem::path& file, const std::string& bytes);
std::string read_file(const std::filesystem::path& file);

// A server child process that listens on loopback. The child must print the
// port it bound (port 0 read back) as the first line of its standard output;
// the constructor waits for that line at most `timeout` and throws otherwise.
// The destructor terminates the child and reaps it.
class server_process_t {
public:
    explicit server_process_t(const std::vector<std::string>& argv,
                              std::chrono::milliseconds timeout = std::chrono::seconds(20));
    ~server_process_t();
    server_process_t(const server_process_t&) = delete;
    server_process_t& operator=(const server_process_t&) = delete;

    unsigned short port() const { return _port; }
    int pid() const { return _pid; }

private:
    int _pid = -1;
    int _out = -1;
    unsigned short _port = 0;
};

// Connects to 127.0.0.1:port, sends `request`, half-closes and reads the whole
// reply, each step bounded by `timeout`. Throws std::runtime_error on failure.
std::string loopback_exchange(unsigned short port, const std::string& request,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The project's source folder (for fixtures under tests/).
std::filesystem::path source_dir();

// Tests that need a fresh process (nothing built or cached yet) run in a child
// of the test executable. The child's entry point is declared with
// TESTSUPPORT_CHILD_TEST and is registered only inside such a child, so an
// ordinary run neither lists nor skips it; a parent test calls
// run_child_test("Suite.Name"), which runs this executable again with only
// that test selected and fails unless it ran and passed.
bool in_child_process();
void run_child_test(const std::string& test_name);
// The same with the child started through a wrapper command (for example
// {"dbus-run-session", "--"}), to which the executable and its arguments are
// appended; the whole run is bounded by `timeout`.
void run_child_test(const std::string& test_name, const std::vector<std::string>& wrapper,
                    std::chrono::milliseconds timeout);
// The same under a new session bus with the Secret Service running on an
// unlocked, empty login keyring; `seconds` bounds the child.
void run_child_test_with_keyring(const std::string& test_name, int seconds);

namespace detail {

class child_test_t : public ::testing::Test {
public:
    explicit child_test_t(void (*body)()) : _body(body) {}
    void TestBody() override { _body(); }

private:
    void (*_body)();
};

bool register_child_test(const char* suite, const char* name, const char* file, int line, void (*body)());

}  // namespace detail

}  // namespace testsupport

#define TESTSUPPORT_CHILD_TEST(suite, name)                                                                   \
    static void testsupport_child_##suite##_##name();                                                          \
    [[maybe_unused]] static const bool testsupport_child_registered_##suite##_##name =                         \
        ::testsupport::detail::register_child_test(#suite, #name, __FILE__, __LINE__,                          \
                                                   &testsupport_child_##suite##_##name);                       \
    static void testsupport_child_##suite##_##name()

namespace testsupport {

}  // namespace testsupport
