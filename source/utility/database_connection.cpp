#include "utility/database_connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <stdexcept>
#include <thread>

#include <boost/make_shared.hpp>

#include "utility/database_detail.h"
#include "utility/database_error.h"
#include "utility/database_statement.h"
#include "utility/database_table.h"
#include "velmora/log.h"

namespace database {

namespace {
std::atomic<velmora::log_t*> installedLog{nullptr};
thread_local bool quietThread = false;
}  // namespace

void setLog(velmora::log_t* log) { installedLog.store(log); }

quiet_t::quiet_t() : _was(quietThread) { quietThread = true; }
quiet_t::~quiet_t() { quietThread = _was; }

namespace detail {
void log_error(const std::string& line) noexcept
{
    if (quietThread)
        return;
    try {
        if (velmora::log_t* log = installedLog.load())
            log->error << line << std::endl;
        else
            std::cerr << line << std::endl;
    } catch (...) {
    }
}

void log_warning(const std::string& line) noexcept
{
    if (quietThread)
        return;
    try {
        if (velmora::log_t* log = installedLog.load())
            log->warning << line << std::endl;
        else
            std::cerr << line << std::endl;
    } catch (...) {
    }
}

namespace {

// The path as a URI's path: every byte but the unreserved ones and '/'
// percent-encoded, so that '?', '#' and '%' in a folder's name stay text.
std::string uri_path(const std::string& file)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : file) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letter || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

sqlite3* try_open(const std::string& uri, int& rc)
{
    sqlite3* handle = nullptr;
    rc = sqlite3_open_v2(uri.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
    // The open is lazy: the first read finds out whether the file (and its
    // log, in the mode chosen) can be read. A writer's recovery of the log
    // may hold it up a moment; the connection's own busy handling comes
    // after this.
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_timeout(handle, 10000);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(handle);
        return nullptr;
    }
    return handle;
}

}  // namespace

sqlite3* open_read_only(const std::string& file)
{
    struct stat st;
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw database_error("error opening or creating database", SQLITE_CANTOPEN);
    const std::string uri = uri_path(file);
    int rc = SQLITE_OK;
    sqlite3* handle = nullptr;
    if (::access((file + "-wal").c_str(), F_OK) != 0) {
        // No log: everything is in the file. A WAL file read the usual way
        // would get an empty log and its index made beside it.
        handle = try_open(uri + "?mode=ro&immutable=1", rc);
    } else {
        // The log's index is read where it is, not written (a reader marks
        // the part of the log it reads there otherwise).
        handle = try_open(uri + "?mode=ro&readonly_shm=1", rc);
        // A log without its index (a removed -shm) can only be read with one.
        if (!handle && ::access((file + "-shm").c_str(), F_OK) != 0)
            handle = try_open(uri + "?mode=ro", rc);
    }
    if (!handle)
        throw database_error("error opening or creating database", rc);
    return handle;
}

}  // namespace detail

std::string quote_name(const std::string& name)
{
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '"';
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

base_connection_t::base_connection_t(const velmora::u8string& path, const open_options_t& options)
    : _busy_timeout(options.busy_timeout), _busy_log_every(options.busy_log_every)
{
    const std::string& file = path.native();
    if (options.read_only) {
        _handle = detail::open_read_only(file);
        sqlite3_busy_handler(_handle, &base_connection_t::_busy, this);
        return;
    }
    if (options.create_mode && !options.existing_only) {
        // Made here with its mode, before SQLite would make it with the umask's;
        // an existing file is left as it is.
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(*options.create_mode));
        if (fd >= 0)
            ::close(fd);
    }
    const int create = options.existing_only ? 0 : SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(file.c_str(), &_handle, SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(_handle);
        _handle = nullptr;
        throw database_error("error opening or creating database", rc);
    }
    sqlite3_busy_handler(_handle, &base_connection_t::_busy, this);
}

void base_connection_t::_set_busy(const open_options_t& options)
{
    // Under the handle's mutex, as the busy handler that reads them.
    sqlite3_mutex* mutex = sqlite3_db_mutex(_handle);
    sqlite3_mutex_enter(mutex);
    _busy_timeout = options.busy_timeout;
    _busy_log_every = options.busy_log_every;
    sqlite3_mutex_leave(mutex);
}

int base_connection_t::_busy(void* self, int count)
{
    using namespace std::chrono;
    base_connection_t& c = *static_cast<base_connection_t*>(self);
    const steady_clock::time_point now = steady_clock::now();
    if (count == 0)
        c._busy_since = c._busy_logged = now;
    const milliseconds waited = duration_cast<milliseconds>(now - c._busy_since);
    if (c._busy_timeout && waited >= *c._busy_timeout)
        return 0;
    if (now - c._busy_logged >= c._busy_log_every) {
        c._busy_logged = now;
        const char* file = sqlite3_db_filename(c._handle, "main");
        detail::log_warning("database " + std::string(file ? file : "") +
                            " is locked by another program; still waiting after " +
                            std::to_string(duration_cast<seconds>(waited).count()) + " s");
    }
    // Short sleeps at first (most locks are let go within milliseconds),
    // then a steady pace that costs nothing while a lock is held for long.
    milliseconds pause(std::min(25, 1 << std::min(count, 5)));
    if (c._busy_timeout)
        pause = std::min(pause, std::max(milliseconds(1), *c._busy_timeout - waited));
    std::this_thread::sleep_for(pause);
    return 1;
}

base_connection_t::~base_connection_t()
{
    _forget();
    sqlite3_close(_handle);
}

namespace {
// Statements worth keeping: the reads and writes of rows. Schema and
// connection statements run once, and a kept statement on a table that
// is dropped or altered would only fail later.
bool _reusable(const std::string& sql)
{
    for (const char* verb : {"SELECT ", "INSERT ", "UPDATE ", "DELETE ", "BEGIN ", "COMMIT ", "ROLLBACK ", "SAVEPOINT ",
                             "RELEASE "})
        if (sql.compare(0, std::char_traits<char>::length(verb), verb) == 0)
            return true;
    return false;
}

// Enough for every statement text of the program's hot paths.
constexpr std::size_t cMaxIdle = 256;
}  // namespace

sqlite3_stmt* base_connection_t::_take(const std::string& sql)
{
    auto found = _idle.find(sql);
    if (found == _idle.end())
        return nullptr;
    sqlite3_stmt* statement = found->second;
    _idle.erase(found);
    return statement;
}

void base_connection_t::_give(const std::string& sql, sqlite3_stmt* statement)
{
    if (!statement)
        return;
    sqlite3_reset(statement);  // its result repeats the last step's error, already reported
    sqlite3_clear_bindings(statement);
    if (_reusable(sql) && _idle.size() < cMaxIdle)
        _idle.emplace(sql, statement);
    else
        sqlite3_finalize(statement);
}

void base_connection_t::_forget()
{
    for (auto& e : _idle)
        sqlite3_finalize(e.second);
    _idle.clear();
}

boost::shared_ptr<base_connection_t> base_connection_t::_share() const
{
    boost::shared_ptr<base_connection_t> self = _self.lock();
    if (!self)
        throw std::logic_error("database connection not made by database::open");
    return self;
}

long long base_connection_t::last_insert_rowid()
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    return sqlite3_last_insert_rowid(_handle);
}

int base_connection_t::_step(sqlite3_stmt* statement, int& changes, long long& rowid, bool& in_transaction)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    in_transaction = _depth > 0;
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        changes = sqlite3_changes(_handle);
        rowid = sqlite3_last_insert_rowid(_handle);
    }
    return rc;
}

statement_ptr base_connection_t::query(const velmora::anystring_t& sql, const std::vector<value_t>& values)
{
    return boost::make_shared<base_statement_t>(_share(), *sql, values, false);
}

statement_ptr base_connection_t::query(const velmora::anystring_t& sql, const value_t& value)
{
    return query(sql, std::vector<value_t>{value});
}

bool base_connection_t::table_exists(const std::string& name)
{
    return !query("SELECT name FROM sqlite_master WHERE type='table' AND name=?", value_t(name))->done();
}

table_ptr base_connection_t::create_table(const std::string& name, const std::string& columns)
{
    // Held across the look-up and the creation, so two threads cannot both create.
    std::lock_guard<std::recursive_mutex> lock(_lock);
    if (table_exists(name))
        return table_ptr();
    query("PRAGMA legacy_file_format=false");
    query("PRAGMA encoding='UTF-8'");
    query("CREATE TABLE " + quote_name(name) + " (" + columns + ")");
    return boost::make_shared<base_table_t>(_share(), name);
}

table_ptr base_connection_t::open_table(const std::string& name)
{
    if (!table_exists(name))
        return table_ptr();
    return boost::make_shared<base_table_t>(_share(), name);
}

table_ptr base_connection_t::open_or_create_table(const std::string& name, const std::string& columns, bool* created)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    bool made = false;
    table_ptr table = open_table(name);
    if (!table) {
        table = create_table(name, columns);
        made = true;
    }
    if (table && created)
        *created = made;
    return table;
}

void base_connection_t::drop_table(const std::string& name) { query("DROP TABLE IF EXISTS " + quote_name(name)); }

void base_connection_t::drop_index(const std::string& name) { query("DROP INDEX IF EXISTS " + quote_name(name)); }

void base_connection_t::rename_table(const std::string& from, const std::string& to)
{
    query("ALTER TABLE " + quote_name(from) + " RENAME TO " + quote_name(to));
}

void base_connection_t::synchronous(sync_t level)
{
    query("PRAGMA synchronous=" + std::to_string(static_cast<int>(level)));
}

sync_t base_connection_t::synchronous()
{
    return static_cast<sync_t>(query("PRAGMA synchronous")->value_as_int(0));
}

std::string base_connection_t::journal_mode() { return query("PRAGMA journal_mode")->value(0).native(); }

bool base_connection_t::in_transaction()
{
    // Held elsewhere means another thread's step or transaction: not ours.
    std::unique_lock<std::recursive_mutex> lock(_lock, std::try_to_lock);
    return lock.owns_lock() && _depth > 0;
}

boost::shared_ptr<base_connection_t> open(const velmora::anystring_t& path)
{
    return open(path, open_options_t());
}

boost::shared_ptr<base_connection_t> open(const velmora::anystring_t& path, const open_options_t& options)
{
    boost::shared_ptr<base_connection_t> connection = boost::make_shared<base_connection_t>(*path, options);
    connection->_set_self(connection);
    return open(connection, options);
}

boost::shared_ptr<base_connection_t> open(boost::shared_ptr<base_connection_t> opened, const open_options_t& options)
{
    opened->_set_busy(options);
    if (options.read_only)
        return opened;
    if (options.wal)
        opened->query("PRAGMA journal_mode=WAL");
    if (options.synchronous)
        opened->synchronous(*options.synchronous);
    return opened;
}

// ---- transactions

transaction_t::transaction_t(const boost::shared_ptr<base_connection_t>& connection, boost::optional<sync_t> sync)
    : _connection(connection), _lock(connection->_lock)
{
    base_connection_t& c = *_connection;
    if (c._depth == 0) {
        if (sync) {
            sync_t before = c.synchronous();
            if (before != *sync) {
                c.synchronous(*sync);
                c._outer_sync = before;
            }
        }
        try {
            _control("BEGIN IMMEDIATE TRANSACTION");
        } catch (...) {
            if (c._outer_sync) {
                try {
                    c.synchronous(*c._outer_sync);
                } catch (...) {
                }
                c._outer_sync.reset();
            }
            throw;
        }
    } else {
        _control("SAVEPOINT " + quote_name("tx" + std::to_string(c._depth + 1)));
    }
    _level = ++c._depth;
}

transaction_t::~transaction_t()
{
    if (!active())
        return;
    try {
        _end(false);
    } catch (const std::exception& e) {
        detail::log_error(std::string("transaction not rolled back: ") + e.what());
    }
    if (active()) {
        if (_connection->_depth == _level)
            --_connection->_depth;
        _lock.unlock();
    }
}

void transaction_t::commit() { _end(true); }

void transaction_t::rollback() { _end(false); }

void transaction_t::_control(const std::string& sql)
{
    sqlite3* db = _connection->_handle;
    sqlite3_stmt* statement = _connection->_take(sql);
    int rc = statement ? SQLITE_OK : sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
        _connection->_give(sql, statement);
    } else {
        sqlite3_finalize(statement);
    }
    if (rc != SQLITE_OK)
        throw database_transaction_error(rc);
}

void transaction_t::_end(bool commit)
{
    if (!active())
        throw std::logic_error("database transaction already ended");
    base_connection_t& c = *_connection;
    if (_level != c._depth)
        throw std::logic_error("database transaction ended before the one inside it");
    // SQLite may have rolled the whole transaction back itself (after a full
    // disk, for example); then there is nothing left to roll back.
    bool open = !sqlite3_get_autocommit(c._handle);
    if (_level == 1) {
        if (commit)
            _control("COMMIT TRANSACTION");  // on failure the guard stays open and rolls back later
        else if (open)
            _control("ROLLBACK TRANSACTION");
        if (c._outer_sync) {
            try {
                c.synchronous(*c._outer_sync);
            } catch (const std::exception& e) {
                detail::log_error(std::string("synchronous level not restored: ") + e.what());
            }
            c._outer_sync.reset();
        }
    } else {
        std::string name = quote_name("tx" + std::to_string(_level));
        if (commit)
            _control("RELEASE SAVEPOINT " + name);
        else if (open) {
            _control("ROLLBACK TO SAVEPOINT " + name);
            _control("RELEASE SAVEPOINT " + name);
        }
    }
    --c._depth;
    _lock.unlock();
}

}  // namespace database
