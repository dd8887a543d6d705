// The change queue: order and keys (against sqlite_sequence, read by
// python3), reads of missing and empty records, the replacing form, appends
// that commit with an edited item's store, and what other threads and
// programs do to an append.
#include <atomic>
#include <chrono>
#include <set>
#include <vector>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "json_text.h"
#include "localdb_fixture.h"
#include "utility/database.h"
#include "velmora/unicode.h"
#include "zuzedozav/block.h"
#include "zuzedozav/change.h"

namespace coretest {
namespace {

using velmora::u8string;

using LocalDbChangeQueue = localdb_test;

// Python opens the database file itself, so the value comes from what is on disk rather than from
// the open layer, and the caller closes the database first. A table with no row in sqlite_sequence
// gives 0. stoll stops at the line feed that print adds.
long long sequence_of(localdb_test& t) {
    std::string out = t.python(
        "import sqlite3,sys; r = sqlite3.connect(sys.argv[1]).execute("
        "\"SELECT seq FROM sqlite_sequence WHERE name='changequeue'\").fetchone(); print(r[0] if r else 0)");
    return std::stoll(out);
}

TEST_F(LocalDbChangeQueue, RecordsLeaveOldestFirstAndKeysAreNeverReused) {
    auto& q = open();
    // An empty queue answers 0, which therefore cannot be the key of a record; the consumer loops
    // further down use it as their end mark.
    EXPECT_EQ(q.nextChange(), 0);
    q.appendChange(R"([["create","A"]])");
    // Read while A is the only record. The checks below count on keys handed out in steps of one,
    // so B is a + 1 and C is a + 2.
    long long a = q.nextChange();
    q.appendChange(R"([["create","B"]])");
    q.appendChange(R"([["create","C"]])");
    EXPECT_EQ(q.change(a), u8string(R"([["create","A"]])"));

    q.eraseChange(a + 1);  // B first: A, then C
    EXPECT_EQ(q.nextChange(), a);
    q.eraseChange(a);
    EXPECT_EQ(q.nextChange(), a + 2);
    EXPECT_FALSE(q.change(a + 1));
    q.eraseChange(a + 1);  // absent: nothing changes

    // Erase everything, newest included: the next key follows the table's
    // sequence, not the (empty) table's largest key.
    q.eraseChange(a + 2);
    // The table is now empty, but its sequence still stands at a + 2.
    EXPECT_EQ(q.nextChange(), 0);
    // From here on the test goes through open() and db, since q refers to the database that is
    // closed here.
    close();
    long long seq = sequence_of(*this);
    EXPECT_EQ(seq, a + 2);
    // In a new database a is 1, so C had key 3 and this record gets 4. Taking the largest key plus
    // one would give 1 again, and an erase meant for the old record could hit a new one.
    open().appendChange("[]");
    EXPECT_EQ(db->nextChange(), seq + 1);

    // The same after the layer's erase-all of the table.
    db->sql()->open_table("changequeue")->eraseAll();
    // This erase goes through the table object and not through eraseChange, so it checks that
    // emptying the table as a whole leaves the sequence alone too. The next key is seq + 2, or 5
    // when counted from 1.
    db->appendChange("[]");
    EXPECT_EQ(db->nextChange(), seq + 2);
}

TEST_F(LocalDbChangeQueue, EmptyRecordsReadAsNothingAndIllFormedTextIsRefused) {
    auto& q = open();
    q.appendChange("");
    long long key = q.nextChange();
    EXPECT_NE(key, 0);
    // An empty record and an absent one both read as unset. Only the key from nextChange shows
    // that a row is there, so a consumer has to erase by key even when it got no text.
    EXPECT_FALSE(q.change(key));
    // \xc3 opens a two-byte UTF-8 character, but \x28 is a plain "(" and cannot continue it, so
    // the text fails to convert.
    EXPECT_THROW(q.appendChange("[\"\xc3\x28\"]"), velmora::unicode::conversion_error);
    // The one row is the empty record; the refused text left none.
    EXPECT_EQ(db->sql()->open_table("changequeue")->count(""), 1u);
}

TEST_F(LocalDbChangeQueue, ReplacingKeepsTheKeyOrInsertsExactlyIt) {
    open();
    // The table object is used directly here, on the connection of the open database. Its call
    // operator does several jobs by its arguments: a text alone appends and returns the new key, a
    // key with a text replaces, and a key alone reads.
    localdb::changetable_t queue;
    auto connection = db->sql();
    queue.init(connection, "changequeue");
    long long first = queue("one");
    long long second = queue("two");
    EXPECT_EQ(second, first + 1);
    EXPECT_TRUE(queue(static_cast<unsigned long long>(first), "one again"));
    // The replaced row keeps its place as the oldest. Had it been erased and appended anew, the
    // second record would now come first.
    EXPECT_EQ(queue.next(), static_cast<unsigned long long>(first));
    EXPECT_EQ(queue(static_cast<unsigned long long>(first)), u8string("one again"));
    // No row has key 100, so the replacing form inserts one under exactly that number instead of
    // the next in sequence, which would be second + 1.
    EXPECT_TRUE(queue(100ull, "hundred"));
    EXPECT_EQ(queue(100ull), u8string("hundred"));
    EXPECT_TRUE(queue(100ull, boost::none));
    // The repeated call succeeds as well, so the result does not tell a first call from a repeat.
    EXPECT_TRUE(queue(100ull, boost::none));
}

TEST_F(LocalDbChangeQueue, PythonReadsTheQueueInOrder) {
    auto& q = open();
    q.appendChange(R"([["set","x","name","Zoë"]])");
    q.appendChange(R"([["delete","y"]])");
    close();
    // Another program sees plain rows: keys 1 and 2 of a new database, in the order of the
    // appends, with the non-ASCII name unchanged as UTF-8.
    EXPECT_EQ(python(R"py(
import sqlite3, sys
for k, v in sqlite3.connect(sys.argv[1]).execute("SELECT key, value FROM changequeue ORDER BY key"): print(k, v)
)py"),
              "1 [[\"set\",\"x\",\"name\",\"Zoë\"]]\n2 [[\"delete\",\"y\"]]\n");
}

TEST_F(LocalDbChangeQueue, AnAppendInsideATransactionOfTheSameThreadIsRefused) {
    auto& q = open();
    // The transaction is opened directly on the connection, not through together(). An append that
    // joined it would vanish if it rolled back, so the call throws logic_error instead of taking
    // part.
    database::transaction_t tx(q.sql());
    EXPECT_THROW(q.appendChange("[]"), std::logic_error);
}

TEST_F(LocalDbChangeQueue, AnAppendInsideTogetherCommitsOrRollsBackWithTheRest) {
    auto& q = open();
    // together() runs the function in a transaction of its own: a normal return commits the name
    // and the record as one, and an exception undoes both.
    q.together([&] {
        q.user.name(u8string("kept"));
        q.appendChange("[1]");
    });
    // The exception also reaches the caller with its type, so the rollback does not hide the
    // failure. Neither "dropped" nor "[2]" may show up in the final read.
    EXPECT_THROW(q.together([&] {
        q.user.name(u8string("dropped"));
        q.appendChange("[2]");
        throw std::runtime_error("stopped half-way");
    }),
                 std::runtime_error);
    // Nested inside another transaction of the thread it is refused again.
    q.together([&] {
        // Unlike a transaction opened on its own, one opened within together() does not make the
        // append throw. It is committed here, and "[3]" is among the rows read at the end.
        database::transaction_t tx(q.sql());
        EXPECT_NO_THROW(q.appendChange("[3]"));
        tx.commit();
    });
    close();
    // Read from outside after the close, so only committed data counts: the records of the first
    // and last call, and the name set by the first.
    EXPECT_EQ(python("import sqlite3,sys; c = sqlite3.connect(sys.argv[1]);"
                     "print([r[0] for r in c.execute('SELECT value FROM changequeue ORDER BY key')],"
                     " c.execute(\"SELECT value FROM stringsettings WHERE name='user.name'\").fetchone()[0])"),
              "['[1]', '[3]'] kept\n");
}

// A tracked item's edit: its store and its change record commit as one, or
// the record goes alone when the two cannot; never the store alone.
TEST_F(LocalDbChangeQueue, AnEditsStoreAndRecordCommitTogether) {
    auto& q = open();
    const zuzedozav::uuid_t id("/UUID(0a000000-0000-4000-8000-000000000001)/");
    // The item is stored before the sink below is installed, so the edits start from a known name
    // and this step adds nothing to the list of appends.
    q.addOrUpdate(zuzedozav::block_t(parse("{\"uuid\":\"" + id.str() +
                                           "\",\"type\":\"/Type(Note)/\",\"name\":\"before\","
                                           "\"modified\":\"/Date(1600000000000)/\",\"properties\":{}}")),
                  zuzedozav::override::server);
    ASSERT_EQ(q.getData(id, nullptr, zuzedozav::override::local).name(), u8string("before"));
    int failures = 0;  // appends that fail from now on
    std::vector<bool> inside;  // whether each append ran inside a transaction
    // The sink stands between the tracked item and the queue, so the test can make an append fail
    // on demand. It holds references to locals of this test, which is why the previous sink is put
    // back at the end.
    auto previous = zuzedozav::change_t::setQueueSink([&](const zuzedozav::change_t& record) {
        // Noted before the failure check, so that failed attempts are listed too.
        inside.push_back(q.sql()->in_transaction());
        if (failures > 0) {
            --failures;
            throw std::runtime_error("no room for the row");
        }
        q.appendChange(text(record.json()));
    });
    // By the time edit() returns, both the store and the calls to the sink have been made; the
    // checks after each call count on that.
    auto edit = [&](const char* name) {
        zuzedozav::block_t item(id, zuzedozav::override::local);
        item.startTracking();
        item.name(u8string(name));
    };
    auto queued = [&] {
        std::vector<std::string> rows;
        auto st = q.sql()->query("SELECT value FROM changequeue ORDER BY key");
        // The statement stands on its first row as soon as the query is made, so done() is tested
        // before the first step() and an empty table gives an empty list.
        for (; !st->done(); st->step()) rows.push_back(st->value(0).string());
        return rows;
    };
    const std::string set = "[[\"set\",\"" + id.str() + "\",\"name\",";

    edit("first");
    EXPECT_EQ(q.getData(id, nullptr, zuzedozav::override::local).name(), u8string("first"));
    EXPECT_EQ(queued(), std::vector<std::string>{set + "\"first\"]]"});
    // The row failed inside: the store rolled back; the record then went alone.
    failures = 1;
    // The sink runs twice: the first call throws and brings failures to 0, the second writes the
    // row. The stored name stays "first" although the queue now holds "second".
    edit("second");
    EXPECT_EQ(q.getData(id, nullptr, zuzedozav::override::local).name(), u8string("first"));
    EXPECT_EQ(queued(), (std::vector<std::string>{set + "\"first\"]]", set + "\"second\"]]"}));
    // No row at all: nor the store.
    failures = 2;
    // Both attempts fail and edit() still returns normally, so the caller gets no exception for
    // the lost edit.
    edit("third");
    EXPECT_EQ(q.getData(id, nullptr, zuzedozav::override::local).name(), u8string("first"));
    EXPECT_EQ(queued().size(), 2u);
    // One call for "first", inside the transaction, then two each for "second" and "third":
    // inside, and again outside after the rollback.
    EXPECT_EQ(inside, (std::vector<bool>{true, true, false, true, false}));
    zuzedozav::change_t::setQueueSink(previous);
}

}  // namespace

using ThreadsLocalDbChangeQueue = localdb_test;

TEST_F(ThreadsLocalDbChangeQueue, AnAppendWhileAnotherThreadRollsBackSurvives) {
    auto& q = open();
    // Both threads work on this one connection. The danger tested is that the append of B slips
    // into the open transaction of A and is undone with it.
    auto connection = q.sql();
    std::mutex m;
    std::condition_variable cv;
    bool inside = false;
    std::promise<void> appended;

    std::thread a([&] {
        database::transaction_t tx(connection);
        // Gives the rollback something to undo; the count at the end shows that it really
        // happened.
        connection->query("INSERT INTO numericsettings (name, value) VALUES ('rolled back', 1)");
        {
            std::lock_guard<std::mutex> g(m);
            inside = true;
        }
        cv.notify_all();
        // Give thread B time to reach its append while this transaction is open.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tx.rollback();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        // The predicate covers a notification sent before this wait begins as well as a spurious
        // wake-up. The time limit keeps a failed thread A from blocking the test for good.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return inside; }));
    }
    std::string failure;
    std::thread b([&] {
        // An exception that left the thread function would end the whole program, so its text is
        // kept and checked after the join.
        try {
            q.appendChange("[\"from B\"]");
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    a.join();
    b.join();
    EXPECT_EQ(failure, "");
    long long key = q.nextChange();
    ASSERT_NE(key, 0);
    EXPECT_EQ(q.change(key), u8string("[\"from B\"]"));
    EXPECT_EQ(connection->open_table("numericsettings")->count("name=='rolled back'"), 0u);
}

}  // namespace coretest

namespace coretest {
namespace {

using ThreadsLocalDb = localdb_test;

// Writers and readers of the queue and the settings at once, as the GUI, sync
// and worker threads use them; run clean under ThreadSanitizer.
TEST_F(ThreadsLocalDb, ConcurrentReadsAndWritesKeepEveryRecord) {
    auto& d = open();
    constexpr int writers = 3, records = 40;
    // One slot per thread: 0 to 2 for the writers, 3 for the settings reader, 4 for the consumer.
    // Each thread writes only its own slot and the test reads them after the joins, so no lock is
    // needed.
    std::vector<std::string> failures(writers + 2);
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            try {
                for (int n = 0; n < records; ++n) {
                    // The number carries both writer and position: record 5 of writer 2 is
                    // "[2005]". This works as long as records stays at 1000 or less.
                    d.appendChange("[" + std::to_string(w * 1000 + n) + "]");
                    velmora::json_t settings = velmora::json::EmptyObject;
                    settings["writer"] = w;
                    settings["n"] = n;
                    d.config(settings);
                    d.user.name(u8string("writer " + std::to_string(w)));
                }
            } catch (const std::exception& e) {
                failures[w] = e.what();
            }
        });
    std::atomic<bool> stop{false};
    // A reader of the settings, and a sync-like consumer that sends and
    // erases records oldest first.
    threads.emplace_back([&] {
        try {
            while (!stop.load()) {
                velmora::json_t settings = d.config();
                // Before the first write there are no settings at all, which is fine; once there
                // are some, "writer" has to be an integer.
                if (!settings.isNoValue() && !settings["writer"].isInteger()) failures[writers] = "torn settings";
                (void)d.user.name();
            }
        } catch (const std::exception& e) {
            failures[writers] = e.what();
        }
    });
    std::vector<std::string> sent;
    threads.emplace_back([&] {
        try {
            for (;;) {
                // stop is read before the queue is drained, not after. If it is already set, every
                // writer has been joined, so this pass finds all that is left. Read afterwards, a
                // record appended between the last nextChange() and the check could be missed.
                bool last = stop.load();
                for (long long key = d.nextChange(); key != 0; key = d.nextChange()) {
                    if (auto text = d.change(key)) sent.push_back(text->string());
                    // Erased only after it was read, and by the single consumer, so no record can
                    // be taken twice.
                    d.eraseChange(key);
                }
                if (last) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } catch (const std::exception& e) {
            failures[writers + 1] = e.what();
        }
    });
    for (int w = 0; w < writers; ++w) threads[w].join();
    // Set only after the writers are joined, since the last pass of the consumer relies on it.
    stop = true;
    for (std::size_t t = writers; t < threads.size(); ++t) threads[t].join();
    for (std::size_t t = 0; t < failures.size(); ++t) EXPECT_EQ(failures[t], "") << "thread " << t;

    // Every record sent once, each writer's in its order.
    std::set<std::string> unique(sent.begin(), sent.end());
    EXPECT_EQ(unique.size(), sent.size());
    // 3 writers with 40 records each make 120; together with the check for duplicates this shows
    // that none was lost.
    EXPECT_EQ(sent.size(), std::size_t(writers * records));
    std::vector<int> last(writers, -1);
    for (auto& text : sent) {
        // For "[2005]" the bracket is cut off and stoi stops at the closing one, giving 2005:
        // writer 2, record 5. The start value of -1 lets record 0 pass the check.
        int value = std::stoi(text.substr(1));
        EXPECT_GT(value % 1000, last[value / 1000]) << text;
        last[value / 1000] = value % 1000;
    }
}

using LocalDbSetAside = localdb_test;

TEST_F(LocalDbSetAside, ARowMovesAsideWholeAndTheQueueGoesOn) {
    auto& q = open();
    q.appendChange(R"([["delete","/UUID(x)/"]])");
    const long long first = q.nextChange();
    q.appendChange("[]");
    // The reason ends in \xff, a byte that UTF-8 does not use. It must not stop the move, so it is
    // stored as the replacement character, the bytes ef bf bd checked below.
    ASSERT_TRUE(q.setChangeAside(first, 400, "received bad response, code 400 Bad \xff"));
    EXPECT_FALSE(q.setChangeAside(first, 400, "again"));  // gone from the queue: nothing doubled
    EXPECT_EQ(q.nextChange(), first + 1);
    const auto rows = q.setAside("change");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, u8string(R"([["delete","/UUID(x)/"]])"));
    EXPECT_EQ(rows[0].status, 400);
    EXPECT_EQ(rows[0].reason, "received bad response, code 400 Bad \xef\xbf\xbd");
    // Milliseconds since 1970; the bound lies in September 2020 and only shows that a real clock
    // time in the right unit was stored.
    EXPECT_GT(rows[0].time, 1600000000000LL);
    EXPECT_TRUE(q.setAside("item").empty());
    close();
    // Another program sees the row in exactly one table.
    EXPECT_EQ(python("import sqlite3,sys; c = sqlite3.connect(sys.argv[1]);"
                     "print(c.execute('SELECT kind, value, status FROM setaside').fetchall(),"
                     " c.execute('SELECT count(*) FROM changequeue').fetchone()[0])"),
              "[('change', '[[\"delete\",\"/UUID(x)/\"]]', 400)] 1\n");
}

TEST_F(LocalDbSetAside, AnItemIsKeptOncePerIdentifier) {
    auto& q = open();
    q.setItemAside("id-1", R"({"v":1})", "refused");
    q.setItemAside("id-2", R"({"v":2})", "refused");
    // The second record for "id-1" takes the place of the first and moves behind "id-2", so the
    // rows come back as id-2, then id-1 with the new text.
    q.setItemAside("id-1", R"({"v":3})", "refused");
    auto rows = q.setAside("item");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].uuid, "id-2");
    EXPECT_EQ(rows[1].text, u8string(R"({"v":3})"));
    // The text of an item is strict where the reason of a change is lenient: ill-formed bytes are
    // refused rather than altered.
    EXPECT_THROW(q.setItemAside("id-3", "\xff", "refused"), std::exception);
    q.eraseSetAsideItem("id-1");
    // rows[0] is "id-2", removed by its row key, while "id-1" went by its identifier. Both ways
    // have to work for the list to end up empty.
    q.eraseSetAside(rows[0].key);
    EXPECT_TRUE(q.setAside("item").empty());
}

}  // namespace
}  // namespace coretest
