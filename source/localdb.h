// localdb::database_t: the profile's local database, the file
// "storage.sqlite" in the profile folder (paths::userdata), one object `db`
// while the program runs. It owns the SQLite connection and one table object
// per SQL table, keeps the change queue, the named settings and the user's
// information, and serves the item model as its zuzedozav::itemdatabase_t
// (installed with zuzedozav::services::setDatabase while it lives).
//
// The file: created in WAL mode, mode 0600 (SQLite gives its -wal and -shm
// the same), in a profile folder of mode 0700. The change queue has a
// connection of its own whose commits are synced (synchronous=FULL), so an
// append is durable when it returns, and no transaction of the main
// connection can roll it back; the main connection syncs only at checkpoints
// (synchronous=NORMAL): a crash may lose the latest stores of fetched items
// and settings, never corrupt the file.
//
// Thread-safety: the GUI, sync and worker threads share the object; each
// operation is one statement (or a transaction) under its connection's lock.
// mainTheme is guarded by its data object; dataUuid is written only while
// the user's information is stored (sync thread) and read without a lock.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "localdb_tables.h"
#include "velmora/dataobject.h"
#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/services.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

class wxSize;
class wxPoint;

namespace gui {
namespace sortby {
enum type_t : unsigned int;
}
}  // namespace gui

namespace localdb {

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

    // Opens or creates the file with every table (see above). Throws the
    // SQLite layer's errors and the file system's.
    database_t();
    ~database_t() override;

    // --- the item store, as the item model uses it ---
    zuzedozav::block_t getData(const zuzedozav::uuid_t& uuid, unsigned long* type,
                               zuzedozav::override::type_t mode) override;
    long long getLastModified() override;
    bool addOrUpdate(const zuzedozav::block_t& block, zuzedozav::override::type_t mode) override;
    bool erase(const zuzedozav::uuid_t& id, zuzedozav::override::type_t mode) override;
    void setparent(const zuzedozav::uuid_t& child, const zuzedozav::uuid_t& parent, bool attachment) override;

    // --- the change queue; records leave it oldest first ---
    // Durable when it returns. Ill-formed UTF-8 throws and appends nothing.
    void appendChange(const std::string& text);
    // The oldest record's key, 0 when the queue is empty.
    long long nextChange();
    // The record's text; nothing when absent or empty.
    boost::optional<velmora::u8string> change(long long key);
    // Erase a record only once it has been sent; an absent key changes nothing.
    void eraseChange(long long key);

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

    // The content list's order for a notebook; order 0 when none is stored.
    // std::logic_error for orders and stored numbers that are no sort order.
    void sortSetting(const zuzedozav::uuid_t& notebook, gui::sortby::type_t order);
    void sortSetting(const zuzedozav::uuid_t& notebook, boost::none_t);
    gui::sortby::type_t sortSetting(const zuzedozav::uuid_t& notebook);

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
    void _open();
    velmora::json_t _catalogue(const char* member);

    connection_ptr connection;
    // The change queue's own connection on the same file.
    connection_ptr queueConnection;
    blocktable_t blocksTable;
    tagtable_t tagTables;
    stringtable_t stringSettingsTable;
    stringtable_t parentObjectsTable;
    numerictable_t numericSettingsTable;
    numerictable_t pendingAlertsTable;
    activealerttable_t activeAlertsTable;
    binarytable_t binarySettingsTable;
    changetable_t changeQueueTable;
    zuzedozav::uuid_t dataUuid;
    boost::signals2::connection onlineConnection;
    bool resumeWhenOnline = false;
    velmora::thread::dataobject_t<velmora::u8string> mainTheme;
};

}  // namespace localdb
