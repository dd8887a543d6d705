// The item store: the item table "blocks" and the notebook tables, the tag
// tables, the parent links and their upkeep on every store and erasure (the
// table objects themselves, and what a row's override modes are:
// localdb_tables.cpp).
#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <boost/filesystem/operations.hpp>
#include <sqlite3.h>

#include "globals.h"
#include "localdb.h"
#include "localdb_downloads.h"
#include "signals.h"
#include "utility/database.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/quickinfo.h"
#include "zuzedozav/type.h"

namespace localdb {

namespace {

using zuzedozav::uuid_t;
using texts_t = std::vector<std::string>;

const char* const notebookPrefix = "notebook-";
constexpr unsigned long everything = zuzedozav::type::everything;
// Tries of an erase that finds a notebook's table in use (about 2 s).
constexpr int cLockedAttempts = 400;
constexpr unsigned long alertsType = zuzedozav::type::gui_alerts;

database::value_t _text(const uuid_t& id) { return database::value_t(id.value()); }

// A column's stored bytes, valid until the statement steps; empty for NULL.
std::string_view _bytes(const database::statement_ptr& st, int column) {
    const auto* data = static_cast<const char*>(st->value_as_blob(column));
    return data ? std::string_view(data, static_cast<std::size_t>(st->value_bytes(column))) : std::string_view();
}

// "?,?,?" for the values, each appended to `values`.
template <class Values, class Bind>
std::string _placeholders(const Values& list, std::vector<database::value_t>& values, Bind bind) {
    std::string out;
    for (const auto& v : list) {
        out += out.empty() ? "?" : ",?";
        values.emplace_back(bind(v));
    }
    return out;
}

void _addStrings(texts_t& list, const velmora::json_t& json) {
    if (json.isNull()) return;
    if (!json.isArray()) {
        list.push_back(json.asString().string());
        return;
    }
    for (const auto& e : json) list.push_back(e.asString().string());
}

// Sorted set operations over the old and new lists; a new item (empty old
// list) adds its list as it is.
void _compareLists(texts_t oldList, texts_t newList, texts_t& added, texts_t& removed, texts_t& kept) {
    if (oldList.empty()) {
        added.insert(added.end(), newList.begin(), newList.end());
        return;
    }
    std::sort(oldList.begin(), oldList.end());
    std::sort(newList.begin(), newList.end());
    kept.clear();
    std::set_intersection(oldList.begin(), oldList.end(), newList.begin(), newList.end(), std::back_inserter(kept));
    std::set_difference(oldList.begin(), oldList.end(), kept.begin(), kept.end(), std::back_inserter(removed));
    std::set_difference(newList.begin(), newList.end(), kept.begin(), kept.end(), std::back_inserter(added));
}

// The notebooks of an item: canonical identifier texts only (anything else
// would become part of a table name); the unfiled notebook when none is left.
texts_t _notebooks(const zuzedozav::block_t& block) {
    texts_t list;
    if (block.isNull()) return list;
    texts_t raw;
    _addStrings(raw, block.workbooks());
    for (auto& n : raw) {
        // Listed twice is filed once: a second copy would make a later store
        // that drops it take the item out of a notebook it is still in.
        if (uuid_t::isCanonicalText(n)) {
            if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
        }
        else mainlog.warning << "item " << block.uuid().value() << ": notebook id skipped, not an identifier: "
                             << velmora::u8string(n).string().substr(0, 64) << std::endl;
    }
    if (list.empty()) list.push_back(zuzedozav::constants::unfiledUuid);
    return list;
}

texts_t _tags(const zuzedozav::block_t& block) {
    texts_t list;
    if (!block.isNull()) _addStrings(list, block.tags());
    return list;
}

// Each attachment once: an attachment the item lists twice and then once is
// kept, and must keep its link and its cached file.
texts_t _attachments(const zuzedozav::block_t& block) {
    texts_t list;
    if (block.isNull()) return list;
    for (const auto& a : block.getAttachments()) {
        if (!a) continue;
        std::string id = a->uuid().value();
        if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(std::move(id));
    }
    return list;
}

}  // namespace

// --- the database's item operations ---

void database_t::_reportUnreadable(const uuid_t& uuid, const std::string& what) {
    {
        std::lock_guard<std::mutex> lock(unreadableLock);
        if (!unreadableReported.insert(uuid.value()).second) return;
    }
    mainlog.error << what << ": taken as absent until the item is stored again" << std::endl;
}

zuzedozav::block_t database_t::getData(const uuid_t& uuid, unsigned long* type, zuzedozav::override::type_t mode) {
    try {
        return zuzedozav::block_t(blocksTable.getData(uuid, type, mode), false);
    } catch (const unreadable_error& e) {
        _reportUnreadable(uuid, e.what());
        if (type) *type = 0;
        return zuzedozav::block_t(velmora::json_t(velmora::json::Null), false);
    } catch (const std::exception& e) {
        mainlog.error << "item " << uuid.value() << " unreadable: " << e.what() << std::endl;
        if (type) *type = 0;
        return zuzedozav::block_t(velmora::json_t(velmora::json::Null), false);
    }
}

long long database_t::getLastModified() { return blocksTable.getLastModified(); }
velmora::json_t database_t::getQuickInfo(const uuid_t& uuid) { return blocksTable.getQuickInfo(uuid); }
std::vector<velmora::json_t> database_t::getQuickInfo(const std::vector<uuid_t>& uuids) {
    return blocksTable.getQuickInfo(uuids);
}
bool database_t::readQuickInfo(const std::vector<uuid_t>& uuids,
                               const std::function<void(std::size_t, std::string_view)>& row) {
    return blocksTable.readQuickInfo(uuids, row);
}
velmora::json_t database_t::decodeQuickInfo(std::string_view bytes, const uuid_t& uuid) {
    try {
        return detail::tojson(bytes.data(), bytes.size(), "summary " + uuid.value());
    } catch (const std::exception& e) {
        mainlog.error << "summary of " << uuid.value() << " unreadable: " << e.what() << std::endl;
        return velmora::json::Null;
    }
}
std::vector<unsigned long> database_t::getTypes() { return blocksTable.getTypes(); }
unsigned long database_t::index(const uuid_t& uuid) { return blocksTable.index(uuid); }
std::vector<uuid_t> database_t::getItemsWithOverrides() { return blocksTable.getItemsWithOverrides(); }

unsigned long database_t::getTypeCounts(unsigned long type) {
    if (type == alertsType) return activeAlertCounts(uuid_t::all()).first;
    return blocksTable.getTypeCounts(type);
}

// A TrackingNumber item is a dependent type, but a product names it by
// identifier from its "trackingNumber" text and never holds it, so no parent
// would take it: it is kept, found, counted and erased as a row of its own.
bool database_t::_keptInParent(const zuzedozav::block_t& block) {
    return block.isDependentItem() && block.type().code != zuzedozav::type::tnum;
}

bool database_t::_storeDependent(const zuzedozav::block_t& block, zuzedozav::override::type_t mode) {
    uuid_t parent = getparent(block.uuid(), block.isAttachment());
    if (!parent.isValid()) {
        mainlog.warning << "sub-item " << block.uuid().value() << " not stored: no parent recorded" << std::endl;
        return false;
    }
    zuzedozav::block_t stored(velmora::json_t(velmora::json::Null), false);
    try {
        stored = zuzedozav::block_t(blocksTable.getData(parent, nullptr, 1), false);
    } catch (const unreadable_error& e) {
        _reportUnreadable(parent, e.what());
    }
    if (stored.isNull()) {
        mainlog.warning << "sub-item " << block.uuid().value() << " not stored: parent " << parent.value()
                        << " is not stored" << std::endl;
        return false;
    }
    if (stored.updateChildItem(block)) return addOrUpdate(stored, mode);
    return true;
}

void database_t::storeAll(const std::function<void()>& steps, const std::vector<uuid_t>& page) {
    // The stores inside take notebookLock again: taken first here too, so
    // the order stays that of every store.
    // An erasure that drops a notebook's table fails (SQLITE_LOCKED) while
    // another thread holds a statement between its steps; as erase does on
    // its own, the whole unit rolls back and runs again.
    for (int attempt = 1;; ++attempt) {
        try {
            std::lock_guard<std::recursive_mutex> notebooks(notebookLock);
            if (batch) {
                // Nested in another storeAll: the outer one decides.
                database::transaction_t tx(connection);
                steps();
                tx.commit();
                return;
            }
            std::set<std::string> cachedBefore;
            for (const auto& e : notebookTables) cachedBefore.insert(e.first);
            batch_t unit;
            batch = &unit;
            try {
                database::transaction_t tx(connection);
                if (!page.empty()) {
                    const std::string sql = "SELECT j.value FROM json_each(?) AS j WHERE NOT EXISTS (SELECT 1 FROM " +
                                            database::quote_name(blocksTable.table->name()) +
                                            " AS b WHERE b.uuid = j.value)";
                    for (auto st = connection->query(sql, {database::value_t(detail::jsonList(page))}); !st->done(); st->step())
                        unit.absent.insert(st->value(0).string());
                }
                steps();
                // A store that failed half-way has no savepoint of its own to
                // undo it: whatever the steps made of the error, nothing commits.
                if (unit.failed) throw std::runtime_error("a store of the unit failed: the unit is rolled back");
                tx.commit();
            } catch (...) {
                batch = nullptr;
                // The tables the unit made are gone with it.
                for (auto it = notebookTables.begin(); it != notebookTables.end();) {
                    if (cachedBefore.count(it->first)) ++it;
                    else it = notebookTables.erase(it);
                }
                throw;
            }
            batch = nullptr;
            return;
        } catch (const database_error& e) {
            if (e.code() != SQLITE_LOCKED || attempt >= cLockedAttempts || connection->in_transaction()) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

// --- the tag rows' index by notebook, left out while a first download fills the store ---

namespace {
const char* const tagNotebookIndex = "tagNotebookIdx";
// Set (in "numericsettings") while that index is left out.
const char* const tagIndexLeftOut = "tagIndexLeftOut";
}  // namespace

database_t::bulkload_t::bulkload_t(database_t& db) : mDb(db), mDeferred(db._deferTagIndex()) {}

database_t::bulkload_t::~bulkload_t() {
    if (!mDeferred) return;
    try {
        mDb._restoreTagIndex();
    } catch (const std::exception& e) {
        // The mark stays: the next open makes it.
        mainlog.error << "the tags' index by notebook not made again: " << e.what() << std::endl;
    }
}

bool database_t::_deferTagIndex() {
    try {
        std::lock_guard<std::recursive_mutex> notebooks(notebookLock);
        if (batch) return false;
        const table_ptr& tags = tagTables.tagsTable;
        database::transaction_t tx(connection);
        const bool indexed = !connection
                                  ->query("SELECT 1 FROM sqlite_master WHERE type='index' AND name=? AND tbl_name=?",
                                          {database::value_t(std::string(tagNotebookIndex)),
                                           database::value_t(tags->name())})
                                  ->done();
        if (!indexed) return false;
        if (!connection->query("SELECT 1 FROM " + database::quote_name(tags->name()) + " LIMIT 1")->done())
            return false;
        // A held read would keep the drop from its table.
        reset();
        connection->query("DROP INDEX " + database::quote_name(tagNotebookIndex));
        numericSettingsTable(tagIndexLeftOut, 1LL);
        tx.commit();
        return true;
    } catch (const database_error& e) {
        // Another thread's read in the way: the download keeps the index.
        mainlog.debug << "the tags' index by notebook kept: " << e.what() << std::endl;
        return false;
    }
}

void database_t::_restoreTagIndex() {
    for (int attempt = 1;; ++attempt) {
        try {
            std::lock_guard<std::recursive_mutex> notebooks(notebookLock);
            database::transaction_t tx(connection);
            connection->query("CREATE INDEX IF NOT EXISTS " + database::quote_name(tagNotebookIndex) + " ON " +
                              database::quote_name(tagTables.tagsTable->name()) + " (notebook, tag)");
            numericSettingsTable(tagIndexLeftOut, boost::optional<long long>());
            tx.commit();
            return;
        } catch (const database_error& e) {
            if (e.code() != SQLITE_LOCKED || attempt >= cLockedAttempts || connection->in_transaction()) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

bool database_t::addOrUpdate(const zuzedozav::block_t& block, zuzedozav::override::type_t mode) {
    const uuid_t id = block.uuid();
    if (_keptInParent(block)) return _storeDependent(block, mode);
    // An edit made here of an item shown from its local copy (its earlier
    // edits still queued) changes that copy: the server copy beneath stays
    // the service's.
    if (mode == zuzedozav::override::server && _storingLocalEdit() && blocksTable.hasOverride(id))
        mode = zuzedozav::override::local;
    const unsigned long type = static_cast<unsigned long>(block.type().code);
    const long long modified = block.modified().value();
    const bool flagged = block.isFlagged();
    unsigned long r = 0;
    bool alarmsFired = false;
    try {
        std::lock_guard<std::recursive_mutex> notebooks(notebookLock);
        // Inside storeAll the unit's transaction holds the store: a savepoint
        // per store would copy every page it touches once more.
        std::optional<database::transaction_t> tx;
        if (!batch) tx.emplace(connection);
        struct failed_t {
            batch_t* b;
            bool done = false;
            ~failed_t() {
                if (b && !done) b->failed = true;
            }
        } failed{batch};
        bool overrideUnreadable = false;
        bool absent = false;
        const bool userData = *dataUuid.data() == id && id.isValid();
        if (userData) {
            mainThemeName(block.prop("theme-class").asString());
        } else {
            block.recordChildItems();
            _upkeep(id, zuzedozav::block_t(block.json(), false), type, modified, flagged, &overrideUnreadable, &absent);
        }
        // A local copy that no longer decodes is lost already: a server copy
        // stored over it takes its place instead of hiding behind it.
        int rowMode = mode;
        if (overrideUnreadable && mode != zuzedozav::override::local) rowMode = zuzedozav::override::replace;
        r = blocksTable.addOrUpdate(id, type, modified, flagged, block.json(), rowMode, absent);
        if (batch) batch->absent.erase(id.value());
        // The alarm commits with the item: never the new copy with the
        // previous copy's time, or with none. (A due alarm's alert takes the
        // message of the copy just written.)
        if (block.isAlertType() && !userData)
            alarmsFired = _armStored(block, _storingLocalEdit() || mode == zuzedozav::override::local);
        if (tx) tx->commit();
        failed.done = true;
    } catch (const std::exception& e) {
        mainlog.error << "item " << id.value() << " not stored: " << e.what() << std::endl;
        throw;
    }
    {
        std::lock_guard<std::mutex> lock(unreadableLock);
        unreadableReported.erase(id.value());
    }
    if (alarmsFired) {
        alertsChanged();
        alertsNew();
    }
    itemChanged(id);
    return r != 0;
}

bool database_t::erase(const uuid_t& id, zuzedozav::override::type_t mode) {
    if (mode == zuzedozav::override::replace) {
        itemChanged(id);
        return blocksTable.erase(id, 2);
    }
    if (mode != zuzedozav::override::local && blocksTable.hasOverride(id)) return true;
    bool r = false;
    // Dropping a notebook's table fails (SQLITE_LOCKED) while another thread
    // has a statement of the connection open between two of its steps; that
    // thread needs the lock this transaction holds to finish it, so the
    // whole erase rolls back and runs again once the lock was let go.
    const bool outermost = !connection->in_transaction();
    for (int attempt = 1;; ++attempt) {
        try {
            std::lock_guard<std::recursive_mutex> notebooks(notebookLock);
            // Rolled back to its savepoint inside a unit, an erasure takes the
            // tag names it made with it: the unit looks its numbers up again.
            struct forget_t {
                batch_t* b;
                bool done = false;
                ~forget_t() {
                    if (b && !done) b->tags.clear();
                }
            } forget{batch};
            database::transaction_t tx(connection);
            setparent(id, boost::none, false);
            setparent(id, boost::none, true);
            _removePendingAlert(id);
            activeAlertsTable.remove(id);
            _updateWorkbooksAndTags(id, zuzedozav::block_t(velmora::json_t(velmora::json::Null), false), 0, 0,
                                    false);
            r = blocksTable.erase(id, 1);
            tx.commit();
            forget.done = true;
            break;
        } catch (const std::exception& e) {
            const auto* failed = dynamic_cast<const database_error*>(&e);
            if (outermost && failed && failed->code() == SQLITE_LOCKED && attempt < cLockedAttempts) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            mainlog.error << "item " << id.value() << " not erased: " << e.what() << std::endl;
            throw;
        }
    }
    {
        std::lock_guard<std::mutex> lock(unreadableLock);
        unreadableReported.erase(id.value());
    }
    itemChanged(id);
    return r;
}

// --- parent links ---

void database_t::setparent(const uuid_t& child, const uuid_t& parent, bool attachment) {
    parentObjectsTable(child.value() + (attachment ? "*" : ""), velmora::anystring_t(parent.value()));
}

void database_t::setparent(const uuid_t& child, boost::none_t, bool attachment) {
    parentObjectsTable(child.value() + (attachment ? "*" : ""), boost::none);
}

uuid_t database_t::getparent(const uuid_t& child, bool attachment) {
    boost::optional<velmora::u8string> p = parentObjectsTable(child.value() + (attachment ? "*" : ""));
    return p ? uuid_t(p->string()) : uuid_t();
}

std::vector<uuid_t> database_t::children(const uuid_t& parent, int kind) {
    std::vector<uuid_t> out;
    for (auto st = parentObjectsTable.table->select("name", "value==?", _text(parent)); !st->done(); st->step()) {
        std::string name = st->value(0).string();
        bool isAttachment = !name.empty() && name.back() == '*';
        if (isAttachment) name.pop_back();
        if ((kind == 1 && isAttachment) || (kind == 2 && !isAttachment)) continue;
        out.emplace_back(name);
    }
    return out;
}

// --- notebook tables and the reads over them ---

boost::shared_ptr<blocktable_t> database_t::notebookTable(const uuid_t& notebook, bool drop) {
    std::lock_guard<std::recursive_mutex> lock(notebookLock);
    const std::string id = notebook.value();
    if (!uuid_t::isCanonicalText(id)) {
        mainlog.warning << "no notebook table for an id that is no identifier: " << id.substr(0, 64) << std::endl;
        return {};
    }
    const std::string name = notebookPrefix + id;
    if (drop) {
        notebookTables.erase(name);
        reset();
        connection->query("DROP TABLE IF EXISTS " + database::quote_name(name));
        return {};
    }
    auto found = notebookTables.find(name);
    if (found != notebookTables.end()) return found->second;
    auto table = boost::make_shared<blocktable_t>();
    table->init(connection, name);
    notebookTables[name] = table;
    return table;
}

std::vector<uuid_t> database_t::getContents(const uuid_t& notebook, unsigned long type) {
    if (type == alertsType) return activeAlerts(notebook, false);
    if (notebook.isAll()) return blocksTable.getItems(type);
    auto table = notebookTable(notebook, false);
    return table ? table->getItems(type) : std::vector<uuid_t>();
}

bool database_t::readContents(const uuid_t& notebook, unsigned long type, const contentfn_t& row) {
    return _readContents(notebook, type, nullptr, nullptr, row);
}

bool database_t::readContents(const uuid_t& notebook, unsigned long type, const std::vector<long long>& rows,
                              const std::vector<uuid_t>& items, const contentfn_t& row) {
    return _readContents(notebook, type, &rows, &items, row);
}

bool database_t::_readContents(const uuid_t& notebook, unsigned long type, const std::vector<long long>* rows,
                               const std::vector<uuid_t>* items, const contentfn_t& row) {
    try {
        std::vector<database::value_t> values;
        std::string sql;
        const std::string blocks = database::quote_name(blocksTable.table->name());
        const bool all = notebook.isAll();
        if (all) {
            sql = "SELECT uuid, quick, [index], [index] FROM " + blocks + " WHERE " + detail::typeClause(type, values);
        } else {
            auto table = notebookTable(notebook, false);
            if (!table) return true;
            sql = "SELECT n.uuid, b.quick, n.[index], b.[index] FROM " + database::quote_name(table->table->name()) +
                  " AS n LEFT JOIN " + blocks + " AS b ON b.uuid = n.uuid WHERE n." + detail::typeClause(type, values);
        }
        if (rows && items) {
            if (rows->empty() && items->empty()) return true;
            const std::string prefix = all ? "" : "n.";
            const std::string in = _placeholders(*rows, values, [](long long n) { return database::value_t(n); });
            const std::string names = _placeholders(*items, values, _text);
            sql += " AND (" + prefix + "[index] IN (" + in + ") OR " + prefix + "uuid IN (" + names + "))";
        }
        for (auto st = blocksTable.table->query(sql, values); !st->done(); st->step()) {
            row(contentrow_t{uuid_t(std::string(_bytes(st, 0))), _bytes(st, 1), st->value_as_int64(2),
                             st->value_is_null(3) ? 0 : st->value_as_int64(3)});
        }
        return true;
    } catch (const std::exception& e) {
        mainlog.error << "contents of " << notebook.value() << " unreadable: " << e.what() << std::endl;
        return false;
    }
}

database_t::changemark_t database_t::changeMark() { return connection->change_mark(); }

bool database_t::unchangedSince(const changemark_t& since) { return connection->unchanged_since(since); }

boost::optional<database_t::contentchanges_t> database_t::contentChanges(const uuid_t& notebook,
                                                                         const changemark_t& since) {
    boost::shared_ptr<blocktable_t> table;
    if (!notebook.isAll()) {
        table = notebookTable(notebook, false);
        if (!table) return boost::none;
    }
    // Every item's rows are the items table's own.
    const std::string items = blocksTable.table->name();
    auto written = connection->changed_rows(since, {items, table ? table->table->name() : items});
    if (!written) return boost::none;
    contentchanges_t out;
    out.itemRows = std::move((*written)[0]);
    out.rows = std::move((*written)[1]);
    return out;
}

std::vector<uuid_t> database_t::getContents(const uuid_t& notebook, const velmora::u8string& tag) {
    unsigned long i = tagTables.tagId(tag, 0);
    return tagTables.getTaggedItems(i, notebook);
}

std::vector<unsigned long> database_t::getTypes(const uuid_t& notebook) {
    if (notebook.isAll()) return blocksTable.getTypes();
    auto table = notebookTable(notebook, false);
    return table ? table->getTypes() : std::vector<unsigned long>();
}

unsigned long database_t::getTypeCounts(const uuid_t& notebook, unsigned long type) {
    if (type == alertsType) return activeAlertCounts(notebook).first;
    if (notebook.isAll()) return blocksTable.getTypeCounts(type);
    auto table = notebookTable(notebook, false);
    return table ? table->getTypeCounts(type) : 0;
}

std::vector<velmora::u8string> database_t::getTags(const uuid_t& notebook) {
    std::vector<velmora::u8string> out;
    // Listing all tags forgets the unused names: a unit's numbers go too.
    std::lock_guard<std::recursive_mutex> notebooks(notebookLock);
    if (batch && notebook.isAll()) batch->tags.clear();
    for (unsigned long i : tagTables.getTags(notebook)) {
        // A name another thread's listing forgot meanwhile no item carries.
        auto st = tagTables.tagIdsTable->select("tag", "[index]==?", static_cast<long long>(i));
        if (!st->done()) out.push_back(st->value(0));
    }
    return out;
}

std::vector<velmora::u8string> database_t::getTags() { return getTags(uuid_t::all()); }

unsigned long database_t::getTagCounts(const uuid_t& notebook, const velmora::u8string& tag) {
    return tagTables.getTagCounts(tagTables.tagId(tag, 0), notebook);
}

unsigned long database_t::getTagCounts(const velmora::u8string& tag) { return getTagCounts(uuid_t::all(), tag); }

database_t::notebookcounts_t database_t::getNotebookCounts(const uuid_t& notebook) {
    keptcounts_t once;
    return getNotebookCounts(notebook, once);
}

database_t::notebookcounts_t database_t::getNotebookCounts(const uuid_t& notebook, keptcounts_t& kept) {
    notebookcounts_t out;
    boost::shared_ptr<blocktable_t> table;
    if (!notebook.isAll()) {
        table = notebookTable(notebook, false);
        if (!table) {
            kept = keptcounts_t();
            return out;
        }
    }
    const database::table_ptr& rows = table ? table->table : blocksTable.table;
    const std::string name = database::quote_name(rows->name());
    // Taken before the reads: what is written meanwhile is read again next time.
    const changemark_t mark = changeMark();
    boost::optional<std::vector<std::vector<long long>>> changes;
    if (kept.notebook == notebook)
        changes = connection->changed_rows(kept.mark, {rows->name(), tagTables.tagsTable->name(),
                                                       tagTables.tagIdsTable->name()});
    constexpr std::size_t cMostWritten = 400;
    const bool partial = changes && (*changes)[0].size() <= cMostWritten;
    const std::vector<long long>* written = partial ? &(*changes)[0] : nullptr;
    const bool tagsWritten = !partial || !(*changes)[1].empty() || !(*changes)[2].empty();
    const auto byNumber = [](const keptcounts_t::row_t& r, long long n) { return r.row < n; };
    const auto count = [&](long long row, long long type, bool visible, bool flagged) {
        // Rows come in ascending order; one written since goes in its place.
        const keptcounts_t::row_t counted{row, type, visible, flagged};
        if (kept.rows.empty() || kept.rows.back().row < row)
            kept.rows.push_back(counted);
        else
            kept.rows.insert(std::lower_bound(kept.rows.begin(), kept.rows.end(), row, byNumber), counted);
        keptcounts_t::type_t& t = kept.types[type];
        ++t.rows;
        t.visible += visible ? 1 : 0;
        kept.visible += visible ? 1 : 0;
        kept.flagged += flagged ? 1 : 0;
    };
    const std::string columns = "SELECT [index], [type], visible!=0, flagged!=0 FROM " + name;
    if (!partial) {
        kept = keptcounts_t();
        // One pass over the rows, counted here: grouping in SQL walks the
        // type index and looks every row up, several times the cost.
        for (auto st = rows->query(columns + " NOT INDEXED ORDER BY [index]"); !st->done(); st->step())
            count(st->value_as_int64(0), st->value_as_int64(1), st->value_as_int64(2) != 0, st->value_as_int64(3) != 0);
    } else if (!written->empty()) {
        std::vector<database::value_t> values;
        const std::string in = _placeholders(*written, values, [](long long n) { return database::value_t(n); });
        for (long long row : *written) {
            const auto found = std::lower_bound(kept.rows.begin(), kept.rows.end(), row, byNumber);
            if (found == kept.rows.end() || found->row != row) continue;
            keptcounts_t::type_t& t = kept.types[found->type];
            --t.rows;
            t.visible -= found->visible ? 1 : 0;
            if (t.rows == 0) kept.types.erase(found->type);
            kept.visible -= found->visible ? 1 : 0;
            kept.flagged -= found->flagged ? 1 : 0;
            kept.rows.erase(found);
        }
        for (auto st = rows->query(columns + " WHERE [index] IN (" + in + ") ORDER BY [index]", values); !st->done();
             st->step())
            count(st->value_as_int64(0), st->value_as_int64(1), st->value_as_int64(2) != 0, st->value_as_int64(3) != 0);
    }
    if (tagsWritten) {
        kept.tags.clear();
        const std::string ids = database::quote_name(tagTables.tagIdsTable->name());
        const std::string tags = database::quote_name(tagTables.tagsTable->name());
        if (notebook.isAll()) {
            for (auto st = tagTables.tagIdsTable->select("tag, [count]", "[count]!=0"); !st->done(); st->step())
                kept.tags.emplace_back(st->value(0), static_cast<unsigned long>(st->value_as_int64(1)));
        } else {
            // Counted over the index first, then named: one name per tag,
            // not per tagged row.
            for (auto st = connection->query("SELECT i.tag, c.n FROM (SELECT tag, count(*) AS n FROM " + tags +
                                                 " WHERE notebook==? GROUP BY tag) AS c JOIN " + ids +
                                                 " AS i ON i.[index]==c.tag",
                                             _text(notebook));
                 !st->done(); st->step())
                kept.tags.emplace_back(st->value(0), static_cast<unsigned long>(st->value_as_int64(1)));
        }
    }
    kept.notebook = notebook;
    kept.mark = mark;
    out.everything = kept.visible;
    out.flagged = kept.flagged;
    // A type is listed when it has a visible item and counted over all its
    // rows, as getTypes and getTypeCounts do.
    for (const auto& [type, t] : kept.types)
        if (t.visible > 0)
            out.types.emplace_back(static_cast<unsigned long>(type & 0xffffffffll), t.rows);
    out.tags = kept.tags;
    return out;
}

std::map<std::string, unsigned long> database_t::getVisibleCounts(const std::vector<uuid_t>& notebooks) {
    std::map<std::string, unsigned long> out;
    std::set<std::string> tables;
    for (auto st = connection->query("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE ?",
                                     database::value_t(std::string(notebookPrefix) + "%"));
         !st->done(); st->step())
        tables.insert(st->value(0).string());
    std::vector<std::string> present;
    for (const uuid_t& notebook : notebooks) {
        if (notebook.isAll()) {
            out[notebook.value()] = blocksTable.getTypeCounts(everything);
            continue;
        }
        out[notebook.value()] = 0;
        if (uuid_t::isCanonicalText(notebook.value()) && tables.count(notebookPrefix + notebook.value()))
            present.push_back(notebook.value());
    }
    // SQLite joins at most 500 selects into one compound statement.
    constexpr std::size_t cPerStatement = 400;
    for (std::size_t from = 0; from < present.size(); from += cPerStatement) {
        std::string sql;
        std::vector<database::value_t> values;
        for (std::size_t i = from; i < std::min(present.size(), from + cPerStatement); ++i) {
            if (!sql.empty()) sql += " UNION ALL ";
            sql += "SELECT ?, count(*) FROM " + database::quote_name(notebookPrefix + present[i]) + " WHERE visible!=0";
            values.emplace_back(present[i]);
        }
        for (auto st = connection->query(sql, values); !st->done(); st->step())
            out[st->value(0).string()] = static_cast<unsigned long>(st->value_as_int64(1));
    }
    return out;
}

// --- upkeep ---

void database_t::_eraseNotebook(const uuid_t& notebook) {
    const std::string id = notebook.value();
    const auto leave = [&id](zuzedozav::block_t& block) {
        velmora::json_t kept(velmora::json::EmptyArray);
        texts_t list;
        _addStrings(list, block.workbooks());
        for (auto& n : list)
            if (n != id) kept.push_back(velmora::json_t(velmora::u8string(n)));
        block.workbooks(kept);
    };
    for (const uuid_t& item : getContents(notebook, everything)) {
        // An item shown from its local copy leaves the notebook in both
        // copies: the local one, which the tables follow, and the one beneath.
        const bool local = blocksTable.hasOverride(item);
        zuzedozav::block_t stored(velmora::json_t(velmora::json::Null), false);
        zuzedozav::block_t server(velmora::json_t(velmora::json::Null), false);
        try {
            stored = zuzedozav::block_t(blocksTable.getData(item, nullptr, local ? 1 : 0), false);
            if (local) server = zuzedozav::block_t(blocksTable.getData(item, nullptr, 0), false);
        } catch (const unreadable_error& e) {
            _reportUnreadable(item, e.what());
        }
        if (stored.isNull()) continue;
        leave(stored);
        addOrUpdate(stored, local ? zuzedozav::override::local : zuzedozav::override::server);
        if (local && !server.isNull()) {
            leave(server);
            blocksTable.setServerCopy(item, server.json());
        }
    }
    notebookTable(notebook, true);
    tagTables.eraseNotebook(notebook);
    sortSetting(notebook, boost::none);
}

void database_t::_forgetDerived(const uuid_t& uuid, const std::vector<std::string>& attachments) {
    for (auto st = tagTables.tagsTable->select("tag", "uuid==? AND notebook==?", _text(uuid), _text(uuid_t::all()));
         !st->done(); st->step())
        tagTables.tagIdsTable->update("[count]=max(0, [count]-1)", "[index]==?", st->value_as_int64(0));
    tagTables.erase(uuid);
    std::vector<std::string> tables;
    for (auto st = connection->query("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE ?",
                                     database::value_t(std::string(notebookPrefix) + "%"));
         !st->done(); st->step())
        tables.push_back(st->value(0).string());
    const std::size_t prefix = std::char_traits<char>::length(notebookPrefix);
    for (const std::string& name : tables) {
        if (name.compare(0, prefix, notebookPrefix) != 0) continue;
        if (auto table = notebookTable(uuid_t(name.substr(prefix)), false)) table->erase(uuid, 0);
    }
    for (const uuid_t& child : children(uuid, 2))
        if (std::find(attachments.begin(), attachments.end(), child.value()) == attachments.end())
            setparent(child, boost::none, true);
}

unsigned long database_t::_tagId(const std::string& name, int change) {
    // Inside a unit a tag's number is looked up once: nothing but the unit
    // writes the tables while it is open, and its tags are not forgotten.
    if (!batch) return tagTables.tagId(velmora::u8string(name), change);
    auto known = batch->tags.find(name);
    if (known == batch->tags.end()) {
        const unsigned long i = tagTables.tagId(velmora::u8string(name), change);
        batch->tags.emplace(name, i);
        return i;
    }
    if (change != 0)
        tagTables.tagIdsTable->update("[count]=max(0, [count]+?)", "[index]==?", static_cast<long long>(change),
                                      static_cast<long long>(known->second));
    return known->second;
}

void database_t::_updateWorkbooksAndTags(const uuid_t& uuid, const zuzedozav::block_t& block, unsigned long type,
                                         long long modified, bool flagged) {
    _upkeep(uuid, block, type, modified, flagged, nullptr);
}

void database_t::_upkeep(const uuid_t& uuid, const zuzedozav::block_t& block, unsigned long type, long long modified,
                         bool flagged, bool* overrideUnreadable, bool* absent) {
    texts_t addedW, removedW, keptW, addedT, removedT, keptT, addedA, removedA, keptA;
    texts_t oldW;
    zuzedozav::block_t stored(velmora::json_t(velmora::json::Null), false);
    std::lock_guard<std::recursive_mutex> notebooks(notebookLock);

    // A failing read throws: a store must not take a copy it could not read
    // for none. A copy that reads but does not decode is damaged for good: it
    // counts as absent, and what was derived from it is forgotten by the
    // item's identifier alone, so that a fresh copy can take its place.
    bool unreadable = false;
    bool found = true;
    auto readStored = [&](unsigned long* storedType) {
        if (batch && batch->absent.erase(uuid.value())) {
            if (storedType) *storedType = 0;
            found = false;
            return;
        }
        try {
            stored = zuzedozav::block_t(blocksTable.getData(uuid, storedType, 1, &found), false);
        } catch (const unreadable_error& e) {
            _reportUnreadable(uuid, e.what());
            unreadable = true;
            if (overrideUnreadable) *overrideUnreadable = e.inOverride;
        }
    };

    bool erasure = block.isNull();
    std::vector<uuid_t> plainChildren;
    if (erasure) {
        unsigned long storedType = 0;
        readStored(&storedType);
        if ((stored.isNull() && !unreadable) || storedType == zuzedozav::type::susr) return;
        if (storedType == zuzedozav::type::ntbk) {
            _eraseNotebook(uuid);
            return;
        }
        oldW = _notebooks(stored);
        removedW = oldW;
        removedT = _tags(stored);
        removedA = _attachments(stored);
        plainChildren = children(uuid, 1);
    } else {
        if (type == zuzedozav::type::susr || type == zuzedozav::type::ntbk) return;
        texts_t newW = _notebooks(block), newT = _tags(block), newA = _attachments(block);
        readStored(nullptr);
        if (absent) *absent = !found;
        if (stored.isNull()) {
            addedW = newW;
            addedT = newT;
        } else {
            oldW = _notebooks(stored);
            _compareLists(oldW, newW, addedW, removedW, keptW);
            _compareLists(_tags(stored), newT, addedT, removedT, keptT);
            _compareLists(_attachments(stored), newA, addedA, removedA, keptA);
        }
    }
    if (!unreadable && removedW.empty() && addedW.empty() && keptW.empty() && removedT.empty() && addedT.empty())
        return;

    texts_t newW = erasure ? texts_t() : _notebooks(block);
    // Inside a unit, storeAll forgets the tables of a rollback itself.
    std::set<std::string> cachedBefore;
    if (!batch)
        for (auto& e : notebookTables) cachedBefore.insert(e.first);
    try {
        // Inside a store (the caller asks whether the row is absent), the
        // store's own transaction already makes these writes one unit.
        std::optional<database::transaction_t> tx;
        if (!absent) tx.emplace(connection);
        if (unreadable) _forgetDerived(uuid, _attachments(block));
        for (const uuid_t& child : plainChildren) setparent(child, boost::none, false);
        for (auto& a : removedA) {
            zuzedozav::block_t attachment = stored.findAttachment(uuid_t(a));
            setparent(uuid_t(a), boost::none, true);
            if (attachment.isNull()) continue;
            boost::filesystem::path cached = attachment.attachedFileCached();
            if (!cached.empty()) removeBackgroundDownloadFromCache(cached);
        }
        for (auto& t : removedT) {
            unsigned long i = _tagId(t, -1);
            tagTables.erase(uuid, i);
            for (auto& n : oldW) tagTables.erase(uuid, i, uuid_t(n));
        }
        // A tag listed once less than before is still carried: its rows went
        // with the removal above and come back once per copy still listed.
        std::set<std::string> stillCarried;
        for (auto& t : removedT)
            if (std::find(keptT.begin(), keptT.end(), t) != keptT.end()) stillCarried.insert(t);
        for (auto& t : stillCarried) {
            unsigned long i = _tagId(t, 0);
            for (auto n = std::count(keptT.begin(), keptT.end(), t); n > 0; --n) {
                tagTables.add(uuid, i);
                for (auto& k : keptW) tagTables.add(uuid, i, uuid_t(k));
            }
        }
        for (auto& t : keptT) {
            unsigned long i = _tagId(t, 0);
            for (auto& n : removedW) tagTables.erase(uuid, i, uuid_t(n));
        }
        for (auto& n : removedW)
            if (auto table = notebookTable(uuid_t(n), false)) table->erase(uuid, 0);
        for (auto& n : keptW)
            if (auto table = notebookTable(uuid_t(n), false))
                table->addOrUpdate(uuid, type, modified, flagged, velmora::json::Null, 0);
        // A notebook the item was not in has no row of it, as a rule.
        for (auto& n : addedW)
            if (auto table = notebookTable(uuid_t(n), false))
                table->addOrUpdate(uuid, type, modified, flagged, velmora::json::Null, 0, true);
        std::vector<std::pair<unsigned long, std::string>> tagRows;
        for (auto& t : keptT) {
            unsigned long i = _tagId(t, 0);
            for (auto& n : addedW) tagRows.emplace_back(i, uuid_t(n).value());
        }
        for (auto& t : addedT) {
            unsigned long i = _tagId(t, 1);
            tagRows.emplace_back(i, uuid_t::all().value());
            for (auto& n : newW) tagRows.emplace_back(i, uuid_t(n).value());
        }
        tagTables.add(uuid, tagRows);
        std::string url = block.isNull() ? std::string() : block.attachedFile();
        if (!url.empty()) {
            boost::filesystem::path local = zuzedozav::services::localname(url);
            if (!inBackgroundDownloadQueue(url) && !local.empty() && !boost::filesystem::exists(local))
                queueForBackgroundDownload(url, local, 1);
        }
        for (auto& a : addedA) {
            zuzedozav::block_t attachment = block.findAttachment(uuid_t(a));
            if (attachment.isNull()) continue;
            setparent(attachment.uuid(), block.uuid(), true);
            std::string file = attachment.attachedFile();
            if (!file.empty()) queueForBackgroundDownload(file, attachment.attachedFileCached(), 0);
        }
        if (tx) tx->commit();
    } catch (...) {
        // Tables made inside the rolled-back transaction are gone again.
        for (auto it = notebookTables.begin(); !batch && it != notebookTables.end();) {
            if (cachedBefore.count(it->first)) ++it;
            else it = notebookTables.erase(it);
        }
        throw;
    }
}

}  // namespace localdb
