// Rebuild and scrap of the derived tables, and forgetting the theme and icon
// data.
//
// A rebuild or scrap runs as one transaction: a program stopped at any point
// leaves the file as it was before, old item table and all, and a rebuild run
// again starts from the complete old table. The settings object's sync times
// follow only after the commit, so they never describe tables that were
// rolled back.
#include <stdexcept>

#include <boost/filesystem/operations.hpp>

#include "config.h"
#include "globals.h"
#include "localdb.h"
#include "utility/database.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/date.h"

namespace localdb {

namespace {

const char* const itemTable = "blocks";
const char* const rebuildTable = "rebuildBlocks";
const char* const notebookPrefix = "notebook-";

// Tables of earlier schemas that nothing reads any more.
const char* const oldDownloadTables[] = {"backgrounddownloads", "backgrounddownloadswithnotify",
                                         "backgrounddownloadswithnotify2"};

// Whether `inner` names a path below `outer` (both made absolute and
// normal, without following links; ".." never climbs out unnoticed).
bool _inside(const boost::filesystem::path& inner, const boost::filesystem::path& outer) {
    const boost::filesystem::path a = boost::filesystem::absolute(inner).lexically_normal();
    const boost::filesystem::path b = boost::filesystem::absolute(outer).lexically_normal();
    auto i = a.begin();
    for (auto j = b.begin(); j != b.end(); ++j, ++i) {
        if (j->empty() || *j == ".") continue;  // a trailing separator
        if (i == a.end() || *i != *j) return false;
    }
    for (; i != a.end(); ++i)
        if (!i->empty() && *i != ".") return true;
    return false;
}

}  // namespace

void database_t::_rebuild(bool scrap) {
    // The notebook lock before the connection's (the item store's order).
    std::lock_guard<std::recursive_mutex> lock(notebookLock);
    reset();
    long long newest = 0;
    try {
        database::transaction_t tx(connection);
        if (scrap) {
            connection->drop_table(rebuildTable);
            connection->drop_table(itemTable);
        } else if (connection->table_exists(rebuildTable)) {
            // Left by a rebuild that ran without a transaction: its items are
            // all still there, while "blocks" may be part-filled.
            connection->drop_table(itemTable);
        } else {
            connection->rename_table(itemTable, rebuildTable);
            // Indexes keep their names when their table is renamed; the new
            // table makes the same names. A file that lacks one is no error.
            connection->drop_index(std::string("uuidIdx-") + itemTable);
            connection->drop_index(std::string("typeIdx-") + itemTable);
            connection->drop_index(std::string("overrideIdx-") + itemTable);
            connection->drop_index(std::string("visibleIdx-") + itemTable);
        }
        for (const char* name : {"parentobjects", "activealerts", "pendingalerts", "tagIds", "tags"})
            connection->drop_table(name);

        std::vector<std::string> notebooks;
        for (auto st = connection->query(
                 "SELECT name FROM sqlite_master WHERE type=='table' AND name LIKE 'notebook-%'");
             !st->done(); st->step())
            notebooks.push_back(st->value(0).string());
        for (const std::string& name : notebooks) {
            const std::string id = name.substr(std::string(notebookPrefix).size());
            // A name read back becomes a statement only when it is one we make.
            if (name.compare(0, 9, notebookPrefix) != 0 || !zuzedozav::uuid_t::isCanonicalText(id)) {
                mainlog.warning << "table " << name.substr(0, 80) << " is no notebook table; left as it is"
                                << std::endl;
                continue;
            }
            notebookTable(zuzedozav::uuid_t(id), true);
        }

        blocksTable.init(connection, itemTable);
        blocksTable.indexStartupReads(connection, itemTable);
        tagTables.init(connection, "tagIds", "tags");
        parentObjectsTable.init(connection, "parentobjects");
        pendingAlertsTable.init(connection, "pendingalerts");
        activeAlertsTable.init(connection, "activealerts");
        notebookTables.clear();

        if (scrap) {
            for (const char* name : oldDownloadTables) connection->drop_table(name);
            // Kept copies of refused items are items too; refused change rows stay
            // beside the queue.
            setAsideTable->erase("kind==?", database::value_t(std::string("item")));
        } else {
            unsigned long skipped = 0;
            for (auto st =
                     connection->query(std::string("SELECT json FROM ") + database::quote_name(rebuildTable));
                 !st->done(); st->step()) {
                const velmora::json_t json =
                    detail::tojson(st->value_as_blob(0), st->value_bytes(0), "set-aside item");
                zuzedozav::block_t block(json, false);
                // A row without a server copy or identifier would be stored
                // as an item of no type with no identifier: nothing to keep.
                if (block.isNull() || !block.uuid().isCanonical()) {
                    ++skipped;
                    continue;
                }
                if (!addOrUpdate(block, zuzedozav::override::server)) ++skipped;
                long long when = block.modified().value();
                if (when == 0) when = block.created().value();
                if (when > newest) newest = when;
            }
            if (skipped)
                mainlog.warning << "rebuild: " << skipped << " stored rows could not be stored again"
                                << std::endl;
            connection->drop_table(rebuildTable);
        }
        tx.commit();
    } catch (...) {
        // Rolled back: cached notebook tables may name tables that are gone.
        notebookTables.clear();
        throw;
    }

    if (!cfg) return;
    if (scrap) {
        cfg->initialSyncTime(boost::none);
        cfg->updateSyncTime(boost::none);
    } else if (newest != 0) {
        cfg->initialSyncTime(boost::none);
        cfg->updateSyncTime(newest);
    }
}

bool database_t::scrapThemesAndIcons() {
    // The folder is removed with everything in it: only ever the profile's own.
    const boost::filesystem::path& cache = paths::userdatacache;
    if (cache.empty() || paths::userdata.empty() || !_inside(cache, paths::userdata))
        throw std::runtime_error("download cache folder \"" + cache.string() +
                                 "\" is not inside the profile folder");

    numericSettingsTable("themes.lastupdated", boost::none);
    binarySettingsTable("themeAndAccentdata", velmora::json_t(velmora::json::NoValue));
    reset();
    binarySettingsTable.table->erase("name LIKE 'themes.background.%'");
    binarySettingsTable.table->erase("name LIKE 'icon-%'");

    boost::filesystem::remove_all(cache);
    return boost::filesystem::create_directories(cache);
}

}  // namespace localdb
