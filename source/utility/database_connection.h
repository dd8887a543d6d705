// database::base_connection_t: one open SQLite database file, shared through
// boost::shared_ptr by everything made on it (tables, statements); it closes
// when the last share goes. Made only by database::open.
// database::transaction_t: an RAII transaction on a connection.
//
// Thread-safety: one connection serves every thread. SQLite runs the handle
// in serialized mode (the file is opened with SQLITE_OPEN_FULLMUTEX); on top
// of that the connection's recursive lock keeps together what SQLite keeps
// per connection: each step with its change count and inserted row id, and a
// whole transaction. A transaction_t holds the lock for its whole life, so
// while one is open on thread A, statements of other threads wait and the
// statements of thread A run inside it. Keep transactions short, and never
// wait for another thread while one is open.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "utility/database_mark.h"
#include "utility/database_value.h"
#include "velmora/anystring.h"
#include "velmora/u8string.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {
class log_t;
}

namespace database {

class base_statement_t;
class base_table_t;
class transaction_t;

using statement_ptr = boost::shared_ptr<base_statement_t>;
using table_ptr = boost::shared_ptr<base_table_t>;

// SQLite's PRAGMA synchronous levels. In WAL mode `normal` syncs only at
// checkpoints (a commit survives a crash of the program, not a power cut);
// `full` syncs the log at every commit.
enum class sync_t { off = 0, normal = 1, full = 2, extra = 3 };

struct open_options_t {
    // How long a step waits for another program's lock before it throws
    // (code 5). Unset: it waits until the lock is released, however long
    // that takes, so no write is ever given up for a lock.
    boost::optional<std::chrono::milliseconds> busy_timeout;
    // While a step waits for such a lock, one warning line to the layer's
    // log (see setLog) each time this much more time has passed.
    std::chrono::milliseconds busy_log_every{std::chrono::minutes(1)};
    // Switch the file to write-ahead logging after opening (it stays so).
    bool wal = false;
    // The connection's synchronous level; unset keeps SQLite's default.
    boost::optional<sync_t> synchronous;
    // Permission bits for a file that does not exist yet (e.g. 0600); SQLite
    // gives its -wal, -shm and -journal files the same. Unset: the umask's.
    boost::optional<unsigned> create_mode;
    // Only a file that exists: a missing one throws, and nothing is made.
    bool existing_only = false;
    // Reads only, and changes nothing on disk, SQLite's own files included
    // (implies existing_only; `wal`, `synchronous` and `create_mode` are
    // not applied). A file with a log beside it is read with that log and
    // its index as they are, under the usual locks; a log without its
    // index gets one made. A file with no log (closed cleanly: no program
    // has it open in WAL mode) is read unlocked, as a file that does not
    // change; a program that starts writing it meanwhile may make such a
    // reader see a torn page (a read error or odd rows), never lose data.
    bool read_only = false;
};

// The name between double quotes, a double quote inside it doubled: an
// identifier that can never end early, whatever the name holds.
std::string quote_name(const std::string& name);

class base_connection_t : boost::noncopyable {
public:
    // Opens (read-write, created when missing; see read_only) the file at `path` (UTF-8).
    // Throws database_error "error opening or creating database" with SQLite's code.
    explicit base_connection_t(const velmora::u8string& path, const open_options_t& options = open_options_t());
    // Closes the handle; every statement made on it is gone by then.
    ~base_connection_t();

    sqlite3* raw() const { return _handle; }
    // SQLite's last inserted row id of the connection (any thread's insert).
    long long last_insert_rowid();

    // A new statement on this connection: compiled, bound and stepped once.
    statement_ptr query(const velmora::anystring_t& sql, const std::vector<value_t>& values = {});
    statement_ptr query(const velmora::anystring_t& sql, const value_t& value);

    // Whether a table of exactly that name (letter case counts) exists.
    bool table_exists(const std::string& name);
    // A new table named `name` with the column text `columns`; empty when it exists.
    table_ptr create_table(const std::string& name, const std::string& columns);
    // The table, or empty when it does not exist.
    table_ptr open_table(const std::string& name);
    // Opens or creates; `created` (when not null) tells which.
    table_ptr open_or_create_table(const std::string& name, const std::string& columns, bool* created);
    // DROP TABLE IF EXISTS, the name quoted.
    void drop_table(const std::string& name);
    // DROP INDEX IF EXISTS, the name quoted.
    void drop_index(const std::string& name);
    // ALTER TABLE ... RENAME TO ..., both names quoted.
    void rename_table(const std::string& from, const std::string& to);

    // The connection's synchronous level from now on (not inside a transaction).
    void synchronous(sync_t level);
    sync_t synchronous();
    // "wal", "delete", ...: SQLite's journal mode of the file.
    std::string journal_mode();
    // Whether the calling thread has a transaction_t open on this connection.
    bool in_transaction();

    // --- the change journal (database_changes.cpp) ---
    // From now on the row numbers that this connection's inserts, updates and
    // deletes touch are noted, the latest `capacity` of them kept. What it
    // cannot see (another program's writes, tables made or dropped) makes
    // the questions below answer "cannot tell".
    void journal_changes(std::size_t capacity);
    // Now, in the journal's terms; invalid while no journal is kept.
    change_mark_t change_mark();
    // The row numbers of `table` written since `since`, each once, in
    // ascending order; none when that cannot be told. A write rolled back
    // since is still listed.
    boost::optional<std::vector<long long>> changed_rows(const change_mark_t& since, const std::string& table);
    // The same for each of `tables` in turn, told together or not at all.
    boost::optional<std::vector<std::vector<long long>>> changed_rows(const change_mark_t& since,
                                                                      const std::vector<std::string>& tables);
    // Whether nothing was written since `since`; false when that cannot be told.
    bool unchanged_since(const change_mark_t& since);

    // For database::open only: the share handed to statements and tables,
    // and the busy handling of the options.
    void _set_self(const boost::shared_ptr<base_connection_t>& self) { _self = self; }
    void _set_busy(const open_options_t& options);
    boost::shared_ptr<base_connection_t> _share() const;

private:
    friend class base_statement_t;
    friend class transaction_t;

    // One step of a statement of this connection, under the lock; the change
    // count and row id are read before the lock goes.
    int _step(sqlite3_stmt* statement, int& changes, long long& rowid, bool& in_transaction);

    // SQLite's busy handler: sleeps a little and asks for another try, until
    // the busy timeout (if any) has passed; logs while the wait goes on.
    // Runs under the handle's mutex, so its state needs no lock of its own.
    static int _busy(void* self, int count);

    // Compiled statements kept for their next use (a statement of a hot path
    // is compiled once per connection). Both under _lock: _take hands out an
    // idle statement of exactly that text (null when none), _give takes one
    // back, reset and unbound, or finalizes it; _forget finalizes them all.
    sqlite3_stmt* _take(const std::string& sql);
    void _give(const std::string& sql, sqlite3_stmt* statement);
    void _forget();

    boost::weak_ptr<base_connection_t> _self;
    sqlite3* _handle = nullptr;

    boost::optional<std::chrono::milliseconds> _busy_timeout;
    std::chrono::milliseconds _busy_log_every;
    std::chrono::steady_clock::time_point _busy_since;   // start of the current wait
    std::chrono::steady_clock::time_point _busy_logged;  // its last log line (or start)

    // _lock guards: each statement's compiling, binding and stepping, with
    // the reading of its change count and row id; _depth and _outer_sync;
    // and, held by a transaction_t for its whole life, the transaction
    // itself. Recursive: the owning thread's own statements run inside its
    // transaction. (SQLite's own mutex serialises the handle already, so
    // holding this one costs no parallelism.)
    std::recursive_mutex _lock;
    int _depth = 0;                       // open transaction_t guards (nested ones are savepoints)
    boost::optional<sync_t> _outer_sync;  // level to restore when the outermost guard ends
    std::unordered_multimap<std::string, sqlite3_stmt*> _idle;  // see _take

    // The journal: SQLite's update hook notes each row on the writing thread,
    // inside a step, under _journal_lock alone (it must not run statements).
    struct noted_t {
        std::uint64_t sequence;
        std::uint32_t table;
        long long row;
    };
    static void _noted(void* self, int op, const char* db, const char* table, long long row);
    // The mark's versions, read under _lock.
    bool _versions(long long& data, long long& schema);
    // Whether the journal can answer for `since`: its versions are still the
    // file's and it holds everything written after it. Under _lock and
    // _journal_lock, which `journal` takes.
    bool _answerable(const change_mark_t& since, std::unique_lock<std::mutex>& journal);
    std::mutex _journal_lock;
    std::size_t _journal_capacity = 0;     // 0: no journal
    std::deque<noted_t> _journal;
    std::map<std::string, std::uint32_t, std::less<>> _journal_tables;
    std::uint64_t _journal_next = 1;       // the next write's sequence number
    std::uint64_t _journal_floor = 1;      // the oldest sequence number still held
};

// Opens the file; connections are made only this way.
boost::shared_ptr<base_connection_t> open(const velmora::anystring_t& path);
boost::shared_ptr<base_connection_t> open(const velmora::anystring_t& path, const open_options_t& options);
// Finishes an opening begun with other options (such as a first read made
// elsewhere with existing_only and no waiting for locks): from now on the
// connection has the busy handling, journal mode and synchronous level of
// `options`, as if it had been opened with them. Returns `opened`.
boost::shared_ptr<base_connection_t> open(boost::shared_ptr<base_connection_t> opened, const open_options_t& options);

// An open transaction that ends with commit() or, when destroyed without it,
// rolls back (errors of that rollback are logged, never thrown). The outermost
// guard runs BEGIN IMMEDIATE (the write lock is taken at once, so a busy file
// fails here, not halfway), COMMIT and ROLLBACK; a guard made while the same
// thread has one open is a savepoint inside it, which commits or rolls back
// only its own part. Failures throw database_transaction_error with SQLite's
// code. Guards end in the reverse order of their making, on the thread that
// made them.
class transaction_t : boost::noncopyable {
public:
    // `sync`: the synchronous level for this transaction's commit (e.g. full
    // for work that must survive a power cut, normal for work that can be
    // fetched again); the connection's level is restored when the guard ends.
    // Only the outermost guard's level counts.
    explicit transaction_t(const boost::shared_ptr<base_connection_t>& connection,
                           boost::optional<sync_t> sync = boost::none);
    ~transaction_t();

    void commit();
    void rollback();
    // Until commit() or rollback().
    bool active() const { return _lock.owns_lock(); }

private:
    void _end(bool commit);
    void _control(const std::string& sql);

    boost::shared_ptr<base_connection_t> _connection;
    std::unique_lock<std::recursive_mutex> _lock;
    int _level = 0;  // 1 for the outermost guard
};

// Where a statement that fails to compile is logged (its error stream);
// null (the start) writes to standard error. Install before use, remove after.
void setLog(velmora::log_t* log);

// While one lives, the lines the layer would log for the calling thread go
// nowhere: for work whose failure is met again, and reported, elsewhere.
class quiet_t : boost::noncopyable {
public:
    quiet_t();
    ~quiet_t();

private:
    bool _was;
};

}  // namespace database
