// A read-only opening reads what was committed and changes nothing on
// disk: no byte, no modification time, no file made or removed, whatever
// state the writer (python3's sqlite3) left the file in.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database_fixture.h"
#include "utility/database_error.h"

using ::testing::MatchesRegex;

namespace {

using dbtest::thrown;

// Writes 50 rows in WAL mode, one commit each, and leaves the file as
// argv[2] says: "closed" (the log checkpointed and removed), "killed" (the
// log and its index beside it, rows only in the log) or "killed-no-index"
// (the same with the index removed).
const char* writerScript = R"py(
import os, sqlite3, sys
path, end = sys.argv[1], sys.argv[2]
c = sqlite3.connect(path, isolation_level=None)
c.execute("PRAGMA journal_mode=WAL")
c.execute("PRAGMA wal_autocheckpoint=0")
c.execute("CREATE TABLE t (a INTEGER)")
for i in range(50):
    c.execute("INSERT INTO t VALUES (?)", (i,))
if end == "closed":
    c.close()
    sys.exit(0)
if end == "killed-no-index":
    os.remove(path + "-shm")
os.kill(os.getpid(), 9)
)py";

// Every entry of the folder (the folder too): its size, a hash of its bytes
// and its modification time.
using entries_t = std::map<std::string, std::tuple<std::size_t, std::size_t, long long, long long>>;
entries_t entries(const std::filesystem::path& folder)
{
    entries_t out;
    auto add = [&](const std::filesystem::path& p, const std::string& name) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        std::string bytes;
        if (std::filesystem::is_regular_file(p)) {
            std::ifstream in(p, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        out[name] = {bytes.size(), std::hash<std::string>()(bytes), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    };
    add(folder, "");
    for (const auto& e : std::filesystem::directory_iterator(folder))
        add(e.path(), e.path().filename().string());
    return out;
}

std::vector<std::string> names(const entries_t& e)
{
    std::vector<std::string> out;
    for (const auto& [name, value] : e)
        out.push_back(name);
    return out;
}

database::open_options_t readOnly()
{
    database::open_options_t o;
    o.read_only = true;
    return o;
}

TEST(DatabaseReadOnly, ReadsEveryCommittedRowAndChangesNothingOnDisk)
{
    struct case_t {
        const char* end;
        std::vector<std::string> left;  // the files beside the database
        bool unchanged;
    };
    const std::vector<case_t> cases{
        {"closed", {"x.sqlite"}, true},
        {"killed", {"x.sqlite", "x.sqlite-shm", "x.sqlite-wal"}, true},
        // The log cannot be read without an index: one is made, and only that.
        {"killed-no-index", {"x.sqlite", "x.sqlite-wal"}, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.end);
        testsupport::temp_dir_t dir;
        const std::filesystem::path file = dir / "x.sqlite";
        testsupport::run_process({"/usr/bin/python3", "-c", writerScript, file.string(), c.end}, {},
                                 std::chrono::seconds(30));
        const entries_t before = entries(dir.path());
        ASSERT_EQ(names(before), [&] {
            std::vector<std::string> n{""};
            n.insert(n.end(), c.left.begin(), c.left.end());
            std::sort(n.begin(), n.end());
            return n;
        }());
        {
            auto connection = database::open(file.string(), readOnly());
            EXPECT_EQ(connection->query("SELECT count(*) FROM t")->value_as_int64(0), 50);
            EXPECT_EQ(connection->query("SELECT sum(a) FROM t")->value_as_int64(0), 49 * 50 / 2);
            EXPECT_THAT(thrown<database_error>([&] { connection->query("INSERT INTO t VALUES (1)"); }),
                        MatchesRegex(std::string(dbtest::errorPattern) + ".*: 8"))
                << "a write is refused (SQLITE_READONLY)";
        }
        const entries_t after = entries(dir.path());
        if (c.unchanged) {
            EXPECT_EQ(after, before);
        } else {
            entries_t kept = after;
            kept.erase("x.sqlite-shm");
            kept.erase("");
            entries_t was = before;
            was.erase("");
            EXPECT_EQ(kept, was) << "only the index is new";
        }
    }
}

TEST(DatabaseReadOnly, SeesWhatALiveWriterCommitsAndAMissingFileIsNotMade)
{
    testsupport::temp_dir_t dir;
    const std::filesystem::path file = dir / "x.sqlite";
    database::open_options_t o;
    o.wal = true;
    auto writer = database::open(file.string(), o);
    writer->query("CREATE TABLE t (a INTEGER)");
    writer->query("INSERT INTO t VALUES (1)");
    auto reader = database::open(file.string(), readOnly());
    EXPECT_EQ(reader->query("SELECT count(*) FROM t")->value_as_int64(0), 1);
    writer->query("INSERT INTO t VALUES (2)");
    EXPECT_EQ(reader->query("SELECT count(*) FROM t")->value_as_int64(0), 2);

    EXPECT_THAT(thrown<database_error>([&] { database::open((dir / "missing.sqlite").string(), readOnly()); }),
                MatchesRegex(std::string(dbtest::errorPattern) + "error opening or creating database: 14"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.sqlite"));
}

}  // namespace
