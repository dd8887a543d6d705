// Tables, their SQL builders, quoting of names, open options and transactions.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database_fixture.h"

using ::testing::MatchesRegex;
using namespace std::string_literals;

namespace {

using database::value_t;
using dbtest::python;
using dbtest::thrown;

// Tables take SQL fragments such as column lists, conditions and orders, join them into statements
// and bind the values to the placeholders in order. The tests run these builders on a small key
// and value table, then use odd names, open options and nested transactions. Results are read back
// through the same connection, and where the file itself matters through python3. The table is
// made on first use and not in a set-up step, because some tests need a file that does not have it
// yet. A table shares ownership of its connection, so a test that wants the file closed must let
// go of both.
class DatabaseTable : public dbtest::database_test {
protected:
    database::table_ptr kv()
    {
        // Created once and then kept, because create_table() returns an empty pointer when the
        // table already exists.
        if (!_kv)
            _kv = conn->create_table("kv", "name TEXT PRIMARY KEY, value INTEGER");
        return _kv;
    }
    std::vector<std::string> names(database::statement_ptr st)
    {
        std::vector<std::string> out;
        // The statement arrives already on its first row, so done() is checked before reading; an
        // empty result gives an empty list.
        for (; !st->done(); st->step())
            out.push_back(st->value(0).native());
        return out;
    }

private:
    database::table_ptr _kv;
};

TEST_F(DatabaseTable, OpenCreateAndExists)
{
    EXPECT_FALSE(conn->table_exists("kv"));
    EXPECT_FALSE(conn->open_table("kv"));
    bool created = false;
    database::table_ptr t = conn->open_or_create_table("kv", "name TEXT PRIMARY KEY, value INTEGER", &created);
    ASSERT_TRUE(t);
    EXPECT_TRUE(created);
    EXPECT_EQ(t->name(), "kv");
    // Set to true first, so that the false below proves the call wrote to it.
    created = true;
    // The column text is not used when the table exists, so even "ignored" does no harm.
    EXPECT_TRUE(conn->open_or_create_table("kv", "ignored", &created));
    EXPECT_FALSE(created);
    EXPECT_TRUE(conn->open_or_create_table("kv", "ignored", nullptr));
    EXPECT_TRUE(conn->open_table("kv"));
    // An existing table is reported by an empty pointer, not by an exception.
    EXPECT_FALSE(conn->create_table("kv", "x"));
    // SQLite itself ignores ASCII case in table names, so false here does not mean that a table
    // called KV could be created.
    EXPECT_FALSE(conn->table_exists("KV"));  // names are compared exactly
    // A table keeps its connection open after the caller's share is gone.
    conn.reset();
    // The insert goes through the share of the connection that the table holds.
    t->insert("name, value", "?, ?", value_t("a"), value_t(1));
    EXPECT_EQ(t->count(""), 1u);
}

TEST_F(DatabaseTable, Builders)
{
    database::table_ptr t = kv();
    // An empty condition means no WHERE clause, so all rows are counted.
    EXPECT_EQ(t->count(""), 0u);
    EXPECT_TRUE(t->select_ordered("name", "", "name", 1, 0)->done());
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(t->insert("name, value", "?, ?", value_t("n" + std::to_string(i)), value_t(i))->done(),
                  boost::optional<int>(1));
    EXPECT_EQ(t->count(""), 5u);
    EXPECT_EQ(t->count("value>?", value_t(2)), 3u);
    EXPECT_EQ(t->count("value>? AND value<?", value_t(1), value_t(5)), 3u);
    EXPECT_EQ(names(t->select("name", "value==?", value_t(4))), std::vector<std::string>{"n4"});
    // Without an order SQLite may return the two rows either way round, so only their number is
    // compared.
    EXPECT_EQ(names(t->select("name", "value==? OR value==?", value_t(4), value_t(1))).size(), 2u);
    // The last two numbers are limit and offset. Values above 1 in falling order are n5, n4, n3
    // and n2; skipping one and taking two leaves n4 and n3.
    EXPECT_EQ(names(t->select_ordered("name", "value>?", "value DESC", 2, 1, {value_t(1)})),
              (std::vector<std::string>{"n4", "n3"}));
    // A limit of 0 means no limit, not an empty result.
    EXPECT_EQ(names(t->select_ordered("name", "", "", 0, 0)).size(), 5u);
    // Values bind from left to right across the whole statement: 9 goes to the assignment and n1
    // to the condition.
    EXPECT_EQ(t->update("value=?", "name==?", value_t(9), value_t("n1"))->done(), boost::optional<int>(1));
    EXPECT_EQ(t->update("value=value+1", "")->done(), boost::optional<int>(5));  // every row
    // The values are now 10, 3, 4, 5 and 6. Integer division by 100 makes each of them 0, and the
    // duplicates fold into one row.
    EXPECT_EQ(names(t->select_distinct("value/100", "")), std::vector<std::string>{"0"});
    EXPECT_EQ(names(t->select_distinct("name", "value==?", value_t(10))), std::vector<std::string>{"n1"});
    EXPECT_EQ(t->erase("name==?", value_t("n1"))->done(), boost::optional<int>(1));
    // The name x does not exist, so three conditions remove two rows and leave n4 and n5.
    EXPECT_EQ(t->erase("name==? OR name==? OR name==?", value_t("n2"), value_t("n3"), value_t("x"))->done(),
              boost::optional<int>(2));
    EXPECT_EQ(t->eraseAll()->done(), boost::optional<int>(2));

    // Columns left out: the name is followed by VALUES directly.
    t->insert("", "?, ?", value_t("all"), value_t(1));
    EXPECT_EQ(t->count("name==?", value_t("all")), 1u);

    // An upsert changes the existing row instead of failing or replacing it.
    t->upsert("name, value", "?, ?", "name", "value=excluded.value", {value_t("all"), value_t(7)});
    t->upsert("name, value", "?, ?", "name", "value=excluded.value", {value_t("new"), value_t(8)});
    EXPECT_EQ(t->select("value", "name==?", value_t("all"))->value_as_int(0), 7);
    EXPECT_EQ(t->count(""), 2u);

    // Misuses that SQLite refuses to compile.
    std::string compile = std::string(dbtest::errorPattern) + "error 1 compiling database statement '.*': 1";
    // An empty condition does not mean every row here, unlike in update(). Clearing a table takes
    // eraseAll().
    EXPECT_THAT(thrown<database_error>([&] { t->erase(""); }), MatchesRegex(compile));
    // An offset needs a limit: with limit 0 no LIMIT is written, and SQLite does not accept OFFSET
    // alone.
    EXPECT_THAT(thrown<database_error>([&] { t->select_ordered("name", "", "", 0, 1); }), MatchesRegex(compile));
    EXPECT_EQ(t->count(""), 2u);
}

TEST_F(DatabaseTable, OddNamesAreQuoted)
{
    // A double quote inside a name is doubled and the whole is wrapped in quotes, so a"b becomes
    // "a""b".
    EXPECT_EQ(database::quote_name("a\"b"), "\"a\"\"b\"");
    const std::vector<std::string> odd{
        "it's",
        "say \"hi\"",
        "\"",
        "kv\"; DROP TABLE kv; --",
        "x') ; DELETE FROM kv; --",
        "[brackets]",
        "notebook-00000000-0000-0000-0000-000000000000",
        "Grüße ✓",
        "select",
    };
    // This row is the witness: it would be gone if part of a name below ran as SQL.
    kv()->insert("name, value", "?, ?", value_t("keep"), value_t(1));
    for (const std::string& name : odd) {
        SCOPED_TRACE(name);
        bool created = false;
        database::table_ptr t = conn->open_or_create_table(name, "uuid TEXT, v INTEGER", &created);
        ASSERT_TRUE(t);
        EXPECT_TRUE(created);
        EXPECT_TRUE(conn->table_exists(name));
        // The index name contains the odd name too, so it needs the same quoting as the table.
        t->create_index("idx " + name, "uuid");
        t->insert("uuid, v", "?, ?", value_t(name), value_t(2));
        EXPECT_EQ(t->count("v==?", value_t(2)), 1u);
        EXPECT_EQ(t->select("uuid", "")->value(0).native(), name);
        t->update("v=3", "");
        EXPECT_EQ(t->select_ordered("v", "", "v", 1, 0)->value_as_int(0), 3);
        // Only the rows go; the tables and indexes stay for python to list.
        t->erase("v==3");
    }
    // python3 sees exactly these names, and nothing else was touched.
    std::string out = python(R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
for t, n, tbl in c.execute("SELECT type, name, tbl_name FROM sqlite_master ORDER BY rowid"):
    print(t, n.encode().hex(), tbl.encode().hex())
print(c.execute("SELECT count(*) FROM kv").fetchone()[0])
)py", {file});
    using testsupport::hex;
    // Names are compared as hex so that quotes and non-ASCII letters survive the printing. The
    // text primary key of kv makes SQLite add an automatic index, whereas the odd tables have no
    // key and show only their own.
    std::string expected = "table " + hex("kv") + " " + hex("kv") + "\nindex " + hex("sqlite_autoindex_kv_1") + " " +
                           hex("kv") + "\n";
    for (const std::string& name : odd) {
        expected += "table " + hex(name) + " " + hex(name) + "\n";
        expected += "index " + hex("idx " + name) + " " + hex(name) + "\n";
    }
    expected += "1\n";
    EXPECT_EQ(out, expected);

    for (const std::string& name : odd) {
        conn->drop_index("idx " + name);
        conn->drop_table(name);
        EXPECT_FALSE(conn->table_exists(name)) << name;
    }
    // Dropping what does not exist is not an error.
    conn->drop_table("never there");
    conn->drop_index("never there");
    conn->rename_table("kv", "it's \"kv\"");
    EXPECT_EQ(conn->open_table("it's \"kv\"")->count(""), 1u);
}

TEST_F(DatabaseTable, OpenOptions)
{
    // Lets go of the fixture's connection, as this test works on a file of its own.
    conn.reset();
    testsupport::temp_dir_t d;
    std::string path = (d / "new.sqlite").string();
    database::open_options_t o;
    o.wal = true;
    o.create_mode = 0600;
    o.synchronous = database::sync_t::full;
    auto c = database::open(path, o);
    EXPECT_EQ(c->journal_mode(), "wal");
    EXPECT_EQ(c->synchronous(), database::sync_t::full);
    // The write makes sure the -wal and -shm files exist before their modes are checked, and c
    // stays open because closing the last connection normally removes them.
    c->create_table("t", "v")->insert("v", "?", value_t(1));
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat st {};
        ASSERT_EQ(::stat((path + suffix).c_str(), &st), 0) << suffix;
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
    }
    c->synchronous(database::sync_t::normal);
    EXPECT_EQ(c->synchronous(), database::sync_t::normal);
    c.reset();
    // WAL stays with the file; an existing file keeps its mode.
    ::chmod(path.c_str(), 0640);
    // The options still ask for 0600, but that mode applies to a new file only, so the 0640 set
    // above has to survive.
    auto again = database::open(path, o);
    EXPECT_EQ(again->journal_mode(), "wal");
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(python("import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT v FROM t').fetchone()[0])",
                     {path}),
              "1\n");
}

TEST_F(DatabaseTable, TransactionsCommitRollBackAndNest)
{
    database::table_ptr t = kv();
    EXPECT_FALSE(conn->in_transaction());
    {
        database::transaction_t tx(conn);
        EXPECT_TRUE(conn->in_transaction());
        t->insert("name, value", "?, ?", value_t("committed"), value_t(1));
        tx.commit();
        // A committed guard is no longer active, so its end has nothing to roll back.
        EXPECT_FALSE(tx.active());
    }
    {
        database::transaction_t tx(conn);
        t->insert("name, value", "?, ?", value_t("dropped"), value_t(1));
        // no commit: rolled back when the guard goes
    }
    EXPECT_FALSE(conn->in_transaction());
    {
        database::transaction_t outer(conn);
        t->insert("name, value", "?, ?", value_t("outer"), value_t(1));
        {
            database::transaction_t inner(conn);
            t->insert("name, value", "?, ?", value_t("inner rolled back"), value_t(1));
            // Undoes only what was written since this inner guard began; the row "outer" stays.
            inner.rollback();
        }
        {
            database::transaction_t inner(conn);
            t->insert("name, value", "?, ?", value_t("inner kept"), value_t(1));
            inner.commit();
        }
        database::transaction_t inner(conn);
        // The inner guard is still open, so the outer commit is refused. The refusal leaves the
        // outer transaction intact, and it commits two lines later once the inner one is done.
        EXPECT_THROW(outer.commit(), std::logic_error);
        inner.commit();
        outer.commit();
        EXPECT_THROW(outer.commit(), std::logic_error);
    }
    // Row ids follow the order of insertion, which shows exactly which of the blocks above left a
    // row.
    EXPECT_EQ(names(t->select_ordered("name", "", "rowid", 0, 0)),
              (std::vector<std::string>{"committed", "outer", "inner kept"}));
    // An exception inside rolls everything back.
    try {
        database::transaction_t tx(conn);
        t->insert("name, value", "?, ?", value_t("lost"), value_t(1));
        // The duplicate throws, so the commit is skipped and unwinding destroys the guard, which
        // also takes back "lost".
        t->insert("name, value", "?, ?", value_t("committed"), value_t(1));  // duplicate key
        tx.commit();
    } catch (const database_error&) {
    }
    EXPECT_EQ(t->count(""), 3u);
    EXPECT_EQ(python("import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT count(*) FROM kv').fetchone()[0])",
                     {file}),
              "3\n");
}

TEST_F(DatabaseTable, TransactionSynchronousLevel)
{
    database::table_ptr t = kv();
    conn->synchronous(database::sync_t::normal);
    {
        database::transaction_t tx(conn, database::sync_t::full);
        EXPECT_EQ(conn->synchronous(), database::sync_t::full);
        t->insert("name, value", "?, ?", value_t("a"), value_t(1));
        {
            database::transaction_t inner(conn, database::sync_t::off);  // only the outermost level counts
            EXPECT_EQ(conn->synchronous(), database::sync_t::full);
            inner.commit();
        }
        tx.commit();
        // The old level returns with the commit itself, while the guard still exists. The next
        // block shows that a guard ending without a commit restores it as well.
        EXPECT_EQ(conn->synchronous(), database::sync_t::normal);
    }
    {
        database::transaction_t tx(conn, database::sync_t::off);
    }
    EXPECT_EQ(conn->synchronous(), database::sync_t::normal);
    // Changing the level inside a transaction is refused.
    database::transaction_t tx(conn);
    // SQLite does not allow this change while a transaction is open, so a level for a transaction
    // has to be given when its guard is made.
    EXPECT_THROW(conn->synchronous(database::sync_t::full), database_error);
}

}  // namespace
