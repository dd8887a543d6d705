// database::base_statement_t: one compiled SQL statement, bound and stepped
// once when it is made, then read column by column.
//
// Reading a result: the statement comes back with its first row current or
// already finished. While done() is empty, read the columns and call step().
// For INSERT, UPDATE and DELETE, *done() is the number of rows changed.
//
// Thread-safety: a statement belongs to one thread at a time. Each step takes
// its connection's lock (see database_connection.h), so the change count and
// the inserted row id it records are its own, never another thread's, and a
// step waits while another thread has a transaction open.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "utility/database_value.h"
#include "velmora/u8string.h"

struct sqlite3_stmt;

namespace database {

class base_connection_t;

class base_statement_t : boost::noncopyable {
public:
    // Compiles the first statement of `sql` (text after it is ignored), binds
    // `values` to the parameters 1, 2, ... and steps once. Throws
    // database_error: "error <code> compiling database statement '<sql>'"
    // (also logged, see database::setLog), "error in bind" (a value beyond the
    // last placeholder: code 25), "error stepping database statement".
    // A busy database is waited for until it is free, or, when the connection
    // has a busy timeout, until that has passed; then it throws:
    // database_transaction_error (code 5) when `in_transaction` is set or the
    // calling thread has a transaction open, else database_error.
    base_statement_t(boost::shared_ptr<base_connection_t> connection, const velmora::u8string& sql,
                     const std::vector<value_t>& values, bool in_transaction);
    // Finalizes the statement, then lets go of the connection.
    ~base_statement_t();

    // To the next row or to the finish; read done() afterwards. Throws as the constructor.
    void step();
    // Empty while a row is current; else the connection's change count taken
    // right after the first finishing step.
    boost::optional<int> done() const { return _done; }
    // The row id that the connection had inserted last when this statement
    // finished (its own insert, for an INSERT that changed a row); 0 before.
    long long last_insert_rowid() const { return _rowid; }

    // Runs the compiled statement again with new values, as if made anew:
    // reset, bind, step once. Saves compiling on a hot path.
    void rerun(const std::vector<value_t>& values);

    // Column readers: 0-based column of the current row.
    int value_as_int(int column) const;
    long long value_as_int64(int column) const;
    std::size_t value_as_size_t(int column) const;
    std::time_t value_as_time_t(int column) const;
    recordid_t value_as_recordid_t(int column) const;
    double value_as_double(int column) const;
    // SQLite's own bytes: valid until the next step, rerun or the statement's
    // end; null for SQL NULL or no bytes. Prefer value_blob for anything kept.
    const void* value_as_blob(int column) const;
    // An owned copy of the column's bytes (empty for SQL NULL or no bytes).
    std::string value_blob(int column) const;
    int value_bytes(int column) const;
    // True whenever the column has no bytes: SQL NULL, empty text, empty blob,
    // and every column when no row is current.
    bool value_is_null(int column) const;
    // 0 SQL NULL, 1 text, 2 integer, 3 floating point, 4 blob, 5 anything else.
    int value_type(int column) const;
    // The column as text: empty for SQL NULL or no current row; an empty text
    // is an empty string, not an empty result. Ill-formed UTF-8 throws
    // velmora::unicode::conversion_error.
    boost::optional<velmora::u8string> value2(int column) const;
    // value2's text, or `fallback` when value2 is empty.
    velmora::u8string value(int column, const velmora::u8string& fallback = velmora::u8string()) const;
    // The number of result columns (also when no row is current).
    int value_count() const;

    sqlite3_stmt* raw() const { return _handle; }

private:
    void _bind(const std::vector<value_t>& values);

    boost::shared_ptr<base_connection_t> _connection;
    sqlite3_stmt* _handle = nullptr;
    std::string _sql;  // the text, under which the compiled statement is kept again
    bool _in_transaction;
    boost::optional<int> _done;
    long long _rowid = 0;
};

}  // namespace database
