/*
 * Keeps named values, a queue of changes, items, tags and alerts in SQLite tables, one group of
 * methods to each kind of table. A table type takes its table handle in init, which has to run
 * before its other calls, and from then on turns each call into short SQL statements on that
 * handle. JSON goes into blob columns through detail::toblob and comes back through
 * detail::decode, which reports damaged bytes so that the caller can choose between logging and
 * throwing. Item rows hold a server copy, an optional local override and a small summary side by
 * side. Tag names and their counts live in one table and the item-to-tag rows in another, and
 * callers keep the two in step.
 */
#include "localdb_tables.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string_view>

#include "globals.h"
#include "localdb.h"
#include "utility/database.h"
#include "velmora/json_binary.h"
#include "velmora/log.h"
#include "velmora/unicode.h"
#include "zuzedozav/block.h"
#include "zuzedozav/quickinfo.h"
#include "zuzedozav/type.h"

namespace localdb {

namespace schema {
// uuid is UNIQUE because the upsert in addOrUpdate names it as the conflict target, and SQLite
// accepts only a column with a unique constraint or index there. The json column may be NULL in a
// row that was first stored as an override only.
const char* const blocks =
    "[index] INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT UNIQUE, modified INTEGER, [type] INTEGER, "
    "flagged INTEGER, visible INTEGER, json BLOB, override BLOB, quick BLOB";
// AUTOINCREMENT keeps SQLite from giving a deleted row's number to a new one. That matters here
// because getTags deletes unused tags: a number still held elsewhere can then never come to mean
// another tag.
const char* const tagIds = "[index] INTEGER PRIMARY KEY AUTOINCREMENT, tag TEXT UNIQUE, [count] INTEGER";
// No column is unique, so adding the same item, tag and notebook twice leaves two rows. Reads that
// must not repeat an item have to ask for distinct values.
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
// excluded is SQLite's name for the row that could not be inserted, so a clash on the name
// replaces the old value with the new one.
const char* const kvAssign = "value=excluded.value";

table_ptr _openOrCreate(connection_ptr& connection, const std::string& name, const char* columns,
                        bool* created = nullptr) {
    return connection->open_or_create_table(name, columns, created);
}

// One statement: a first store of a name cannot clash with another thread's.
bool _store(table_ptr const& table, const std::string& name, const database::value_t& value) {
    // The name is bound first and the value second, matching kvColumns. The result is true
    // whenever the call returns; it does not say whether the name was new.
    table->upsert(kvColumns, kvValues, kvTarget, kvAssign, {database::value_t(name), value});
    return true;
}

// Also returns true when no row had the name, so removing an absent name counts as success.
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

// A missing row and a NULL value both come back as none. An empty string that was stored is a
// value and is returned as such.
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

// Storing none deletes the row, so that a later read gives none again. Zero is an ordinary value
// and is kept.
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

// A null data pointer is treated like none and removes the row, whatever the size says. The other
// two storing overloads end up here, so the rule holds for them too.
bool binarytable_t::operator()(const std::string& name, const boost::optional<bytes_t>& value) {
    if (!value || !value->first) return _remove(table, name);
    return _store(table, name, database::value_t(database::value_t::blob_t(value->first, value->second)));
}

bool binarytable_t::operator()(const std::string& name, void const* data, unsigned long size) {
    return (*this)(name, boost::optional<bytes_t>(bytes_t(data, size)));
}

// Only NoValue removes the row. A JSON null is a value, is written in binary form and is kept.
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

// Gives NoValue both for an absent name and for bytes that cannot be decoded; in the second case
// tojson logs a warning with the name in it. A caller that must tell the two apart has to read the
// raw bytes instead.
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
    // table_info gives one row per column with the column's name in field 1. A table just created
    // from the schema already has sent, so the ALTER below runs only for an older table; running
    // it twice would fail on the duplicate column.
    for (auto st = connection->query("PRAGMA table_info(" + database::quote_name(name) + ")"); !st->done();
         st->step())
        marked = marked || st->value(1).string() == "sent";
    if (!marked) connection->query("ALTER TABLE " + database::quote_name(name) + " ADD COLUMN sent INTEGER");
}

// Returns the new row's key, or 0 if nothing was inserted. Keys made by AUTOINCREMENT start at 1,
// so 0 is free to mean failure.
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

// Puts the text under a key the caller chooses, creating the row if it is gone. Only value is
// assigned on a clash, so a sent time already on the row stays as it was.
bool changetable_t::operator()(unsigned long long key, const velmora::anystring_t& text) {
    table->upsert("key, value", "?,?", "key", "value=excluded.value", {database::value_t(key), database::value_t(*text)});
    return true;
}

bool changetable_t::operator()(unsigned long long key, boost::none_t) {
    table->erase("key==?", database::value_t(key));
    return true;
}

// False means that no row has this key, for example because the change was taken off the queue in
// the meantime.
bool changetable_t::sent(unsigned long long key, long long when) {
    auto st = table->update("sent=?", "key==?", {database::value_t(when), database::value_t(key)});
    return st->done() && *st->done() > 0;
}

// None covers two cases: the row does not exist, or it exists and its sent column is still NULL.
boost::optional<long long> changetable_t::sent(unsigned long long key) {
    auto st = table->select("sent", "key==?", database::value_t(key));
    if (st->done() || st->value_is_null(0)) return boost::none;
    return st->value_as_int64(0);
}

// The smallest key is the oldest change still queued, since automatic keys only grow. With keys 4,
// 7 and 9 left the result is 4; an empty queue gives 0. The row is not removed, so repeated calls
// return the same key until it is erased.
unsigned long long changetable_t::next() {
    auto st = table->select_ordered("key", "", "key", 1, 0);
    if (st->done()) return 0;
    return static_cast<unsigned long long>(st->value_as_int64(0));
}

// --- the item, tag and alert tables: opened and created here ---

void blocktable_t::init(connection_ptr& connection, const std::string& name) {
    bool created = false;
    table = _openOrCreate(connection, name, schema::blocks, &created);
    // Indexes are made only together with the table, as create_index is not asked to tolerate one
    // that exists. An index added here later would not reach tables already on disk;
    // indexStartupReads shows the form that does.
    if (created) {
        table->create_index("uuidIdx-" + name, "uuid");
        table->create_index("typeIdx-" + name, "[type]");
    }
}

// Both are partial indexes and hold only the rows that match their WHERE. SQLite uses such an
// index only when the query's own condition implies that WHERE, so these conditions must stay in
// step with "override NOTNULL" in the override queries and "visible!=0" in typeClause and
// getTypes. IF NOT EXISTS lets this run on every start.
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

// Turns stored bytes back into JSON and never logs. Null or empty input is simply no value and
// leaves problem empty; ill-formed text or a stream that fails gives NoValue with problem filled
// in. Callers therefore have to test problem, not the result, to see whether the data was damaged.
// The wording continues a sentence the caller begins, such as "stored value x is cut short".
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

// The forgiving reader: damage is logged under the name given in what and then looks like an
// absent value. getData uses decode directly because it must not pass damage off as absence.
velmora::json_t tojson(void const* data, unsigned long size, const std::string& what) {
    std::string problem;
    velmora::json_t value = decode(data, size, problem);
    if (!problem.empty()) mainlog.warning << "stored value " << what << " " << problem << ": read as absent" << std::endl;
    return value;
}

}  // namespace detail

// --- the item and tag tables ---
//
// Override modes of a row: 0 writes the server copy (json) and keeps a local
// override copy, 1 writes the override copy, 2 writes the server copy and
// drops the override; reads with 1 prefer the override. Any other value is 0.

namespace {

using zuzedozav::uuid_t;

constexpr unsigned long everything = zuzedozav::type::everything;
constexpr unsigned long flaggedType = zuzedozav::type::gui_flagged;

database::value_t _text(const uuid_t& id) { return database::value_t(id.value()); }

// A column's stored bytes, valid until the statement steps; empty for NULL.
std::string_view _bytes(const database::statement_ptr& st, int column) {
    // The blob pointer is fetched before its length, the order SQLite documents, since asking for
    // the blob may convert the column and change its byte count.
    const auto* data = static_cast<const char*>(st->value_as_blob(column));
    return data ? std::string_view(data, static_cast<std::size_t>(st->value_bytes(column))) : std::string_view();
}

// Expects the identifier in column 0 and runs the statement to its end.
std::vector<uuid_t> _uuids(const database::statement_ptr& st) {
    std::vector<uuid_t> out;
    for (; !st->done(); st->step()) out.emplace_back(st->value(0).string());
    return out;
}

}  // namespace

// Builds a JSON array of strings for json_each, keeping the input order because readQuickInfo maps
// positions back to it. Identifiers a and b give ["a","b"], and an empty list gives []. Quotes,
// backslashes and control characters are escaped, so an odd identifier cannot break the array for
// the others.
std::string detail::jsonList(const std::vector<uuid_t>& uuids) {
    std::string list = "[";
    for (const uuid_t& id : uuids) {
        // The list starts as a single bracket, so a length above 1 means an element is already
        // there and a comma is due.
        if (list.size() > 1) list += ',';
        list += '"';
        for (const char c : id.value()) {
            if (c == '"' || c == '\\') {
                list += '\\';
                list += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                list += escaped;
            } else {
                list += c;
            }
        }
        list += '"';
    }
    list += ']';
    return list;
}

// Returns the WHERE text and appends to values only when that text has a placeholder. The two
// special types test a column of their own and bind nothing, so text and values must be passed on
// together.
std::string detail::typeClause(unsigned long type, std::vector<database::value_t>& values) {
    if (type == everything) return "visible!=0";
    if (type == flaggedType) return "flagged!=0";
    values.emplace_back(static_cast<long long>(type));
    return "[type]==?";
}

// --- blocktable_t ---

unsigned long blocktable_t::addOrUpdate(const uuid_t& uuid, unsigned long type, long long modified, bool flagged,
                                        const velmora::json_t& json, int mode, bool absent) {
    velmora::json_t quick = velmora::json::Null;
    if (!json.isNull()) quick = zuzedozav::quickinfo_t::fromFull(zuzedozav::block_t(json, false)).toQuick();
    std::string jsonBlob = detail::toblob(json);
    std::string quickBlob = detail::toblob(quick);
    database::value_t jb(database::value_t::blob_t(jsonBlob.data(), jsonBlob.size()));
    database::value_t qb(database::value_t::blob_t(quickBlob.data(), quickBlob.size()));
    // Visibility is worked out when the row is written and then stored. Should the rule in
    // isListed change, existing rows keep their old flag until they are written again.
    int visible = zuzedozav::type::isListed(static_cast<unsigned>(type)) ? 1 : 0;
    // Values are bound by position, so they must follow the placeholders in set: these four, then
    // the blobs of the chosen mode, then the uuid for the WHERE. Mode 0 binds seven values in all
    // and mode 2 binds eight, the extra one being the NULL that clears override.
    std::vector<database::value_t> values{static_cast<long long>(type), modified, flagged ? 1 : 0, visible};
    std::string set = "[type]=?, modified=?, flagged=?, visible=?, ";
    if (mode == 1) {
        set += "quick=?, override=?";
        values.insert(values.end(), {qb, jb});
    } else if (mode == 2) {
        set += "json=?, quick=?, override=?";
        values.insert(values.end(), {jb, qb, database::value_t()});
    } else {
        set += "json=?, quick=?";
        values.insert(values.end(), {jb, qb});
    }
    // For a new row the JSON goes into one column only. In mode 1 that is override, leaving json
    // NULL until a server copy arrives; in the other modes override starts out NULL.
    std::string columns = std::string("uuid, type, modified, flagged, visible, ") + (mode == 1 ? "override" : "json") +
                          ", quick";
    if (absent) {
        // An upsert, not a plain insert: should a row be there after all, it
        // is updated rather than the store failing. (A conflicting upsert
        // uses up a row number, so rows known to exist are updated instead.)
        std::string assign = "[type]=excluded.[type], modified=excluded.modified, flagged=excluded.flagged, "
                             "visible=excluded.visible, ";
        if (mode == 1) assign += "quick=excluded.quick, override=excluded.override";
        else if (mode == 2) assign += "json=excluded.json, quick=excluded.quick, override=NULL";
        else assign += "json=excluded.json, quick=excluded.quick";
        auto st = table->upsert(columns, "?,?,?,?,?,?,?", "uuid", assign,
                                {_text(uuid), static_cast<long long>(type), modified, flagged ? 1 : 0, visible, jb, qb});
        return st->done() && *st->done() > 0 ? jsonBlob.size() : 0;
    }
    values.push_back(_text(uuid));
    auto st = table->update(set, "uuid==?", values);
    if (st->done() && *st->done() > 0) return jsonBlob.size();
    st = table->insert(columns, "?,?,?,?,?,?,?",
                       {_text(uuid), static_cast<long long>(type), modified, flagged ? 1 : 0, visible, jb, qb});
    return st->done() && *st->done() > 0 ? jsonBlob.size() : 0;
}

// A missing row gives Null and type 0, while a row whose chosen column is empty gives NoValue with
// its type set; found tells the cases apart without looking at the JSON. Damaged bytes throw
// unreadable_error, whose last argument is true when the local copy is the bad one. The type is
// written out before decoding, so it is set even when this throws.
velmora::json_t blocktable_t::getData(const uuid_t& uuid, unsigned long* type, int mode, bool* found) {
    auto st = table->select(mode == 1 ? "json, type, override" : "json, type", "uuid==?", _text(uuid));
    if (found) *found = !st->done();
    if (st->done()) {
        if (type) *type = 0;
        return velmora::json::Null;
    }
    // Keeps the low 32 bits, so a type stored as a negative number comes back as its unsigned
    // value: -1 becomes 4294967295.
    if (type) *type = static_cast<unsigned long>(st->value_as_int64(1) & 0xffffffffll);
    // Column 2 is selected only in mode 1, so the mode has to be tested before the column is
    // touched. Without an override the read falls back to the server copy.
    int column = (mode == 1 && !st->value_is_null(2)) ? 2 : 0;
    std::string problem;
    velmora::json_t json = detail::decode(st->value_as_blob(column), st->value_bytes(column), problem);
    if (!problem.empty())
        throw unreadable_error("stored " + std::string(column == 2 ? "local" : "server") + " copy of item " +
                                   uuid.value() + " " + problem,
                               column == 2);
    return json;
}

// Mode 2 keeps the row and only sets override to NULL; the other modes delete the whole row, both
// copies included. False means no row had this uuid.
bool blocktable_t::erase(const uuid_t& uuid, int mode) {
    auto st = mode == 2 ? table->update("override=?", "uuid==?", database::value_t(), _text(uuid))
                        : table->erase("uuid==?", _text(uuid));
    return st->done() && *st->done() > 0;
}

// Replaces the json column alone. Type, modified, flagged, visible, quick and a local override
// stay as they are, and a missing row is not created.
bool blocktable_t::setServerCopy(const uuid_t& uuid, const velmora::json_t& json) {
    const std::string blob = detail::toblob(json);
    auto st = table->update("json=?", "uuid==?",
                            database::value_t(database::value_t::blob_t(blob.data(), blob.size())), _text(uuid));
    return st->done() && *st->done() > 0;
}

bool blocktable_t::hasOverride(const uuid_t& uuid) {
    return !table->select("uuid", "uuid==? AND override NOTNULL", _text(uuid))->done();
}

std::vector<uuid_t> blocktable_t::getItemsWithOverrides() { return _uuids(table->select("uuid", "override NOTNULL")); }

std::vector<uuid_t> blocktable_t::getItems(unsigned long type) {
    std::vector<database::value_t> values;
    std::string where = detail::typeClause(type, values);
    return _uuids(table->select("uuid", where, values));
}

unsigned long blocktable_t::getTypeCounts(unsigned long type) {
    std::vector<database::value_t> values;
    std::string where = detail::typeClause(type, values);
    return table->count(where, values);
}

std::vector<unsigned long> blocktable_t::getTypes() {
    std::vector<unsigned long> out;
    for (auto st = table->select_distinct("[type]", "visible!=0"); !st->done(); st->step())
        out.push_back(static_cast<unsigned long>(st->value_as_int64(0) & 0xffffffffll));
    return out;
}

// An aggregate over an empty table still yields one row, holding NULL, so done() does not reveal
// that the table is empty.
long long blocktable_t::getLastModified() {
    auto st = table->select("max(modified)", "");
    return st->done() ? 0 : st->value_as_int64(0);
}

// 0 stands for an unknown item and cannot be told from a stored time of 0.
long long blocktable_t::getLastModified(const uuid_t& uuid) {
    auto st = table->select("modified", "uuid==?", _text(uuid));
    return st->done() ? 0 : st->value_as_int64(0);
}

bool blocktable_t::updateLastModified(const uuid_t& uuid, long long modified) {
    auto st = table->update("modified=?", "uuid==?", modified, _text(uuid));
    return st->done() && *st->done() > 0;
}

bool blocktable_t::updateLastModified(unsigned long index, long long modified) {
    auto st = table->update("modified=?", "[index]==?", modified, static_cast<long long>(index));
    return st->done() && *st->done() > 0;
}

// Automatic row numbers start at 1, so 0 means the item is not there. uuid() goes the other way
// and returns a default uuid_t for an unknown number.
unsigned long blocktable_t::index(const uuid_t& uuid) {
    auto st = table->select("[index]", "uuid==?", _text(uuid));
    return st->done() ? 0 : static_cast<unsigned long>(st->value_as_int64(0));
}

uuid_t blocktable_t::uuid(unsigned long index) {
    auto st = table->select("uuid", "[index]==?", static_cast<long long>(index));
    return st->done() ? uuid_t() : uuid_t(st->value(0).string());
}

// A summary is treated as expendable: undecodable bytes are logged and give NoValue, while a
// missing row or an exception gives Null. Nothing derived from std::exception leaves this method.
velmora::json_t blocktable_t::getQuickInfo(const uuid_t& uuid) {
    try {
        auto st = table->select("quick", "uuid==?", _text(uuid));
        if (st->done()) return velmora::json::Null;
        return detail::tojson(st->value_as_blob(0), st->value_bytes(0), "summary " + uuid.value());
    } catch (const std::exception& e) {
        mainlog.error << "summary of " << uuid.value() << " unreadable: " << e.what() << std::endl;
        return velmora::json::Null;
    }
}

// Calls row once for each stored item, with its position in uuids and the raw summary bytes.
// Identifiers without a row get no call, and one listed twice gets a call for each position. Rows
// may come in any order, so row must go by the index. False means reading stopped on an exception,
// possibly after some calls; an exception thrown by row itself is caught here too.
bool blocktable_t::readQuickInfo(const std::vector<uuid_t>& uuids,
                                 const std::function<void(std::size_t, std::string_view)>& row) {
    if (uuids.empty()) return true;
    // One statement for any count: the identifiers go in as one bound JSON
    // array (no statement of thousands of placeholders to compile), and each
    // row comes back with its position in that array.
    const std::string list = detail::jsonList(uuids);
    try {
        const std::string sql = "SELECT j.key, b.quick FROM json_each(?) AS j JOIN " +
                                database::quote_name(table->name()) + " AS b ON b.uuid = j.value";
        for (auto st = table->query(sql, {database::value_t(list)}); !st->done(); st->step()) {
            const long long index = st->value_as_int64(0);
            if (index < 0 || static_cast<std::size_t>(index) >= uuids.size()) continue;
            // The view points into the statement's current row, so row must decode or copy the
            // bytes before it returns.
            row(static_cast<std::size_t>(index), _bytes(st, 1));
        }
        return true;
    } catch (const std::exception& e) {
        mainlog.error << "summaries unreadable: " << e.what() << std::endl;
        return false;
    }
}

// The result has one entry per identifier, in the same order. Entries start as Null and keep that
// value for items not found, and for those not reached when the read fails.
std::vector<velmora::json_t> blocktable_t::getQuickInfo(const std::vector<uuid_t>& uuids) {
    std::vector<velmora::json_t> out(uuids.size(), velmora::json_t(velmora::json::Null));
    readQuickInfo(uuids, [&](std::size_t i, std::string_view bytes) { out[i] = database_t::decodeQuickInfo(bytes, uuids[i]); });
    return out;
}

// --- tagtable_t ---

unsigned long tagtable_t::tagId(const velmora::u8string& name, int change) {
    // A plain look-up of a known name needs no write.
    auto st = tagIdsTable->select("[index], [count]", "tag==?", database::value_t(name));
    if (!st->done() && change == 0) return static_cast<unsigned long>(st->value_as_int64(0));
    // The look-up and the insertion or count change are one unit: no other
    // thread's store, look-up or clean-up comes between them (inside a
    // caller's transaction they are one already).
    const auto& connection = tagIdsTable->connection();
    // A transaction is opened only when the caller has none. The row is then read again, because
    // the count from the first read may be out of date by the time the transaction begins.
    std::optional<database::transaction_t> tx;
    if (!connection->in_transaction()) {
        st.reset();
        tx.emplace(connection);
        st = tagIdsTable->select("[index], [count]", "tag==?", database::value_t(name));
    }
    unsigned long result = 0;
    if (st->done()) {
        st.reset();
        auto ins = tagIdsTable->insert("tag, [count]", "?,?", database::value_t(name), std::max(0, change));
        result = static_cast<unsigned long>(ins->last_insert_rowid());
    } else {
        long long index = st->value_as_int64(0);
        long long count = st->value_as_int64(1);
        // The values are copied out first, since letting the statement go ends access to its row;
        // the table is then written with no read still open on it.
        st.reset();
        // The count never drops below zero: with count 2, a change of -3 stores 0. A change that
        // leaves the count as it was causes no write.
        long long next = std::max(0ll, count + change);
        if (next != count) tagIdsTable->update("[count]=?", "[index]==?", next, index);
        result = static_cast<unsigned long>(index);
    }
    if (tx) tx->commit();
    return result;
}

velmora::u8string tagtable_t::tagName(unsigned long tag) {
    auto st = tagIdsTable->select("tag", "[index]==?", static_cast<long long>(tag));
    return st->done() ? velmora::u8string() : st->value(0);
}

void tagtable_t::add(const uuid_t& item, unsigned long tag, const uuid_t& notebook) {
    tagsTable->insert("uuid, tag, notebook", "?,?,?", _text(item), static_cast<long long>(tag), _text(notebook));
}

// A tag given without a notebook is stored under uuid_t::all(), and the matching erase removes
// just that row. Rows for particular notebooks are separate and have to be added and erased on
// their own.
void tagtable_t::add(const uuid_t& item, unsigned long tag) { add(item, tag, uuid_t::all()); }

void tagtable_t::add(const uuid_t& item, const std::vector<std::pair<unsigned long, std::string>>& rows) {
    // One statement per 64 rows: a handful of statement texts, each compiled once.
    constexpr std::size_t cPerStatement = 64;
    std::vector<database::value_t> values;
    for (std::size_t first = 0; first < rows.size(); first += cPerStatement) {
        const std::size_t end = std::min(rows.size(), first + cPerStatement);
        std::string list;
        values.clear();
        for (std::size_t i = first; i < end; ++i) {
            // The text supplies only the inner brackets, as insert puts the outer pair around it:
            // two rows give "?,?,?),(?,?,?". For 130 rows the batches are 64, 64 and 2, and a full
            // batch binds 192 values.
            list += i == first ? "?,?,?" : "),(?,?,?";
            values.push_back(_text(item));
            values.emplace_back(static_cast<long long>(rows[i].first));
            values.emplace_back(rows[i].second);
        }
        tagsTable->insert("uuid, tag, notebook", list, values);
    }
}

void tagtable_t::erase(const uuid_t& item, unsigned long tag, const uuid_t& notebook) {
    tagsTable->erase("uuid==? AND tag==? AND notebook==?", _text(item), static_cast<long long>(tag), _text(notebook));
}

void tagtable_t::erase(const uuid_t& item, unsigned long tag) { erase(item, tag, uuid_t::all()); }

void tagtable_t::erase(const uuid_t& item, const uuid_t& notebook) {
    tagsTable->erase("uuid==? AND notebook==?", _text(item), _text(notebook));
}

// Removes the item's rows in all notebooks. The counts in the tag name table are not touched here;
// they change only through tagId.
void tagtable_t::erase(const uuid_t& item) { tagsTable->erase("uuid==?", _text(item)); }

void tagtable_t::eraseNotebook(const uuid_t& notebook) { tagsTable->erase("notebook==?", _text(notebook)); }

std::vector<uuid_t> tagtable_t::getTaggedItems(unsigned long tag, const uuid_t& notebook) {
    return _uuids(tagsTable->select("uuid", "tag==? AND notebook==?", static_cast<long long>(tag), _text(notebook)));
}

// The same item can carry the tag under several notebooks, so distinct keeps it from being listed
// more than once.
std::vector<uuid_t> tagtable_t::getTaggedItems(unsigned long tag) {
    return _uuids(tagsTable->select_distinct("uuid", "tag==?", static_cast<long long>(tag)));
}

// For all notebooks the answer is the running count kept by tagId, so it is only as right as the
// changes callers passed in. For one notebook the rows themselves are counted.
unsigned long tagtable_t::getTagCounts(unsigned long tag, const uuid_t& notebook) {
    if (notebook.isAll()) {
        auto st = tagIdsTable->select("[count]", "[index]==?", static_cast<long long>(tag));
        return st->done() ? 0 : static_cast<unsigned long>(std::max(0ll, st->value_as_int64(0)));
    }
    return tagsTable->count("tag==? AND notebook==?", static_cast<long long>(tag), _text(notebook));
}

// Asked for all notebooks, this also cleans up: tags with count 0 are left out of the result and
// deleted. Asked for one notebook, it only reads.
std::vector<unsigned long> tagtable_t::getTags(const uuid_t& notebook) {
    std::vector<unsigned long> out;
    if (notebook.isAll()) {
        // Unused tags are gathered first and deleted after the loop, so that no row is removed
        // from the table while the select is still walking it.
        std::vector<long long> unused;
        for (auto st = tagIdsTable->select("[index], [count]", ""); !st->done(); st->step()) {
            if (st->value_as_int64(1) != 0) out.push_back(static_cast<unsigned long>(st->value_as_int64(0)));
            else unused.push_back(st->value_as_int64(0));
        }
        if (unused.empty()) return out;
        // Counted again as each row goes: a store on another thread may have
        // given the tag an item since it was read.
        const auto& connection = tagIdsTable->connection();
        std::optional<database::transaction_t> tx;
        if (!connection->in_transaction()) tx.emplace(connection);
        for (long long i : unused) tagIdsTable->erase("[index]==? AND [count]==0", i);
        if (tx) tx->commit();
        return out;
    }
    for (auto st = tagsTable->select_distinct("tag", "notebook==?", _text(notebook)); !st->done(); st->step())
        out.push_back(static_cast<unsigned long>(st->value_as_int64(0)));
    return out;
}

// --- activealerttable_t ---

namespace {

// Columns are read by position, so withIsNew must match the select: key, uuid, isnew, message when
// true, and key, uuid, message when false, where every row is known to be new. The key travels in
// the returned uuid_t, which lets remove and markAsSeen hit that one alert.
std::vector<uuid_t> _alerts(const database::statement_ptr& st, bool withIsNew) {
    std::vector<uuid_t> out;
    for (; !st->done(); st->step()) {
        if (withIsNew)
            out.emplace_back(st->value(1).string(), st->value_as_int64(0), st->value_as_int(2) != 0, st->value(3));
        else
            out.emplace_back(st->value(1).string(), st->value_as_int64(0), true, st->value(2));
    }
    return out;
}

}  // namespace

// The message is taken from the item's local copy now and stored with the alert, so later edits to
// the item do not alter it. An item that cannot be found gives an empty message. Returns the new
// alert's key.
long long activealerttable_t::addNew(const uuid_t& item) {
    zuzedozav::block_t block(item, zuzedozav::override::local);
    velmora::u8string message = block.isNull() ? velmora::u8string() : block.alarmMessage();
    auto st = table->insert("uuid, isnew, message", "?,1,?", database::value_t(item.value()), database::value_t(message));
    return st->last_insert_rowid();
}

// With a key just that alert goes; without one, all alerts of the item go, as an item may have
// several.
void activealerttable_t::remove(const uuid_t& alert) {
    if (alert.alertKey != 0) table->erase("key==?", alert.alertKey);
    else table->erase("uuid==?", database::value_t(alert.value()));
}

void activealerttable_t::remove(const std::vector<uuid_t>& alerts) {
    for (const auto& a : alerts) remove(a);
}

void activealerttable_t::remove() { table->eraseAll(); }

// Marks all alerts, one by key, or all those of an item, in that order of precedence. The update
// does not filter on isnew, so the result tells whether an alert matched, not whether it had been
// new.
bool activealerttable_t::markAsSeen(const uuid_t& alert) {
    database::statement_ptr st;
    if (alert.isAll()) st = table->update("isnew=0", "");
    else if (alert.alertKey != 0) st = table->update("isnew=0", "key==?", alert.alertKey);
    else st = table->update("isnew=0", "uuid==?", database::value_t(alert.value()));
    return st->done() && *st->done() > 0;
}

bool activealerttable_t::markAsSeen(const std::vector<uuid_t>& alerts) {
    bool any = false;
    // The call stands before the ||; the other way round, the first success would keep the
    // remaining alerts from being marked.
    for (const auto& a : alerts) any = markAsSeen(a) || any;
    return any;
}

bool activealerttable_t::markAsSeen() { return markAsSeen(uuid_t::all()); }

// Sorted by key, which is the order in which the alerts were added.
std::vector<uuid_t> activealerttable_t::listAll() {
    return _alerts(table->select_ordered("key, uuid, isnew, message", "", "key", 0, 0), true);
}

std::vector<uuid_t> activealerttable_t::listNew() {
    return _alerts(table->select_ordered("key, uuid, message", "isnew!=0", "key", 0, 0), false);
}

unsigned long activealerttable_t::countAll() { return table->count(""); }
unsigned long activealerttable_t::countNew() { return table->count("isnew!=0"); }

}  // namespace localdb
