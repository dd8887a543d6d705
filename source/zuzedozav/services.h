// The neighbouring services an item block relies on, as the item model sees
// them: the profile's local database (`itemdatabase_t`, implemented by
// localdb::database_t), the download cache's file names (`localname`), the
// service's file-storage base, the program-wide `dataChanged` signal and the
// program's log. The program-wide objects install themselves here when they
// are made and remove themselves before they go; while one is missing, the
// block steps that need it are skipped (no database: nothing is loaded or
// stored; no signal: nothing fires; no log: messages go to standard error).
// Thread-safety: any thread may install, remove and use them. A use holds
// what it started with until it ends, and installing or removing returns
// only once no other thread is still inside the old one, so its owner may
// destroy it then.
#pragma once

#include <functional>
#include <string>

#include <boost/filesystem/path.hpp>

#include "zuzedozav/seam.h"

namespace velmora {
class log_t;
}

namespace zuzedozav {

class block_t;
class uuid_t;

namespace override {
// Which copy of a stored item a read, store or erasure works on. The local
// database treats any other value as server.
enum type_t : int {
    server = 0,   // the service's copy; an erasure spares an item that has a local override copy
    local = 1,    // the local override copy (reads fall back to the service's); an erasure removes everything
    replace = 2,  // the service's copy, dropping the local override copy
};
}  // namespace override

// What the item model uses of the profile's local database.
class itemdatabase_t {
public:
    virtual ~itemdatabase_t() = default;

    // The stored item, untracked and with every flag clear; a block around
    // Null when it is not stored or cannot be read. `type`, when not null,
    // receives the stored type code.
    virtual block_t getData(uuid_t const& uuid, unsigned long* type, override::type_t mode) = 0;
    // The largest "modified" value over the stored items, in milliseconds.
    virtual long long getLastModified() = 0;
    // Stores an item (a dependent one inside its stored parent).
    virtual bool addOrUpdate(block_t const& block, override::type_t mode) = 0;
    // Erases an item and what is kept about it.
    virtual bool erase(uuid_t const& id, override::type_t mode) = 0;
    // Records the parent of a sub-item or, with `attachment`, an attachment.
    virtual void setparent(uuid_t const& child, uuid_t const& parent, bool attachment) = 0;
    // Runs `steps` (an edited item's store and the queueing of its change
    // record) so that what they write commits as one, durably, when it
    // returns; when it throws, none of it is kept. The default runs them as
    // they come.
    virtual void together(std::function<void()> const& steps) { steps(); }
};

namespace services {

// The local database; null removes it, once the uses in progress end.
void setDatabase(itemdatabase_t* database);
// The installed database, held in use while the handle lives (tests false
// when none is installed): keep it for the calls at hand only, since
// removal waits for it.
class database_ref_t {
public:
    database_ref_t();
    explicit operator bool() const { return bool(mUse); }
    itemdatabase_t* operator->() const { return mUse.get(); }
    itemdatabase_t* get() const { return mUse ? mUse.get() : nullptr; }

private:
    detail::seam_t<itemdatabase_t*>::use_t mUse;
};
database_ref_t database();

// The download cache's path for a URL; an empty function removes it. Like
// every function below, it is replaced once the calls in progress end.
using localname_t = std::function<boost::filesystem::path(std::string const& url)>;
void setLocalname(localname_t fn);
// Empty for an empty URL or when no function is installed.
boost::filesystem::path localname(std::string const& url);

// The address of the service's user-file storage, ending in a slash.
void setFileStorageBase(std::string base);
std::string fileStorageBase();

// Fires the program-wide dataChanged signal; an empty function removes it.
using signal_t = std::function<void()>;
void setDataChanged(signal_t fire);
// Runs the installed function on the calling thread; what it throws passes
// through.
void dataChanged();

// The program's log; null removes it, once the lines being written end.
void setLog(velmora::log_t* log);
// One line at error level (warning level with `warning`); never throws.
void logLine(std::string const& message, bool warning = false) noexcept;

}  // namespace services
}  // namespace zuzedozav
