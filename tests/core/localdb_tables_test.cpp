// The key-value tables and stored JSON blobs on a real file: presence rules,
// one-statement stores, owned byte copies, damaged blobs, and python3's
// sqlite3 reading what they wrote.
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include "globals.h"
#include "localdb_tables.h"
#include "testsupport.h"
#include "utility/database.h"
#include "velmora/log.h"

namespace coretest {
namespace {

using velmora::json_t;
using velmora::u8string;

// The printed form of a value, used for trace messages and as a second comparison beside
// compare().
std::string text(const json_t& v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

// The main log's lines while it lives.
struct log_capture_t {
    // The sink captures this, so the object must stay where it is while installed. The level is
    // debug so that no message is filtered out before the test sees it.
    log_capture_t() {
        mainlog.reset([this](velmora::loglevel::type_t, const u8string& line) {
            std::lock_guard<std::mutex> g(lock);
            lines.push_back(line.string());
        }, velmora::loglevel::debug);
    }
    // Runs before lines and lock are destroyed, so the log no longer holds a sink that points at
    // them.
    ~log_capture_t() { mainlog.reset({}, velmora::loglevel::fatal); }
    std::string all() {
        std::lock_guard<std::mutex> g(lock);
        std::string s;
        for (auto& l : lines) s += l + "\n";
        return s;
    }
    std::mutex lock;
    std::vector<std::string> lines;
};

// Three tables of different value types share one connection to a fresh file, so each test starts
// empty.
class LocalDbTables : public ::testing::Test {
protected:
    LocalDbTables() {
        connection = database::open((dir / "kv.sqlite").string());
        strings.init(connection, "stringsettings");
        numbers.init(connection, "numericsettings");
        blobs.init(connection, "binarysettings");
    }
    // Runs the script in a separate process with the database path as sys.argv[1]. The connection
    // here is still open, so the script sees only what has been committed.
    std::string python(const std::string& script) {
        auto r = testsupport::run_process({"/usr/bin/python3", "-c", script, (dir / "kv.sqlite").string()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    // Counts the raw rows, which tells a row that reads as absent from one that is not there.
    std::size_t rows(const localdb::table_ptr& t, const std::string& name) {
        return t->count("name==?", database::value_t(name));
    }

    // Declared first and so destroyed last: the directory outlives the connection and tables that
    // use the file in it.
    testsupport::temp_dir_t dir;
    localdb::connection_ptr connection;
    localdb::stringtable_t strings;
    localdb::numerictable_t numbers;
    localdb::binarytable_t blobs;
};

TEST_F(LocalDbTables, TextsArePresentOrAbsent) {
    EXPECT_TRUE(strings("a", "first"));
    EXPECT_TRUE(strings("a", u8string("second")));  // replaces, one row
    EXPECT_EQ(rows(strings.table, "a"), 1u);
    EXPECT_EQ(strings("a"), u8string("second"));

    EXPECT_TRUE(strings("empty", ""));  // a row that reads as absent
    EXPECT_EQ(rows(strings.table, "empty"), 1u);
    EXPECT_FALSE(strings("empty"));

    EXPECT_TRUE(strings("a", boost::optional<u8string>()));  // none removes
    EXPECT_EQ(rows(strings.table, "a"), 0u);
    // Removing a name that was never stored still counts as success.
    EXPECT_TRUE(strings("never", boost::none));
    EXPECT_TRUE(strings("b", boost::optional<u8string>(u8string("ü"))));
    EXPECT_EQ(strings("b"), u8string("ü"));

    // Plain SQL puts in a NULL, which must read as absent just like an empty text.
    connection->query("INSERT INTO stringsettings VALUES ('null', NULL)");
    EXPECT_FALSE(strings("null"));
    auto all = strings.all();
    // The rows left are "empty", "b" and "null", so all() also counts rows whose single read gives
    // nothing.
    ASSERT_EQ(all.size(), 3u);
}

TEST_F(LocalDbTables, NumbersAreAlwaysPresentOnceStored) {
    struct {
        const char* name;
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it would come back changed
        // if the value passed through floating point. Zero must be present, unlike an empty text.
        long long value;
    } cases[] = {{"zero", 0}, {"minus", -1}, {"large", 9007199254740993LL}, {"lowest", INT64_MIN}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(numbers(c.name, c.value));
        EXPECT_EQ(numbers(c.name), c.value);
    }
    EXPECT_TRUE(numbers("zero", boost::none));
    EXPECT_FALSE(numbers("zero"));
    EXPECT_FALSE(numbers("never"));
}

TEST_F(LocalDbTables, BytesReadAreOwnedCopies) {
    std::string one = "first bytes", two = "second";
    blobs("one", one.data(), one.size());
    blobs("two", two.data(), two.size());
    boost::optional<std::string> a = blobs("one");
    boost::optional<std::string> b = blobs("two");  // a later read leaves the first alone
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, one);
    EXPECT_EQ(*b, two);

    blobs("empty", "", 0);  // a row with an empty blob reads as absent
    EXPECT_EQ(rows(blobs.table, "empty"), 1u);
    EXPECT_FALSE(blobs("empty"));
    EXPECT_TRUE(blobs.json("empty").isNoValue());

    // The length of 5 is ignored once the start is null.
    blobs("one", nullptr, 5);  // a null start removes
    EXPECT_EQ(rows(blobs.table, "one"), 0u);
    blobs("two", boost::optional<localdb::binarytable_t::bytes_t>());
    EXPECT_EQ(rows(blobs.table, "two"), 0u);
}

TEST_F(LocalDbTables, JsonRoundTripsAndNoValueRemoves) {
    json_t object = velmora::json::EmptyObject;
    object["name"] = "Zoë";
    object["n"] = 42;
    // JSON null is a value like the others and gets a row; only NoValue removes one. Each pass
    // replaces the value stored by the pass before.
    for (const json_t& value : {json_t(velmora::json::Null), json_t(true), json_t("text"), object}) {
        SCOPED_TRACE(text(value));
        blobs("v", value);
        EXPECT_EQ(blobs.json("v").compare(value), 0);
        EXPECT_EQ(text(blobs.json("v")), text(value));
    }
    blobs("v", json_t(velmora::json::NoValue));
    EXPECT_EQ(rows(blobs.table, "v"), 0u);
    EXPECT_TRUE(blobs.json("v").isNoValue());
}

TEST_F(LocalDbTables, DamagedBlobsReadAsNoValueAndAreLogged) {
    json_t object = velmora::json::EmptyObject;
    object["key"] = "a longer text value";
    std::string whole = localdb::detail::toblob(object);
    std::string badText = localdb::detail::toblob(json_t("ab"));
    // The last byte of this blob belongs to the text, and 0xff never occurs in UTF-8. The length
    // stays right, so only a check of the text itself can notice the damage.
    badText[badText.size() - 1] = '\xff';  // ill-formed UTF-8 inside
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() - 3)},
        {"cut to its tag", whole.substr(0, 1)},
        {"no tag byte", std::string("\x01\x02\x03", 3)},
        {"ill-formed text", badText},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so a line logged for an earlier one cannot satisfy the
        // check on the name.
        log_capture_t log;
        blobs("damaged", c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(blobs.json("damaged").isNoValue());
        EXPECT_NE(log.all().find("damaged"), std::string::npos) << log.all();
    }
    // Bytes after one whole value are left unread.
    std::string trailing = localdb::detail::toblob(json_t(7)) + "junk";
    blobs("trailing", trailing.data(), trailing.size());
    EXPECT_EQ(blobs.json("trailing").asInteger(), 7);
}

TEST_F(LocalDbTables, PythonReadsWhatTheTablesWrote) {
    strings("user.name", "Zoë");
    numbers("databaseVersion", 2LL);
    numbers("big", -5000000000LL);
    blobs("config", json_t(velmora::json::Null));
    blobs("text", json_t("x"));
    // ORDER BY fixes the order of the output, and typeof shows the storage class SQLite really
    // used. The big number does not fit in 32 bits. JSON null takes a single byte, printed as 5A.
    EXPECT_EQ(python(R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
print(c.execute("SELECT value FROM stringsettings WHERE name='user.name'").fetchone()[0])
for r in c.execute("SELECT name, value, typeof(value) FROM numericsettings ORDER BY name"): print(*r)
for r in c.execute("SELECT name, hex(value), typeof(value) FROM binarysettings ORDER BY name"): print(*r)
)py"),
              "Zoë\nbig -5000000000 integer\ndatabaseVersion 2 integer\n"
              "config 5A blob\ntext " + [] {
                  std::string h = testsupport::hex(localdb::detail::toblob(json_t("x")));
                  // SQLite's hex() gives capital letters, so the expected digits are raised to
                  // match. The cast to unsigned char is needed because toupper is undefined for
                  // negative values.
                  for (auto& ch : h) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                  return h;
              }() + " blob\n");
}

// Six threads store the same 50 names through one table object, so several may find a name missing
// at once. A store that first looked and then inserted could fail here on a duplicate.
TEST(ThreadsLocalDbTables, FirstStoresOfOneNameDoNotClash) {
    testsupport::temp_dir_t dir;
    database::open_options_t options;
    options.wal = true;
    options.synchronous = database::sync_t::normal;
    auto connection = database::open((dir / "kv.sqlite").string(), options);
    localdb::stringtable_t strings;
    strings.init(connection, "stringsettings");
    constexpr int threads = 6, names = 50;
    std::vector<std::thread> workers;
    // Sized before the threads start, with one slot for each, so they write without a lock and
    // without moving the vector. The slots are read only after the joins.
    std::vector<std::string> failures(threads);
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // An exception leaving a thread's function would end the whole program, so its text is
            // kept and checked later.
            try {
                for (int n = 0; n < names; ++n) strings("name" + std::to_string(n), "from " + std::to_string(t));
            } catch (const std::exception& e) {
                failures[t] = e.what();
            }
        });
    for (auto& w : workers) w.join();
    for (int t = 0; t < threads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
    // The empty condition counts the whole table: 6 times 50 stores must leave 50 rows, one for
    // each name.
    EXPECT_EQ(strings.table->count(""), std::size_t(names));
}

}  // namespace
}  // namespace coretest
