// A file locked by another program: by default the layer waits until the
// lock is released, logging while it waits; with a busy timeout it throws
// once that has passed. The other program is python3.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database_fixture.h"

extern char** environ;

using ::testing::MatchesRegex;
using clock_type = std::chrono::steady_clock;

namespace {

using database::value_t;
using dbtest::thrown;

// Takes the write lock (or, with kind "read", a read lock), prints "locked",
// holds it until the stop file appears (or `hold` milliseconds pass, when not
// 0), then commits. Bounded at 30 s. Without write-ahead logging the commit
// needs every reader gone, and the waiting side takes a read lock between its
// retries, so the commit waits for those instead of failing.
const char* holderScript = R"py(
import os, sqlite3, sys, time
db, mode, stop, hold, kind = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
c = sqlite3.connect(db, isolation_level=None, timeout=0)
c.execute("PRAGMA journal_mode=" + mode)
c.execute("CREATE TABLE IF NOT EXISTS t (v)")
if kind == "read":
    c.execute("BEGIN")
    c.execute("SELECT count(*) FROM t").fetchone()
else:
    c.execute("BEGIN IMMEDIATE")
    c.execute("INSERT INTO t VALUES ('python')")
print("locked", flush=True)
end = time.time() + (hold / 1000.0 if hold else 30)
while time.time() < end and not os.path.exists(stop):
    time.sleep(0.005)
c.execute("PRAGMA busy_timeout=20000")
c.execute("COMMIT")
)py";

// The python3 child holding the lock.
class lock_holder_t {
public:
    lock_holder_t(const testsupport::temp_dir_t& dir, const std::string& db, const std::string& mode, int hold_ms = 0,
                  const std::string& kind = "write")
        : _stop(dir / "stop")
    {
        testsupport::write_file(dir / "holder.py", holderScript);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args{"/usr/bin/python3", (dir / "holder.py").string(), db, mode, _stop.string(),
                                      std::to_string(hold_ms), kind};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        _out = out[0];
        if (rc != 0)
            throw std::runtime_error("posix_spawn");
        // Bounded wait for "locked".
        std::string line;
        auto deadline = clock_type::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos && clock_type::now() < deadline) {
            pollfd p{_out, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buf[64];
                ssize_t n = ::read(_out, buf, sizeof buf);
                if (n <= 0)
                    break;
                line.append(buf, static_cast<std::size_t>(n));
            }
        }
        if (line != "locked\n")
            throw std::runtime_error("lock holder did not start: '" + line + "'");
    }

    // Lets the child commit and waits for it (bounded), killing it past the bound.
    int finish()
    {
        if (_pid <= 0)
            return _status;
        testsupport::write_file(_stop, "");
        auto deadline = clock_type::now() + std::chrono::seconds(20);
        int status = 0;
        while (::waitpid(_pid, &status, WNOHANG) == 0) {
            if (clock_type::now() > deadline) {
                ::kill(_pid, SIGKILL);
                ::waitpid(_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        _pid = -1;
        ::close(_out);
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return _status;
    }

    ~lock_holder_t() { finish(); }

private:
    std::filesystem::path _stop;
    pid_t _pid = -1;
    int _out = -1;
    int _status = -1;
};

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

class DatabaseBusy : public testsupport::temp_dir_test, public ::testing::WithParamInterface<const char*> {
protected:
    std::string file = (dir / "busy.sqlite").string();

    boost::shared_ptr<database::base_connection_t> open(std::chrono::milliseconds timeout)
    {
        database::open_options_t o;
        o.busy_timeout = timeout;
        return database::open(file, o);
    }
};

TEST_P(DatabaseBusy, ErrorAfterTheTimeout)
{
    lock_holder_t holder(dir, file, GetParam());
    auto conn = open(std::chrono::milliseconds(600));
    auto start = clock_type::now();
    std::string text = thrown<database_error>([&] { conn->query("INSERT INTO t VALUES (?)", value_t("ours")); });
    double waited = seconds_since(start);
    EXPECT_THAT(text, MatchesRegex(std::string(dbtest::errorPattern) + "error stepping database statement: 5"));
    EXPECT_GE(waited, 0.5);
    EXPECT_LT(waited, 10.0);

    // Inside a transaction the begin itself waits, then fails as a transaction.
    start = clock_type::now();
    text = thrown<database_transaction_error>([&] { database::transaction_t tx(conn); });
    waited = seconds_since(start);
    EXPECT_THAT(text, MatchesRegex(std::string(dbtest::transactionPattern) + "5"));
    EXPECT_GE(waited, 0.5);
    EXPECT_LT(waited, 10.0);
    EXPECT_FALSE(conn->in_transaction());

    // Once the other program lets go, the same connection works.
    EXPECT_EQ(holder.finish(), 0);
    EXPECT_EQ(conn->query("INSERT INTO t VALUES (?)", value_t("ours"))->done(), boost::optional<int>(1));
    database::transaction_t tx(conn);
    conn->query("INSERT INTO t VALUES (?)", value_t("in transaction"));
    tx.commit();
    EXPECT_EQ(conn->query("SELECT count(*) FROM t")->value_as_int(0), 3);
}

TEST_P(DatabaseBusy, WaitsWhileTheLockIsReleasedInTime)
{
    lock_holder_t holder(dir, file, GetParam());
    auto conn = open(std::chrono::seconds(10));
    auto start = clock_type::now();
    // Released 300 ms after the insert begins, however slowly this side got there.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testsupport::write_file(dir / "stop", "");
    });
    auto st = conn->query("INSERT INTO t VALUES (?)", value_t("ours"));
    double waited = seconds_since(start);
    release.join();
    EXPECT_EQ(st->done(), boost::optional<int>(1));
    EXPECT_GE(waited, 0.3);
    EXPECT_LT(waited, 10.0);
    EXPECT_EQ(holder.finish(), 0);
    EXPECT_EQ(conn->query("SELECT group_concat(v) FROM t")->value(0), velmora::u8string("python,ours"));
}

TEST_F(DatabaseBusy, CommitRefusedByAReaderLeavesTheTransactionOpen)
{
    // Without write-ahead logging a commit must wait for every reader.
    lock_holder_t holder(dir, file, "delete", 0, "read");
    auto conn = open(std::chrono::milliseconds(400));
    {
        database::transaction_t tx(conn);
        conn->query("INSERT INTO t VALUES ('kept')");
        EXPECT_THAT(thrown<database_transaction_error>([&] { tx.commit(); }),
                    MatchesRegex(std::string(dbtest::transactionPattern) + "5"));
        EXPECT_TRUE(tx.active());
        EXPECT_TRUE(conn->in_transaction());
        EXPECT_EQ(holder.finish(), 0);
        tx.commit();
    }
    {
        database::transaction_t tx(conn);
        conn->query("INSERT INTO t VALUES ('rolled back')");
    }
    EXPECT_FALSE(conn->in_transaction());
    EXPECT_EQ(dbtest::python("import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT group_concat(v) FROM t').fetchone()[0])",
                             {file}),
              "kept\n");
}

INSTANTIATE_TEST_SUITE_P(JournalModes, DatabaseBusy, ::testing::Values("delete", "wal"));

// No write is given up for a lock: a step and a transaction's begin wait
// as long as the other program holds it, and say so in the log meanwhile.
TEST_F(DatabaseBusy, ByDefaultWaitsUntilReleasedLoggingWhileItWaits)
{
    dbtest::kept_log_t log;
    database::open_options_t o;
    o.wal = true;
    o.busy_log_every = std::chrono::milliseconds(300);
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "transaction" : "statement");
        log.clear();
        std::filesystem::remove(dir / "stop");  // the last holder's
        lock_holder_t holder(dir, file, "wal", 1500);
        auto conn = database::open(file, o);
        auto start = clock_type::now();
        if (inTransaction) {
            database::transaction_t tx(conn);
            conn->query("INSERT INTO t VALUES ('ours')");
            tx.commit();
        } else {
            EXPECT_EQ(conn->query("INSERT INTO t VALUES ('ours')")->done(), boost::optional<int>(1));
        }
        double waited = seconds_since(start);
        EXPECT_GE(waited, 1.2);
        EXPECT_LT(waited, 15.0);
        EXPECT_EQ(holder.finish(), 0);
        const std::vector<std::string> lines = log.lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_LE(lines.size(), 6u);
        for (const std::string& line : lines)
            EXPECT_THAT(line, MatchesRegex("3 database .*busy\\.sqlite is locked by another program; still waiting after [0-9]+ s"));
    }
    log.remove();
    EXPECT_EQ(dbtest::python("import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT group_concat(v) FROM t').fetchone()[0])",
                             {file}),
              "python,ours,python,ours\n");
}

// An opening made elsewhere to read only an existing file, giving up at
// once on a lock, then finished with the program's options: from then on
// the connection waits out a lock and logs meanwhile, like one opened with
// those options, and has their journal mode and synchronous level.
TEST_F(DatabaseBusy, AnOpeningFinishedWithOtherOptionsHasThem)
{
    database::open_options_t first;
    first.existing_only = true;
    first.busy_timeout = std::chrono::milliseconds(0);
    EXPECT_THAT(thrown<database_error>([&] { database::open(file, first); }),
                MatchesRegex(std::string(dbtest::errorPattern) + "error opening or creating database: 14"));
    EXPECT_FALSE(std::filesystem::exists(file));

    dbtest::python("import sqlite3,sys; c = sqlite3.connect(sys.argv[1]); c.execute('PRAGMA journal_mode=wal'); "
                   "c.execute('CREATE TABLE t (v)'); c.commit()",
                   {file});
    auto conn = database::open(file, first);
    conn->query("SELECT count(*) FROM sqlite_master");
    {
        lock_holder_t holder(dir, file, "wal", 1500);
        EXPECT_THAT(thrown<database_error>([&] { conn->query("INSERT INTO t VALUES ('early')"); }),
                    MatchesRegex(std::string(dbtest::errorPattern) + "error stepping database statement: 5"));
        EXPECT_EQ(holder.finish(), 0);
    }

    dbtest::kept_log_t log;
    database::open_options_t program;
    program.wal = true;
    program.synchronous = database::sync_t::normal;
    program.busy_log_every = std::chrono::milliseconds(300);
    EXPECT_EQ(database::open(conn, program), conn);
    EXPECT_EQ(conn->journal_mode(), "wal");
    EXPECT_EQ(conn->synchronous(), database::sync_t::normal);
    std::filesystem::remove(dir / "stop");
    lock_holder_t holder(dir, file, "wal", 1500);
    const auto start = clock_type::now();
    EXPECT_EQ(conn->query("INSERT INTO t VALUES ('ours')")->done(), boost::optional<int>(1));
    EXPECT_GE(seconds_since(start), 1.2);
    EXPECT_EQ(holder.finish(), 0);
    log.remove();
    EXPECT_GE(log.texts().size(), 2u);
    EXPECT_EQ(dbtest::python("import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT group_concat(v) FROM t').fetchone()[0])",
                             {file}),
              "python,python,ours\n");
}

}  // namespace
