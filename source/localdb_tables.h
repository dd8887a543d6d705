// The table objects of the profile's local database: each holds the SQL table
// (or two) of one kind and gives typed access to its rows.
//   stringtable_t   name -> text           ("stringsettings", "parentobjects")
//   numerictable_t  name -> 64-bit integer ("numericsettings", "pendingalerts")
//   binarytable_t   name -> bytes or JSON  ("binarysettings")
//   changetable_t   the change queue: key -> change record text ("changequeue")
//   blocktable_t, tagtable_t, activealerttable_t: the item, tag and alert
//   tables.
// A table object is empty until init() binds it; init opens the named table
// on the connection and creates it, with its column text, when it is absent.
//
// Key-value rows: a name is present with a value or absent. A stored NULL, an
// empty text and an empty blob all read as absent; a number always reads as
// present. A store is one statement (insert, or update on a name clash), so
// two threads may store the same new name at once.
//
// Thread-safety: every operation is one SQL statement (two for the tag
// tables' set-up) on the shared connection, whose lock serialises them; a
// table object holds no other state, so one object serves every thread.
// Bytes and texts handed out are owned copies.
#pragma once

#include <concepts>
#include <functional>
#include <string_view>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/none.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "velmora/anystring.h"
#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/uuid.h"

namespace database {
class base_connection_t;
class base_table_t;
class value_t;
}  // namespace database

namespace localdb {

using connection_ptr = boost::shared_ptr<database::base_connection_t>;
using table_ptr = boost::shared_ptr<database::base_table_t>;

namespace schema {
// The column texts of the CREATE TABLE statements.
extern const char* const blocks;
extern const char* const tagIds;
extern const char* const tags;
extern const char* const keyText;     // stringsettings, parentobjects
extern const char* const keyNumber;   // numericsettings, pendingalerts
extern const char* const keyBlob;     // binarysettings
extern const char* const setAside;    // setaside
extern const char* const activeAlerts;
extern const char* const changeQueue;
extern const char* const changeRefusals;  // changerefusals
}  // namespace schema

class stringtable_t {
public:
    void init(connection_ptr& connection, const std::string& name);

    // Stores the text under the name; true unless it throws.
    bool operator()(const std::string& name, const velmora::anystring_t& value);
    // Removes the name (true, whether or not it was there).
    bool operator()(const std::string& name, boost::none_t);
    // With a value stores it, with none removes the name. (A template, so
    // that a plain text picks the overload above.)
    template <class optional_t>
        requires std::same_as<optional_t, boost::optional<velmora::u8string>>
    bool operator()(const std::string& name, const optional_t& value) {
        return value ? (*this)(name, velmora::anystring_t(*value)) : (*this)(name, boost::none);
    }
    // The stored text, or nothing. Ill-formed stored text throws the text
    // layer's conversion error.
    boost::optional<velmora::u8string> operator()(const std::string& name);
    // Every (name, value) pair; NULL reads as the empty text.
    std::vector<std::pair<velmora::u8string, velmora::u8string>> all();

    table_ptr table;
};

class numerictable_t {
public:
    void init(connection_ptr& connection, const std::string& name);

    // Stores the number, or removes the name when the value is empty.
    bool operator()(const std::string& name, const boost::optional<long long>& value);
    boost::optional<long long> operator()(const std::string& name);

    table_ptr table;
};

class binarytable_t {
public:
    using bytes_t = std::pair<void const*, unsigned long>;

    void init(connection_ptr& connection, const std::string& name);

    // Stores the bytes (SQLite copies them); an empty optional or a null
    // start removes the name.
    bool operator()(const std::string& name, const boost::optional<bytes_t>& value);
    bool operator()(const std::string& name, void const* data, unsigned long size);
    // Stores the value's binary JSON form; NoValue removes the name.
    bool operator()(const std::string& name, const velmora::json_t& value);
    // An owned copy of the stored bytes, or nothing.
    boost::optional<std::string> operator()(const std::string& name);
    // The stored value decoded; NoValue when absent, cut short or unreadable
    // (the latter two logged).
    velmora::json_t json(const std::string& name);
    // Reads hand out copies and keep no statement open, so there is nothing
    // to release; kept for the callers that release before dropping tables.
    void reset() {}

    table_ptr table;
};

class changetable_t {
public:
    void init(connection_ptr& connection, const std::string& name);

    // Appends a record; its key, 0 when no row was inserted.
    long long operator()(const velmora::anystring_t& text);
    // The record's text; nothing when absent, empty or NULL.
    boost::optional<velmora::u8string> operator()(unsigned long long key);
    // Replaces the record's text, or inserts a record with exactly that key.
    bool operator()(unsigned long long key, const velmora::anystring_t& text);
    // Erases the record (true, whether or not it was there).
    bool operator()(unsigned long long key, boost::none_t);
    // Marks the record as sent at `when`; false when there is no such record.
    bool sent(unsigned long long key, long long when);
    // The mark of the record, nothing when it was never sent unanswered.
    boost::optional<long long> sent(unsigned long long key);
    // The key of the oldest record, 0 when the queue is empty.
    unsigned long long next();

    table_ptr table;
};

class blocktable_t {
public:
    // Also makes the uuid and type indexes when it creates the table.
    void init(connection_ptr& connection, const std::string& name);
    // The items table's indexes of the rows with a local copy and of the
    // visible rows, made when missing (a file made before they existed gets
    // them at its next start): every start looks the first up and counts the
    // second for the home window, which is otherwise a scan of every item's
    // row.
    void indexStartupReads(connection_ptr& connection, const std::string& name);

    // The item's row in the copy `mode` names (see localdb_tables.cpp); type
    // codes and pseudo codes as unsigned numbers. Reads throw the SQLite
    // layer's errors: a failed read is not an absent item. getData throws
    // unreadable_error for a copy that does not decode, after setting *type.
    // `absent` says a read inside the caller's transaction found no row: the
    // row is then inserted in one statement instead of an update first.
    // getData sets *found to whether the row exists, whatever it holds.
    unsigned long addOrUpdate(const zuzedozav::uuid_t& uuid, unsigned long type, long long modified, bool flagged,
                              const velmora::json_t& json, int mode, bool absent = false);
    velmora::json_t getData(const zuzedozav::uuid_t& uuid, unsigned long* type, int mode, bool* found = nullptr);
    bool erase(const zuzedozav::uuid_t& uuid, int mode);
    // Writes the server copy alone; the summary and the rest follow the
    // local override copy. False when the item has no row.
    bool setServerCopy(const zuzedozav::uuid_t& uuid, const velmora::json_t& json);
    bool hasOverride(const zuzedozav::uuid_t& uuid);
    std::vector<zuzedozav::uuid_t> getItemsWithOverrides();
    std::vector<zuzedozav::uuid_t> getItems(unsigned long type);
    unsigned long getTypeCounts(unsigned long type);
    std::vector<unsigned long> getTypes();
    long long getLastModified();
    long long getLastModified(const zuzedozav::uuid_t& uuid);
    bool updateLastModified(const zuzedozav::uuid_t& uuid, long long modified);
    bool updateLastModified(unsigned long index, long long modified);
    unsigned long index(const zuzedozav::uuid_t& uuid);
    zuzedozav::uuid_t uuid(unsigned long index);
    // Null when absent.
    velmora::json_t getQuickInfo(const zuzedozav::uuid_t& uuid);
    std::vector<velmora::json_t> getQuickInfo(const std::vector<zuzedozav::uuid_t>& uuids);
    // The same summaries as their stored bytes: `row` gets each present
    // item's position in `uuids` and bytes, valid for the call only. False
    // when the read fails (logged).
    bool readQuickInfo(const std::vector<zuzedozav::uuid_t>& uuids,
                       const std::function<void(std::size_t, std::string_view)>& row);

    table_ptr table;
};

class tagtable_t {
public:
    // "tags" gets its two indexes when it is created; "tagIds" none.
    void init(connection_ptr& connection, const std::string& tagIdsName, const std::string& tagsName);

    // The tag's number, made when absent; its count moves by `change`, never below 0.
    unsigned long tagId(const velmora::u8string& name, int change);
    velmora::u8string tagName(unsigned long tag);
    // Rows (item, tag, notebook); the all-items rows have the empty notebook text.
    void add(const zuzedozav::uuid_t& item, unsigned long tag, const zuzedozav::uuid_t& notebook);
    void add(const zuzedozav::uuid_t& item, unsigned long tag);
    // The rows (tag, notebook text; the empty text for all items) of one
    // item, in their order, with as few statements as their count needs.
    void add(const zuzedozav::uuid_t& item, const std::vector<std::pair<unsigned long, std::string>>& rows);
    void erase(const zuzedozav::uuid_t& item, unsigned long tag, const zuzedozav::uuid_t& notebook);
    void erase(const zuzedozav::uuid_t& item, unsigned long tag);
    void erase(const zuzedozav::uuid_t& item, const zuzedozav::uuid_t& notebook);
    void erase(const zuzedozav::uuid_t& item);
    void eraseNotebook(const zuzedozav::uuid_t& notebook);
    std::vector<zuzedozav::uuid_t> getTaggedItems(unsigned long tag, const zuzedozav::uuid_t& notebook);
    std::vector<zuzedozav::uuid_t> getTaggedItems(unsigned long tag);
    unsigned long getTagCounts(unsigned long tag, const zuzedozav::uuid_t& notebook);
    // For all items also forgets the names no item carries any more.
    std::vector<unsigned long> getTags(const zuzedozav::uuid_t& notebook);

    table_ptr tagIdsTable;
    table_ptr tagsTable;
};

class activealerttable_t {
public:
    void init(connection_ptr& connection, const std::string& name);

    // The new alert's key; the message is the item's alarm message now.
    long long addNew(const zuzedozav::uuid_t& item);
    // One alert when the identifier carries an alert key, else all of the item.
    void remove(const zuzedozav::uuid_t& alert);
    void remove(const std::vector<zuzedozav::uuid_t>& alerts);
    void remove();
    bool markAsSeen(const zuzedozav::uuid_t& alert);
    bool markAsSeen(const std::vector<zuzedozav::uuid_t>& alerts);
    bool markAsSeen();
    // Oldest first.
    std::vector<zuzedozav::uuid_t> listAll();
    std::vector<zuzedozav::uuid_t> listNew();
    unsigned long countAll();
    unsigned long countNew();

    table_ptr table;
};

namespace detail {
// The binary JSON form of a value.
std::string toblob(const velmora::json_t& value);
// The value read back from such bytes: NoValue for null or no data, and for
// bytes that hold no value, are cut short or hold ill-formed text (logged,
// naming `what`). Bytes after the first value are ignored.
velmora::json_t tojson(void const* data, unsigned long size, const std::string& what);
// The same without a log line: `problem` says what is wrong with bytes that
// do not decode, and is empty otherwise.
velmora::json_t decode(void const* data, unsigned long size, std::string& problem);
// The identifiers' value texts as a JSON array, bound as one value for
// json_each.
std::string jsonList(const std::vector<zuzedozav::uuid_t>& uuids);
// The where-clause of a type or pseudo type on the items table; its value,
// if any, appended to `values`.
std::string typeClause(unsigned long type, std::vector<database::value_t>& values);
}  // namespace detail

// A stored copy of an item whose bytes do not decode (a damaged row), as
// opposed to a failure of SQLite: the item store takes it for absent.
class unreadable_error : public std::runtime_error {
public:
    unreadable_error(const std::string& what, bool inOverride) : std::runtime_error(what), inOverride(inOverride) {}
    // The local override copy is the unreadable one (else the server copy).
    bool inOverride;
};

}  // namespace localdb
