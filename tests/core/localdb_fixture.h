// A profile folder of its own per test and the local database in it, made
// and remade on demand; python3 (Debian's) as the independent reader of the
// file. Not thread-safe: the fixture itself belongs to the test thread.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include "globals.h"
#include "localdb.h"
#include "testsupport.h"

namespace coretest {

class localdb_test : public ::testing::Test {
public:
    localdb_test() : profile(dir / "profile") { paths::userdata = profile.string(); }
    ~localdb_test() override {
        db.reset();
        paths::userdata.clear();
    }

    localdb::database_t& open() {
        db.reset();
        db = std::make_unique<localdb::database_t>();
        return *db;
    }
    void close() { db.reset(); }
    std::filesystem::path file() const { return profile / "storage.sqlite"; }

    // Runs a python3 script with the database file as sys.argv[1]; its
    // standard output, or a test failure naming its error output.
    std::string python(const std::string& script) {
        auto r = testsupport::run_process({"/usr/bin/python3", "-c", script, file().string()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }

    testsupport::temp_dir_t dir;
    std::filesystem::path profile;
    std::unique_ptr<localdb::database_t> db;
};

}  // namespace coretest
