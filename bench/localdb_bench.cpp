// The local database's two write paths against raw sqlite3 with one prepared
// statement on a file of the same settings (WAL; the same synchronous level):
//   - change-queue appends, each durable on return (synchronous=FULL commit);
//   - key-value stores, each its own commit at synchronous=NORMAL.
// Each benchmark does 10^4 operations on a fresh file. Count the syncs with
//   strace -c -f -e trace=fsync,fdatasync <bench> --benchmark_filter=<name>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <boost/filesystem/operations.hpp>

#include "globals.h"
#include "localdb.h"
#include "velmora/folders.h"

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

}  // namespace

BENCHMARK(BM_ChangeQueueAppend_localdb)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeQueueAppend_raw)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyValueWrite_localdb)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyValueWrite_raw)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
