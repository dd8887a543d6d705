// database::base_table_t: one table of a connection and its SQL builders.
// Callers give columns, conditions, assignments and orders as constant SQL
// fragments with "?" placeholders ("key==?", "value=?") and pass all data as
// values; the table's name is always written quoted (database::quote_name).
// Every builder returns its statement already stepped once (see
// database_statement.h for reading it).
// Thread-safety: a table holds no mutable state; one table serves all threads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "utility/database_connection.h"
#include "utility/database_statement.h"
#include "utility/database_value.h"
#include "velmora/anystring.h"

namespace database {

class base_table_t {
public:
    using values_t = std::vector<value_t>;

    // Made by base_connection_t::create_table and open_table.
    base_table_t(boost::shared_ptr<base_connection_t> connection, std::string name);
    ~base_table_t();

    const std::string& name() const { return _name; }
    const boost::shared_ptr<base_connection_t>& connection() const { return _connection; }
    sqlite3* raw() const;
    long long last_insert_rowid();
    statement_ptr query(const velmora::anystring_t& sql, const values_t& values = {});

    // SELECT columns FROM name [WHERE condition]
    statement_ptr select(const velmora::anystring_t& columns, const velmora::anystring_t& condition,
                         const values_t& values = {});
    statement_ptr select(const velmora::anystring_t& columns, const velmora::anystring_t& condition,
                         const value_t& v1);
    statement_ptr select(const velmora::anystring_t& columns, const velmora::anystring_t& condition,
                         const value_t& v1, const value_t& v2);
    // SELECT DISTINCT columns FROM name [WHERE condition]
    statement_ptr select_distinct(const velmora::anystring_t& columns, const velmora::anystring_t& condition,
                                  const values_t& values = {});
    statement_ptr select_distinct(const velmora::anystring_t& columns, const velmora::anystring_t& condition,
                                  const value_t& v1);
    // SELECT columns FROM name [WHERE condition] [ORDER BY order] [LIMIT limit] [OFFSET offset]
    // (a limit or offset of 0 is left out; an offset without a limit does not compile).
    statement_ptr select_ordered(const velmora::anystring_t& columns, const velmora::anystring_t& condition,
                                 const velmora::anystring_t& order, long long limit, long long offset,
                                 const values_t& values = {});
    // INSERT INTO name [(columns)] VALUES (valuelist)
    statement_ptr insert(const velmora::anystring_t& columns, const velmora::anystring_t& valuelist,
                         const values_t& values = {});
    statement_ptr insert(const velmora::anystring_t& columns, const velmora::anystring_t& valuelist,
                         const value_t& v1);
    statement_ptr insert(const velmora::anystring_t& columns, const velmora::anystring_t& valuelist,
                         const value_t& v1, const value_t& v2);
    statement_ptr insert(const velmora::anystring_t& columns, const velmora::anystring_t& valuelist,
                         const value_t& v1, const value_t& v2, const value_t& v3);
    // INSERT INTO name [(columns)] VALUES (valuelist) ON CONFLICT (target) DO UPDATE SET assignments
    // (an upsert: one statement, so a concurrent first store cannot race;
    // "excluded.col" names the value that was to be inserted).
    statement_ptr upsert(const velmora::anystring_t& columns, const velmora::anystring_t& valuelist,
                         const velmora::anystring_t& target, const velmora::anystring_t& assignments,
                         const values_t& values = {});
    // UPDATE name SET assignments [WHERE condition]
    statement_ptr update(const velmora::anystring_t& assignments, const velmora::anystring_t& condition,
                         const values_t& values = {});
    statement_ptr update(const velmora::anystring_t& assignments, const velmora::anystring_t& condition,
                         const value_t& v1);
    statement_ptr update(const velmora::anystring_t& assignments, const velmora::anystring_t& condition,
                         const value_t& v1, const value_t& v2);
    // DELETE FROM name WHERE condition (the WHERE is always written: an empty
    // condition does not compile; eraseAll removes every row).
    statement_ptr erase(const velmora::anystring_t& condition, const values_t& values = {});
    statement_ptr erase(const velmora::anystring_t& condition, const value_t& v1);
    statement_ptr erase(const velmora::anystring_t& condition, const value_t& v1, const value_t& v2);
    statement_ptr erase(const velmora::anystring_t& condition, const value_t& v1, const value_t& v2,
                        const value_t& v3);
    // DELETE FROM name
    statement_ptr eraseAll();
    // SELECT count(*) FROM name [WHERE condition]: the number of matching rows.
    std::size_t count(const velmora::anystring_t& condition, const values_t& values = {});
    std::size_t count(const velmora::anystring_t& condition, const value_t& v1);
    std::size_t count(const velmora::anystring_t& condition, const value_t& v1, const value_t& v2);

    // CREATE INDEX index_name ON name (columns), both names quoted.
    void create_index(const std::string& index_name, const velmora::anystring_t& columns);

private:
    boost::shared_ptr<base_connection_t> _connection;
    std::string _name;
};

}  // namespace database
