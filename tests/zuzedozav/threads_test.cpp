// The item model across threads: change records held and written on one
// thread while another copies and edits the items they came from, and the
// hooks other threads call (queue sink, shard source, database, log,
// signal, download-cache names) being removed while a call is inside.
// Meant to run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "block_fakes.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/change.h"
#include "zuzedozav/services.h"
#include "zuzedozav/uuid.h"

namespace {

using blocktest::parse;
using blocktest::text;
using velmora::json_t;
using zuzedozav::block_t;
using zuzedozav::change_t;
using zuzedozav::uuid_t;
namespace override = zuzedozav::override;
using namespace std::chrono_literals;

constexpr auto cBound = 20s;

// --- change records on the sync thread's side

// Takes the records the sink hands over to a thread of its own, which keeps
// the latest few, writes them again and again, copies and drops them.
class record_writer_t {
public:
    record_writer_t() : mThread([this] { _run(); }) {}
    ~record_writer_t() { finish(); }

    // On the releasing thread: the record's text as that thread sees it, and
    // a copy for the writer.
    void take(change_t const& record) {
        std::string expected = text(record.json());
        change_t copy(record, true);
        std::lock_guard<std::mutex> guard(mLock);
        mQueue.emplace_back(std::move(expected), std::move(copy));
        mWake.notify_all();
    }
    void finish() {
        {
            std::lock_guard<std::mutex> guard(mLock);
            mDone = true;
            mWake.notify_all();
        }
        if (mThread.joinable()) mThread.join();
    }

    // Read after finish().
    int written = 0;
    std::vector<std::string> mismatches;

private:
    void _run() {
        std::deque<change_t> held;
        for (;;) {
            std::pair<std::string, change_t> next{std::string(), change_t(change_t(), true)};
            {
                std::unique_lock<std::mutex> guard(mLock);
                mWake.wait_for(guard, cBound, [&] { return mDone || !mQueue.empty(); });
                if (mQueue.empty()) return;
                next = std::move(mQueue.front());
                mQueue.pop_front();
            }
            if (text(next.second.json()) != next.first) mismatches.push_back(next.first);
            ++written;
            held.push_back(std::move(next.second));
            if (held.size() > 8) held.pop_front();
            // The held records are written and copied while the other
            // thread goes on with the items.
            for (auto const& r : held) {
                change_t copy(r, true);
                (void)text(copy.json());
                for (auto const& c : r.items()) (void)c.json();
            }
        }
    }

    // Guards mQueue and mDone.
    std::mutex mLock;
    std::condition_variable mWake;
    std::deque<std::pair<std::string, change_t>> mQueue;
    bool mDone = false;
    std::thread mThread;
};

TEST(ThreadsChangeRecords, RecordsShareNothingWithTheItemsTheyCameFrom) {
    blocktest::block_env_t env;
    record_writer_t writer;
    change_t::setQueueSink([&writer](change_t const& record) { writer.take(record); });

    std::string const id = "abcdef01-2345-4678-89ab-cdef01234567";
    env.db.stored[id] = parse(R"({"uuid":"/UUID()" + id + R"()/","type":"/Type(GeneralList)/","name":"list",)"
                              R"("properties":{"text":"milk","tags":["a","b"],"place":{"city":"X","n":[1,2]},)"
                              R"("entries":[{"uuid":"/UUID(e1)/","type":"/Type(CheckListItem)/","name":"one",)"
                              R"("properties":{"notes":{"k":[1]}}}],"done":[]}})");
    constexpr int rounds = 200;
    for (int n = 0; n < rounds; ++n) {
        {
            block_t b(uuid_t(id), override::local);
            b.startTracking();
            block_t copy(b);
            copy.prop("text") = "milk " + std::to_string(n);
            copy.prop("place")["n"] = velmora::json::initArray(json_t(n))(json_t(n + 1));
            json_t tags = copy.prop("tags");
            tags[1] = json_t("t" + std::to_string(n));
            copy.prop("tags") = tags;
            // A sub-item moves between the two lists, and its notes change.
            json_t entries = copy.prop("entries");
            json_t done = copy.prop("done");
            json_t& from = entries.size() ? entries : done;
            json_t& to = entries.size() ? done : entries;
            json_t moved = from[0];
            moved["properties"]["notes"]["k"] = velmora::json::initArray(json_t(n));
            to.push_back(moved);
            from = json_t(velmora::json::EmptyArray);
            copy.prop("entries") = entries;
            copy.prop("done") = done;
        }
        // The stored item and copies of it are read and edited meanwhile.
        json_t item = env.db.stored[id];
        json_t again = item;
        again["properties"]["place"]["city"] = "Y";
        (void)text(item);
        for (auto i = velmora::makeiter(item["properties"]); i; ++i) (void)text(*i);
    }
    change_t::setQueueSink(nullptr);
    writer.finish();
    EXPECT_EQ(writer.written, rounds);
    EXPECT_TRUE(writer.mismatches.empty()) << writer.mismatches.front();
    EXPECT_EQ(env.db.stored[id]["properties"]["text"].asString(), "milk " + std::to_string(rounds - 1));
}

// --- hooks removed while a call is inside

// A call that stays inside its hook until released.
class gate_t {
public:
    void enter() {
        std::unique_lock<std::mutex> guard(mLock);
        mInside = true;
        mChanged.notify_all();
        mChanged.wait_for(guard, cBound, [&] { return mOpen; });
    }
    bool waitInside() {
        std::unique_lock<std::mutex> guard(mLock);
        return mChanged.wait_for(guard, cBound, [&] { return mInside; });
    }
    void open() {
        std::lock_guard<std::mutex> guard(mLock);
        mOpen = true;
        mChanged.notify_all();
    }

private:
    // Guards both flags.
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mInside = false;
    bool mOpen = false;
};

// An item database whose reads wait at the gate.
class gated_database_t : public blocktest::fake_database_t {
public:
    explicit gated_database_t(gate_t& gate) : mGate(gate) {}
    block_t getData(uuid_t const& uuid, unsigned long* type, override::type_t mode) override {
        mGate.enter();
        return fake_database_t::getData(uuid, type, mode);
    }

private:
    gate_t& mGate;
};

struct seam_case_t {
    char const* what;
    std::function<void(gate_t&)> install;
    std::function<void()> call;
    std::function<void()> remove;
};

TEST(ThreadsSeams, RemovalWaitsForTheCallInside) {
    std::unique_ptr<gated_database_t> db;
    std::unique_ptr<velmora::log_t> log;
    std::vector<seam_case_t> const cases = {
        {"queue sink", [](gate_t& g) { change_t::setQueueSink([&g](change_t const&) { g.enter(); }); },
         [] {
             change_t r;
             r.deleteBlock(uuid_t("/UUID(x)/"));
         },
         [] { change_t::setQueueSink(nullptr); }},
        {"shard source", [](gate_t& g) { uuid_t::setShardSource([&g] { g.enter(); return std::string("ab"); }); },
         [] { (void)uuid_t::generate(); }, [] { uuid_t::setShardSource(nullptr); }},
        {"database",
         [&](gate_t& g) {
             db = std::make_unique<gated_database_t>(g);
             zuzedozav::services::setDatabase(db.get());
         },
         [] { block_t b(uuid_t("/UUID(x)/"), override::local); },
         [&] {
             zuzedozav::services::setDatabase(nullptr);
             db.reset();  // what the owner does once removal returns
         }},
        {"log",
         [&](gate_t& g) {
             log = std::make_unique<velmora::log_t>([&g](velmora::loglevel::type_t, velmora::u8string const&) { g.enter(); },
                                                    velmora::loglevel::debug);
             zuzedozav::services::setLog(log.get());
         },
         [] { zuzedozav::services::logLine("a line"); },
         [&] {
             zuzedozav::services::setLog(nullptr);
             log.reset();
         }},
        {"dataChanged", [](gate_t& g) { zuzedozav::services::setDataChanged([&g] { g.enter(); }); },
         [] { zuzedozav::services::dataChanged(); }, [] { zuzedozav::services::setDataChanged(nullptr); }},
        {"download-cache names",
         [](gate_t& g) {
             zuzedozav::services::setLocalname([&g](std::string const& url) {
                 g.enter();
                 return boost::filesystem::path(url);
             });
         },
         [] { (void)zuzedozav::services::localname("http://x/"); },
         [] { zuzedozav::services::setLocalname(nullptr); }},
    };
    change_t::queue_sink_t const previous = change_t::setQueueSink(nullptr);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        gate_t gate;
        c.install(gate);
        std::thread caller(c.call);
        ASSERT_TRUE(gate.waitInside());

        std::mutex lock;
        std::condition_variable changed;
        bool removed = false;  // guarded by lock
        std::thread remover([&] {
            c.remove();
            std::lock_guard<std::mutex> guard(lock);
            removed = true;
            changed.notify_all();
        });
        {
            std::unique_lock<std::mutex> guard(lock);
            EXPECT_FALSE(changed.wait_for(guard, 200ms, [&] { return removed; }))
                << "removal returned while a call was inside";
        }
        gate.open();
        {
            std::unique_lock<std::mutex> guard(lock);
            EXPECT_TRUE(changed.wait_for(guard, cBound, [&] { return removed; }));
        }
        remover.join();
        caller.join();
    }
    change_t::setQueueSink(previous);
}

TEST(ThreadsSeams, AHookMayReplaceItselfFromInside) {
    std::atomic<int> calls{0};
    change_t::queue_sink_t const previous = change_t::setQueueSink(nullptr);
    change_t::setQueueSink([&calls](change_t const&) {
        ++calls;
        change_t::setQueueSink([&calls](change_t const&) { calls += 10; });
    });
    for (int n = 0; n < 2; ++n) {
        std::thread t([] {
            change_t r;
            r.deleteBlock(uuid_t("/UUID(x)/"));
        });
        t.join();
    }
    EXPECT_EQ(calls.load(), 11);
    change_t::setQueueSink(previous);
}

}  // namespace
