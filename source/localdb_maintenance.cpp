// What the database does at every start, before the sync thread exists: a
// scrap on the profile's first run, the local override copies replaced by
// their server copies (but those of items with edits still queued), and the
// queued background downloads resumed.
#include "config.h"
#include "globals.h"
#include "localdb.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"

namespace localdb {

void database_t::startupMaintenance() {
    if (cfg && cfg->isInitialRun()) _rebuild(true);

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
