// One connection shared by several threads: transactions keep other threads'
// statements out, and each statement's change count and row id are its own.
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "database_fixture.h"

namespace {

using database::value_t;

// Failures seen on worker threads, asserted on the test thread.
class failures_t {
public:
    void add(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(_m);
        // Keeps the first ten texts so that a failure repeated in a loop does not flood the
        // report; the count below still includes the rest.
        if (_list.size() < 10)
            _list.push_back(what);
        ++_count;
    }
    // Runs `f`, recording what it throws.
    template <class F>
    void guard(F&& f)
    {
        // An exception that left a thread function would end the whole program, so it becomes a
        // recorded failure. Only types derived from std::exception are caught.
        try {
            f();
        } catch (const std::exception& e) {
            add(e.what());
        }
    }
    // Meant for the test thread once the workers have been joined; a failure added later would go
    // unreported.
    void check()
    {
        std::lock_guard<std::mutex> lock(_m);
        EXPECT_EQ(_count, 0);
        for (const std::string& s : _list)
            ADD_FAILURE() << s;
    }

private:
    std::mutex _m;  // guards _list and _count
    std::vector<std::string> _list;
    int _count = 0;
};

class ThreadsDatabase : public testsupport::temp_dir_test {
protected:
    // Must stay above conn: members are initialized in order, and the lambda below reads this
    // path.
    std::string file = (dir / "threads.sqlite").string();
    boost::shared_ptr<database::base_connection_t> conn = [this] {
        database::open_options_t o;
        o.wal = true;
        // This is the level the connection should be back at after transactions that ask for
        // another one.
        o.synchronous = database::sync_t::normal;
        return database::open(file, o);
    }();
};

TEST_F(ThreadsDatabase, StatementWaitsForAnotherThreadsTransaction)
{
    database::table_ptr t = conn->create_table("queue", "key INTEGER PRIMARY KEY AUTOINCREMENT, value TEXT");
    std::promise<void> started;
    // Declared outside the block because the result can arrive only after A's transaction has
    // ended.
    std::future<long long> b;
    {
        database::transaction_t a(conn);
        t->insert("value", "?", value_t("A's edit"));
        b = std::async(std::launch::async, [&] {
            // Signals just before the insert, so that the wait below starts counting once B is
            // running and not while its thread is still being created.
            started.set_value();
            return t->insert("value", "?", value_t("B's append"))->last_insert_rowid();
        });
        started.get_future().wait();
        // B's statement waits while A's transaction is open.
        EXPECT_EQ(b.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        // A's own statements still run inside it.
        EXPECT_EQ(t->count(""), 1u);
        // Ends the transaction and lets B's waiting insert go ahead.
        a.rollback();
    }
    // The time limit turns a lost wake-up into a failed test; get() alone would wait forever.
    ASSERT_EQ(b.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // Only the sign is checked, as the test does not depend on which id B receives after the
    // rollback.
    EXPECT_GT(b.get(), 0);
    // The rollback undid A's edit only; B's later append is stored.
    auto st = t->select("value", "");
    EXPECT_EQ(st->value(0), velmora::u8string("B's append"));
    st->step();
    EXPECT_TRUE(st->done());
    // A second process reads the file, so B's row must really be committed. group_concat would
    // show A's text beside it, separated by a comma.
    EXPECT_EQ(dbtest::python("import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT group_concat(value) FROM queue').fetchone()[0])",
                             {file}),
              "B's append\n");
}

TEST_F(ThreadsDatabase, ChangeCountsAndRowIdsStayWithTheirStatement)
{
    const int threads = 6, rounds = 150;
    database::table_ptr groups = conn->create_table("groups", "grp INTEGER, n INTEGER");
    database::table_ptr rows = conn->create_table("rows", "id INTEGER PRIMARY KEY, owner INTEGER, seq INTEGER");
    // Each group has a different size, so a change count that came from another thread's update is
    // recognizable: group 2 must report 3 rows and group 5 must report 6.
    for (int g = 0; g < threads; ++g)
        for (int i = 0; i <= g; ++i)  // group g has g+1 rows
            groups->insert("grp, n", "?, 0", value_t(g));
    failures_t failures;
    std::vector<std::thread> workers;
    for (int g = 0; g < threads; ++g)
        workers.emplace_back([&, g] {
            failures.guard([&] {
                for (int r = 0; r < rounds; ++r) {
                    // Each worker updates its own group only, so the expected count does not
                    // depend on how the threads interleave.
                    auto up = groups->update("n=n+1", "grp==?", value_t(g));
                    if (up->done() != boost::optional<int>(g + 1))
                        failures.add("group " + std::to_string(g) + " changed " + std::to_string(*up->done()));
                    auto ins = rows->insert("owner, seq", "?, ?", value_t(g), value_t(r));
                    // Looks up the row under the id the insert reported. If that id belonged to
                    // another thread's insert, the owner would differ; the sequence number also
                    // catches an older row of this thread.
                    auto back = rows->select("owner, seq", "id==?", value_t(ins->last_insert_rowid()));
                    // A set done() means that no row has this id.
                    if (back->done() || back->value_as_int(0) != g || back->value_as_int(1) != r)
                        failures.add("row id " + std::to_string(ins->last_insert_rowid()) + " not thread " +
                                     std::to_string(g) + "'s");
                }
            });
        });
    for (std::thread& w : workers)
        w.join();
    failures.check();
    // 6 threads times 150 rounds make 900 rows.
    EXPECT_EQ(rows->count(""), std::size_t(threads * rounds));
    // The groups hold 1 + 2 + ... + 6 = 21 rows, and each must have been raised exactly 150 times;
    // a lost update would leave one below that.
    EXPECT_EQ(groups->count("n==?", value_t(rounds)), std::size_t(threads * (threads + 1) / 2));
}

TEST_F(ThreadsDatabase, ConcurrentReadsAndWrites)
{
    const int writers = 4, readers = 3, rounds = 60;
    database::table_ptr pairs = conn->create_table("pairs", "id INTEGER PRIMARY KEY, writer INTEGER, half INTEGER");
    database::table_ptr singles = conn->create_table("singles", "id INTEGER PRIMARY KEY, writer INTEGER");
    failures_t failures;
    // Counts the writers still running; the readers go on until it reaches 0.
    std::atomic<int> writing{writers};
    std::atomic<long> reads{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            failures.guard([&] {
                for (int r = 0; r < rounds; ++r) {
                    // A pair in one transaction, every third one rolled back; a nested
                    // savepoint that is rolled back inside it; a single row outside.
                    database::transaction_t tx(conn, r % 2 ? database::sync_t::full : database::sync_t::normal);
                    pairs->insert("writer, half", "?, 0", value_t(w));
                    {
                        // Never committed, so the savepoint is undone at the end of this block and
                        // its row with half = 9 must not be seen by a reader.
                        database::transaction_t inner(conn);
                        pairs->insert("writer, half", "?, 9", value_t(w));
                    }
                    pairs->insert("writer, half", "?, 1", value_t(w));
                    // Applies to rounds 2, 5, 8 and so on up to 59, which is 20 of the 60.
                    if (r % 3 == 2)
                        tx.rollback();
                    else
                        tx.commit();
                    // The guard is still in scope but already finished, so this row is stored on
                    // its own in each round, including those that were rolled back.
                    singles->insert("writer", "?", value_t(w));
                }
            });
            // Stands outside the guarded part so that a writer that failed is counted down too;
            // otherwise the readers would loop forever.
            --writing;
        });
    for (int r = 0; r < readers; ++r)
        threads.emplace_back([&] {
            failures.guard([&] {
                while (writing.load() > 0) {
                    // Another thread's open transaction is never seen half done.
                    std::size_t n = pairs->count("");
                    // Rows with half 0 and half 1 become visible together, so an odd count means a
                    // reader saw the middle of a transaction.
                    if (n % 2 != 0)
                        failures.add("odd number of paired rows: " + std::to_string(n));
                    // The highest ids are the newest rows, where a leftover of a current savepoint
                    // would be found.
                    for (auto st = pairs->select_ordered("half", "", "id DESC", 5, 0); !st->done(); st->step())
                        if (st->value_as_int(0) == 9)
                            failures.add("a rolled-back savepoint's row is visible");
                    singles->count("writer==?", value_t(0));
                    ++reads;
                }
            });
        });
    for (std::thread& t : threads)
        t.join();
    failures.check();
    // 4 writers keep 60 - 20 = 40 rounds each, so 160 pairs or 320 rows.
    const std::size_t kept = writers * (rounds - rounds / 3);
    EXPECT_EQ(pairs->count(""), 2 * kept);
    EXPECT_EQ(pairs->count("half==9"), 0u);
    EXPECT_EQ(singles->count(""), std::size_t(writers * rounds));
    // Makes sure the readers really ran beside the writers; with no reads their checks would pass
    // without testing anything.
    EXPECT_GT(reads.load(), 0);
    EXPECT_FALSE(conn->in_transaction());
    // The writers alternated between full and normal, and the last transaction must have put the
    // starting level back.
    EXPECT_EQ(conn->synchronous(), database::sync_t::normal);
    EXPECT_EQ(dbtest::python("import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('PRAGMA integrity_check').fetchone()[0])",
                             {file}),
              "ok\n");
}

}  // namespace
