#include "localdb_tables.h"

#include <sstream>

#include "globals.h"
#include "utility/database.h"
#include "velmora/json_binary.h"
#include "velmora/log.h"
#include "velmora/unicode.h"

namespace localdb {

namespace schema {
const char* const blocks =
    "[index] INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT UNIQUE, modified INTEGER, [type] INTEGER, "
    "flagged INTEGER, visible INTEGER, json BLOB, override BLOB, quick BLOB";
const char* const tagIds = "[index] INTEGER PRIMARY KEY AUTOINCREMENT, tag TEXT UNIQUE, [count] INTEGER";
const char* const tags = "uuid TEXT, tag INTEGER, notebook TEXT";
const char* const keyText = "name TEXT PRIMARY KEY, value TEXT";
const char* const keyNumber = "name TEXT PRIMARY KEY, value INTEGER";
const char* const keyBlob = "name TEXT PRIMARY KEY, value BLOB";
const char* const activeAlerts = "key INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT, isnew INTEGER, message TEXT";
// sent: the service's time when the row last went out unanswered; NULL while
// it has not (see database_t::markChangeSent).
const char* const changeQueue = "key INTEGER PRIMARY KEY AUTOINCREMENT, value TEXT, sent INTEGER";
const char* const changeRefusals = "key INTEGER PRIMARY KEY, count INTEGER, status INTEGER";
const char* const setAside =
    "key INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT, uuid TEXT, value TEXT, status INTEGER, reason TEXT, "
    "time INTEGER";
}  // namespace schema

namespace {

// The statements of the key-value tables; the name column is the key.
const char* const byName = "name==?";
const char* const kvColumns = "name, value";
const char* const kvValues = "?,?";
const char* const kvTarget = "name";
const char* const kvAssign = "value=excluded.value";

table_ptr _openOrCreate(connection_ptr& connection, const std::string& name, const char* columns,
                        bool* created = nullptr) {
    return connection->open_or_create_table(name, columns, created);
}

// One statement: a first store of a name cannot clash with another thread's.
bool _store(table_ptr const& table, const std::string& name, const database::value_t& value) {
    table->upsert(kvColumns, kvValues, kvTarget, kvAssign, {database::value_t(name), value});
    return true;
}

bool _remove(table_ptr const& table, const std::string& name) {
    table->erase(byName, database::value_t(name));
    return true;
}

// The statement stands on the name's row, or is done when there is none.
database::statement_ptr _read(table_ptr const& table, const std::string& name) {
    return table->select("value", byName, database::value_t(name));
}

}  // namespace

// --- stringtable_t ---

void stringtable_t::init(connection_ptr& connection, const std::string& name) {
    table = _openOrCreate(connection, name, schema::keyText);
}

bool stringtable_t::operator()(const std::string& name, const velmora::anystring_t& value) {
    return _store(table, name, database::value_t(*value));
}

bool stringtable_t::operator()(const std::string& name, boost::none_t) { return _remove(table, name); }

boost::optional<velmora::u8string> stringtable_t::operator()(const std::string& name) {
    auto st = _read(table, name);
    if (st->done() || st->value_is_null(0)) return boost::none;
    return st->value(0);
}

std::vector<std::pair<velmora::u8string, velmora::u8string>> stringtable_t::all() {
    std::vector<std::pair<velmora::u8string, velmora::u8string>> rows;
    for (auto st = table->select(kvColumns, ""); !st->done(); st->step()) rows.emplace_back(st->value(0), st->value(1));
    return rows;
}

// --- numerictable_t ---

void numerictable_t::init(connection_ptr& connection, const std::string& name) {
    table = _openOrCreate(connection, name, schema::keyNumber);
}

bool numerictable_t::operator()(const std::string& name, const boost::optional<long long>& value) {
    if (!value) return _remove(table, name);
    return _store(table, name, database::value_t(*value));
}

boost::optional<long long> numerictable_t::operator()(const std::string& name) {
    auto st = _read(table, name);
    if (st->done() || st->value_is_null(0)) return boost::none;
    return st->value_as_int64(0);
}

// --- binarytable_t ---

void binarytable_t::init(connection_ptr& connection, const std::string& name) {
    table = _openOrCreate(connection, name, schema::keyBlob);
}

bool binarytable_t::operator()(const std::string& name, const boost::optional<bytes_t>& value) {
    if (!value || !value->first) return _remove(table, name);
    return _store(table, name, database::value_t(database::value_t::blob_t(value->first, value->second)));
}

bool binarytable_t::operator()(const std::string& name, void const* data, unsigned long size) {
    return (*this)(name, boost::optional<bytes_t>(bytes_t(data, size)));
}

bool binarytable_t::operator()(const std::string& name, const velmora::json_t& value) {
    if (value.isNoValue()) return _remove(table, name);
    std::string bytes = detail::toblob(value);
    return (*this)(name, bytes.data(), bytes.size());
}

boost::optional<std::string> binarytable_t::operator()(const std::string& name) {
    auto st = _read(table, name);
    if (st->done() || st->value_is_null(0)) return boost::none;
    return st->value_blob(0);
}

velmora::json_t binarytable_t::json(const std::string& name) {
    boost::optional<std::string> bytes = (*this)(name);
    if (!bytes) return velmora::json::NoValue;
    return detail::tojson(bytes->data(), bytes->size(), name);
}

// --- changetable_t ---

void changetable_t::init(connection_ptr& connection, const std::string& name) {
    table = _openOrCreate(connection, name, schema::changeQueue);
    // A queue made before rows were marked in flight takes the column; its
    // rows read as never sent.
    bool marked = false;
    for (auto st = connection->query("PRAGMA table_info(" + database::quote_name(name) + ")"); !st->done();
         st->step())
        marked = marked || st->value(1).string() == "sent";
    if (!marked) connection->query("ALTER TABLE " + database::quote_name(name) + " ADD COLUMN sent INTEGER");
}

long long changetable_t::operator()(const velmora::anystring_t& text) {
    auto st = table->insert("value", "?", database::value_t(*text));
    // The statement's own row id, not the connection's latest.
    return st->done() && *st->done() > 0 ? st->last_insert_rowid() : 0;
}

boost::optional<velmora::u8string> changetable_t::operator()(unsigned long long key) {
    auto st = table->select("value", "key==?", database::value_t(key));
    if (st->done() || st->value_is_null(0)) return boost::none;
    return st->value(0);
}

bool changetable_t::operator()(unsigned long long key, const velmora::anystring_t& text) {
    table->upsert("key, value", "?,?", "key", "value=excluded.value", {database::value_t(key), database::value_t(*text)});
    return true;
}

bool changetable_t::operator()(unsigned long long key, boost::none_t) {
    table->erase("key==?", database::value_t(key));
    return true;
}

bool changetable_t::sent(unsigned long long key, long long when) {
    auto st = table->update("sent=?", "key==?", {database::value_t(when), database::value_t(key)});
    return st->done() && *st->done() > 0;
}

boost::optional<long long> changetable_t::sent(unsigned long long key) {
    auto st = table->select("sent", "key==?", database::value_t(key));
    if (st->done() || st->value_is_null(0)) return boost::none;
    return st->value_as_int64(0);
}

unsigned long long changetable_t::next() {
    auto st = table->select_ordered("key", "", "key", 1, 0);
    if (st->done()) return 0;
    return static_cast<unsigned long long>(st->value_as_int64(0));
}

// --- the item, tag and alert tables: opened and created here ---

void blocktable_t::init(connection_ptr& connection, const std::string& name) {
    bool created = false;
    table = _openOrCreate(connection, name, schema::blocks, &created);
    if (created) {
        table->create_index("uuidIdx-" + name, "uuid");
        table->create_index("typeIdx-" + name, "[type]");
    }
}

void blocktable_t::indexStartupReads(connection_ptr& connection, const std::string& name) {
    connection->query("CREATE INDEX IF NOT EXISTS " + database::quote_name("overrideIdx-" + name) + " ON " +
                      database::quote_name(name) + " (uuid) WHERE override NOTNULL");
    connection->query("CREATE INDEX IF NOT EXISTS " + database::quote_name("visibleIdx-" + name) + " ON " +
                      database::quote_name(name) + " (visible) WHERE visible!=0");
}

void tagtable_t::init(connection_ptr& connection, const std::string& tagIdsName, const std::string& tagsName) {
    tagIdsTable = _openOrCreate(connection, tagIdsName, schema::tagIds);
    bool created = false;
    tagsTable = _openOrCreate(connection, tagsName, schema::tags, &created);
    if (created) {
        tagsTable->create_index("tagUuidIdx", "uuid");
        tagsTable->create_index("tagNotebookIdx", "notebook, tag");
    }
}

void activealerttable_t::init(connection_ptr& connection, const std::string& name) {
    table = _openOrCreate(connection, name, schema::activeAlerts);
}

// --- stored JSON ---

namespace detail {

std::string toblob(const velmora::json_t& value) {
    std::ostringstream os;
    os << value.binary();
    return os.str();
}

velmora::json_t decode(void const* data, unsigned long size, std::string& problem) {
    problem.clear();
    if (!data || size == 0) return velmora::json::NoValue;
    std::istringstream is(std::string(static_cast<const char*>(data), size));
    velmora::json_t value = velmora::json::NoValue;
    try {
        is >> value.binary();
    } catch (const velmora::unicode::conversion_error&) {
        problem = "holds ill-formed text";
        return velmora::json::NoValue;
    }
    // Cut short or no value at all: nothing half-read is handed out.
    if (is.fail()) {
        problem = "is cut short or unreadable (" + std::to_string(size) + " bytes)";
        return velmora::json::NoValue;
    }
    return value;
}

velmora::json_t tojson(void const* data, unsigned long size, const std::string& what) {
    std::string problem;
    velmora::json_t value = decode(data, size, problem);
    if (!problem.empty()) mainlog.warning << "stored value " << what << " " << problem << ": read as absent" << std::endl;
    return value;
}

}  // namespace detail
}  // namespace localdb
