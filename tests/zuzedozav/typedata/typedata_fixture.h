// The program's local database in a profile folder of its own per test (the
// global `db`, which the type objects ask), a shard so that new identifiers
// can be made, and change records queued into the file's "changequeue" as the
// service client queues them. python3 (Debian's) reads the file back.
// Not thread-safe: the fixture belongs to the test thread.
#pragma once

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "globals.h"
#include "localdb.h"
#include "testsupport.h"
#include "zuzedozav/change.h"

namespace typedatatest {

// A JSON value from its text.
inline velmora::json_t parse(std::string const& text) {
    velmora::json_t j(velmora::json::Null);
    std::istringstream in(text);
    in >> j;
    return j;
}

// How often `needle` stands in `haystack`.
inline std::size_t count(std::string const& haystack, std::string const& needle) {
    std::size_t n = 0;
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

// A python3 script printing the queued change records' commands, one line
// each ("verb arg arg ..."), each record after a line "record".
inline std::string const commands =
    "import json, sqlite3, sys\n"
    "for (v,) in sqlite3.connect(sys.argv[1]).execute('select value from changequeue order by key'):\n"
    "    print('record')\n"
    "    for c in json.loads(v):\n"
    "        print(' '.join(str(x) for x in c))\n";

class profile_t {
public:
    profile_t() {
        paths::userdata = (dir / "profile").string();
        db.reset(new localdb::database_t());
        db->user.shard(velmora::u8string("ab"));
        mPrevious = zuzedozav::change_t::setQueueSink([](zuzedozav::change_t const& record) {
            std::ostringstream text;
            text << record.json();
            db->appendChange(text.str());
        });
    }
    ~profile_t() {
        zuzedozav::change_t::setQueueSink(mPrevious);
        db.reset();
        paths::userdata.clear();
    }
    profile_t(profile_t const&) = delete;
    profile_t& operator=(profile_t const&) = delete;

    std::string file() const { return (dir / "profile" / "storage.sqlite").string(); }

    // Runs a python3 script with the database file as sys.argv[1]; its
    // standard output.
    std::string python(std::string const& script) const {
        auto r = testsupport::run_process({"/usr/bin/python3", "-c", script, file()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }

    // The queued change records' JSON texts, one line each, oldest first.
    std::string queued() const {
        return python(
            "import sqlite3, sys\n"
            "c = sqlite3.connect(sys.argv[1])\n"
            "for (v,) in c.execute('select value from changequeue order by key'):\n"
            "    print(v if isinstance(v, str) else v.decode())\n");
    }

    testsupport::temp_dir_t dir;

private:
    zuzedozav::change_t::queue_sink_t mPrevious;
};

}  // namespace typedatatest
