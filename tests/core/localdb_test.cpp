// Opening the profile's database: the schema of a new file (against a golden
// text read back by the sqlite3 program), file modes and WAL, what an
// existing file keeps, and the services the database installs.
#include <sys/stat.h>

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
              "['typeIdx-blocks', 'uuidIdx-blocks']\n"
              "['name', 'value', 'extra']\n");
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

TEST_F(LocalDbOpen, AFileThatCannotBeOpenedThrowsTheLayersError) {
    std::filesystem::create_directories(file());  // a folder where the file belongs
    EXPECT_THROW(open(), database_error);
}

}  // namespace
}  // namespace coretest
