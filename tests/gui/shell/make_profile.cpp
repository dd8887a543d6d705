// Makes a profile's storage.sqlite for the shell tests and the start-up
// benchmark with the program's own database code:
//   make_profile <profile folder> <items> [version|none]
// <items> notes with the identifiers 00000001-0000-4000-8000-000000000001 …,
// stored in one transaction; the schema version stored as given (none:
// erased; default 2), with a stored settings object, as after a first run.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "config.h"
#include "globals.h"
#include "localdb.h"
#include "utility/database.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"

namespace {

std::string uuidText(unsigned n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012x", n, n);
    return buf;
}

velmora::json_t note(unsigned n) {
    std::istringstream in("{\"uuid\":\"/UUID(" + uuidText(n) + ")/\",\"type\":\"/Type(Note)/\",\"name\":\"Item " +
                          std::to_string(n) + "\",\"created\":\"/Date(" + std::to_string(1700000000000LL + n) +
                          ")/\",\"modified\":\"/Date(" + std::to_string(1700000000000LL + n) +
                          ")/\",\"properties\":{\"workbooks\":[],\"tags\":[\"t" + std::to_string(n % 7) +
                          "\"],\"text\":\"<p>Note " + std::to_string(n) + "</p>\"}}");
    velmora::json_t v = velmora::json::Null;
    in >> v;
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_profile <profile folder> <items> [version|none]" << std::endl;
        return 2;
    }
    paths::userdata = argv[1];
    const unsigned items = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    const std::string version = argc > 3 ? argv[3] : "2";
    try {
        db.reset(new localdb::database_t());
        {
            database::transaction_t tx(db->sql());
            for (unsigned n = 1; n <= items; ++n)
                if (!db->addOrUpdate(zuzedozav::block_t(note(n)), zuzedozav::override::server)) {
                    std::cerr << "item " << n << " not stored" << std::endl;
                    return 1;
                }
            tx.commit();
        }
        // A stored settings object: the program's first run on a profile
        // scraps it, a later one keeps the items.
        velmora::json_t settings = velmora::json::EmptyObject;
        settings[names::minutesBetweenUpdates] = velmora::json_t(60);
        db->config(settings);
        if (version == "none")
            db->sql()->query("DELETE FROM numericsettings WHERE name='databaseVersion'");
        else
            db->databaseVersion(std::strtoul(version.c_str(), nullptr, 10));
        db.reset();
    } catch (const std::exception& e) {
        std::cerr << "make_profile: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
