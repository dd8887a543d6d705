// Opening the profile's database: the schema of a new file (against a golden
// text read back by the sqlite3 program), file modes and WAL, what an
// existing file keeps, and the services the database installs.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "localdb_fixture.h"
#include "utility/database.h"
#include "zuzedozav/block.h"
#include "zuzedozav/services.h"
#include "zuzedozav/uuid.h"

namespace coretest {
namespace {

unsigned mode_of(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

using LocalDbOpen = localdb_test;

// Another program (python3) takes the file's write lock, writes a setting,
// holds the lock for `seconds` and commits; returns once it holds the lock.
// `result` is the program's when the returned thread has ended.
std::thread holdWriteLock(const localdb_test& test, const std::string& seconds, testsupport::process_result_t& result) {
    const char* holder = R"py(
import sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=10)
c.execute("BEGIN IMMEDIATE")
c.execute("INSERT OR REPLACE INTO numericsettings (name, value) VALUES ('python', 1)")
open(sys.argv[2], 'w').close()
time.sleep(float(sys.argv[3]))
c.execute("COMMIT")
)py";
    const std::filesystem::path marker = test.dir / ("locked" + seconds);
    const std::string file = test.file().string();
    std::thread t([&result, holder, marker, seconds, file] {
        result = testsupport::run_process({"/usr/bin/python3", "-c", holder, file, marker.string(), seconds}, "",
                                          std::chrono::seconds(60));
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the holder took no lock";
    return t;
}

TEST_F(LocalDbOpen, NewFileHasTheGoldenSchemaAndVersion2) {
    open();
    EXPECT_EQ(db->databaseVersion(), 2u);
    close();
    auto r = testsupport::run_process({"sqlite3", file().string(), ".schema"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The sqlite3 program shows a quoted table name with IF NOT EXISTS.
    EXPECT_EQ(r.out, testsupport::read_file(testsupport::source_dir() / "tests/core/golden/schema.sql"));
}

TEST_F(LocalDbOpen, FolderAndFilesAreTheOwnersAloneAndTheFileIsInWalMode) {
    open();
    db->config(velmora::json_t("x"));  // a write: the -wal and -shm files exist
    EXPECT_EQ(mode_of(profile), 0700u);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        ASSERT_TRUE(std::filesystem::exists(file().string() + suffix));
        EXPECT_EQ(mode_of(file().string() + suffix), 0600u);
    }
    EXPECT_EQ(db->sql()->journal_mode(), "wal");
    close();
    EXPECT_EQ(python("import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('PRAGMA journal_mode').fetchone()[0])"),
              "wal\n");
}

TEST_F(LocalDbOpen, WiderRightsOfAnExistingProfileAreNarrowed) {
    std::filesystem::create_directories(profile);
    testsupport::write_file(file(), "");
    ::chmod(profile.c_str(), 0755);
    ::chmod(file().c_str(), 0644);
    open();
    EXPECT_EQ(mode_of(profile), 0700u);
    EXPECT_EQ(mode_of(file()), 0600u);
}

TEST_F(LocalDbOpen, AnExistingFileKeepsWhatItHasAndGetsOnlyMissingTables) {
    // An older file: no version, no "activealerts", "tags" without indexes,
    // "stringsettings" with other columns, one value stored.
    std::filesystem::create_directories(profile);
    python(R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE 'tags' (uuid TEXT, tag INTEGER, notebook TEXT)")
c.execute("CREATE TABLE 'stringsettings' (name TEXT PRIMARY KEY, value TEXT, extra INTEGER)")
c.execute("INSERT INTO stringsettings (name, value) VALUES ('user.name', 'kept')")
c.commit()
)py");
    open();
    EXPECT_EQ(db->databaseVersion(), 0u);
    EXPECT_EQ(db->user.name(), velmora::u8string("kept"));
    close();
    EXPECT_EQ(python(R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
names = lambda t: sorted(r[0] for r in c.execute("SELECT name FROM sqlite_master WHERE type=? AND name NOT LIKE 'sqlite_%'", (t,)))
print(names('table'))
print(names('index'))
print([r[1] for r in c.execute("PRAGMA table_info('stringsettings')")])
)py"),
              "['activealerts', 'binarysettings', 'blocks', 'changequeue', 'changerefusals', 'numericsettings', "
              "'parentobjects', 'pendingalerts', 'setaside', 'stringsettings', 'tagIds', 'tags']\n"
              "['overrideIdx-blocks', 'typeIdx-blocks', 'uuidIdx-blocks', 'visibleIdx-blocks']\n"
              "['name', 'value', 'extra']\n");
}

// Every start looks up the items with a local copy and counts the visible
// ones: a file made before their indexes existed gets them, and both reads
// go through the index, not every row.
TEST_F(LocalDbOpen, StartupReadsGoThroughTheirIndexes) {
    std::filesystem::create_directories(profile);
    python(R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE 'blocks' ([index] INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT UNIQUE, modified INTEGER, [type] INTEGER, flagged INTEGER, visible INTEGER, json BLOB, override BLOB, quick BLOB)")
for i in range(50):
    c.execute("INSERT INTO blocks (uuid, modified, visible, override) VALUES (?, 1, ?, ?)",
              ('00000000-0000-4000-8000-%012d' % i, [0, 1, 2][i % 3], b'x' if i in (7, 31) else None))
c.commit()
)py");
    open();
    EXPECT_EQ(db->getTypeCounts(zuzedozav::type::everything), 33u);
    std::vector<std::string> found;
    for (const zuzedozav::uuid_t& id : db->getItemsWithOverrides()) found.push_back(id.value());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"00000000-0000-4000-8000-000000000007",
                                               "00000000-0000-4000-8000-000000000031"}));
    close();
    const std::string plan = python(R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
for q in ('SELECT uuid FROM "blocks" WHERE override NOTNULL', 'SELECT count(*) FROM "blocks" WHERE visible!=0'):
    print(' '.join(r[3] for r in c.execute('EXPLAIN QUERY PLAN ' + q)))
)py");
    EXPECT_NE(plan.find("overrideIdx-blocks"), std::string::npos) << plan;
    EXPECT_NE(plan.find("visibleIdx-blocks"), std::string::npos) << plan;
}

TEST_F(LocalDbOpen, AFileWithoutTablesIsNew) {
    std::filesystem::create_directories(profile);
    testsupport::write_file(file(), "");
    EXPECT_EQ(open().databaseVersion(), 2u);
}

TEST_F(LocalDbOpen, ReopeningChangesNothingStored) {
    open().databaseVersion(7);
    db->user.shard(velmora::u8string("ab"));
    open();
    EXPECT_EQ(db->databaseVersion(), 7u);
    EXPECT_EQ(db->user.shard(), velmora::u8string("ab"));
}

TEST_F(LocalDbOpen, ServesTheItemModelWhileItLives) {
    open();
    EXPECT_EQ(zuzedozav::services::database().get(), db.get());
    // Identifiers can be made once a shard is stored.
    EXPECT_FALSE(zuzedozav::uuid_t::generate().isValid());
    db->user.shard(velmora::u8string("q7"));
    zuzedozav::uuid_t id = zuzedozav::uuid_t::generate();
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(id.value().substr(0, 3), "q73");
    close();
    EXPECT_EQ(zuzedozav::services::database().get(), nullptr);
    EXPECT_FALSE(zuzedozav::uuid_t::generate().isValid());
}

// Another program (python3) holds the file's write lock: opening and
// appending a change record wait until it lets go, then land; nothing given
// to the database is dropped for a lock, however long it is held.
TEST_F(LocalDbOpen, AnotherProgramsWriteLockIsWaitedOutAndTheAppendLands) {
    using clock_type = std::chrono::steady_clock;
    auto since = [](clock_type::time_point start) { return std::chrono::duration<double>(clock_type::now() - start).count(); };

    open();
    db->appendChange("[[\"first\"]]");
    {
        testsupport::process_result_t result;
        std::thread t = holdWriteLock(*this, "8", result);
        const auto start = clock_type::now();
        try {
            db->appendChange("[[\"second\"]]");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the append was lost: " << e.what();
        }
        EXPECT_GE(since(start), 6.0);
        t.join();
        EXPECT_EQ(result.exit_code, 0) << result.err;
    }
    close();
    {
        testsupport::process_result_t result;
        std::thread t = holdWriteLock(*this, "6", result);
        const auto start = clock_type::now();
        try {
            open();
            EXPECT_GE(since(start), 4.0);
            db->appendChange("[[\"third\"]]");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "opening failed: " << e.what();
        }
        t.join();
        EXPECT_EQ(result.exit_code, 0) << result.err;
    }
    close();
    EXPECT_EQ(python("import sqlite3, sys\n"
                     "for (v,) in sqlite3.connect(sys.argv[1]).execute('SELECT value FROM changequeue ORDER BY key'):\n"
                     "    print(v)\n"),
              "[[\"first\"]]\n[[\"second\"]]\n[[\"third\"]]\n");
}

// The windowed start opens the file early, on a thread of its own. The
// database takes that connection only for the file it opens itself, and
// then it serves as its own would; nothing is made for a missing file, and
// a failing early opening says nothing.
TEST_F(LocalDbOpen, AnEarlyOpeningServesOnlyTheFileItOpened) {
    const std::filesystem::path elsewhere = dir / "elsewhere";
    localdb::preopen(elsewhere.string());
    open();
    close();
    EXPECT_FALSE(std::filesystem::exists(elsewhere));

    // Replaced after the early opening: the new file is the one read.
    const std::filesystem::path other = dir / "other.sqlite";
    std::filesystem::copy_file(file(), other);
    auto r = testsupport::run_process({"/usr/bin/python3", "-c",
                                       "import sqlite3,sys; c = sqlite3.connect(sys.argv[1]);"
                                       "c.execute(\"INSERT INTO numericsettings (name, value) VALUES ('marker', 2)\");"
                                       "c.commit()",
                                       other.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    localdb::preopen(profile.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // most likely opened by now
    std::filesystem::rename(other, file());
    open();
    EXPECT_EQ(db->sql()->query("SELECT value FROM numericsettings WHERE name='marker'")->value_as_int(0), 2);
    close();

    // Taken: the program's options hold, a lock is waited out, the append lands.
    localdb::preopen(profile.string());
    open();
    EXPECT_EQ(db->sql()->journal_mode(), "wal");
    EXPECT_EQ(db->sql()->synchronous(), database::sync_t::normal);
    testsupport::process_result_t holder;
    std::thread t = holdWriteLock(*this, "1.5", holder);
    try {
        db->appendChange("[[\"kept\"]]");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the append was lost: " << e.what();
    }
    t.join();
    EXPECT_EQ(holder.exit_code, 0) << holder.err;
    close();
    EXPECT_EQ(python("import sqlite3, sys\n"
                     "print(sqlite3.connect(sys.argv[1]).execute('SELECT group_concat(value) FROM changequeue').fetchone()[0])"),
              "[[\"kept\"]]\n");

    // Not a database: the early opening fails without a word, the database's own throws.
    std::filesystem::remove(file());
    testsupport::write_file(file(), std::string(4096, 'x'));
    ::testing::internal::CaptureStderr();
    localdb::preopen(profile.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_THROW(open(), database_error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(LocalDbOpen, AFileThatCannotBeOpenedThrowsTheLayersError) {
    std::filesystem::create_directories(file());  // a folder where the file belongs
    EXPECT_THROW(open(), database_error);
}

}  // namespace
}  // namespace coretest
