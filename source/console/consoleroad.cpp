// The console commands: --block, --dbblock and the maintenance commands, in
// their fixed order, between globals::init (globals::initToRead for the two
// that only print) and globals::deinit.
#include <iostream>
#include <string>

#include "console/startup.h"
#include "globals.h"
#include "localdb.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/uuid.h"

namespace gui {

namespace {

using detail::options;

void _scrapDatabases() { svc->scrapDatabases(); }
void _rebuildDatabases() { svc->rebuildDatabases(); }
void _forgetToken() { svc->deauthorizeAccess(true); }

// Prints the stored item `text` names: as a block (--block) or as the
// database's record (--dbblock). `db` is empty when nothing is stored.
void _printItem(const std::string& text, bool record) {
    detail::beginConsole();
    const zuzedozav::uuid_t id(text);
    if (!db || db->index(id) == 0) {
        std::cout << "Item " << text << " not in database." << std::endl;
    } else if (record) {
        const zuzedozav::block_t data = db->getData(id, nullptr, zuzedozav::override::local);
        std::cout << data.json().readable() << std::endl;
    } else {
        const zuzedozav::block_t block(id, zuzedozav::override::local);
        std::cout << block.str(true) << std::endl;
    }
    detail::endConsole();
}

void _step(const char* before, void (*work)(), const char* after) {
    std::cout << before << std::flush;
    work();
    std::cout << after << std::endl;
}

}  // namespace

int detail::consoleRoad() {
    // The print commands only read: they start what reading needs and
    // write nothing, not even the settings or a folder.
    const bool printing = !options.block.empty() || !options.dbblock.empty();
    if (!(printing ? globals::initToRead(options.profilename, options.logfile)
                   : globals::init(options.profilename, false, options.logfile)))
        return 1;
    if (!options.block.empty()) {
        _printItem(options.block, false);
    } else if (!options.dbblock.empty()) {
        _printItem(options.dbblock, true);
    } else {
        detail::beginConsole();
        if (options.scrap)
            _step("Scrapping downloaded data... ", _scrapDatabases, "done. Data will be redownloaded on next run.");
        if (options.scrapThemes)
            _step("Scrapping themes and icons... ", [] { db->scrapThemesAndIcons(); },
                  "done. Data will be redownloaded on next run.");
        if (options.forget) _step("Forgetting Zuzedozav authorization token...", _forgetToken, "done.");
        if (options.rebuild) _step("Rebuilding databases... ", _rebuildDatabases, "done!");
        detail::endConsole();
    }
    globals::deinit();
    return 0;
}

}  // namespace gui
