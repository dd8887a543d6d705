#include "localdb.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <boost/filesystem/operations.hpp>

#include "globals.h"
#include "signals.h"
#include "utility/database.h"
#include "velmora/log.h"
#include "velmora/unicode.h"
#include "velmora/utf8.h"
#include "zuzedozav/block.h"
#include "zuzedozav/notebook.h"

namespace localdb {

namespace {

const char* const fileName = "storage.sqlite";

// The database whose `together` runs on this thread: its change-queue
// appends join that transaction.
thread_local const database_t* tTogether = nullptr;

// Group and other lose every right; the owner keeps what it has plus `owner`.
void _restrict(const boost::filesystem::path& p, unsigned owner) {
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return;
    unsigned mode = st.st_mode & 07777;
    unsigned wanted = (mode & 0700) | owner;
    if (mode != wanted && ::chmod(p.c_str(), wanted) != 0)
        mainlog.warning << "cannot restrict the rights of " << p.string() << std::endl;
}

// The profile folder: made 0700, or narrowed to its owner.
void _prepareFolder(const boost::filesystem::path& folder) {
    if (!boost::filesystem::exists(folder)) {
        boost::filesystem::create_directories(folder);
        boost::filesystem::permissions(folder, boost::filesystem::owner_all);
    }
    _restrict(folder, 0700);
}

// A file's identity: the same path may name another file later.
bool _sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// preopen's worker and what it opened: written by the worker, read after
// the join.
struct preopened_t {
    std::thread worker;
    std::string path;
    struct stat file {};
    boost::shared_ptr<database::base_connection_t> connection;

    ~preopened_t() {
        if (worker.joinable()) worker.join();
    }

    void run() {
        // Whatever fails here fails again in database_t's own opening,
        // which reports it.
        database::quiet_t quiet;
        try {
            struct stat before {};
            if (::stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return;
            database::open_options_t options;
            options.existing_only = true;
            options.busy_timeout = std::chrono::milliseconds(0);
            boost::shared_ptr<database::base_connection_t> opened = database::open(path, options);
            // The first statement reads the schema and, in WAL mode, opens the
            // log's index: the dear part of an opening.
            opened->query("SELECT count(*) FROM sqlite_master");
            struct stat after {};
            if (::stat(path.c_str(), &after) != 0 || !_sameFile(before, after)) return;
            file = after;
            connection = opened;
        } catch (...) {
            // Nothing was kept.
        }
    }

    // The connection for the file at `wanted`, or null; after the call, a
    // new preopen may start.
    boost::shared_ptr<database::base_connection_t> take(const std::string& wanted) {
        if (!worker.joinable()) return nullptr;
        worker.join();
        boost::shared_ptr<database::base_connection_t> taken;
        taken.swap(connection);
        struct stat now {};
        if (taken && (wanted != path || ::stat(wanted.c_str(), &now) != 0 || !_sameFile(now, file))) taken.reset();
        path.clear();
        return taken;
    }
};

preopened_t& _preopened() {
    static preopened_t p;
    return p;
}

}  // namespace

void preopen(const boost::filesystem::path& folder) {
    preopened_t& p = _preopened();
    if (p.worker.joinable()) return;
    // As database_t sets it, before the library's first use.
    sqlite3_config(SQLITE_CONFIG_SERIALIZED);
    p.path = (folder / fileName).string();
    try {
        p.worker = std::thread([&p] { p.run(); });
    } catch (const std::system_error&) {
        // No thread: database_t opens the file itself.
    }
}

database_t::database_t(access_t access) : user(this) {
    // Joined first: the mode below is set while no other thread uses the library.
    boost::shared_ptr<database::base_connection_t> early =
        _preopened().take((paths::userdata / fileName).string());
    // Serialized mode must be set before the library is first used; an
    // answer of "misuse" means it was in use already and keeps its mode.
    if (sqlite3_config(SQLITE_CONFIG_SERIALIZED) == SQLITE_ERROR) {
        mainlog.fatal << "failed to set SQLite to serialized mode" << std::endl;
        std::cerr << "couldn't set database mode" << std::endl;
        std::exit(1);
    }
    database::setLog(&mainlog);
    if (access == access_t::readItems)
        _openToRead();
    else
        _open(early);
    zuzedozav::services::setDatabase(this);
    zuzedozav::uuid_t::setShardSource([this] { return user.shard().string(); });
    onlineConnection = ::onlineChanged.connect([this] { onlineChanged(); });
    zuzedozav::notebooks::setSystemDataSource([this] { return user.sysdata().string(); });
}

void database_t::_open(boost::shared_ptr<database::base_connection_t> early) {
    _prepareFolder(paths::userdata);
    boost::filesystem::path path = paths::userdata / fileName;
    for (const char* suffix : {"", "-wal", "-shm"}) _restrict(path.string() + suffix, 0600);

    database::open_options_t options;
    options.wal = true;
    options.create_mode = 0600;
    // Fetched items and settings can be fetched again: they sync only at
    // checkpoints. Change-queue appends raise their own commit to full.
    options.synchronous = database::sync_t::normal;
    connection = early ? database::open(early, options) : database::open(path.string(), options);
    // Lists read again only what changed since their last read.
    connection->journal_changes(16384);
    // The first sync stores thousands of items, one commit each: a longer log
    // between checkpoints copies each busy page (the ends of the tables and
    // indexes) back once per checkpoint instead of again and again, and syncs
    // a tenth as often. The log is cut back to its limit after each one.
    connection->query("PRAGMA wal_autocheckpoint=10000");
    connection->query("PRAGMA journal_size_limit=33554432");
    // Every item store inside a page is a savepoint, and a savepoint copies
    // each page it first touches into a sub-journal: kept in memory, that is
    // a copy instead of a write to a temporary file for each of them.
    connection->query("PRAGMA temp_store=MEMORY");
    // Reads map the file rather than copy each page into the cache: the
    // home window's counts scan the item tables before the first frame is
    // shown, which takes half the time this way. Writes still go through
    // the log.
    connection->query("PRAGMA mmap_size=268435456");
    // A page of the first sync touches a leaf of each of eight indexes per
    // item (most keyed by random identifiers): with SQLite's 2 MB cache a
    // long unit writes pages out and reads them back mid-way. At most 64 MB.
    connection->query("PRAGMA cache_size=-65536");

    {
        // One transaction: a program stopped while it creates the file leaves
        // no half schema behind, and a file without any table (so stopped,
        // or made empty beforehand) counts as new.
        database::transaction_t tx(connection);
        bool isNew = connection->query("SELECT count(*) FROM sqlite_master")->value_as_int64(0) == 0;
        blocksTable.init(connection, "blocks");
        blocksTable.indexStartupReads(connection, "blocks");
        tagTables.init(connection, "tagIds", "tags");
        stringSettingsTable.init(connection, "stringsettings");
        parentObjectsTable.init(connection, "parentobjects");
        numericSettingsTable.init(connection, "numericsettings");
        pendingAlertsTable.init(connection, "pendingalerts");
        activeAlertsTable.init(connection, "activealerts");
        binarySettingsTable.init(connection, "binarysettings");
        changeQueueTable.init(connection, "changequeue");
        refusalsTable = connection->open_or_create_table("changerefusals", schema::changeRefusals, nullptr);
        setAsideTable = connection->open_or_create_table("setaside", schema::setAside, nullptr);
        if (isNew) databaseVersion(2);
        // A first download stopped while it left the tags' index out.
        if (numericSettingsTable("tagIndexLeftOut")) _restoreTagIndex();
        tx.commit();
    }

    const zuzedozav::uuid_t data(user.data().string());
    _updateDataUuid(data);
    if (data.isValid()) {
        zuzedozav::block_t item = getData(data, nullptr, zuzedozav::override::local);
        if (!item.isNull()) mainThemeName(item.prop("theme-class").asString());
    }
}

void database_t::_openToRead() {
    database::open_options_t options;
    options.read_only = true;
    connection = database::open((paths::userdata / fileName).string(), options);
    // Made by an older program or left without its tables: no item to read.
    blocksTable.table = connection->open_table("blocks");
}

bool database_t::holdsItems() const { return blocksTable.table != nullptr; }

database_t::~database_t() {
    onlineConnection.disconnect();
    zuzedozav::uuid_t::setShardSource({});
    zuzedozav::notebooks::setSystemDataSource({});
    // The handle is let go before the removal, which waits for handles in use.
    const bool installed = zuzedozav::services::database().get() == this;
    if (installed) zuzedozav::services::setDatabase(nullptr);
    // The tables release the connection with the members; the layer's log
    // goes before the members that may still log.
    database::setLog(nullptr);
}

// --- the change queue ---

void database_t::together(const std::function<void()>& steps) {
    database::transaction_t tx(connection, database::sync_t::full);
    const database_t* const outer = tTogether;
    tTogether = this;
    try {
        steps();
    } catch (...) {
        tTogether = outer;
        throw;
    }
    tTogether = outer;
    tx.commit();
}

bool database_t::_storingLocalEdit() const { return tTogether == this; }

void database_t::appendChange(const std::string& text) {
    velmora::u8string record(text);
    // Inside another transaction of this thread the record would commit
    // (and roll back) with that transaction, unsynced.
    if (connection->in_transaction() && tTogether != this)
        throw std::logic_error("change record appended inside a database transaction");
    // Its own transaction, committed with a sync: durable on return. The
    // guard keeps other threads' statements (and their transactions) out
    // until it ends, so no other thread's rollback can undo the record.
    database::transaction_t tx(connection, database::sync_t::full);
    changeQueueTable(record);
    tx.commit();
}

long long database_t::nextChange() { return static_cast<long long>(changeQueueTable.next()); }

long long database_t::lastChange() {
    return connection->query("SELECT max(key) FROM changequeue")->value_as_int64(0);
}

int database_t::refuseChange(long long key, long long status) {
    database::transaction_t tx(connection, database::sync_t::full);
    // Keys are never reused: counts of records gone are dropped here, not on
    // the hot path of every erasure.
    refusalsTable->erase("key NOT IN (SELECT key FROM changequeue)");
    refusalsTable->upsert("key, count, status", "?,1,?", "key", "count=count+1, status=excluded.status",
                          {database::value_t(key), database::value_t(status)});
    auto st = refusalsTable->select("count", "key==?", database::value_t(key));
    const int times = st->done() ? 0 : static_cast<int>(st->value_as_int64(0));
    tx.commit();
    return times;
}

boost::optional<velmora::u8string> database_t::change(long long key) {
    return changeQueueTable(static_cast<unsigned long long>(key));
}

void database_t::eraseChange(long long key) { changeQueueTable(static_cast<unsigned long long>(key), boost::none); }

bool database_t::markChangeSent(long long key, long long when) {
    // Synced: a send that a kill cuts short must find the mark after the restart.
    database::transaction_t tx(connection, database::sync_t::full);
    const bool marked = changeQueueTable.sent(static_cast<unsigned long long>(key), when);
    tx.commit();
    return marked;
}

boost::optional<long long> database_t::changeSent(long long key) {
    return changeQueueTable.sent(static_cast<unsigned long long>(key));
}

boost::optional<long long> database_t::earliestChangeSent() {
    auto st = connection->query("SELECT min(sent) FROM changequeue");
    if (st->done() || st->value_is_null(0)) return boost::none;
    return st->value_as_int64(0);
}

// --- the set-aside store ---

namespace {

long long _nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Reasons quote what the service sent: keep them readable whatever it was.
std::string _clean(const std::string& text) {
    const velmora::unicode::policy_replace replace(0xFFFD);
    std::u32string points;
    velmora::utf8::decode<char32_t>(text.begin(), text.end(), std::back_inserter(points), replace);
    std::string out;
    velmora::utf8::encode(points.begin(), points.end(), std::back_inserter(out), replace);
    return out;
}

}  // namespace

bool database_t::setChangeAside(long long key, long long status, const std::string& reason) {
    boost::optional<velmora::u8string> text = change(key);
    // One synced transaction: the row is in exactly one of the two tables.
    database::transaction_t tx(connection, database::sync_t::full);
    if (changeQueueTable.table->count("key==?", database::value_t(key)) == 0) return false;
    setAsideTable->insert("kind, uuid, value, status, reason, time", "?,?,?,?,?,?",
                          {database::value_t(std::string("change")), database::value_t(std::string()),
                           database::value_t(text ? text->string() : std::string()), database::value_t(status),
                           database::value_t(_clean(reason)),
                           database::value_t(_nowMs())});
    changeQueueTable(static_cast<unsigned long long>(key), boost::none);
    refusalsTable->erase("key==?", database::value_t(key));
    tx.commit();
    return true;
}

void database_t::setItemAside(const std::string& uuid, const std::string& text, const std::string& reason) {
    velmora::u8string checked(text);
    database::transaction_t tx(connection);
    setAsideTable->erase("kind==? AND uuid==?", database::value_t(std::string("item")), database::value_t(uuid));
    setAsideTable->insert("kind, uuid, value, status, reason, time", "?,?,?,?,?,?",
                          {database::value_t(std::string("item")), database::value_t(uuid),
                           database::value_t(checked.string()), database::value_t(0LL),
                           database::value_t(_clean(reason)),
                           database::value_t(_nowMs())});
    tx.commit();
}

std::vector<database_t::setaside_t> database_t::setAside(const std::string& kind) {
    std::vector<setaside_t> rows;
    for (auto st = setAsideTable->select_ordered("key, kind, uuid, value, status, reason, time", "kind==?", "key", 0, 0,
                                                 {database::value_t(kind)});
         !st->done(); st->step()) {
        setaside_t row;
        row.key = st->value_as_int64(0);
        row.kind = st->value(1).string();
        row.uuid = st->value(2).string();
        row.text = st->value(3);
        row.status = st->value_as_int64(4);
        row.reason = st->value(5).string();
        row.time = st->value_as_int64(6);
        rows.push_back(std::move(row));
    }
    return rows;
}

void database_t::eraseSetAside(long long key) { setAsideTable->erase("key==?", database::value_t(key)); }

void database_t::eraseSetAsideItem(const std::string& uuid) {
    setAsideTable->erase("kind==? AND uuid==?", database::value_t(std::string("item")), database::value_t(uuid));
}

void database_t::reset() { binarySettingsTable.reset(); }

}  // namespace localdb
