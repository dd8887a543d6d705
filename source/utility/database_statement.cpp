/*
 * Runs one SQL statement through SQLite and hands out its current row column by column. The
 * constructor takes an idle compiled handle from the connection or compiles one, binds and steps
 * once; the destructor gives the handle back under the same text. The optional _done ties the
 * parts together: step fills it at the finish, rerun empties it, and the column readers fall back
 * to zero, null or empty results while it is set.
 */
#include "utility/database_statement.h"

#include <sqlite3.h>

#include <mutex>
#include <utility>

#include "utility/database_connection.h"
#include "utility/database_error.h"
#include "utility/database_detail.h"

namespace database {

base_statement_t::base_statement_t(boost::shared_ptr<base_connection_t> connection, const velmora::u8string& sql,
                                   const std::vector<value_t>& values, bool in_transaction)
    : _connection(std::move(connection)), _in_transaction(in_transaction)
{
    // Compiled under the connection's lock too, so that a statement never
    // sees the schema of another thread's transaction that may yet roll back.
    std::lock_guard<std::recursive_mutex> lock(_connection->_lock);
    const std::string& text = sql.native();
    _handle = _connection->_take(text);
    // A schema change makes kept statements of the old tables useless.
    if (!_handle && (text.compare(0, 5, "DROP ") == 0 || text.compare(0, 6, "ALTER ") == 0))
        _connection->_forget();
    // The length counts the terminating zero, which saves SQLite a copy.
    int rc = _handle ? SQLITE_OK
                     : sqlite3_prepare_v2(_connection->raw(), text.c_str(), static_cast<int>(text.size() + 1),
                                          &_handle, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(_handle);
        _handle = nullptr;
        std::string message = "error " + std::to_string(rc) + " compiling database statement '" + text + "'";
        detail::log_error(message);
        throw database_error(message, rc);
    }
    // Kept for _give, which files the handle under the text that a later _take looks up.
    _sql = text;
    try {
        _bind(values);
        step();
    } catch (...) {
        // A constructor that throws never reaches the destructor, so the handle has to go back
        // here or it would leak.
        _connection->_give(_sql, _handle);
        _handle = nullptr;
        throw;
    }
}

base_statement_t::~base_statement_t()
{
    if (!_handle)
        return;
    // Released at the end of this body, before the _connection member drops its share, so the
    // mutex outlives the lock.
    std::lock_guard<std::recursive_mutex> lock(_connection->_lock);
    _connection->_give(_sql, _handle);
}

void base_statement_t::_bind(const std::vector<value_t>& values)
{
    // SQLite numbers parameters from 1, so values {a, b} go to parameters 1 and 2.
    int index = 1;
    for (const value_t& v : values)
        v.bind(_handle, index++);
}

void base_statement_t::step()
{
    if (!_handle)  // an empty statement ("" or only a comment) has nothing to run
    {
        // Zero changes marks it finished, so a caller looping until done() is set stops.
        if (!_done)
            _done = 0;
        return;
    }
    int changes = 0;
    long long rowid = 0;
    bool in_transaction = false;
    int rc = _connection->_step(_handle, changes, rowid, in_transaction);
    if (rc == SQLITE_ROW)
        return;
    if (rc == SQLITE_DONE) {
        // Only the first finish is recorded; rerun clears _done so that the next run records its
        // own.
        if (!_done) {
            _done = changes;
            _rowid = rowid;
        }
        return;
    }
    // Either flag is enough: the one given at construction, or the one _step reports for this
    // step.
    if (rc == SQLITE_BUSY && (_in_transaction || in_transaction))
        throw database_transaction_error(rc);
    throw database_error("error stepping database statement", rc);
}

void base_statement_t::rerun(const std::vector<value_t>& values)
{
    // Held across reset, bind and step; the lock is recursive, so _step can take it again on this
    // thread.
    std::lock_guard<std::recursive_mutex> lock(_connection->_lock);
    if (_handle) {
        sqlite3_reset(_handle);  // its result repeats the last step's error, already reported
        // A reset keeps the old bindings; clearing them makes a parameter that the new values do
        // not reach NULL instead of last run's value.
        sqlite3_clear_bindings(_handle);
    }
    // Must precede the step, or a new row would look finished to the readers.
    _done.reset();
    _rowid = 0;
    if (_handle)
        _bind(values);
    step();
}

namespace {
// A column can be read only from a current row and within the result.
bool readable(sqlite3_stmt* s, bool finished, int column)
{
    // With three result columns, 0 to 2 pass; SQLite leaves reads outside that range undefined.
    return s && !finished && column >= 0 && column < sqlite3_column_count(s);
}
}  // namespace

int base_statement_t::value_as_int(int column) const
{
    return readable(_handle, !!_done, column) ? sqlite3_column_int(_handle, column) : 0;
}

long long base_statement_t::value_as_int64(int column) const
{
    return readable(_handle, !!_done, column) ? sqlite3_column_int64(_handle, column) : 0;
}

std::size_t base_statement_t::value_as_size_t(int column) const
{
    // A negative value wraps: -1 becomes the largest size_t.
    return static_cast<std::size_t>(value_as_int64(column));
}

std::time_t base_statement_t::value_as_time_t(int column) const
{
    return static_cast<std::time_t>(value_as_int64(column));
}

recordid_t base_statement_t::value_as_recordid_t(int column) const { return value_as_int64(column); }

double base_statement_t::value_as_double(int column) const
{
    return readable(_handle, !!_done, column) ? sqlite3_column_double(_handle, column) : 0.0;
}

const void* base_statement_t::value_as_blob(int column) const
{
    return readable(_handle, !!_done, column) ? sqlite3_column_blob(_handle, column) : nullptr;
}

std::string base_statement_t::value_blob(int column) const
{
    if (!readable(_handle, !!_done, column))
        return std::string();
    // The address first, then the count: the order SQLite asks for.
    const void* p = sqlite3_column_blob(_handle, column);
    int n = sqlite3_column_bytes(_handle, column);
    if (!p || n <= 0)
        return std::string();
    // Built with the count, so zero bytes inside the blob are kept.
    return std::string(static_cast<const char*>(p), static_cast<std::size_t>(n));
}

int base_statement_t::value_bytes(int column) const
{
    return readable(_handle, !!_done, column) ? sqlite3_column_bytes(_handle, column) : 0;
}

// An integer 0 is not null here, since SQLite converts it to the text "0", which has a byte.
bool base_statement_t::value_is_null(int column) const { return value_as_blob(column) == nullptr; }

int base_statement_t::value_type(int column) const
{
    if (!readable(_handle, !!_done, column))
        return 0;
    // The result is this layer's numbering, not SQLite's: SQLITE_INTEGER is 1 there and 2 here.
    // SQLite leaves the type undefined once a reader has converted the column, so ask for it
    // first.
    switch (sqlite3_column_type(_handle, column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_TEXT:
        return 1;
    case SQLITE_INTEGER:
        return 2;
    case SQLITE_FLOAT:
        return 3;
    case SQLITE_BLOB:
        return 4;
    default:
        return 5;
    }
}

boost::optional<velmora::u8string> base_statement_t::value2(int column) const
{
    if (!readable(_handle, !!_done, column))
        return boost::none;
    const unsigned char* p = sqlite3_column_text(_handle, column);
    if (!p)
        return boost::none;
    // Counted after the text call, which may convert the value to UTF-8 and so change its length.
    int n = sqlite3_column_bytes(_handle, column);
    return velmora::u8string(std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)));
}

velmora::u8string base_statement_t::value(int column, const velmora::u8string& fallback) const
{
    boost::optional<velmora::u8string> v = value2(column);
    return v ? *v : fallback;
}

int base_statement_t::value_count() const { return _handle ? sqlite3_column_count(_handle) : 0; }

}  // namespace database
