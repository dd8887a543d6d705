// Shared data objects: handles, references and their lock; the threads tests
// hammer one value and the id registry from four threads.
#include <velmora/dataobject.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <velmora/json.h>
#include <velmora/u8string.h>

using velmora::json_t;
using velmora::thread::dataobject_t;
namespace json = velmora::json;

namespace {

// Counts live instances, to see when a value is destroyed.
struct counted_t {
    counted_t() { ++sAlive; }
    // Copies must be counted too, because the destructor runs for them as well and would otherwise
    // push sAlive below zero.
    counted_t(counted_t const& o) : n(o.n) { ++sAlive; }
    ~counted_t() { --sAlive; }
    int n = 0;
    static inline int sAlive = 0;
};

}  // namespace

TEST(Dataobject, DefaultValuesOfTheTypesInUse) {
    dataobject_t<json_t> j;
    EXPECT_TRUE(j.data()->isNull());
    EXPECT_FALSE(j.data()->isNoValue());
    dataobject_t<velmora::u8string> const s;
    EXPECT_TRUE(s.data()->empty());
    dataobject_t<std::map<std::string, std::shared_ptr<int>>> m;
    EXPECT_TRUE(m.data()->empty());
}

TEST(Dataobject, HandlesShareValueAndId) {
    json_t const start(json::EmptyObject);
    dataobject_t<json_t> a(start);
    dataobject_t<json_t> b(a);
    dataobject_t<json_t> c;
    EXPECT_TRUE(a.id() == b.id());
    EXPECT_FALSE(a.id() == c.id());

    (*a.data())["k"] = 5;
    EXPECT_EQ((*b.data())["k"].asInteger(), 5);
    EXPECT_TRUE(start.empty()) << "the data object holds a copy";

    // Assigning a handle of the same value changes nothing.
    b = a;
    EXPECT_TRUE(b.id() == a.id());
    EXPECT_EQ((*b.data())["k"].asInteger(), 5);

    // Assigning another handle takes its value and id.
    c = b;
    EXPECT_TRUE(c.id() == a.id());
    // Clearing through c and seeing null through a shows that c gave up its own value and now
    // shares a's.
    c.data()->clear();
    EXPECT_TRUE(a.data()->isNull());
}

TEST(Dataobject, ReferenceKeepsTheValueAlive) {
    // The counts below are absolute, so an instance left over from elsewhere would make them
    // meaningless.
    ASSERT_EQ(counted_t::sAlive, 0);
    {
        auto handle = std::make_unique<dataobject_t<counted_t>>();
        auto r = handle->data();
        r->n = 3;
        auto copy = std::make_unique<dataobject_t<counted_t>>(*handle);
        // With both handles gone, only the reference r can account for the one instance still
        // alive.
        handle.reset();
        copy.reset();
        EXPECT_EQ(counted_t::sAlive, 1);
        EXPECT_EQ((*r).n, 3);
        EXPECT_TRUE(r);
    }
    EXPECT_EQ(counted_t::sAlive, 0);
}

TEST(ThreadsDataobject, RecursiveForOneThreadExclusiveForOthers) {
    dataobject_t<json_t> a;
    dataobject_t<json_t> const b(a);
    std::atomic<bool> got{false};
    // Declared outside the block so that join() comes after w is released. Joining while w lives
    // would wait forever on a thread that is itself waiting for the lock.
    std::thread other;
    {
        auto w = a.data();
        {
            // The holding thread takes a read reference through another handle.
            auto r = b.data();
            EXPECT_TRUE(r->isNull());
            other = std::thread([&] {
                auto t = a.data();
                got = true;
            });
            // The pause gives a lock that fails to exclude time to show itself; a thread that
            // starts late cannot make the check fail.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(got) << "the other thread must wait while both references live";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(got) << "one reference still holds the lock";
    }
    other.join();
    EXPECT_TRUE(got);
}

TEST(ThreadsDataobject, FourThreadsHammerOneValueAndTheIdRegistry) {
    using handle_t = dataobject_t<json_t>;
    using registry_id_t = handle_t::id_type;
    handle_t shared{json_t(json::EmptyObject)};
    // Read before any thread starts; it includes the id of shared, which lives to the end of the
    // test.
    auto const before = registry_id_t::sCounts().size();
    int const rounds = 2000;

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                // Each round has its own handle, so the threads share only the value and the
                // registry, not a handle they assign to.
                handle_t mine(shared);  // copies count the shared id
                {
                    auto r = mine.data();
                    json_t& v = *r;
                    // Reading and writing n are separate steps, so the final 4 * 2000 = 8000 is
                    // reached only if r holds the lock across both.
                    v["n"] = v["n"].asInteger() + 1;
                    // A nested read through the other handle while holding the lock.
                    handle_t const& other = shared;
                    EXPECT_EQ(other.data()->size(), v.size());
                }
                // Names: a new number with a name, found, renamed, gone.
                std::string const name = "t" + std::to_string(t) + "-" + std::to_string(i);
                registry_id_t named(name);
                auto found = registry_id_t::find(name);
                if (!found || !(*found == named)) ADD_FAILURE() << name;
                named.name(name + "+");
                if (registry_id_t::find(name)) ADD_FAILURE() << name << " still found";
                handle_t fresh;
                // Assignment drops one use of the shared id and adds one of the fresh id, so both
                // counts change while other threads do the same.
                mine = fresh;
            }
        });
    }
    for (auto& t : threads) t.join();

    EXPECT_EQ((*shared.data())["n"].asInteger(), 4 * rounds);
    std::lock_guard<std::recursive_mutex> g(registry_id_t::sLock());
    // An equal size means that every id made in the rounds was removed again. The two name maps
    // must be empty as well, so a renamed id has to take its new name with it when it goes.
    EXPECT_EQ(registry_id_t::sCounts().size(), before);
    EXPECT_TRUE(registry_id_t::sNameToId().empty());
    EXPECT_TRUE(registry_id_t::sIdToName().empty());
}
