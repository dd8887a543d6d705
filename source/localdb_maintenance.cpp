// What the database does at every start, before the sync thread exists: a
// scrap on the profile's first run, rows of types that are not listed taken
// out of the lists, the local override copies replaced by their server
// copies (but those of items with edits still queued), and the queued
// background downloads resumed.
#include "config.h"
#include "globals.h"
#include "localdb.h"
#include "velmora/log.h"
#include "utility/database.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"

namespace localdb {

void database_t::_hideUnlistedRows() {
    // The usual start finds none: one read of the visible rows' index.
    std::vector<unsigned long> codes;
    for (unsigned long code : blocksTable.getTypes())
        if (!zuzedozav::type::isListed(static_cast<unsigned>(code))) codes.push_back(code);
    if (codes.empty()) return;
    std::vector<std::string> tables{blocksTable.table->name()};
    for (auto st = connection->query("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'notebook-%'");
         !st->done(); st->step())
        tables.push_back(st->value(0).string());
    database::transaction_t tx(connection);
    for (const std::string& name : tables)
        for (unsigned long code : codes)
            connection->query("UPDATE " + database::quote_name(name) + " SET visible=0 WHERE [type]==? AND visible!=0",
                              {database::value_t(static_cast<long long>(code))});
    tx.commit();
    mainlog.info << "rows of " << codes.size() << " types that are not listed hidden" << std::endl;
}

void database_t::startupMaintenance() {
    if (cfg && cfg->isInitialRun()) _rebuild(true);
    _hideUnlistedRows();

    unsigned long kept = 0;
    for (const zuzedozav::uuid_t& id : getItemsWithOverrides()) {
        zuzedozav::block_t server = getData(id, nullptr, zuzedozav::override::server);
        // A local-only item has no server copy: storing its Null would leave
        // an item of no type, filed nowhere. Its override stays.
        // One whose edits still wait in the change queue keeps its local copy
        // too: the lists show it until the service's copy comes back with them.
        if (server.isNull() || _keepsQueuedEdits(id)) {
            ++kept;
            continue;
        }
        addOrUpdate(server, zuzedozav::override::replace);
    }
    if (kept) mainlog.info << kept << " items kept their local copies" << std::endl;

    _resumeBackgroundDownloads();
}

}  // namespace localdb
