// The local database's write paths against raw sqlite3 on a file of the same
// settings (WAL; the same synchronous level):
//   - change-queue appends, each durable on return (synchronous=FULL commit);
//   - key-value stores, each its own commit at synchronous=NORMAL;
//   - item stores: 10^4 synthetic service items unless a size is given (1k,
//     10k, 100k or a count; 3 tags, 2 notebooks, one attachment each)
//     through addOrUpdate(..., 0), each with its notebook, tag and link
//     upkeep, against python3's sqlite3 writing the very rows
//     those stores left (blocks, notebook tables, tags, tag names, parent
//     links) with executemany in one transaction: the limit, set against
//     _oneTransaction (one storeAll unit); and the same rows committed page
//     by page (25 items) as a sync commits them, set against _pages (which,
//     as the first sync does, makes the tags' index by notebook at the end);
//     _python_pages derives those rows from the item texts itself. The
//     peers' own clock times their transactions (manual time); they run with
//     the local database's page cache size.
// Count the syncs with
//   strace -c -f -e trace=fsync,fdatasync <bench> --benchmark_filter=<name>
//   localdb_bench [size] [benchmark options]
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "benchsize.h"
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

int items = 10000;

std::string uuidText(unsigned kind, unsigned n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-4000-8000-%012x", n, kind, n);
    return buf;
}

// The service items' texts, as a page carries them.
std::vector<std::string>& itemTexts() {
    static std::vector<std::string> texts;
    return texts;
}

// A service item as the first sync receives it.
std::vector<zuzedozav::block_t> syntheticItems() {
    std::vector<zuzedozav::block_t> out;
    out.reserve(items);
    itemTexts().clear();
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
        itemTexts().push_back(text);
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

// The same stores as one unit of storeAll, one transaction: what the
// commits of single stores and of pages cost.
void BM_ItemStore_localdb_oneTransaction(benchmark::State& state) {
    const auto& all = theItems();
    for (auto _ : state) {
        state.PauseTiming();
        auto subject = makeLocaldb();
        state.ResumeTiming();
        std::vector<zuzedozav::uuid_t> ids;
        for (const auto& item : all) ids.push_back(item.uuid());
        subject->db->storeAll([&] {
            for (const auto& item : all)
                if (!subject->db->addOrUpdate(item, zuzedozav::override::server)) throw std::runtime_error("item not stored");
        }, ids);
        state.PauseTiming();
        subject.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// The stores as a sync makes them: pages of 25 items, each page one
// transaction through storeAll.
std::map<std::string, long>& statementCounts() {
    static std::map<std::string, long> counts;
    return counts;
}

int countStatement(unsigned, void*, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    ++statementCounts()[sql ? sql : "?"];
    return 0;
}

void BM_ItemStore_localdb_pages(benchmark::State& state) {
    const auto& all = theItems();
    for (auto _ : state) {
        state.PauseTiming();
        auto subject = makeLocaldb();
        // BENCH_SQL=1 lists the statements the stores ran, with their counts.
        const bool listStatements = std::getenv("BENCH_SQL") != nullptr;
        if (listStatements) sqlite3_trace_v2(subject->db->sql()->raw(), SQLITE_TRACE_STMT, countStatement, nullptr);
        state.ResumeTiming();
        // As the first sync stores them.
        std::optional<localdb::database_t::bulkload_t> bulk(std::in_place, *subject->db);
        for (std::size_t first = 0; first < all.size(); first += 25) {
            const std::size_t end = std::min(all.size(), first + 25);
            std::vector<zuzedozav::uuid_t> page;
            for (std::size_t n = first; n < end; ++n) page.push_back(all[n].uuid());
            subject->db->storeAll([&] {
                for (std::size_t n = first; n < end; ++n)
                    if (!subject->db->addOrUpdate(all[n], zuzedozav::override::server))
                        throw std::runtime_error("item not stored");
            }, page);
        }
        bulk.reset();
        state.PauseTiming();
        if (listStatements) {
            sqlite3_trace_v2(subject->db->sql()->raw(), 0, nullptr, nullptr);
            long total = 0;
            for (const auto& [sql, n] : statementCounts()) {
                std::fprintf(stderr, "%8ld  %s\n", n, sql.c_str());
                total += n;
            }
            std::fprintf(stderr, "%8ld  statements in all\n", total);
        }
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
dst.execute('PRAGMA cache_size=-65536')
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

// The same final rows committed as a sync commits them: one transaction per
// page of 25 items, each page holding the rows of its items in every table
// (blocks, notebook tables, tags, parent links) and the count updates of the
// tags those items carry. The tag names are made in the first page.
const char* const pagePeerScript = R"PY(
import sqlite3, sys, time
src = sqlite3.connect(sys.argv[1])
names = [r[0] for r in src.execute("SELECT name FROM sqlite_master WHERE type='table' AND "
                                     "(name IN ('blocks','tags','parentobjects') OR name LIKE 'notebook-%')")]
order = [r[0] for r in src.execute('SELECT uuid FROM blocks ORDER BY [index]')]
page_of = {u: i // 25 for i, u in enumerate(order)}
pages = [dict() for _ in range((len(order) + 24) // 25)]
for n in names:
    cursor = src.execute('SELECT * FROM "%s"' % n)
    columns = [d[0] for d in cursor.description]
    key = columns.index('value' if n == 'parentobjects' else 'uuid')
    for row in cursor:
        pages[page_of[row[key]]].setdefault(n, []).append(row)
tag_ids = src.execute('SELECT * FROM tagIds').fetchall()
src.close()
dst = sqlite3.connect(sys.argv[2], isolation_level=None)
dst.execute('PRAGMA journal_mode=WAL')
dst.execute('PRAGMA synchronous=NORMAL')
dst.execute('PRAGMA cache_size=-65536')
dst.execute('PRAGMA wal_autocheckpoint=10000')
rows = 0
start = time.perf_counter()
for number, page in enumerate(pages):
    dst.execute('BEGIN IMMEDIATE')
    if number == 0:
        dst.executemany('INSERT INTO tagIds VALUES (?,?,?)', tag_ids)
        rows += len(tag_ids)
    for n, r in page.items():
        dst.executemany('INSERT INTO "%s" VALUES (%s)' % (n, ','.join('?' * len(r[0]))), r)
        rows += len(r)
    counts = {}
    for r in page.get('tags', []):
        if r[2] == '': counts[r[1]] = counts.get(r[1], 0) + 1
    dst.executemany('UPDATE tagIds SET [count]=[count]+? WHERE [index]==?', [(c, i) for i, c in counts.items()])
    dst.execute('COMMIT')
print(time.perf_counter() - start)
print(rows)
dst.close()
)PY";

// The peer doing the stores' own work where python3 can: each page of 25
// item texts parsed, its rows derived (summary, notebook rows, tag ids and
// counts, tag rows, parent links) and written with executemany, one
// transaction per page as the sync commits. The blobs are JSON text, not the
// program's binary form. Prints the seconds and the rows written.
const char* const workPeerScript = R"PY(
import json, sqlite3, sys, time
ALL, UNFILED = '', '00000000-0000-0000-0000-000000000000'
texts = open(sys.argv[1]).read().split('\n')[:-1]
type_code = int(sys.argv[3])
db = sqlite3.connect(sys.argv[2], isolation_level=None)
db.execute('PRAGMA journal_mode=WAL')
db.execute('PRAGMA synchronous=NORMAL')
db.execute('PRAGMA cache_size=-65536')
db.execute('PRAGMA wal_autocheckpoint=10000')
def uid(t): return t[6:-2] if t.startswith('/UUID(') else t
def date(t): return int(t[6:-2]) if t.startswith('/Date(') else 0
tag_ids = {}
rows = 0
start = time.perf_counter()
for first in range(0, len(texts), 25):
    blocks, nbrows, tagrows, parents, counts = [], {}, [], [], {}
    db.execute('BEGIN IMMEDIATE')
    for text in texts[first:first + 25]:
        j = json.loads(text)
        u, p = uid(j['uuid']), j.get('properties', {})
        notebooks = []
        for n in p.get('workbooks', []):
            if n not in notebooks: notebooks.append(n)
        notebooks = notebooks or [UNFILED]
        tags = p.get('tags', [])
        modified, flagged = date(j.get('modified', '')), 1 if p.get('flagged') else 0
        quick = json.dumps({'uuid': u, 'title': j.get('name', ''), 'created': date(j.get('created', '')),
                            'modified': modified, 'type': type_code, 'complete': False, 'flagged': bool(flagged),
                            'tags': sorted(tags)})
        db.execute('SELECT json, type, override FROM blocks WHERE uuid==?', (u,)).fetchall()
        blocks.append((u, type_code, modified, flagged, 1, json.dumps(j).encode(), quick.encode()))
        for n in notebooks: nbrows.setdefault(n, []).append((u, type_code, modified, flagged, 1, None, None))
        for t in tags:
            if t not in tag_ids:
                tag_ids[t] = db.execute('INSERT INTO tagIds (tag, [count]) VALUES (?,0)', (t,)).lastrowid
            i = tag_ids[t]
            counts[i] = counts.get(i, 0) + 1
            tagrows.append((u, i, ALL))
            tagrows.extend((u, i, n) for n in notebooks)
        for a in p.get('attachments', []):
            parents.append((uid(a['uuid']), u))
            parents.append((uid(a['uuid']) + '*', u))
    db.executemany('INSERT INTO blocks (uuid, type, modified, flagged, visible, json, quick) VALUES (?,?,?,?,?,?,?)', blocks)
    for n, r in nbrows.items():
        db.executemany('INSERT INTO "notebook-%s" (uuid, type, modified, flagged, visible, json, quick) VALUES (?,?,?,?,?,?,?)' % n, r)
    db.executemany('UPDATE tagIds SET [count]=[count]+? WHERE [index]==?', [(c, i) for i, c in counts.items()])
    db.executemany('INSERT INTO tags (uuid, tag, notebook) VALUES (?,?,?)', tagrows)
    db.executemany('INSERT INTO parentobjects (name, value) VALUES (?,?) ON CONFLICT (name) DO UPDATE SET value=excluded.value', parents)
    db.execute('COMMIT')
    rows += len(blocks) + sum(len(r) for r in nbrows.values()) + len(counts) + len(tagrows) + len(parents)
print(time.perf_counter() - start)
print(rows)
db.close()
)PY";

void BM_ItemStore_python_pages(benchmark::State& state) {
    theItems();
    for (auto _ : state) {
        profile_t target;
        {
            localdb::database_t db;
            for (unsigned b = 0; b < 12; ++b) db.notebookTable(zuzedozav::uuid_t(uuidText(1, b)), false);
        }
        boost::filesystem::path texts = target.folder.parent_path() / "items.txt";
        {
            std::ofstream out(texts.string());
            for (const auto& text : itemTexts()) out << text << '\n';
        }
        boost::filesystem::path script = target.folder.parent_path() / "peer.py";
        std::ofstream(script.string()) << workPeerScript;
        std::string command = "/usr/bin/python3 '" + script.string() + "' '" + texts.string() + "' '" +
                              (target.folder / "storage.sqlite").string() + "' " +
                              std::to_string(zuzedozav::type::note);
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

void executemanyPeer(benchmark::State& state, const char* peer) {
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
        std::ofstream(script.string()) << peer;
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

void BM_ItemStore_python_executemany(benchmark::State& state) { executemanyPeer(state, peerScript); }

void BM_ItemStore_python_executemany_pages(benchmark::State& state) { executemanyPeer(state, pagePeerScript); }

}  // namespace

BENCHMARK(BM_ItemStore_localdb)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemStore_localdb_pages)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemStore_localdb_oneTransaction)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemStore_python_pages)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemStore_python_executemany)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemStore_python_executemany_pages)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeQueueAppend_localdb)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeQueueAppend_raw)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyValueWrite_localdb)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyValueWrite_raw)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // A size first, if given; the rest is the benchmark library's.
    if (argc > 1 && argv[1][0] != '-') {
        items = benchsize::itemCount(argv[1]);
        if (items <= 0) {
            std::cerr << "usage: localdb_bench [size] [benchmark options]: a size of items such as 1k, 10k, 100k or 2500"
                      << std::endl;
            return 2;
        }
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
