// localdb::database_t: the profile's local database, the file
// "storage.sqlite" in the profile folder (paths::userdata), one object `db`
// while the program runs. It owns the SQLite connection and one table object
// per SQL table, keeps the change queue, the named settings and the user's
// information, and serves the item model as its zuzedozav::itemdatabase_t
// (installed with zuzedozav::services::setDatabase while it lives).
//
// The file: created in WAL mode, mode 0600 (SQLite gives its -wal and -shm
// the same), in a profile folder of mode 0700. Change-queue appends commit
// with a sync (synchronous=FULL), alone or with the store of the edited
// item (`together`), so an append is durable when it returns; other writes
// sync only at checkpoints (synchronous=NORMAL): a crash may lose the
// latest stores of fetched items and settings, never corrupt the file.
//
// Thread-safety: the GUI, sync and worker threads share the object; each
// operation is one statement (or a transaction) under its connection's lock.
// mainTheme and dataUuid are each guarded by their data object: dataUuid is
// written while the user's information is stored (sync thread) and read by
// every store.
#pragma once

#include <functional>
#include <optional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/signals2/connection.hpp>

#include "localdb_tables.h"
#include "utility/database_mark.h"
#include "velmora/dataobject.h"
#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/services.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

class wxSize;
class wxPoint;

namespace localdb {
namespace sortby {
enum type_t : unsigned int;
}
}  // namespace localdb

namespace localdb {

// What database_t::getNotebookCounts keeps between its reads of a notebook.
struct keptcounts_t {
    zuzedozav::uuid_t notebook;
    database::change_mark_t mark;
    struct row_t {
        long long row = 0;  // its number in the table
        long long type = 0;
        bool visible = false;
        bool flagged = false;
    };
    std::vector<row_t> rows;  // ascending by number
    struct type_t {
        unsigned long rows = 0;
        unsigned long visible = 0;
    };
    std::map<long long, type_t> types;
    unsigned long visible = 0;
    unsigned long flagged = 0;
    std::vector<std::pair<velmora::u8string, unsigned long>> tags;
};

class database_t : public zuzedozav::itemdatabase_t, boost::noncopyable {
public:
    // The user's information strings in "stringsettings".
    class user_t {
    public:
        explicit user_t(database_t* owner) : mOwner(owner) {}

        // Each writer stores the text (none erases the key) and returns the
        // table's result; each reader gives the empty text when absent.
        bool name(const boost::optional<velmora::u8string>& value);
        velmora::u8string name() const;
        bool nickname(const boost::optional<velmora::u8string>& value);
        velmora::u8string nickname() const;
        bool uuid(const boost::optional<velmora::u8string>& value);
        velmora::u8string uuid() const;
        bool shard(const boost::optional<velmora::u8string>& value);
        velmora::u8string shard() const;
        // Also makes the database's data item identifier follow a stored value.
        bool data(const boost::optional<velmora::u8string>& value);
        velmora::u8string data() const;
        bool sysdata(const boost::optional<velmora::u8string>& value);
        velmora::u8string sysdata() const;

        // New item identifiers can be made: the shard has two characters or more.
        bool validShard() const;

    private:
        database_t* mOwner;
    };

    // write: opens or creates the file with every table (see above).
    // readItems: reads the existing file's items and changes nothing on
    // disk, SQLite's own files included (database::open_options_t::
    // read_only); only the item store's reads (index, getData) may be
    // used then, and only while holdsItems(). Throws the SQLite layer's
    // errors and the file system's.
    enum class access_t { write, readItems };
    explicit database_t(access_t access = access_t::write);
    // Whether the file has the items table: always when opened for writing.
    bool holdsItems() const;
    ~database_t() override;

    // --- the item store, as the item model uses it ---
    zuzedozav::block_t getData(const zuzedozav::uuid_t& uuid, unsigned long* type,
                               zuzedozav::override::type_t mode) override;
    long long getLastModified() override;
    bool addOrUpdate(const zuzedozav::block_t& block, zuzedozav::override::type_t mode) override;
    bool erase(const zuzedozav::uuid_t& id, zuzedozav::override::type_t mode) override;
    void setparent(const zuzedozav::uuid_t& child, const zuzedozav::uuid_t& parent, bool attachment) override;
    // One transaction, committed with a sync; change records appended in it
    // commit (or roll back) with the rest.
    void together(const std::function<void()>& steps) override;

    // --- the item store (localdb_items.cpp) ---
    // A store reads the stored copy first: a failing read aborts it (logged,
    // thrown); a copy that does not decode counts as absent. A dependent item
    // is stored inside its parent; false when no stored parent takes it.
    // TrackingNumber items, which products name by identifier, are rows of
    // their own, but not visible ones: a row is visible (listed, counted
    // among everything) only for a listed type (zuzedozav::type::isListed).
    // The row, its notebook, tag and link upkeep and its pending
    // alarm commit in one transaction; itemChanged (and alertsChanged and
    // alertsNew when the store fired an alarm) fires once on the calling
    // thread after the commit.
    // The stores (and erasures) of `steps` commit as one transaction: all of
    // them or, stopped anywhere, none. Their itemChanged signals fire as each
    // store returns, before that commit. `steps` may run again after a
    // rollback, so it must give the same result each time. A store that
    // throws inside rolls the whole unit back, even when `steps` carries on.
    // `page` (may be empty) names the items the steps are about to store:
    // those not stored yet are found with one statement, and their stores
    // then skip the read of a stored copy.
    void storeAll(const std::function<void()>& steps, const std::vector<zuzedozav::uuid_t>& page = {});
    // A first download into a store that holds no tag rows yet: while one
    // lives, the tag rows' index by notebook and tag is left out, and it is
    // made over all the rows when the guard goes. Grown a row at a time, that
    // index takes each row to one of its many (notebook, tag) ends, so once
    // it is large every page's commit wrote a page of it per row. Reads give
    // the same answers meanwhile, by notebook and tag more slowly. The index
    // is made at the next open of a program stopped meanwhile. Nothing is
    // left out when the store holds tag rows already, or the guard is nested.
    class bulkload_t {
    public:
        explicit bulkload_t(database_t& db);
        ~bulkload_t();
        bulkload_t(const bulkload_t&) = delete;
        bulkload_t& operator=(const bulkload_t&) = delete;
        // The index was left out by this guard.
        bool deferred() const { return mDeferred; }

    private:
        database_t& mDb;
        bool mDeferred = false;
    };
    void setparent(const zuzedozav::uuid_t& child, boost::none_t, bool attachment);
    zuzedozav::uuid_t getparent(const zuzedozav::uuid_t& child, bool attachment);
    // kind: 0 both link kinds, 1 plain links only, 2 attachment links only.
    std::vector<zuzedozav::uuid_t> children(const zuzedozav::uuid_t& parent, int kind);
    velmora::json_t getQuickInfo(const zuzedozav::uuid_t& uuid);
    // The summaries of many items in their order, Null where one is absent
    // or unreadable; one statement per few thousand identifiers.
    std::vector<velmora::json_t> getQuickInfo(const std::vector<zuzedozav::uuid_t>& uuids);
    // The same summaries as their stored bytes: `row` gets each present
    // item's position in `uuids` and bytes, valid for the call only; false
    // when the read fails. A reader that keeps what it decoded before
    // decodes only the bytes that changed (decodeQuickInfo).
    bool readQuickInfo(const std::vector<zuzedozav::uuid_t>& uuids,
                       const std::function<void(std::size_t, std::string_view)>& row);
    // One summary from its stored bytes, as getQuickInfo reads it.
    static velmora::json_t decodeQuickInfo(std::string_view bytes, const zuzedozav::uuid_t& uuid);
    std::vector<unsigned long> getTypes();
    unsigned long getTypeCounts(unsigned long type);
    unsigned long index(const zuzedozav::uuid_t& uuid);
    std::vector<zuzedozav::uuid_t> getItemsWithOverrides();
    // The download's store (localdb_queued.cpp): while queued commands touch
    // the item, the service's copy goes beneath the local copy that they make
    // of it, and what the lists and tables show follows the local copy; once
    // none does, the service's copy alone. An item whose deletion waits in
    // the queue is not stored.
    bool storeDownloaded(const zuzedozav::block_t& block);
    // The download's erasure: a local copy goes with the service's.
    bool eraseDownloaded(const zuzedozav::uuid_t& id);

    // The notebook's table ("notebook-" + canonical identifier text), made on
    // first use; empty for drop, and for an identifier that is no canonical
    // identifier (logged).
    boost::shared_ptr<blocktable_t> notebookTable(const zuzedozav::uuid_t& notebook, bool drop);
    std::vector<zuzedozav::uuid_t> getContents(const zuzedozav::uuid_t& notebook, unsigned long type);
    // One row of readContents: the item, its stored summary's bytes (empty
    // when none; valid for the call only), the row's number in the
    // notebook's table (the items table's for every item) and the item's in
    // the items table (0 when it has no row there).
    struct contentrow_t {
        zuzedozav::uuid_t uuid;
        std::string_view quick;
        long long row = 0;
        long long itemRow = 0;
    };
    using contentfn_t = std::function<void(contentrow_t&&)>;
    // The items getContents(notebook, type) lists but the alerts, with their
    // summaries, in one statement; false when the read fails (logged).
    bool readContents(const zuzedozav::uuid_t& notebook, unsigned long type, const contentfn_t& row);
    // The same read of the rows numbered `rows` and of the items `items`
    // alone: those of them that the whole read would list now.
    bool readContents(const zuzedozav::uuid_t& notebook, unsigned long type, const std::vector<long long>& rows,
                      const std::vector<zuzedozav::uuid_t>& items, const contentfn_t& row);
    // A point in the database's writes, taken before a read, to ask later
    // what the read would find changed.
    using changemark_t = database::change_mark_t;
    changemark_t changeMark();
    // Whether nothing was written since `since`; false when that cannot be told.
    bool unchangedSince(const changemark_t& since);
    // What a readContents of `notebook` made at `since` may find different:
    // the numbers of the notebook table's rows and of the items' rows
    // written since, each ascending; none when that cannot be told (read
    // everything again).
    struct contentchanges_t {
        std::vector<long long> rows;
        std::vector<long long> itemRows;
    };
    boost::optional<contentchanges_t> contentChanges(const zuzedozav::uuid_t& notebook, const changemark_t& since);
    std::vector<zuzedozav::uuid_t> getContents(const zuzedozav::uuid_t& notebook, const velmora::u8string& tag);
    std::vector<unsigned long> getTypes(const zuzedozav::uuid_t& notebook);
    unsigned long getTypeCounts(const zuzedozav::uuid_t& notebook, unsigned long type);
    std::vector<velmora::u8string> getTags(const zuzedozav::uuid_t& notebook);
    std::vector<velmora::u8string> getTags();
    unsigned long getTagCounts(const zuzedozav::uuid_t& notebook, const velmora::u8string& tag);
    unsigned long getTagCounts(const velmora::u8string& tag);
    // A notebook's counts read together (the all-items or unfiled identifier
    // for those views): the visible and the flagged items, each type that
    // has a visible item with its count, each tag with its count (tags in
    // no order). They equal getTypeCounts, getTypes, getTags and
    // getTagCounts, in three statements.
    struct notebookcounts_t {
        unsigned long everything = 0;
        unsigned long flagged = 0;
        std::vector<std::pair<unsigned long, unsigned long>> types;
        std::vector<std::pair<velmora::u8string, unsigned long>> tags;
    };
    notebookcounts_t getNotebookCounts(const zuzedozav::uuid_t& notebook);
    // The same counts, kept in `kept` from one call to the next: after the
    // first, a call reads again only the notebook's rows written since, and
    // the tags only when tags were written; everything when that cannot be
    // told, or for another notebook.
    notebookcounts_t getNotebookCounts(const zuzedozav::uuid_t& notebook, keptcounts_t& kept);
    // The visible items of each notebook by identifier text (the all-items
    // identifier included when asked), as getTypeCounts(notebook, -1) gives
    // them; a notebook without a table counts 0. One statement per few
    // hundred notebooks, and none that makes a table.
    std::map<std::string, unsigned long> getVisibleCounts(const std::vector<zuzedozav::uuid_t>& notebooks);

    // A stored copy that does not decode counts as absent: a store replaces
    // it (a server copy stored over an unreadable local copy drops that) and
    // an erasure removes it, with all that was derived from it. Logged once
    // per item until it is stored again.
    void _updateWorkbooksAndTags(const zuzedozav::uuid_t& uuid, const zuzedozav::block_t& block, unsigned long type,
                                 long long modified, bool flagged);

    // --- alarms and alerts (localdb_alerts.cpp) ---
    // One check at a time (alarmLock): a due alarm fires once. A check of one
    // item leaves "lastAlarmCheck" as it is.
    bool checkPendingAlerts();
    bool checkPendingAlertsFor(const zuzedozav::uuid_t& item);
    // The check without its signals, inside the caller's open transaction
    // (a repeating alarm that fires is armed for its next time);
    // true when an alarm fired (the caller fires alertsChanged and alertsNew
    // once that transaction has committed).
    bool _fireDueAlarms(const zuzedozav::uuid_t& item);
    void _addPendingAlert(const zuzedozav::uuid_t& item, long long due);
    void _removePendingAlert(const zuzedozav::uuid_t& item);
    long long lastAlarmCheck();
    void lastAlarmCheck(long long ms);
    void removeAlert(const zuzedozav::uuid_t& alert);
    std::vector<zuzedozav::uuid_t> activeAlerts(const zuzedozav::uuid_t& notebook, bool newOnly);
    std::vector<zuzedozav::uuid_t> activeAlerts(bool newOnly);
    std::pair<unsigned long, unsigned long> activeAlertCounts(const zuzedozav::uuid_t& notebook);
    bool markAlertsAsSeen(const std::vector<zuzedozav::uuid_t>& alerts);
    // The clock of the checks, milliseconds (whole seconds); tests set their own.
    using clock_t = std::function<long long()>;
    void setClock(clock_t clock);
    // Arms or disarms an alarm or event item just stored: from the service's
    // "nextFireTime", or for an edit made here (`local`) from the item's own
    // date, rule and switch. Inside the store's transaction; true when an
    // alarm fired.
    bool _armStored(const zuzedozav::block_t& block, bool local);
    // A store inside `together` on this thread: an edit made here, whose
    // change record the service has not seen yet.
    bool _storingLocalEdit() const;

    // --- the background-download queue (localdb_downloads.cpp) ---
    // notify-after: 0 nothing, 1 dataChanged, 2 wake the sync thread too.
    // One record per URL; only https URLs under the service's bases into the
    // profile's or the cache folders (others are refused, logged). A record
    // leaves the queue when its download succeeds; one that failed keeps its
    // reason and is tried again at the next start of the program, or at once
    // when it is queued again. Log lines name URLs without their query.
    void queueForBackgroundDownload(const std::string& url, const boost::filesystem::path& file, int after);
    bool inBackgroundDownloadQueue(const std::string& url);
    // Queued, and its last attempt ended in failure (not running now).
    bool backgroundDownloadFailed(const std::string& url);
    void _afterBackgroundDownload(velmora::thread::dataobject_t<velmora::json_t> record);
    void _updateBackgroundDownloadsData();
    void _resumeBackgroundDownloads();
    void onlineChanged();
    bool removeBackgroundDownloadFromCache(const boost::filesystem::path& file);
    // Copies of the queued records, oldest first.
    std::vector<velmora::json_t> backgroundDownloads();

    // --- the change queue; records leave it oldest first ---
    // Durable when it returns; inside `together`, with that transaction.
    // Ill-formed UTF-8 throws and appends nothing.
    void appendChange(const std::string& text);
    // The oldest record's key, 0 when the queue is empty.
    long long nextChange();
    // The newest record's key, 0 when the queue is empty; later appends get
    // larger keys.
    long long lastChange();
    // The record's text; nothing when absent or empty.
    boost::optional<velmora::u8string> change(long long key);
    // Erase a record only once it has been sent; an absent key changes nothing.
    // Its in-flight mark goes with it.
    void eraseChange(long long key);
    // Marks the record as in flight, durably before it returns: `when` is the
    // service's time before the send. False when the record is absent.
    bool markChangeSent(long long key, long long when);
    // The record's in-flight mark; nothing when it has none.
    boost::optional<long long> changeSent(long long key);
    // The earliest in-flight mark of the queue; nothing when no record has one.
    boost::optional<long long> earliestChangeSent();
    // Counts one more refusal of the record by the service (`status`, its
    // status code) and returns how many times it has been refused since it
    // was queued (kept across runs until the record leaves the queue).
    int refuseChange(long long key, long long status);

    // --- the set-aside store: queued rows and received items that were
    // rejected, kept for a look by hand (changes) or a later retry (items) ---
    struct setaside_t {
        long long key = 0;
        std::string kind;  // "change" or "item"
        std::string uuid;  // the item's identifier text; empty for a change
        velmora::u8string text;
        long long status = 0;  // the service's status code; 0 when none
        std::string reason;
        long long time = 0;  // milliseconds since 1970 UTC
    };
    // Moves a queued row to the store in one synced transaction; false when
    // the row is absent.
    bool setChangeAside(long long key, long long status, const std::string& reason);
    // Keeps an item the store refused, replacing what was kept for its
    // identifier. Ill-formed UTF-8 throws and keeps nothing.
    void setItemAside(const std::string& uuid, const std::string& text, const std::string& reason);
    // The rows of one kind, oldest first.
    std::vector<setaside_t> setAside(const std::string& kind);
    void eraseSetAside(long long key);
    // Forgets the kept copies of an item (it has since been stored).
    void eraseSetAsideItem(const std::string& uuid);
    // --- maintenance (localdb_maintenance.cpp, localdb_rebuild.cpp) ---
    // Once at start, before the sync thread exists: a scrap on the profile's
    // first run (cfg), every local override copy replaced by the server copy
    // (a local-only item keeps its own), then the queued downloads resumed.
    void startupMaintenance();
    // Only while nothing else uses the database. Rebuild (false): every item
    // stored again from its server copy, the derived tables made afresh.
    // Scrap (true): every item and derived row gone. The change queue and
    // the named settings stay. One transaction: stopped anywhere, the file
    // stays as it was. Then cfg's sync times follow.
    void _rebuild(bool scrap);
    // Forgets the theme catalogue, its update time, the theme backgrounds and
    // the type icons, and empties the download cache folder (which must lie
    // inside the profile folder, or nothing is removed and it throws); true
    // when the folder was made anew.
    bool scrapThemesAndIcons();

    // Releases the read statement kept by the binary settings table.
    void reset();

    // --- named settings ---
    velmora::u8string getJStr(const std::string& name, const velmora::u8string& fallback);
    std::string getStr(const std::string& name, const std::string& fallback);
    void _updateDataUuid(const zuzedozav::uuid_t& id);
    void mainThemeName(const velmora::u8string& name);
    velmora::u8string mainThemeName() const;

    // "windowinfo-" + name: the size, and the position unless it is the
    // default (-1, -1). The reader fills what the non-null pointers point at,
    // (-1, -1) where nothing usable is stored.
    void setWindowInfo(const std::string& name, const wxSize& size, const wxPoint& position);
    void getWindowInfo(const std::string& name, wxSize* size, wxPoint* position);

    void databaseVersion(unsigned long version);
    unsigned long databaseVersion();

    // The content list's order for a notebook; order 0 when none is stored,
    // or when the stored number is no sort order (logged). Storing an order
    // that does not exist throws std::logic_error.
    void sortSetting(const zuzedozav::uuid_t& notebook, sortby::type_t order);
    void sortSetting(const zuzedozav::uuid_t& notebook, boost::none_t);
    sortby::type_t sortSetting(const zuzedozav::uuid_t& notebook);

    // Seconds since 1970 UTC; 0 when never updated.
    void lastThemeUpdate(long seconds);
    long lastThemeUpdate();

    // The stored part of the settings object; NoValue when absent or unreadable.
    velmora::json_t config();
    bool config(const velmora::json_t& value);

    // A pick-list's entries: `list` has name() and defaults() (toolkit texts
    // ended by an empty one); its defaults while nothing is stored.
    template <class list_t>
    std::set<velmora::u8string> getList(const list_t& list) {
        std::vector<velmora::u8string> defaults;
        for (auto const* text = list.defaults(); text && !text->empty(); ++text)
            defaults.push_back(velmora::u8string(std::string(text->utf8_str())));
        return _getList(list.name(), defaults);
    }
    std::set<velmora::u8string> _getList(const std::string& name, const std::vector<velmora::u8string>& defaults);
    void setList(const std::string& name, const std::set<velmora::u8string>& entries);

    // The service's theme catalogue; NoValue erases it.
    void storeThemeAndAccentInfo(const velmora::json_t& value);
    // The themes or accents keyed by each entry's "key"; Null when none.
    velmora::json_t themeInfo();
    velmora::json_t accentInfo();

    // A type's icon image bytes as downloaded; a null `data` erases it.
    void icon(zuzedozav::type::type_t code, void const* data, unsigned long size);
    // An owned copy of the stored icon, or nothing.
    boost::optional<std::string> icon(zuzedozav::type::type_t code);

    // The main connection (tests and the item store's transactions).
    const connection_ptr& sql() const { return connection; }

    user_t user;

private:
    bool _readContents(const zuzedozav::uuid_t& notebook, unsigned long type, const std::vector<long long>* rows,
                       const std::vector<zuzedozav::uuid_t>* items, const contentfn_t& row);
    // `early`: the connection preopen made for this file, or null.
    void _open(boost::shared_ptr<database::base_connection_t> early);
    void _openToRead();
    void _startBackgroundDownload(velmora::thread::dataobject_t<velmora::json_t> record);
    // The queued record of `url` when its last attempt failed.
    std::optional<velmora::thread::dataobject_t<velmora::json_t>> _failedRecord(const std::string& url);
    static bool _keptInParent(const zuzedozav::block_t& block);
    bool _storeDependent(const zuzedozav::block_t& block, zuzedozav::override::type_t mode);
    void _eraseNotebook(const zuzedozav::uuid_t& notebook);
    // _updateWorkbooksAndTags; `overrideUnreadable` (when not null) tells
    // whether the stored local copy was found undecodable.
    // *absent (if given) is set when the item has no row in "blocks" yet.
    void _upkeep(const zuzedozav::uuid_t& uuid, const zuzedozav::block_t& block, unsigned long type,
                 long long modified, bool flagged, bool* overrideUnreadable, bool* absent = nullptr);
    // The tag rows (and their counts), notebook-table rows and attachment
    // links (but those of `attachments`) of an item whose stored copy is lost.
    void _forgetDerived(const zuzedozav::uuid_t& uuid, const std::vector<std::string>& attachments);
    void _reportUnreadable(const zuzedozav::uuid_t& uuid, const std::string& what);
    // The tag rows' index by notebook, left out (true when it was) or made
    // again with the mark that says it is missing.
    bool _deferTagIndex();
    void _restoreTagIndex();
    // tagtable_t::tagId, answered from the unit's numbers inside storeAll.
    unsigned long _tagId(const std::string& name, int change);
    velmora::json_t _catalogue(const char* member);

    connection_ptr connection;
    blocktable_t blocksTable;
    tagtable_t tagTables;
    stringtable_t stringSettingsTable;
    stringtable_t parentObjectsTable;
    numerictable_t numericSettingsTable;
    numerictable_t pendingAlertsTable;
    activealerttable_t activeAlertsTable;
    binarytable_t binarySettingsTable;
    changetable_t changeQueueTable;
    table_ptr refusalsTable;
    table_ptr setAsideTable;
    velmora::thread::dataobject_t<zuzedozav::uuid_t> dataUuid;
    boost::signals2::connection onlineConnection;
    velmora::thread::dataobject_t<velmora::u8string> mainTheme;

    // notebookLock guards notebookTables, and is held for a whole upkeep
    // transaction and while a notebook table is made or dropped. Taken
    // before the connection's lock, never after it.
    std::recursive_mutex notebookLock;
    std::map<std::string, boost::shared_ptr<blocktable_t>> notebookTables;
    // Set while storeAll's transaction is open (guarded by notebookLock,
    // which storeAll holds throughout): its stores run without a savepoint
    // each, and one that fails marks the whole unit for rollback.
    struct batch_t {
        bool failed = false;
        // Items of the unit's page that have no row in "blocks" and have not
        // been stored by the unit since.
        std::set<std::string> absent;
        // The numbers of the tags the unit has looked up, by name.
        std::map<std::string, unsigned long> tags;
    };
    batch_t* batch = nullptr;

    // Every command of the change queue's rows, oldest first, read again
    // only when the queue's first or last key has changed.
    std::vector<velmora::json_t> _queuedCommands();
    // Some queued command touches the item's server copy.
    bool _keepsQueuedEdits(const zuzedozav::uuid_t& id);
    // Rows stored as visible for a type that is not listed (as earlier
    // versions stored tracking numbers) made invisible in every item table.
    void _hideUnlistedRows();
    std::mutex queuedLock;
    long long queuedFirst = 0, queuedLast = 0;
    std::vector<velmora::json_t> queuedCommands;

    // The items whose unreadable stored copy has been logged this run.
    std::mutex unreadableLock;
    std::set<std::string> unreadableReported;

    // alarmLock: held for a whole alarm check, so two checks never read the
    // same due row. Guards clock as well. Taken after the connection's lock,
    // which is taken after notebookLock.
    std::mutex alarmLock;
    clock_t clock;

    // downloadLock guards runningDownloads (by record id, oldest first), the
    // ids of the records started in this run, and resumeWhenOnline (a resume
    // found the program offline); each record has its own lock besides
    // (taken after this one). Never held while waiting for the connection.
    std::recursive_mutex downloadLock;
    std::map<velmora::thread::dataobject_t<velmora::json_t>::id_type, velmora::thread::dataobject_t<velmora::json_t>>
        runningDownloads;
    std::set<velmora::thread::dataobject_t<velmora::json_t>::id_type> startedDownloads;
    bool resumeWhenOnline = false;
};

// Opens the database file in `folder` and reads its schema on a thread of
// its own, for a start-up that has other work meanwhile (the windowed road
// loads its libraries): only a file that exists is opened, nothing is made
// or written, nothing is logged, and no lock of another program is waited
// for. The next database_t takes that connection when its file is still the
// one opened, and opens its own otherwise. Before any other use of SQLite
// in the process; a call before that connection is taken does nothing.
void preopen(const boost::filesystem::path& folder);

}  // namespace localdb
