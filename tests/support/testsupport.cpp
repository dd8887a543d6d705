/*
 * Runs child processes and a loopback client for tests, and gives them scratch folders and
 * whole-file I/O. Child argument lists pass through c_argv, then fork and execvp; after that, one
 * steady-clock deadline bounds the poll loops through remaining_ms, and reap collects the exit
 * status. A child test goes through the same path: run_child_test starts this executable again
 * with an environment variable set, and register_child_test looks for that variable while static
 * objects are being initialised. The variable therefore has to be set before the fork.
 */
#include "testsupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace {

using clock_type = std::chrono::steady_clock;

// Takes its text from errno at the moment of the call: "pipe" with EMFILE gives "pipe: Too many
// open files".
std::runtime_error sys_error(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// The result borrows the characters of `argv`, so the strings must outlive it and stay unmodified.
// The closing null pointer is what execvp uses to find the end. Callers build it before fork,
// which leaves the child nothing to allocate.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Clamped at 0 because poll takes a negative timeout as "wait forever". The cast truncates, so
// with 0.9 ms left this returns 0 and callers treat the deadline as reached.
int remaining_ms(clock_type::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Reaps `pid`, killing it once the deadline has passed; returns the exit code or -1.
int reap(int pid, clock_type::time_point deadline) {
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child still runs, so the loop looks again every 2 ms. The
        // status is asked for before the clock is read: a child that has already exited yields its
        // real code even when the deadline is past.
        int r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return -1;
        if (clock_type::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // The blocking waitpid after SIGKILL collects the child, so no zombie is left behind.
            return -1;
        }
        ::usleep(2000);
    }
    // Death by a signal has no exit code and is reported as -1 as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

temp_dir_t::temp_dir_t() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::filesystem::path root = base && *base ? base : "/tmp";
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = root / ("brindle-test-" + std::to_string(rd()));
        std::error_code ec;
        // create_directories returns true only when it made a new folder. A name that already
        // exists gives false without an error, so another number is tried and an existing folder
        // is never adopted, nor later deleted by the destructor.
        if (std::filesystem::create_directories(candidate, ec)) {
            _path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder under " + root.string());
}

// The error_code overload keeps a failed removal from throwing out of a destructor.
temp_dir_t::~temp_dir_t() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

// Feeds the input and drains both outputs in one poll loop, since handling them one after the
// other could leave parent and child each waiting on a full pipe. A program that can't be started
// is no exception here: the child exits with 127.
process_result_t run_process(const std::vector<std::string>& argv, const std::string& input,
                             std::chrono::milliseconds timeout) {
    if (argv.empty()) throw std::invalid_argument("run_process: empty argv");
    int in[2], out[2], err[2];
    // O_CLOEXEC closes the child's spare copies of the pipe ends at exec. If the child kept in[1],
    // its own standard input would never reach end of file.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        throw sys_error("pipe");
    auto args = c_argv(argv);
    int pid = ::fork();
    if (pid < 0) throw sys_error("fork");
    // dup2 yields descriptors without the close-on-exec flag, so 0, 1 and 2 survive the exec.
    // _exit is used since exit would run the parent's exit handlers and flush its copied stdio
    // buffers a second time.
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);

    auto deadline = clock_type::now() + timeout;
    process_result_t result;
    size_t written = 0;
    int in_fd = in[1];
    // With nothing to send, the pipe is closed at once so that the child reads end of file instead
    // of waiting.
    if (input.empty()) {
        ::close(in_fd);
        in_fd = -1;
    }
    int fds[2] = {out[0], err[0]};
    std::string* sinks[2] = {&result.out, &result.err};
    bool timed_out = false;
    // Runs until both outputs reach end of file, not until the child exits, so output still in the
    // pipes is not lost.
    while (fds[0] >= 0 || fds[1] >= 0) {
        pollfd p[3];
        int n = 0;
        // Slots stay fixed: 0 is output, 1 is error, 2 is input. A closed stream has descriptor
        // -1, which poll skips and reports with no events.
        for (int i = 0; i < 2; ++i) p[n++] = {fds[i], POLLIN, 0};
        p[n++] = {in_fd, POLLOUT, 0};
        int ms = remaining_ms(deadline);
        if (ms == 0) {
            timed_out = true;
            break;
        }
        // A return of 0 sets no events, so the pass does nothing and the next one finds the
        // deadline reached.
        int r = ::poll(p, n, ms);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw sys_error("poll");
        for (int i = 0; i < 2; ++i) {
            // POLLHUP may come without POLLIN; the read is still needed, as its 0 result is what
            // closes the stream.
            if (fds[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            ssize_t got = ::read(fds[i], buf, sizeof buf);
            if (got > 0) {
                sinks[i]->append(buf, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i]);
                fds[i] = -1;
            }
        }
        if (in_fd >= 0 && (p[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // The descriptor is non-blocking, so a write takes what fits and `written` marks where
            // the next one resumes.
            ssize_t put = ::write(in_fd, input.data() + written, input.size() - written);
            if (put > 0) written += static_cast<size_t>(put);
            // On a lasting error the rest of the input is given up by counting it as written; the
            // check below then closes the pipe and output collection goes on.
            if (put < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
            if (written >= input.size()) {
                ::close(in_fd);
                in_fd = -1;
            }
        }
    }
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    if (in_fd >= 0) ::close(in_fd);
    if (timed_out) ::kill(pid, SIGKILL);
    // After a timeout SIGKILL has already been sent, so no further grace is given. Otherwise the
    // child has closed its outputs and may run until five seconds past the deadline.
    result.exit_code = reap(pid, timed_out ? clock_type::now() : deadline + std::chrono::seconds(5));
    // The child may have exited normally just before the kill; a timeout reports -1 even then.
    if (timed_out) result.exit_code = -1;
    return result;
}

process_result_t run_python(const std::string& script, const std::vector<std::string>& args,
                            const std::string& input, std::chrono::milliseconds timeout) {
    std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, input, timeout);
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string h;
    h.reserve(bytes.size() * 2);
    // unsigned char keeps the index from going negative: byte 0xe9 gives 14 and 9, hence "e9".
    for (unsigned char c : bytes) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

void write_file(const std::filesystem::path& file, const std::string& bytes) {
    // A bare file name has an empty parent path, which must not reach create_directories.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + file.string());
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream s;
    // An empty file sets the failbit on `s`, yet str() still returns the empty string.
    s << f.rdbuf();
    return s.str();
}

server_process_t::server_process_t(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    if (argv.empty()) throw std::invalid_argument("server_process_t: empty argv");
    int out[2];
    if (::pipe2(out, O_CLOEXEC)) throw sys_error("pipe");
    auto args = c_argv(argv);
    _pid = ::fork();
    if (_pid < 0) throw sys_error("fork");
    if (_pid == 0) {
        ::dup2(out[1], 1);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    _out = out[0];

    auto deadline = clock_type::now() + timeout;
    std::string line;
    // The line may arrive in pieces, so chunks are gathered until a newline is seen.
    while (line.find('\n') == std::string::npos) {
        pollfd p{_out, POLLIN, 0};
        int ms = remaining_ms(deadline);
        int r = ms ? ::poll(&p, 1, ms) : 0;
        if (r < 0 && errno == EINTR) continue;
        char buf[256];
        ssize_t got = r > 0 ? ::read(_out, buf, sizeof buf) : -1;
        // Timeout, end of file and read error all end here. The destructor doesn't run for an
        // object whose constructor throws, so the child and the pipe are released by hand.
        if (got <= 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
            ::close(_out);
            throw std::runtime_error("server process " + argv[0] + " did not report its port");
        }
        line.append(buf, static_cast<size_t>(got));
    }
    int port = std::atoi(line.c_str());
    // atoi gives 0 for text such as "nope". The upper bound is checked before narrowing, as 65616
    // would otherwise turn into port 80.
    if (port <= 0 || port > 65535) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        ::close(_out);
        throw std::runtime_error("server process reported no port: " + line);
    }
    _port = static_cast<unsigned short>(port);
}

server_process_t::~server_process_t() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        // Allows five seconds to react to SIGTERM, after which reap sends SIGKILL.
        reap(_pid, clock_type::now() + std::chrono::seconds(5));
    }
    if (_out >= 0) ::close(_out);
}

std::string loopback_exchange(unsigned short port, const std::string& request, std::chrono::milliseconds timeout) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw sys_error("socket");
    timeval tv{};
    // Splits milliseconds into the two fields: 1500 becomes 1 s and 500000 µs. The limit applies
    // to each send or receive, not to the exchange as a whole.
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr)) {
        ::close(fd);
        throw sys_error("connect to 127.0.0.1:" + std::to_string(port));
    }
    size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return; SIGPIPE would end the whole test
        // program.
        ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            ::close(fd);
            throw sys_error("send");
        }
        sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string reply;
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // The reply has no length field, so the peer's close marks its end. An expired receive
        // timeout shows up as a negative result.
        if (n == 0) break;
        if (n < 0) {
            ::close(fd);
            throw sys_error("recv");
        }
        reply.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return reply;
}

std::filesystem::path source_dir() { return BRINDLE_SOURCE_DIR; }

namespace {
// A constant-initialised pointer, so it is ready when child tests register from other files'
// static initialisers.
const char* const cChildVariable = "BRINDLE_TEST_CHILD";
}  // namespace

bool in_child_process() { return std::getenv(cChildVariable) != nullptr; }

void run_child_test(const std::string& test_name) { run_child_test(test_name, {}, std::chrono::seconds(60)); }

void run_child_test(const std::string& test_name, const std::vector<std::string>& wrapper,
                    std::chrono::milliseconds timeout) {
    std::vector<std::string> argv = wrapper;
    // Resolved here in the parent, because inside a wrapper /proc/self/exe would name the
    // wrapper's program.
    argv.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
    argv.push_back("--gtest_filter=" + test_name);
    argv.push_back("--gtest_brief=0");
    ::setenv(cChildVariable, "1", 1);
    const process_result_t r = run_process(argv, {}, timeout);
    ::unsetenv(cChildVariable);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    // Exit code 0 isn't enough: a filter that matches nothing can also exit with 0, and a skipped
    // test counts as 0 passed.
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test."), std::string::npos) << r.out << r.err;
}

void run_child_test_with_keyring(const std::string& test_name, int seconds)
{
    // The child starts once the daemon owns the service's name: a call
    // before that would have the bus start a second daemon, which may read
    // the keyring file while the first still writes it, find it unreadable
    // and wait on a prompt.
    const std::string script =
        "eval \"$(echo '' | timeout 20 gnome-keyring-daemon --unlock --components=secrets)\" || exit 3; "
        "for i in $(seq 200); do "
        "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' "
        "&& break; sleep 0.1; done; exec \"$@\"";
    // The last "sh" becomes $0, so the appended executable and its arguments become "$@", which
    // the script finally execs. The inner limit fires before the outer one: with `seconds` 60 they
    // are 60 and 70.
    run_child_test(test_name,
                   {"timeout", std::to_string(seconds), "dbus-run-session", "--", "sh", "-c", script, "sh"},
                   std::chrono::seconds(seconds + 10));
}

// The factory returns a new object for GoogleTest to own and delete. Its declared return type, the
// plain Test base, is the fixture type recorded for the suite.
bool detail::register_child_test(const char* suite, const char* name, const char* file, int line, void (*body)()) {
    if (!in_child_process()) return false;
    ::testing::RegisterTest(suite, name, nullptr, nullptr, file, line,
                            [body]() -> ::testing::Test* { return new child_test_t(body); });
    return true;
}

}  // namespace testsupport
