// Values, statements and errors of the SQLite layer, checked against python3's sqlite3.
#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database_fixture.h"
#include "velmora/unicode.h"

using ::testing::MatchesRegex;
using namespace std::string_literals;

namespace {

using dbtest::python;
using dbtest::thrown;

// The tests send SQL and bound values through one connection and check what comes back, partly
// with the layer's own readers and partly with a python3 process that opens the same file. A query
// compiles its text, binds the values and takes the first step, so a first row or a change count
// can be read at once. While a row is current, done() is empty; after the last one it holds the
// number of rows changed, 0 for a SELECT. Failures arrive as exceptions whose text ends in
// SQLite's result code. The last tests need no fixture table and look at printed values, error
// texts and opening.
class DatabaseStatement : public dbtest::database_test {
protected:
    // Column v has no declared type, so SQLite applies no conversion and a value keeps the storage
    // class it was bound with. Column k is an alias of the rowid, which lets tests compare keys
    // with last_insert_rowid().
    void SetUp() override { conn->query("CREATE TABLE t (k INTEGER PRIMARY KEY, v)"); }
};

// The explicit length is needed because the first byte is NUL and a plain C string would end
// there. It also holds a second NUL, both kinds of quote and bytes that are not UTF-8.
const std::string blobBytes("\x00\x01\xff\xfe'\"\x00z", 8);

// One row per kind: the value bound, python's typeof() and repr() of what it finds.
struct kind_case_t {
    const char* name;
    database::value_t value;
    // The C++ side separates integer from integer64, while SQLite reports "integer" for both;
    // hence this field beside type.
    database::value_t::kind_t kind;
    const char* type;
    // Text is followed by its length in characters and in UTF-8 bytes: 'Grüße ✓' has 7 characters,
    // but ü and ß take 2 bytes each and ✓ takes 3, giving 11. Blobs appear as hex.
    std::string repr;
};

std::vector<kind_case_t> kindCases()
{
    // The integers sit at the edges. 4000000000 exceeds INT_MAX and so needs the 64-bit kind, and
    // the largest unsigned long long keeps its bit pattern in a signed 64-bit column, which reads
    // as -1. The text literal is split before the "e" because that letter would otherwise be taken
    // as part of the hex escape.
    return {
        {"none", database::value_t(boost::none), database::value_t::none, "null", "None"},
        {"text", database::value_t(velmora::u8string("Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93")), database::value_t::text,
         "text", "'Grüße ✓' 7 11"},
        {"std::string", database::value_t("plain"s), database::value_t::text, "text", "'plain' 5 5"},
        {"empty text", database::value_t(""), database::value_t::text, "text", "'' 0 0"},
        {"int", database::value_t(INT_MIN), database::value_t::integer, "integer", "-2147483648"},
        {"long long", database::value_t(LLONG_MIN), database::value_t::integer64, "integer", "-9223372036854775808"},
        {"unsigned long long", database::value_t(std::numeric_limits<unsigned long long>::max()),
         database::value_t::integer64, "integer", "-1"},
        {"size_t", database::value_t(std::size_t(1) << 40), database::value_t::integer64, "integer", "1099511627776"},
        {"unsigned", database::value_t(4000000000u), database::value_t::integer64, "integer", "4000000000"},
        {"blob", database::value_t(std::make_pair(static_cast<const void*>(blobBytes.data()), blobBytes.size())),
         database::value_t::blob, "blob", "0001fffe2722007a"},
    };
}

TEST_F(DatabaseStatement, EveryKindRoundTripsThroughPython)
{
    std::vector<kind_case_t> cases = kindCases();
    // The index doubles as the key, so the first row has k = 0 and its row id is 0 too.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].value.kind(), cases[i].kind);
        auto st = conn->query("INSERT INTO t (k, v) VALUES (?, ?)", {database::value_t(int(i)), cases[i].value});
        EXPECT_EQ(st->done(), boost::optional<int>(1));
        EXPECT_EQ(st->last_insert_rowid(), static_cast<long long>(i));
    }
    // Python prints the type, a space and the formatted value for each row. The order by k matches
    // the order of the cases, so one string comparison covers them all.
    std::string out = python(R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
for k, t, v in c.execute("SELECT k, typeof(v), v FROM t ORDER BY k"):
    if t == 'text': r = repr(v) + ' %d %d' % (len(v), len(v.encode()))
    elif t == 'blob': r = v.hex()
    else: r = repr(v)
    print(t, r)
)py", {file});
    std::string expected;
    for (const kind_case_t& c : cases)
        expected += std::string(c.type) + " " + c.repr + "\n";
    EXPECT_EQ(out, expected);
}

TEST_F(DatabaseStatement, ColumnReadersOfWhatPythonWrote)
{
    // The commit matters: python's module opens a transaction before the INSERT, and closing
    // without a commit would discard the rows.
    python(R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.executemany("INSERT INTO t (k, v) VALUES (?, ?)", [
    (1, None), (2, 'Grüße ✓'), (3, ''), (4, -9223372036854775808), (5, 2.5),
    (6, bytes([0, 1, 255, 0])), (7, b''), (8, 2**31)])
c.commit()
)py", {file});
    auto st = conn->query("SELECT v FROM t ORDER BY k");
    struct row_t {
        // These are the layer's own numbers, not SQLite's: 0 for NULL, 1 for text, 2 for integer,
        // 3 for floating point and 4 for blob.
        int type;
        bool null;
        // An empty optional means no text at all, which differs from an optional holding "".
        boost::optional<velmora::u8string> text;
        // For numbers this is the length of their text form: -9223372036854775808 has a sign and
        // 19 digits, so 20.
        int bytes;
    };
    const std::vector<row_t> rows{
        {0, true, boost::none, 0},
        {1, false, velmora::u8string("Grüße ✓"), 11},
        {1, true, velmora::u8string(""), 0},  // an empty text counts as null but reads as ""
        {2, false, velmora::u8string("-9223372036854775808"), 20},
        {3, false, velmora::u8string("2.5"), 3},
        {4, false, boost::none, 4},  // blobs: text not compared
        {4, true, boost::none, 0},
        {2, false, velmora::u8string("2147483648"), 10},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // Fatal on purpose: without a current row the column checks below would say nothing about
        // the row named in the trace.
        ASSERT_FALSE(st->done());
        EXPECT_EQ(st->value_count(), 1);
        // The type is read before the text, because SQLite leaves a column's type undefined once a
        // reader has converted it.
        EXPECT_EQ(st->value_type(0), rows[i].type);
        EXPECT_EQ(st->value_is_null(0), rows[i].null);
        EXPECT_EQ(st->value_bytes(0), rows[i].bytes);
        if (rows[i].type != 4) {
            EXPECT_EQ(st->value2(0), rows[i].text);
            // The default replaces only a real NULL. Row 3 is an empty text and yields "",
            // although value_is_null() is true for it.
            EXPECT_EQ(st->value(0, velmora::u8string("dflt")), rows[i].text ? *rows[i].text : velmora::u8string("dflt"));
        }
        st->step();
    }
    // The optional is now set and holds 0, since a SELECT changes no rows.
    EXPECT_EQ(st->done(), boost::optional<int>(0));
    // Past the end every column reads as nothing.
    EXPECT_TRUE(st->value_is_null(0));
    EXPECT_EQ(st->value2(0), boost::none);
    EXPECT_EQ(st->value_as_int64(0), 0);
    // The column count belongs to the statement and not to a row, so it stays 1 after the end.
    EXPECT_EQ(st->value_count(), 1);

    // Leaves keys 4, 5 and 8, one for each group of numeric readers below.
    auto n = conn->query("SELECT v FROM t WHERE k>=4 AND k<=8 AND k!=6 AND k!=7 ORDER BY k");
    EXPECT_EQ(n->value_as_int64(0), LLONG_MIN);
    n->step();
    EXPECT_EQ(n->value_as_double(0), 2.5);
    n->step();
    EXPECT_EQ(n->value_as_int(0), INT_MIN);  // SQLite keeps the low 32 bits
    // The wider readers return 2^31 whole, where value_as_int() above wraps to a negative number.
    EXPECT_EQ(n->value_as_size_t(0), std::size_t(2147483648u));
    EXPECT_EQ(n->value_as_recordid_t(0), 2147483648LL);
    EXPECT_EQ(n->value_as_time_t(0), std::time_t(2147483648LL));
}

TEST_F(DatabaseStatement, BlobCopyOutlivesItsStatement)
{
    conn->query("INSERT INTO t (k, v) VALUES (1, ?)",
                database::value_t(std::make_pair(static_cast<const void*>(blobBytes.data()), blobBytes.size())));
    std::string copy;
    {
        // The block ends the statement before the UPDATE. The pointer from value_as_blob() is good
        // only while its row is current, so it is compared in here; value_blob() returns a string
        // that may leave.
        auto st = conn->query("SELECT v FROM t WHERE k==1");
        copy = st->value_blob(0);
        EXPECT_EQ(std::string(static_cast<const char*>(st->value_as_blob(0)), st->value_bytes(0)), blobBytes);
    }
    // The new value has the same length but other bytes, so a copy that still referred to the
    // stored row would show up as zeros.
    conn->query("UPDATE t SET v=zeroblob(8)");
    EXPECT_EQ(copy, blobBytes);
    // No row has key 2, and a blob read without a row gives an empty string.
    EXPECT_EQ(conn->query("SELECT v FROM t WHERE k==2")->value_blob(0), "");
}

TEST_F(DatabaseStatement, FinishCountsAndRowIds)
{
    EXPECT_EQ(conn->query("SELECT v FROM t")->done(), boost::optional<int>(0));
    EXPECT_EQ(conn->query("UPDATE t SET v=1 WHERE k==5")->done(), boost::optional<int>(0));
    auto a = conn->query("INSERT INTO t (v) VALUES (?)", database::value_t("a"));
    auto b = conn->query("INSERT INTO t (v) VALUES (?)", database::value_t("b"));
    EXPECT_EQ(a->done(), boost::optional<int>(1));
    // b has already inserted row 2 by now, yet a still reports 1. Each statement keeps the row id
    // and count of its own run, while the connection reports the latest insert.
    EXPECT_EQ(a->last_insert_rowid(), 1);
    EXPECT_EQ(b->last_insert_rowid(), 2);
    EXPECT_EQ(conn->last_insert_rowid(), 2);
    EXPECT_EQ(conn->query("UPDATE t SET v=?", database::value_t(3))->done(), boost::optional<int>(2));
    // Stepping a finished statement again keeps the first finish count.
    auto d = conn->query("DELETE FROM t WHERE k==1");
    d->step();
    EXPECT_EQ(d->done(), boost::optional<int>(1));

    // Reused: reset, bound anew and stepped once.
    auto ins = conn->query("INSERT INTO t (v) VALUES (?)", database::value_t("c"));
    long long first = ins->last_insert_rowid();
    // A rerun replaces both results: the count is 1 for this run, not 2 in total, and the row id
    // moves on by one.
    ins->rerun({database::value_t("d")});
    EXPECT_EQ(ins->done(), boost::optional<int>(1));
    EXPECT_EQ(ins->last_insert_rowid(), first + 1);
    auto sel = conn->query("SELECT v FROM t WHERE k==?", database::value_t(first));
    EXPECT_EQ(sel->value(0), velmora::u8string("c"));
    sel->rerun({database::value_t(first + 1)});
    EXPECT_EQ(sel->value(0), velmora::u8string("d"));
    // No key is -1, so the statement finishes at once. The check asks whether done() is set; the
    // count inside is 0.
    sel->rerun({database::value_t(-1)});
    EXPECT_TRUE(sel->done());
}

// Statements are compiled once and kept: a kept one starts unbound and at
// its first row, and follows the tables as they are now.
TEST_F(DatabaseStatement, KeptStatementsStartAfreshAndFollowTheSchema)
{
    // The same text is used 300 times with other values, so a value left over from the previous
    // round would break the primary key.
    for (int i = 0; i < 300; ++i)
        conn->query("INSERT INTO t (k, v) VALUES (?, ?)", {database::value_t(i), database::value_t(i * 2)});
    EXPECT_EQ(conn->query("SELECT count(*) FROM t")->value_as_int(0), 300);
    // A failed bind or step leaves nothing bound for the next use.
    EXPECT_THROW(conn->query("INSERT INTO t (k, v) VALUES (?, ?)", {database::value_t(1), database::value_t(1)}),
                 database_error);
    // Only k is given. Had the failed insert left its second value bound, v would be 1 here
    // instead of NULL.
    EXPECT_EQ(conn->query("INSERT INTO t (k, v) VALUES (?, ?)", {database::value_t(500)})->done(),
              boost::optional<int>(1));
    EXPECT_EQ(conn->query("SELECT v FROM t WHERE k==?", database::value_t(500))->value_type(0), 0);
    {
        auto first = conn->query("SELECT k FROM t WHERE k>=? ORDER BY k", database::value_t(298));
        EXPECT_EQ(first->value_as_int(0), 298);
        first->step();
        // The same text while the first is open is a statement of its own.
        auto second = conn->query("SELECT k FROM t WHERE k>=? ORDER BY k", database::value_t(298));
        // The second statement begins at 298 while the first stays on 299, so neither moves the
        // other's cursor.
        EXPECT_EQ(second->value_as_int(0), 298);
        EXPECT_EQ(first->value_as_int(0), 299);
    }
    // Both statements of the block are gone, and this use must start from a fresh binding and a
    // first step. Its own statement ends with this line, as SQLite refuses to drop a table that is
    // still being read.
    EXPECT_EQ(conn->query("SELECT k FROM t WHERE k>=? ORDER BY k", database::value_t(299))->value_as_int(0), 299);
    // Dropped and made again with other columns: the same text reads the new table.
    conn->query("DROP TABLE t");
    // The text was compiled while the table existed, but with the table gone it has to fail.
    EXPECT_THROW(conn->query("SELECT v FROM t WHERE k==?", database::value_t(1)), database_error);
    // The columns come back in the opposite order, so reading by old positions would return k
    // instead of v.
    conn->query("CREATE TABLE t (v TEXT, k INTEGER)");
    conn->query("INSERT INTO t (k, v) VALUES (?, ?)", {database::value_t(1), database::value_t("new")});
    EXPECT_EQ(conn->query("SELECT v FROM t WHERE k==?", database::value_t(1))->value(0), velmora::u8string("new"));
}

TEST_F(DatabaseStatement, ParameterCountsAndMultipleStatements)
{
    // Three values meet two placeholders. The extra one is refused with SQLite's range error, 25,
    // before the statement is stepped, so the table stays empty.
    std::string bind = thrown<database_error>([&] {
        conn->query("INSERT INTO t (k, v) VALUES (?, ?)", {database::value_t(1), database::value_t(2), database::value_t(3)});
    });
    EXPECT_THAT(bind, MatchesRegex(std::string(dbtest::errorPattern) + "error in bind: 25"));
    EXPECT_EQ(conn->query("SELECT count(*) FROM t")->value_as_int(0), 0);
    // A blob too long for SQLite's int count is refused, not cut short (its bytes are never read).
    const char one = 'x';
    // INT_MAX + 1 is one more than an int can hold. Code 18 is SQLite's "too big".
    std::string big = thrown<database_error>([&] {
        conn->query("INSERT INTO t (k, v) VALUES (1, ?)",
                    database::value_t(std::make_pair(static_cast<const void*>(&one), std::size_t(INT_MAX) + 1)));
    });
    EXPECT_THAT(big, MatchesRegex(std::string(dbtest::errorPattern) + "error in bind: 18"));

    // A missing value leaves its placeholder NULL.
    conn->query("INSERT INTO t (k, v) VALUES (?, ?)", database::value_t(7));
    EXPECT_EQ(conn->query("SELECT typeof(v) FROM t WHERE k==7")->value(0), velmora::u8string("null"));

    // Only the first statement of the text runs.
    conn->query("INSERT INTO t (k) VALUES (8); DELETE FROM t");
    // The rows with keys 7 and 8 remain; had the DELETE run as well, the count would be 0.
    EXPECT_EQ(conn->query("SELECT count(*) FROM t")->value_as_int(0), 2);
}

TEST_F(DatabaseStatement, CompileErrorIsThrownAndLogged)
{
    dbtest::kept_log_t log;
    std::string text = thrown<database_error>([&] { conn->query("SELEC v FROM 't'"); });
    // The log is read after its removal, so lines() has to keep what was collected until then.
    log.remove();
    // The exception carries the place and ends in the result code; the logged line has neither.
    EXPECT_THAT(text, MatchesRegex(std::string(dbtest::errorPattern) +
                                   "error 1 compiling database statement 'SELEC v FROM 't'': 1"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"2 error 1 compiling database statement 'SELEC v FROM 't''"});

    // A failed step: a constraint.
    conn->query("INSERT INTO t (k) VALUES (1)");
    // The key 1 is taken, and 19 is SQLite's constraint error. It comes from the step, not from
    // compiling, hence the other wording.
    EXPECT_THAT(thrown<database_error>([&] { conn->query("INSERT INTO t (k) VALUES (1)"); }),
                MatchesRegex(std::string(dbtest::errorPattern) + "error stepping database statement: 19"));
}

// A quiet thread's failures still throw, but log nothing; the lines of
// other threads, and its own once the guard is gone, are logged as before.
TEST_F(DatabaseStatement, AQuietThreadLogsNothing)
{
    dbtest::kept_log_t log;
    {
        database::quiet_t quiet;
        // The wrapper is used here just to swallow the exception. The number in each bad text
        // tells which call a log line came from.
        thrown<database_error>([&] { conn->query("SELEC 1"); });
        // The exception is caught inside the thread, since one that left the thread function would
        // end the program.
        std::thread other([&] { thrown<database_error>([&] { conn->query("SELEC 2"); }); });
        // Joining inside the block makes sure the other thread fails while this one is still
        // quiet.
        other.join();
    }
    thrown<database_error>([&] { conn->query("SELEC 3"); });
    log.remove();
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"error 1 compiling database statement 'SELEC 2'",
                                               "error 1 compiling database statement 'SELEC 3'"}));
}

TEST_F(DatabaseStatement, IllFormedText)
{
    // The byte 0xff cannot occur in UTF-8.
    const std::string bad("a\xff", 2);
    // Braces are needed: with parentheses the statement would declare a new variable called bad
    // instead of converting the string.
    EXPECT_THROW(database::value_t{bad}, velmora::unicode::conversion_error);
    // Stored by another program: the text reader refuses it, the blob reader does not.
    conn->query("INSERT INTO t (k, v) VALUES (1, CAST(? AS TEXT))",
                database::value_t(std::make_pair(static_cast<const void*>(bad.data()), bad.size())));
    // The cast above relabels the blob's bytes as text without checking them, which gets the
    // ill-formed string past the check in value_t.
    auto st = conn->query("SELECT v FROM t");
    EXPECT_EQ(st->value_type(0), 1);
    EXPECT_THROW(st->value2(0), velmora::unicode::conversion_error);
    EXPECT_THROW(st->value(0), velmora::unicode::conversion_error);
    EXPECT_EQ(st->value_blob(0), bad);
}

TEST(DatabaseValue, PrintedForms)
{
    const std::string bytes = "xy";
    const std::vector<std::pair<database::value_t, std::string>> cases{
        {database::value_t(boost::none), "<null>"},
        {database::value_t(), "<null>"},
        {database::value_t("it's"), "it's"},
        {database::value_t(-5), "-5"},
        {database::value_t(-1LL), "-1"},
        {database::value_t(std::numeric_limits<unsigned long long>::max()), "-1"},
        {database::value_t(std::size_t(12)), "12"},
        {database::value_t(std::make_pair(static_cast<const void*>(bytes.data()), bytes.size())), "<blob>"},
    };
    for (const auto& [value, text] : cases) {
        // Both ways of printing must agree. A blob shows as a marker and not as its contents, and
        // an unsigned maximum prints as the signed value that would be stored.
        EXPECT_EQ(value.str().native(), text);
        EXPECT_EQ(database::print(value).native(), text);
    }
}

TEST(DatabaseError, Texts)
{
    // The error records the line it is constructed on, so the __LINE__ statement has to stay
    // directly below it; a line put between them breaks the comparison.
    database_error e("error stepping database statement", 5);
    int line = __LINE__ - 1;
    EXPECT_EQ(e.what(), std::string("database error at ") + __FILE__ + " " + std::to_string(line) +
                            ": error stepping database statement: 5");
    database_transaction_error t(5);
    line = __LINE__ - 1;
    EXPECT_EQ(t.what(), std::string("database transaction error at ") + __FILE__ + " " + std::to_string(line) +
                            ", error code 5");
    // A handler for database_error does not catch a transaction error. The two share only
    // std::runtime_error, so callers that want both must catch each of them or that base.
    EXPECT_EQ(dynamic_cast<const database_error*>(static_cast<const std::runtime_error*>(&t)), nullptr);
}

TEST(DatabaseOpen, FolderThatDoesNotExist)
{
    testsupport::temp_dir_t dir;
    // The temporary folder exists but "missing" does not. Opening creates a file, not its parent
    // folders, and 14 is SQLite's "cannot open".
    EXPECT_THAT(thrown<database_error>([&] { database::open((dir / "missing" / "x.sqlite").string()); }),
                MatchesRegex(std::string(dbtest::errorPattern) + "error opening or creating database: 14"));
}

}  // namespace
