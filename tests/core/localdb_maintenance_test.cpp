// Rebuild and scrap, the start-up maintenance and the type icons of the local
// database, on real files. python3's sqlite3 reads the tables independently
// and writes the fixture files of older programs. The crash test kills a
// forked child with SIGKILL while it rebuilds; the seed is printed, and
// BRINDLE_CRASH_SEED repeats a run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "../zuzedozav/json_fixtures.h"
#include "config_fixture.h"
#include "signals.h"
#include "utility/database.h"
#include "zuzedozav/block.h"
#include "zuzedozav/uuid.h"

namespace coretest {
namespace {

using zuzedozav::uuid_t;

using zuzedozavtest::parse;

// The identifier text of item n.
// Odd numbers give identifiers made here under the shard "s1" (its two
// characters, then "3"), even ones plain hexadecimal identifiers.
std::string uuidText(unsigned n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012x", n, n);
    if (n % 2) {
        buf[0] = 's';
        buf[1] = '1';
        buf[2] = '3';
    }
    return buf;
}

std::string quoted(const std::string& s) {
    return '"' + s + '"';
}

// The integrity check's answer, then every table as python reads it, one
// sorted line per row, without the row
// numbers SQLite hands out ([index], alert and tag numbers) and without the
// settings object, whose sync times a rebuild moves on purpose.
const char* const dumpScript = R"(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
out = ['integrity ' + c.execute('PRAGMA integrity_check').fetchone()[0]]
for (n,) in c.execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"):
    q = '"%s"' % n.replace('"', '""')
    if n == 'sqlite_sequence':
        continue
    if n in ('blocks', 'rebuildBlocks') or n.startswith('notebook-'):
        sql = 'SELECT uuid, modified, [type], flagged, visible, hex(json), hex(override), hex(quick) FROM ' + q
    elif n == 'tags':
        sql = 'SELECT t.uuid, i.tag, t.notebook FROM tags t LEFT JOIN tagIds i ON i.[index] = t.tag'
    elif n == 'tagIds':
        sql = 'SELECT tag, [count] FROM tagIds'
    elif n == 'activealerts':
        sql = 'SELECT uuid, isnew, message FROM activealerts'
    elif n == 'binarysettings':
        sql = "SELECT name, hex(value) FROM binarysettings WHERE name != 'config'"
    else:
        sql = 'SELECT * FROM ' + q
    out.extend(sorted(n + ' ' + repr(r) for r in c.execute(sql)))
out.extend(sorted('index ' + r[0] for r in c.execute("SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%'")))
print('\n'.join(out))
)";

const char* const integrityScript =
    "import sqlite3,sys;print(sqlite3.connect(sys.argv[1]).execute('PRAGMA integrity_check').fetchone()[0])";

class Maintenance : public config_test {
public:
    Maintenance() { paths::userdatacache = profile / "temp"; }
    ~Maintenance() override { paths::userdatacache.clear(); }

    std::filesystem::path dbFile() const { return profile / "storage.sqlite"; }
    std::string python(const std::string& script, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args{dbFile().string()};
        args.insert(args.end(), more.begin(), more.end());
        auto r = testsupport::run_python(script, args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    std::string dump() { return python(dumpScript); }
    // The same rows read through SQLite here: cheap enough for every kill.
    std::string quickDump() {
        auto c = database::open(dbFile().string());
        std::string out = c->query("PRAGMA integrity_check")->value(0).string() + "\n";
        std::vector<std::string> tables;
        for (auto st =
                 c->query("SELECT name FROM sqlite_master WHERE type IN ('table', 'index') ORDER BY name");
             !st->done(); st->step())
            tables.push_back(st->value(0).string());
        for (const std::string& n : tables) {
            std::string sql;
            if (n == "blocks" || n == "rebuildBlocks" || n.rfind("notebook-", 0) == 0)
                sql =
                    "quote(uuid)||quote(modified)||quote([type])||quote(flagged)||quote(visible)||quote(json)"
                    "||"
                    "quote(override)||quote(quick) FROM " +
                    database::quote_name(n);
            else if (n == "tags")
                sql =
                    "quote(t.uuid)||quote(i.tag)||quote(t.notebook) FROM tags t LEFT JOIN tagIds i ON "
                    "i.[index] = t.tag";
            else if (n == "tagIds")
                sql = "quote(tag)||quote([count]) FROM tagIds";
            else if (n == "activealerts")
                sql = "quote(uuid)||quote(isnew)||quote(message) FROM activealerts";
            else if (n == "changequeue")
                sql = "quote(key)||quote(value) FROM changequeue";
            else if (n == "binarysettings" || n == "stringsettings" || n == "numericsettings" ||
                     n == "parentobjects" || n == "pendingalerts")
                sql = "quote(name)||quote(value) FROM " + database::quote_name(n);
            out += n + "\n";
            // An index, or sqlite_sequence: its name is enough.
            if (sql.empty()) continue;
            for (auto st = c->query("SELECT " + sql + " ORDER BY 1"); !st->done(); st->step())
                out += st->value(0).string() + "\n";
        }
        return out;
    }
    std::string integrity() { return python(integrityScript); }

    // `count` items of the service, each stored once: notes and tasks filed
    // in up to five notebooks, tagged, with attachments and a due date of
    // their own, and a few notebook items. The largest date they carry.
    long long storeRandom(unsigned count, unsigned seed) {
        std::mt19937 rng(seed);
        auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
        const std::vector<std::string> tagNames{"red", "Red", "green", "blue", "x y", "t'q"};
        long long newest = 0;
        for (unsigned i = 0; i < count; ++i) {
            const long long modified = 1000000 + pick(1000000);
            const long long created = 1000 + pick(1000);
            // Some items carry no modification date: their creation counts.
            const bool undated = pick(10) == 0;
            newest = std::max(newest, undated ? created : modified);
            std::string text;
            if (i % 50 == 0 && i / 50 < 5) {
                text = "{\"uuid\":\"/UUID(" + uuidText(1 + i / 50 % 5) +
                       ")/\",\"type\":\"/Type(Workbook)/\",\"name\":\"nb" + std::to_string(i) +
                       "\",\"created\":\"/Date(" + std::to_string(created) + ")/\"," +
                       (undated ? "" : "\"modified\":\"/Date(" + std::to_string(modified) + ")/\",") +
                       "\"properties\":{\"theme\":\"t\"}}";
            } else {
                std::string nbs, tags, atts;
                for (unsigned n = 1; n <= 5; ++n)
                    if (pick(4) == 0) nbs += (nbs.empty() ? "" : ",") + quoted(uuidText(n));
                for (auto& t : tagNames)
                    if (pick(3) == 0) tags += (tags.empty() ? "" : ",") + quoted(t);
                for (unsigned a = 0, k = pick(3); a < k; ++a)
                    atts += std::string(atts.empty() ? "" : ",") + "{\"uuid\":\"/UUID(" +
                            uuidText(100000 + i * 4 + a) +
                            ")/\",\"type\":\"/Type(File)/\",\"properties\":{\"isAttachment\":true}}";
                std::string props =
                    "\"workbooks\":[" + nbs + "],\"tags\":[" + tags + "],\"attachments\":[" + atts + "]";
                if (pick(2))
                    props += ",\"due\":{\"uuid\":\"/UUID(" + uuidText(500000 + i) +
                             ")/\",\"type\":\"/Type(DateObject)/\"}";
                if (pick(5) == 0) props += ",\"flagged\":true";
                text = "{\"uuid\":\"/UUID(" + uuidText(1000 + i) + ")/\",\"type\":\"/Type(" +
                       (pick(2) ? "Note" : "Task") + ")/\",\"name\":\"item " + std::to_string(i) +
                       "\",\"created\":\"/Date(" + std::to_string(created) + ")/\"," +
                       (undated ? "" : "\"modified\":\"/Date(" + std::to_string(modified) + ")/\",") +
                       "\"properties\":{" + props + "}}";
            }
            EXPECT_TRUE(db->addOrUpdate(zuzedozav::block_t(parse(text)), zuzedozav::override::server))
                << text;
        }
        return newest;
    }
};

TEST_F(Maintenance, RebuildOfTwoThousandItemsMakesTheSameTablesAgain) {
    make();
    const long long newest = storeRandom(2000, 7);
    db->appendChange("[[\"set\",\"x\"]]");
    db->user.name(velmora::u8string("someone"));
    cfg->initialSyncTime(123LL);
    const std::string before = dump();
    ASSERT_NE(before.find("notebook-"), std::string::npos);
    ASSERT_NE(before.find("notebook-s13"), std::string::npos);
    ASSERT_NE(before.find("parentobjects"), std::string::npos);

    int changed = 0;
    auto c = itemChanged.connect([&](const uuid_t&) { ++changed; });
    db->_rebuild(false);
    c.disconnect();

    EXPECT_EQ(changed, 2000);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(integrity(), "ok\n");
    EXPECT_FALSE(cfg->initialSyncTime());
    EXPECT_EQ(cfg->updateSyncTime(), newest);
    // The settings object saved what it holds now.
    cfg.reset();
    db.reset();
    make();
    EXPECT_EQ(cfg->updateSyncTime(), newest);
}

TEST_F(Maintenance, RebuildCopesWithOldFilesAndLeftovers) {
    make();
    storeRandom(60, 3);
    const std::string before = dump();

    // A table without its type index, and a row without a server copy.
    db->sql()->query("DROP INDEX \"typeIdx-blocks\"");
    db->sql()->query("INSERT INTO blocks (uuid, modified, [type]) VALUES ('" + uuidText(999999) + "', 5, 0)");
    db->_rebuild(false);
    EXPECT_EQ(dump(), before);

    // Left by an earlier rebuild that stopped: its items are complete,
    // "blocks" holds a part.
    db->sql()->query("CREATE TABLE rebuildBlocks AS SELECT * FROM blocks");
    db->sql()->query("DELETE FROM blocks WHERE [index] % 2 = 0");
    db->_rebuild(false);
    EXPECT_EQ(dump(), before);

    // A rebuild of nothing leaves the sync times alone.
    db->_rebuild(true);
    cfg->updateSyncTime(77LL);
    db->_rebuild(false);
    EXPECT_EQ(cfg->updateSyncTime(), 77LL);
    EXPECT_EQ(integrity(), "ok\n");
}

TEST_F(Maintenance, NoTableNamedOutsideTheNotebookFormIsSplicedIntoAStatement) {
    make();
    storeRandom(10, 5);
    // Names a notebook identifier can never give; a rebuild drops neither.
    db->sql()->query("CREATE TABLE \"notebook-x'; DROP TABLE changequeue; --\" (a)");
    db->sql()->query("CREATE TABLE \"notebook-" + uuidText(9) + "\"\"\" (b)");
    db->_rebuild(false);
    const std::string tables = python(
        "import sqlite3,sys;print(sorted(r[0] for r in sqlite3.connect(sys.argv[1]).execute(\"SELECT name "
        "FROM "
        "sqlite_master WHERE type='table' AND (name LIKE 'notebook-%' AND name NOT GLOB "
        "'notebook-0000000[0-5]-*' AND name NOT GLOB 'notebook-s130000[0-5]-*' OR "
        "name='changequeue')\")))");
    EXPECT_EQ(tables, "['changequeue', 'notebook-" + uuidText(9) +
                          "\"', \"notebook-x'; DROP TABLE changequeue; --\"]\n");
}

TEST_F(Maintenance, RebuildKilledAtRandomPointsLeavesAWholeItemTable) {
    const char* given = std::getenv("BRINDLE_CRASH_SEED");
    const unsigned seed =
        given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device()();
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);

    // Fewer items than above, so that fifty kills spread over whole runs
    // fit the time a test has.
    make();
    storeRandom(60, seed);
    const std::string before = dump();
    ASSERT_EQ(before.rfind("integrity ok\n", 0), 0u);
    cfg.reset();
    db.reset();
    const std::string quickBefore = quickDump();

    // A child that opens the profile and rebuilds it; the parent runs no
    // other thread while it forks.
    auto spawn = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            db.reset(new localdb::database_t());
            db->_rebuild(false);
            db.reset();
            ::_exit(0);
        }
        return child;
    };
    const auto start = std::chrono::steady_clock::now();
    pid_t child = spawn();
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(dump(), before);
    std::printf("whole run %lld us\n", static_cast<long long>(whole.count()));

    // Kill points spread over the whole run, the commit at its end included.
    // A run that ends before its kill narrows the range: a loaded machine
    // makes runs vary, and a kill that comes too late tests nothing.
    long long longest = whole.count() * 21 / 20;
    int kills = 0;
    for (int round = 0; kills < 50 && round < 300; ++round) {
        child = spawn();
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<long long>(0, longest)(random)));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status))
            ++kills;
        else
            longest = std::max<long long>(longest * 3 / 4, 1000);
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(quickDump(), quickBefore);
    }
    EXPECT_GE(kills, 50);

    make();
    db->_rebuild(false);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(integrity(), "ok\n");
}

TEST_F(Maintenance, ScrapKeepsTheQueueAndTheSettingsAndDropsOldTables) {
    make();
    storeRandom(30, 11);
    db->appendChange("[[\"set\",\"c\"]]");
    ASSERT_TRUE(db->setChangeAside(db->nextChange(), 403, "refused"));
    db->setItemAside("4d6f2b1c-0a9e-4c55-8f3e-2b7d9a1c0e55", "{}", "refused");
    db->appendChange("[[\"set\",\"a\"]]");
    db->appendChange("[[\"set\",\"b\"]]");
    db->databaseVersion(1);
    db->user.name(velmora::u8string("someone"));
    cfg->initialSyncTime(5LL);
    cfg->updateSyncTime(6LL);
    db->sql()->query("CREATE TABLE backgrounddownloads (x)");
    db->sql()->query("CREATE TABLE backgrounddownloadswithnotify2 (x)");

    db->_rebuild(true);
    EXPECT_EQ(
        python(
            "import sqlite3,sys;c=sqlite3.connect(sys.argv[1]);print([r[0] for r in c.execute(\"SELECT name "
            "FROM sqlite_master WHERE type='table' AND name NOT IN ('sqlite_sequence') ORDER BY name\")]);"
            "print(c.execute('SELECT count(*) FROM blocks').fetchone()[0]);"
            "print([r[0] for r in c.execute('SELECT value FROM changequeue ORDER BY key')])"),
        "['activealerts', 'binarysettings', 'blocks', 'changequeue', 'changerefusals', 'numericsettings', "
        "'parentobjects', 'pendingalerts', 'setaside', 'stringsettings', 'tagIds', 'tags']\n0\n['[[\"set\",\"a\"]]', "
        "'[[\"set\",\"b\"]]']\n");
    EXPECT_EQ(db->setAside("change").size(), 1u);
    EXPECT_TRUE(db->setAside("item").empty());
    EXPECT_EQ(db->databaseVersion(), 1u);
    EXPECT_EQ(db->user.name(), velmora::u8string("someone"));
    EXPECT_FALSE(cfg->initialSyncTime());
    EXPECT_FALSE(cfg->updateSyncTime());
    EXPECT_EQ(integrity(), "ok\n");
    // Items come back as they did the first time.
    storeRandom(30, 11);
    EXPECT_EQ(db->getTypeCounts(zuzedozav::type::everything), 29u);  // and one notebook

    // A file with no item table at all.
    db->sql()->query("DROP TABLE blocks");
    db->_rebuild(true);
    EXPECT_EQ(db->getTypeCounts(zuzedozav::type::everything), 0u);
}

// A profile as an older program left it, written by python's sqlite3 with
// the binary JSON form of its blobs: an item with a local copy over its
// server copy, one that exists only locally (no server copy), schema
// version `version` (none: not stored), a queued change and a table of an
// earlier schema. `settings`: whether a settings object is stored (so this
// is not the first run).
std::string fixtureScript(bool settings) {
    return R"PY(
import sqlite3, struct, sys
def sized(short, long_, n):
    return short + struct.pack('>B', n) if n <= 254 else long_ + struct.pack('>I', n)
def L(v): return b'L' + struct.pack('>q', v)
def s(t):
    b = t.encode('utf-8')
    return sized(b's', b'S', len(b)) + b
def a(*items): return sized(b'a', b'A', len(items)) + b''.join(items)
def o(*pairs): return sized(b'o', b'O', len(pairs)) + b''.join(s(k) + v for k, v in pairs)
nb1, nb2, srv, loc = sys.argv[2:6]
def item(u, name, nb, modified):
    return o(('uuid', s('/UUID(%s)/' % u)), ('type', s('/Type(Note)/')), ('name', s(name)),
             ('modified', s('/Date(%d)/' % modified)), ('properties', o(('workbooks', a(s(nb))))))
NOTE = 0x4E4F5445
c = sqlite3.connect(sys.argv[1])
c.executescript(''.join(l for l in open(sys.argv[6]) if 'sqlite_sequence' not in l))
for nb in (nb1, nb2):
    c.execute('CREATE TABLE "notebook-%s" (%s)' % (nb, "[index] INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT UNIQUE, modified INTEGER, [type] INTEGER, flagged INTEGER, visible INTEGER, json BLOB, override BLOB, quick BLOB"))
c.execute('INSERT INTO blocks (uuid, modified, [type], flagged, visible, json, override) VALUES (?,?,?,0,1,?,?)',
          (srv, 20, NOTE, item(srv, 'server copy', nb1, 10), item(srv, 'local copy', nb2, 20)))
c.execute('INSERT INTO "notebook-%s" (uuid, modified, [type], flagged, visible) VALUES (?,20,?,0,1)' % nb2, (srv, NOTE))
c.execute('INSERT INTO blocks (uuid, modified, [type], flagged, visible, json, override) VALUES (?,?,?,0,1,NULL,?)',
          (loc, 30, NOTE, item(loc, 'only here', nb1, 30)))
c.execute('INSERT INTO "notebook-%s" (uuid, modified, [type], flagged, visible) VALUES (?,30,?,0,1)' % nb1, (loc, NOTE))
if sys.argv[7] != 'none':
    c.execute("INSERT INTO numericsettings VALUES ('databaseVersion', ?)", (int(sys.argv[7]),))
c.execute("INSERT INTO changequeue (value) VALUES ('[[\"set\"]]')")
c.execute('CREATE TABLE backgrounddownloadswithnotify (x)')
)PY" +
           std::string(
               settings
                   ? "c.execute(\"INSERT INTO binarysettings VALUES ('config', ?)\", (o(('ust', L(5))),))\n"
                   : "") +
           "c.commit()\n";
}

class OlderProfile : public Maintenance {
public:
    void write(bool settings, const std::string& version) {
        python(fixtureScript(settings),
               {nb1, nb2, srv, loc, BRINDLE_SOURCE_DIR "/tests/core/golden/schema.sql", version});
        make();
    }
    const std::string nb1 = uuidText(1), nb2 = uuidText(2), srv = uuidText(10), loc = uuidText(11);
};

TEST_F(OlderProfile, StartupReplacesLocalCopiesButKeepsLocalOnlyItems) {
    write(true, "1");
    ASSERT_FALSE(cfg->isInitialRun());
    db->startupMaintenance();

    EXPECT_EQ(db->databaseVersion(), 1u);
    EXPECT_EQ(db->getItemsWithOverrides(), std::vector<uuid_t>{uuid_t(loc)});
    EXPECT_EQ(db->getData(uuid_t(srv), nullptr, zuzedozav::override::local).name(),
              velmora::u8string("server copy"));
    // Each item filed where its surviving copy says, and nowhere else.
    auto filed = db->getContents(uuid_t(nb1), zuzedozav::type::everything);
    std::sort(filed.begin(), filed.end());
    EXPECT_EQ(filed, (std::vector<uuid_t>{uuid_t(srv), uuid_t(loc)}));
    EXPECT_TRUE(db->getContents(uuid_t(nb2), zuzedozav::type::everything).empty());
    EXPECT_EQ(db->getData(uuid_t(loc), nullptr, zuzedozav::override::local).name(),
              velmora::u8string("only here"));
    EXPECT_EQ(db->getTypeCounts(zuzedozav::type::note), 2u);
    EXPECT_EQ(python("import sqlite3,sys;print(sqlite3.connect(sys.argv[1]).execute('SELECT count(*) FROM "
                     "changequeue')"
                     ".fetchone()[0])"),
              "1\n");
    EXPECT_EQ(integrity(), "ok\n");
}

// Tracking numbers stored as visible rows, as earlier programs stored them:
// the start hides them in every item table, so that no list or count shows
// them as items of their own; the rows themselves stay.
TEST_F(OlderProfile, StartupHidesRowsOfTypesThatAreNotListed) {
    write(true, "1");
    const std::string tnum = uuidText(12);
    python("import sqlite3,sys\n"
           "c=sqlite3.connect(sys.argv[1])\n"
           "for t in ('blocks', 'notebook-' + sys.argv[3]):\n"
           "    c.execute('INSERT INTO \"%s\" (uuid, modified, [type], flagged, visible) VALUES (?,40,?,0,1)' % t,\n"
           "              (sys.argv[2], 0x544E554D))\n"
           "c.commit()\n",
           {tnum, nb1});
    db->startupMaintenance();

    const char* const rows = "import sqlite3,sys\n"
                             "c=sqlite3.connect(sys.argv[1])\n"
                             "print(sorted((t, v) for t in ('blocks', 'notebook-' + sys.argv[2]) for (v,) in "
                             "c.execute('SELECT visible FROM \"%s\" WHERE [type]==0x544E554D' % t)))";
    EXPECT_EQ(python(rows, {nb1}), "[('blocks', 0), ('notebook-" + nb1 + "', 0)]\n");
    EXPECT_EQ(db->getTypeCounts(zuzedozav::type::everything), 2u);
    EXPECT_EQ(db->getTypes(), std::vector<unsigned long>{zuzedozav::type::note});
    EXPECT_EQ(db->getTypeCounts(zuzedozav::type::tnum), 1u);
    auto filed = db->getContents(uuid_t(nb1), zuzedozav::type::everything);
    std::sort(filed.begin(), filed.end());
    EXPECT_EQ(filed, (std::vector<uuid_t>{uuid_t(srv), uuid_t(loc)}));
    EXPECT_EQ(integrity(), "ok\n");
}

TEST_F(OlderProfile, FirstRunScrapsBeforeAnythingElse) {
    write(false, "none");
    ASSERT_TRUE(cfg->isInitialRun());
    db->startupMaintenance();

    EXPECT_EQ(db->getTypeCounts(zuzedozav::type::everything), 0u);
    EXPECT_TRUE(db->getItemsWithOverrides().empty());
    // An existing file is never stamped: no version reads as 0.
    EXPECT_EQ(db->databaseVersion(), 0u);
    EXPECT_EQ(
        python("import sqlite3,sys;c=sqlite3.connect(sys.argv[1]);print(c.execute('SELECT count(*) FROM "
               "changequeue').fetchone()[0], [r[0] for r in c.execute(\"SELECT name FROM sqlite_master WHERE "
               "name LIKE 'notebook-%' OR name LIKE 'background%'\")])"),
        "1 []\n");
}

TEST_F(Maintenance, IconsMoveFromTheCacheIntoTheTable) {
    make();
    const auto code = zuzedozav::type::acct;
    const std::filesystem::path cache = profile / "temp";
    std::filesystem::create_directories(cache);
    const std::filesystem::path file = cache / zuzedozav::type_t(code).idname();

    EXPECT_FALSE(db->icon(code));
    EXPECT_TRUE(std::filesystem::is_empty(cache));

    const std::string bytes("\x89PNG\r\n\x1a\n\0\1\2", 11);
    testsupport::write_file(file, bytes);
    testsupport::write_file(file.string() + ".id", "x");
    testsupport::write_file(file.string() + ".err", "y");
    EXPECT_EQ(db->icon(code), bytes);
    EXPECT_TRUE(std::filesystem::is_empty(cache));
    EXPECT_EQ(db->icon(code), bytes);

    // An empty download stores nothing and goes.
    db->icon(zuzedozav::type::addr, nullptr, 0);
    testsupport::write_file(cache / zuzedozav::type_t(zuzedozav::type::addr).idname(), "");
    EXPECT_FALSE(db->icon(zuzedozav::type::addr));
    EXPECT_TRUE(std::filesystem::is_empty(cache));
}

TEST_F(Maintenance, ScrapOfThemesAndIconsEmptiesOnlyTheProfilesCache) {
    make();
    db->storeThemeAndAccentInfo(parse("{\"themes\":[{\"key\":\"a\"}]}"));
    db->lastThemeUpdate(99);
    db->icon(zuzedozav::type::acct, "abc", 3);
    db->sql()->query("INSERT INTO binarysettings VALUES ('themes.background.x', x'01'), ('keep', x'02')");
    const std::filesystem::path cache = profile / "temp";
    std::filesystem::create_directories(cache / "sub");
    testsupport::write_file(cache / "sub" / "f", "1");

    // Not the profile's: nothing at all is touched.
    const std::filesystem::path outside = dir / "elsewhere";
    std::filesystem::create_directories(outside);
    testsupport::write_file(outside / "precious", "1");
    for (const std::filesystem::path& bad :
         {outside, profile, profile / "temp" / ".." / ".." / "elsewhere", std::filesystem::path()}) {
        SCOPED_TRACE(bad.string());
        paths::userdatacache = bad;
        EXPECT_ANY_THROW(db->scrapThemesAndIcons());
        EXPECT_TRUE(std::filesystem::exists(outside / "precious"));
        EXPECT_EQ(db->lastThemeUpdate(), 99);
    }

    paths::userdatacache = cache;
    EXPECT_TRUE(db->scrapThemesAndIcons());
    EXPECT_TRUE(std::filesystem::is_directory(cache));
    EXPECT_TRUE(std::filesystem::is_empty(cache));
    EXPECT_EQ(db->lastThemeUpdate(), 0);
    EXPECT_TRUE(db->themeInfo().isNull());
    EXPECT_FALSE(db->icon(zuzedozav::type::acct));
    EXPECT_EQ(
        python(
            "import sqlite3,sys;print([r[0] for r in sqlite3.connect(sys.argv[1]).execute('SELECT name FROM "
            "binarysettings WHERE name != \\'config\\' ORDER BY name')])"),
        "['keep']\n");
    EXPECT_TRUE(std::filesystem::exists(outside / "precious"));
}

}  // namespace
}  // namespace coretest
