/*
 * Wraps the caller's SQL fragments in complete statements for one table and runs them over the
 * connection that the table shares. The overloads taking one to three single values pack them into
 * a values_t and call the vector form, and every statement finally goes through query() to the
 * connection. Fragments are pasted in unchanged; only table and index names are quoted here.
 * Values are matched to placeholders by position, so their order must follow the finished text.
 */
#include "utility/database_table.h"

#include <utility>

namespace database {

namespace {
// Gives a reference rather than a copy, so the builders use it only within an expression, while
// their argument is still alive.
const std::string& text(const velmora::anystring_t& s) { return (*s).native(); }
}  // namespace

// Nothing is run here: the table is neither looked up nor created. Holding a share of the
// connection keeps it alive for as long as the table object exists.
base_table_t::base_table_t(boost::shared_ptr<base_connection_t> connection, std::string name)
    : _connection(std::move(connection)), _name(std::move(name))
{
}

base_table_t::~base_table_t() = default;

sqlite3* base_table_t::raw() const { return _connection->raw(); }

// Asked of the connection, not of this table, so read it before anything else inserts over the
// same connection.
long long base_table_t::last_insert_rowid() { return _connection->last_insert_rowid(); }

statement_ptr base_table_t::query(const velmora::anystring_t& sql, const values_t& values)
{
    return _connection->query(sql, values);
}

statement_ptr base_table_t::select(const velmora::anystring_t& columns, const velmora::anystring_t& condition,
                                   const values_t& values)
{
    std::string sql = "SELECT " + text(columns) + " FROM " + quote_name(_name);
    // An empty condition must drop the keyword too, since a bare WHERE is a syntax error; every
    // row is then selected. With columns "value" and condition "key==?" the text is SELECT value
    // FROM, the quoted name, then WHERE key==?, and takes one value.
    if (!text(condition).empty())
        sql += " WHERE " + text(condition);
    return query(sql, values);
}

statement_ptr base_table_t::select(const velmora::anystring_t& columns, const velmora::anystring_t& condition,
                                   const value_t& v1)
{
    // Building the values_t explicitly picks the vector overload; passing v1 on as it is would
    // call this same overload again.
    return select(columns, condition, values_t{v1});
}

statement_ptr base_table_t::select(const velmora::anystring_t& columns, const velmora::anystring_t& condition,
                                   const value_t& v1, const value_t& v2)
{
    return select(columns, condition, values_t{v1, v2});
}

statement_ptr base_table_t::select_distinct(const velmora::anystring_t& columns,
                                            const velmora::anystring_t& condition, const values_t& values)
{
    std::string sql = "SELECT DISTINCT " + text(columns) + " FROM " + quote_name(_name);
    if (!text(condition).empty())
        sql += " WHERE " + text(condition);
    return query(sql, values);
}

statement_ptr base_table_t::select_distinct(const velmora::anystring_t& columns,
                                            const velmora::anystring_t& condition, const value_t& v1)
{
    return select_distinct(columns, condition, values_t{v1});
}

statement_ptr base_table_t::select_ordered(const velmora::anystring_t& columns, const velmora::anystring_t& condition,
                                           const velmora::anystring_t& order, long long limit, long long offset,
                                           const values_t& values)
{
    // SQL fixes the order of the clauses: WHERE, ORDER BY, LIMIT, OFFSET. The appends below must
    // keep it.
    std::string sql = "SELECT " + text(columns) + " FROM " + quote_name(_name);
    if (!text(condition).empty())
        sql += " WHERE " + text(condition);
    if (!text(order).empty())
        sql += " ORDER BY " + text(order);
    // Only 0 means absent. A negative limit is written out, and SQLite reads it as no limit, so
    // limit -1 with offset 20 appends " LIMIT -1 OFFSET 20" and returns everything after the first
    // 20 rows. Both numbers are written as digits, so they use up no placeholder.
    if (limit != 0)
        sql += " LIMIT " + std::to_string(limit);
    if (offset != 0)
        sql += " OFFSET " + std::to_string(offset);
    return query(sql, values);
}

statement_ptr base_table_t::insert(const velmora::anystring_t& columns, const velmora::anystring_t& valuelist,
                                   const values_t& values)
{
    std::string sql = "INSERT INTO " + quote_name(_name);
    // Without a column list, SQLite expects valuelist to supply a value for each column in the
    // table's own order.
    if (!text(columns).empty())
        sql += " (" + text(columns) + ")";
    sql += " VALUES (" + text(valuelist) + ")";
    return query(sql, values);
}

statement_ptr base_table_t::insert(const velmora::anystring_t& columns, const velmora::anystring_t& valuelist,
                                   const value_t& v1)
{
    return insert(columns, valuelist, values_t{v1});
}

statement_ptr base_table_t::insert(const velmora::anystring_t& columns, const velmora::anystring_t& valuelist,
                                   const value_t& v1, const value_t& v2)
{
    return insert(columns, valuelist, values_t{v1, v2});
}

statement_ptr base_table_t::insert(const velmora::anystring_t& columns, const velmora::anystring_t& valuelist,
                                   const value_t& v1, const value_t& v2, const value_t& v3)
{
    return insert(columns, valuelist, values_t{v1, v2, v3});
}

statement_ptr base_table_t::upsert(const velmora::anystring_t& columns, const velmora::anystring_t& valuelist,
                                   const velmora::anystring_t& target, const velmora::anystring_t& assignments,
                                   const values_t& values)
{
    std::string sql = "INSERT INTO " + quote_name(_name);
    if (!text(columns).empty())
        sql += " (" + text(columns) + ")";
    // Placeholders in valuelist come before those in assignments, so the values must be given in
    // that order. SQLite accepts the target only if it matches a primary key or unique constraint
    // of the table.
    sql += " VALUES (" + text(valuelist) + ") ON CONFLICT (" + text(target) + ") DO UPDATE SET " + text(assignments);
    return query(sql, values);
}

statement_ptr base_table_t::update(const velmora::anystring_t& assignments, const velmora::anystring_t& condition,
                                   const values_t& values)
{
    // The assignments' values come first, then the condition's: "value=?" with "key==?" takes the
    // new value and then the key.
    std::string sql = "UPDATE " + quote_name(_name) + " SET " + text(assignments);
    // Without a condition, every row is updated.
    if (!text(condition).empty())
        sql += " WHERE " + text(condition);
    return query(sql, values);
}

statement_ptr base_table_t::update(const velmora::anystring_t& assignments, const velmora::anystring_t& condition,
                                   const value_t& v1)
{
    return update(assignments, condition, values_t{v1});
}

statement_ptr base_table_t::update(const velmora::anystring_t& assignments, const velmora::anystring_t& condition,
                                   const value_t& v1, const value_t& v2)
{
    return update(assignments, condition, values_t{v1, v2});
}

statement_ptr base_table_t::erase(const velmora::anystring_t& condition, const values_t& values)
{
    return query("DELETE FROM " + quote_name(_name) + " WHERE " + text(condition), values);
}

statement_ptr base_table_t::erase(const velmora::anystring_t& condition, const value_t& v1)
{
    return erase(condition, values_t{v1});
}

statement_ptr base_table_t::erase(const velmora::anystring_t& condition, const value_t& v1, const value_t& v2)
{
    return erase(condition, values_t{v1, v2});
}

statement_ptr base_table_t::erase(const velmora::anystring_t& condition, const value_t& v1, const value_t& v2,
                                  const value_t& v3)
{
    return erase(condition, values_t{v1, v2, v3});
}

statement_ptr base_table_t::eraseAll() { return query("DELETE FROM " + quote_name(_name)); }

std::size_t base_table_t::count(const velmora::anystring_t& condition, const values_t& values)
{
    // count(*) without grouping yields exactly one row, holding 0 when nothing matches, so column
    // 0 can be read at once from the already stepped statement.
    return select("count(*)", condition, values)->value_as_size_t(0);
}

std::size_t base_table_t::count(const velmora::anystring_t& condition, const value_t& v1)
{
    return count(condition, values_t{v1});
}

std::size_t base_table_t::count(const velmora::anystring_t& condition, const value_t& v1, const value_t& v2)
{
    return count(condition, values_t{v1, v2});
}

void base_table_t::create_index(const std::string& index_name, const velmora::anystring_t& columns)
{
    // The returned statement can be dropped because it was already stepped, which is what creates
    // the index. There is no IF NOT EXISTS, so SQLite refuses a name that is already taken.
    query("CREATE INDEX " + quote_name(index_name) + " ON " + quote_name(_name) + " (" + text(columns) + ")");
}

}  // namespace database
