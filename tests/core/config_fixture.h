// A profile folder of its own per test with the local database in it open
// as the global `db`, and no Secret Service on the bus (the token goes to the
// fallback file), so the settings run as in the program.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include "config.h"
#include "globals.h"
#include "localdb.h"
#include "testsupport.h"
#include "velmora/json.h"
#include "warning.h"

namespace coretest {

class config_test : public ::testing::Test {
public:
    config_test() : profile(dir / "profile") {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        std::filesystem::create_directories(profile);
        paths::userdata = profile.string();
        for (auto& token : warning::all()) token->disabled = false;
    }
    ~config_test() override {
        cfg.reset();
        db.reset();
        paths::userdata.clear();
    }

    // A new settings object over the profile, the database opened first.
    config_t& make(bool read = true) {
        cfg.reset();
        if (!db) db.reset(new localdb::database_t());
        cfg.reset(new config_t(file()));
        if (read) cfg->readDb();
        return *cfg;
    }
    std::filesystem::path file() const { return profile / "profile.cfg"; }
    std::string fileText() const { return testsupport::read_file(file()); }
    velmora::json_t stored() const { return db->config(); }
    static velmora::json_t parse(const std::string& text) {
        velmora::json_t v(velmora::json::NoValue);
        std::istringstream in(text);
        in >> v;
        return v;
    }

    testsupport::temp_dir_t dir;
    std::filesystem::path profile;
};

}  // namespace coretest
