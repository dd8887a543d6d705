/*
 * Remembers which rows this connection writes, so that a caller holding a mark can ask what
 * changed since. SQLite's update hook appends numbered entries to a bounded journal while
 * statements step; a mark pairs the next entry number with two version counters read from the
 * database. A question is answered only while both counters still match and the journal reaches
 * back to the mark; otherwise the result is none or false, meaning unknown. Journaling has to be
 * on before a mark is taken, and _lock is taken before _journal_lock.
 */
#include <sqlite3.h>

#include <algorithm>

#include "utility/database_connection.h"
#include "utility/database_statement.h"

namespace database {

// SQLite calls this from inside sqlite3_step, so it must not run statements on the connection; it
// touches only the journal, under the journal's own lock.
void base_connection_t::_noted(void* self, int, const char* db, const char* table, long long row)
{
    auto* connection = static_cast<base_connection_t*>(self);
    // AUTOINCREMENT's own bookkeeping is no row anyone reads.
    if (!db || !table || std::string_view(db) != "main" || std::string_view(table) == "sqlite_sequence")
        return;
    std::lock_guard<std::mutex> lock(connection->_journal_lock);
    if (connection->_journal_capacity == 0)
        return;
    // A table's number is the count of names known before it. Names stay when the journal is
    // cleared, so a number is not given twice.
    auto named = connection->_journal_tables.find(std::string_view(table));
    if (named == connection->_journal_tables.end())
        named = connection->_journal_tables
                    .emplace(table, static_cast<std::uint32_t>(connection->_journal_tables.size()))
                    .first;
    connection->_journal.push_back({connection->_journal_next++, named->second, row});
    // With capacity 2 and entries 5, 6, 7, entry 5 goes and the floor becomes 6: a mark at 6 can
    // still be answered, one at 5 cannot.
    while (connection->_journal.size() > connection->_journal_capacity) {
        connection->_journal_floor = connection->_journal.front().sequence + 1;
        connection->_journal.pop_front();
    }
}

void base_connection_t::journal_changes(std::size_t capacity)
{
    std::lock_guard<std::recursive_mutex> steps(_lock);
    {
        std::lock_guard<std::mutex> lock(_journal_lock);
        _journal_capacity = capacity;
        _journal.clear();
        // Nothing before now is known: no older mark can be answered, even
        // one with nothing written after it.
        _journal_floor = ++_journal_next;
    }
    // Outside the journal lock, because this call takes the handle's mutex, which a stepping
    // thread already holds when the hook asks for the journal lock.
    sqlite3_update_hook(_handle, capacity > 0 ? &base_connection_t::_noted : nullptr, this);
}

bool base_connection_t::_versions(long long& data, long long& schema)
{
    // data_version moves when another connection commits; schema_version
    // when a table or index is made, altered or dropped, which the hook
    // does not see row by row.
    try {
        statement_ptr st = query("PRAGMA data_version");
        if (st->done())
            return false;
        data = st->value_as_int64(0);
        st = query("PRAGMA schema_version");
        if (st->done())
            return false;
        schema = st->value_as_int64(0);
        return true;
    } catch (const std::exception&) {
        // A failed read counts as unknown, so callers give no answer instead of an error.
        return false;
    }
}

change_mark_t base_connection_t::change_mark()
{
    change_mark_t mark;
    std::lock_guard<std::recursive_mutex> steps(_lock);
    {
        std::lock_guard<std::mutex> lock(_journal_lock);
        if (_journal_capacity == 0)
            return mark;
        // The number the next noted write will get, so an entry equal to the mark came after it.
        mark.sequence = _journal_next;
    }
    long long data = -1, schema = -1;
    if (_versions(data, schema)) {
        mark.data_version = data;
        mark.schema_version = schema;
    }
    return mark;
}

bool base_connection_t::_answerable(const change_mark_t& since, std::unique_lock<std::mutex>& journal)
{
    if (!since.valid())
        return false;
    long long data = -1, schema = -1;
    if (!_versions(data, schema) || data != since.data_version || schema != since.schema_version)
        return false;
    // The lock is handed to the caller, which keeps the journal still while it reads on from this
    // check.
    journal = std::unique_lock<std::mutex>(_journal_lock);
    return _journal_capacity > 0 && since.sequence >= _journal_floor;
}

boost::optional<std::vector<long long>> base_connection_t::changed_rows(const change_mark_t& since,
                                                                         const std::string& table)
{
    auto rows = changed_rows(since, std::vector<std::string>{table});
    if (!rows)
        return boost::none;
    return std::move(rows->front());
}

boost::optional<std::vector<std::vector<long long>>> base_connection_t::changed_rows(
    const change_mark_t& since, const std::vector<std::string>& tables)
{
    std::lock_guard<std::recursive_mutex> steps(_lock);
    std::unique_lock<std::mutex> journal;
    if (!_answerable(since, journal))
        return boost::none;
    // Sequence numbers ascend along the journal: the ones after the mark
    // are its tail.
    const auto from = std::partition_point(_journal.begin(), _journal.end(),
                                           [&](const noted_t& n) { return n.sequence < since.sequence; });
    std::vector<std::vector<long long>> out(tables.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const auto named = _journal_tables.find(std::string_view(tables[i]));
        // No noted write has named this table, so its list stays empty, which differs from none.
        if (named == _journal_tables.end())
            continue;
        std::vector<long long>& rows = out[i];
        for (auto at = from; at != _journal.end(); ++at)
            if (at->table == named->second)
                rows.push_back(at->row);
        // A row written several times is listed once, in rowid order: 7, 3, 7 becomes 3, 7.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    }
    return out;
}

bool base_connection_t::unchanged_since(const change_mark_t& since)
{
    std::lock_guard<std::recursive_mutex> steps(_lock);
    std::unique_lock<std::mutex> journal;
    // The check comes first because it takes the lock under which _journal_next is read. A noted
    // write to any table makes this false.
    return _answerable(since, journal) && _journal_next == since.sequence;
}

}  // namespace database
