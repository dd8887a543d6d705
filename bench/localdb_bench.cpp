// The local database's write paths against raw sqlite3 on a file of the same
// settings (WAL; the same synchronous level):
//   - change-queue appends, each durable on return (synchronous=FULL commit);
//   - key-value stores, each its own commit at synchronous=NORMAL;
//   - item stores: 10^4 synthetic service items (3 tags, 2 notebooks, one
//     attachment each) through addOrUpdate(..., 0), each with its notebook,
//     tag and link upkeep, against python3's sqlite3 writing the very rows
//     those stores left (blocks, notebook tables, tags, tag names, parent
//     links) with executemany in one transaction: the limit. The peer's own
//     clock times its transaction (manual time).
// Count the syncs with
//   strace -c -f -e trace=fsync,fdatasync <bench> --benchmark_filter=<name>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "globals.h"
#include "localdb.h"
#include "utility/database.h"
#include "velmora/folders.h"
#include "zuzedozav/block.h"

namespace {

constexpr int operations = 10000;

std::string record(int n) { return "[[\"set\",\"11111111-2222-3333-4444-" + std::to_string(100000000000LL + n) + "\",\"name\",\"x\"]]"; }

// A fresh profile folder for each run, removed afterwards.
struct profile_t {
    profile_t() : folder(velmora::os::path::temp(true) / "profile") { paths::userdata = folder; }
    ~profile_t() {
        paths::userdata.clear();
        boost::system::error_code ec;
        boost::filesystem::remove_all(folder.parent_path(), ec);
    }
    boost::filesystem::path folder;
};

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// The raw peer: the same file layout, one statement prepared once.
struct raw_t {
    raw_t(const char* synchronous, const char* create, const char* statement) {
        boost::filesystem::create_directories(profile.folder);
        check(sqlite3_open((profile.folder / "storage.sqlite").c_str(), &db), db);
        check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
        check(sqlite3_exec(db, synchronous, nullptr, nullptr, nullptr), db);
        check(sqlite3_exec(db, create, nullptr, nullptr, nullptr), db);
        check(sqlite3_prepare_v2(db, statement, -1, &st, nullptr), db);
    }
    ~raw_t() {
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    profile_t profile;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
};

// The local database on a fresh profile, with its string settings table.
struct localdb_subject_t {
    localdb_subject_t() : db(std::make_unique<localdb::database_t>()) {
        auto connection = db->sql();
        strings.init(connection, "stringsettings");
    }
    profile_t profile;
    std::unique_ptr<localdb::database_t> db;
    localdb::stringtable_t strings;
};

// Times `operations` calls of work(subject, n) on a subject made (and
// destroyed) outside the timing.
template <class subject_t, class work_t>
void batch(benchmark::State& state, std::function<std::unique_ptr<subject_t>()> make, work_t work) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<subject_t> subject = make();
        state.ResumeTiming();
        for (int n = 0; n < operations; ++n) work(*subject, n);
        state.PauseTiming();
        subject.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * operations);
}

std::unique_ptr<localdb_subject_t> makeLocaldb() { return std::make_unique<localdb_subject_t>(); }

void BM_ChangeQueueAppend_localdb(benchmark::State& state) {
    batch<localdb_subject_t>(state, makeLocaldb, [](localdb_subject_t& s, int n) { s.db->appendChange(record(n)); });
}

void BM_ChangeQueueAppend_raw(benchmark::State& state) {
    batch<raw_t>(
        state,
        [] {
            return std::make_unique<raw_t>("PRAGMA synchronous=FULL",
                                           "CREATE TABLE changequeue (key INTEGER PRIMARY KEY AUTOINCREMENT, value TEXT)",
                                           "INSERT INTO changequeue (value) VALUES (?)");
        },
        [](raw_t& raw, int n) {
            std::string text = record(n);
            sqlite3_bind_text(raw.st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(raw.st), raw.db);
            sqlite3_reset(raw.st);
        });
}

void BM_KeyValueWrite_localdb(benchmark::State& state) {
    batch<localdb_subject_t>(state, makeLocaldb,
                             [](localdb_subject_t& s, int n) { s.strings("windowinfo-" + std::to_string(n), "800 600"); });
}

void BM_KeyValueWrite_raw(benchmark::State& state) {
    batch<raw_t>(
        state,
        [] {
            return std::make_unique<raw_t>(
                "PRAGMA synchronous=NORMAL", "CREATE TABLE stringsettings (name TEXT PRIMARY KEY, value TEXT)",
                "INSERT INTO stringsettings (name, value) VALUES (?,?) ON CONFLICT (name) DO UPDATE SET value=excluded.value");
        },
        [](raw_t& raw, int n) {
            std::string name = "windowinfo-" + std::to_string(n);
            sqlite3_bind_text(raw.st, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(raw.st, 2, "800 600", 7, SQLITE_TRANSIENT);
            check(sqlite3_step(raw.st), raw.db);
            sqlite3_reset(raw.st);
        });
}

// --- item stores ---

constexpr int items = 10000;

std::string uuidText(unsigned kind, unsigned n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-4000-8000-%012x", n, kind, n);
    return buf;
}

// A service item as the first sync receives it.
std::vector<zuzedozav::block_t> syntheticItems() {
    std::vector<zuzedozav::block_t> out;
    out.reserve(items);
    for (int n = 0; n < items; ++n) {
        std::string tags, notebooks;
        for (int t = 0; t < 3; ++t) tags += (t ? ",\"tag " : "\"tag ") + std::to_string((n * 7 + t * 13) % 60) + "\"";
        for (int b = 0; b < 2; ++b) notebooks += (b ? ",\"" : "\"") + uuidText(1, (n + b * 5) % 12) + "\"";
        std::string text = "{\"uuid\":\"/UUID(" + uuidText(2, n) + ")/\",\"type\":\"/Type(Note)/\",\"name\":\"Item " +
                           std::to_string(n) + "\",\"created\":\"/Date(" + std::to_string(1600000000000LL + n) +
                           ")/\",\"modified\":\"/Date(" + std::to_string(1700000000000LL + n) +
                           ")/\",\"properties\":{\"workbooks\":[" + notebooks + "],\"tags\":[" + tags +
                           "],\"text\":\"<p>Some note text of item " + std::to_string(n) +
                           ", long enough to look like one.</p>\",\"flagged\":" + (n % 5 ? "false" : "true") +
                           ",\"attachments\":[{\"uuid\":\"/UUID(" + uuidText(3, n) +
                           ")/\",\"type\":\"/Type(File)/\",\"name\":\"file " + std::to_string(n) +
                           ".pdf\",\"properties\":{\"isAttachment\":true,\"key\":\"k" + std::to_string(n) +
                           "\",\"size\":12345}}]}}";
        std::istringstream is(text);
        velmora::json_t json = velmora::json::Null;
        is >> json;
        if (!is) throw std::runtime_error("synthetic item does not parse");
        out.emplace_back(json, false);
    }
    return out;
}

const std::vector<zuzedozav::block_t>& theItems() {
    static const std::vector<zuzedozav::block_t> all = syntheticItems();
    return all;
}

void BM_ItemStore_localdb(benchmark::State& state) {
    const auto& all = theItems();
    batch<localdb_subject_t>(state, makeLocaldb, [&](localdb_subject_t& s, int n) {
        if (!s.db->addOrUpdate(all[n], zuzedozav::override::server)) throw std::runtime_error("item not stored");
    });
}

// The same stores with one transaction around them all (each store's own
// becomes a savepoint): what the commits of single stores cost.
void BM_ItemStore_localdb_oneTransaction(benchmark::State& state) {
    const auto& all = theItems();
    for (auto _ : state) {
        state.PauseTiming();
        auto subject = makeLocaldb();
        state.ResumeTiming();
        {
            database::transaction_t tx(subject->db->sql());
            for (const auto& item : all)
                if (!subject->db->addOrUpdate(item, zuzedozav::override::server)) throw std::runtime_error("item not stored");
            tx.commit();
        }
        state.PauseTiming();
        subject.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// Copies every row of the item tables from the source file into the target
// file (the same schema, nothing in it yet) in one transaction, and prints
// the seconds that transaction took.
const char* const peerScript = R"PY(
import sqlite3, sys, time
src = sqlite3.connect(sys.argv[1])
names = [r[0] for r in src.execute("SELECT name FROM sqlite_master WHERE type='table' AND "
                                     "(name IN ('blocks','tags','tagIds','parentobjects') OR name LIKE 'notebook-%')")]
rows = {n: src.execute('SELECT * FROM "%s"' % n).fetchall() for n in names}
src.close()
dst = sqlite3.connect(sys.argv[2], isolation_level=None)
dst.execute('PRAGMA journal_mode=WAL')
dst.execute('PRAGMA synchronous=NORMAL')
start = time.perf_counter()
dst.execute('BEGIN')
for n in names:
    if rows[n]:
        dst.executemany('INSERT INTO "%s" VALUES (%s)' % (n, ','.join('?' * len(rows[n][0]))), rows[n])
dst.execute('COMMIT')
print(time.perf_counter() - start)
print(sum(len(r) for r in rows.values()))
dst.close()
)PY";

void BM_ItemStore_python_executemany(benchmark::State& state) {
    const auto& all = theItems();
    for (auto _ : state) {
        // The rows: what the stores themselves leave in a file.
        profile_t source;
        {
            localdb::database_t db;
            for (const auto& item : all) db.addOrUpdate(item, zuzedozav::override::server);
        }
        boost::filesystem::path from = source.folder.parent_path() / "source.sqlite";
        boost::filesystem::rename(source.folder / "storage.sqlite", from);
        boost::filesystem::remove(source.folder / "storage.sqlite-wal");
        boost::filesystem::remove(source.folder / "storage.sqlite-shm");
        // The target: the same schema, with the notebook tables, and no rows.
        {
            localdb::database_t db;
            for (unsigned b = 0; b < 12; ++b) db.notebookTable(zuzedozav::uuid_t(uuidText(1, b)), false);
        }
        boost::filesystem::path script = source.folder.parent_path() / "peer.py";
        std::ofstream(script.string()) << peerScript;
        std::string command = "/usr/bin/python3 '" + script.string() + "' '" + from.string() + "' '" +
                              (source.folder / "storage.sqlite").string() + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) throw std::runtime_error("python3 does not start");
        double seconds = 0;
        long rows = 0;
        int got = std::fscanf(pipe, "%lf %ld", &seconds, &rows);
        if (::pclose(pipe) != 0 || got != 2) throw std::runtime_error("python3 peer failed");
        state.SetIterationTime(seconds);
        state.counters["rows"] = static_cast<double>(rows);
    }
    state.SetItemsProcessed(state.iterations() * items);
}

}  // namespace

BENCHMARK(BM_ItemStore_localdb)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemStore_localdb_oneTransaction)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemStore_python_executemany)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeQueueAppend_localdb)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeQueueAppend_raw)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyValueWrite_localdb)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyValueWrite_raw)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
