/*
 * Drives change_t, a record of block commands, and checks what it writes as JSON, which ids and
 * created object it reports, and when it reaches the queue. The fixture swaps a recording sink in
 * for the current one, so a released record shows up as text in a list. Plain copies share one
 * record, which goes to the sink when the last sharing handle is destroyed or reassigned; inert
 * copies stand outside this. Inner scopes in the tests therefore matter: closing one triggers the
 * queueing that the next count looks at.
 */
#include "zuzedozav/change.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "json_fixtures.h"
#include "testsupport.h"

namespace {

using zuzedozav::change_t;
using zuzedozavtest::parse;
using zuzedozavtest::text;
using zuzedozav::type_t;
using zuzedozav::uuid_t;

// The text of cA sorts after that of cB (b after a) and before that of cC, so commands written for
// cA and then cB tell sorted output from insertion order.
const uuid_t cA("/UUID(bbbbbbbb-0000-4000-8000-000000000000)/");
const uuid_t cB("/UUID(aaaaaaaa-0000-4000-8000-000000000000)/");
const uuid_t cC("/UUID(cccccccc-0000-4000-8000-000000000000)/");

// Records what reaches the change queue: the text and whether the handed
// record was inert.
class ChangeQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda captures this fixture, so TearDown has to put the returned sink back before
        // the fixture is destroyed.
        previous = change_t::setQueueSink([this](change_t const& record) {
            // Handles may be released on several threads, and the lists below are not safe for
            // concurrent appends without this lock.
            std::lock_guard<std::mutex> guard(lock);
            queued.push_back(text(record.json()));
            inertSeen.push_back(record.inert());
            if (keepCopies) kept.push_back(record);  // a non-inert copy, as a careless sink might keep
        });
    }
    void TearDown() override {
        // The kept copies go while the recording sink is still installed, so their release cannot
        // reach the previous sink.
        kept.clear();
        change_t::setQueueSink(previous);
    }

    // Takes the same lock as the sink. Tests that read the lists directly do so after the
    // releasing threads have been joined, or without other threads at all.
    std::size_t count() {
        std::lock_guard<std::mutex> guard(lock);
        return queued.size();
    }

    change_t::queue_sink_t previous;
    std::mutex lock;
    std::vector<std::string> queued;
    std::vector<bool> inertSeen;
    bool keepCopies = false;
    std::vector<change_t> kept;
};

// Fixtures for the record's forms: records still go to the recording sink.
class ChangeWire : public ChangeQueue {};
class ChangeIds : public ChangeQueue {};
class ChangeCreatedObj : public ChangeQueue {};
class ThreadsChangeQueue : public ChangeQueue {};

TEST_F(ChangeWire, CreateCarriesRawTypeAndNoName) {
    change_t r;
    uuid_t id = r.createBlock(type_t(zuzedozav::type::note), velmora::u8string("Shopping"), cA);
    EXPECT_EQ(id, cA);
    r.set(cA, "name", velmora::json_t("Shopping"));
    // The create command holds the bare type word, without the /Type(...)/ wrapping seen in
    // created objects, and leaves out the name given to createBlock. The name gets onto the wire
    // through the separate set.
    EXPECT_EQ(text(r.json()), R"([["create","Note",")" + cA.str() + R"("],["set",")" + cA.str() +
                                  R"(","name","Shopping"]])");
    EXPECT_EQ(text(change_t::item_t(type_t(zuzedozav::type::citm), velmora::u8string(""), cB).json()),
              R"(["create","CheckListItem",")" + cB.str() + R"("])");
    r.move(cA, "items", velmora::json_t(cB.str()), 3);
    // Index 2 is the third command, after the create and the set. Its elements are the word, id,
    // property, value and position, so the position sits at index 4 and must be a number, not
    // text.
    velmora::json_t last = r.json()[std::uint64_t(2)];
    ASSERT_EQ(last.size(), 5u);  // only a move has five elements
    EXPECT_TRUE(last[std::uint64_t(4)].isInteger());
    EXPECT_EQ(last[std::uint64_t(4)].asInteger(), 3);
    change_t empty;
    EXPECT_EQ(text(empty.json()), "[]");
    EXPECT_TRUE(empty.empty());
}

// The wire text as an independent JSON reader sees it.
TEST_F(ChangeWire, CompactTextReadsBackEqualInPython) {
    change_t r;
    r.createBlock(type_t(zuzedozav::type::clst), velmora::u8string("ignored"), cA);
    r.set(cA, "name", velmora::json_t("Groceries \"weekly\" \xE2\x9C\x93 \\ / tab\t"));
    r.set(cA, "flagged", velmora::json::True);
    r.set(cA, "count", velmora::json_t(-42));
    r.set(cA, "nested", parse(R"({"a":[1,2.5,null,{"b":false}],"c":"x y"})"));
    r.createBlock(type_t(zuzedozav::type::citm), velmora::u8string(""), cB);
    r.set(cB, "name", velmora::json_t("Milk"));
    r.add(cA, "items", velmora::json_t(cB.str()));
    r.move(cA, "items", velmora::json_t(cB.str()), 0);
    // This position is 2^53 + 1, which a double cannot hold: a detour through floating point would
    // read back as 9007199254740992. Python reads JSON integers exactly, so the loss would show.
    r.move(cA, "items", velmora::json_t(cB.str()), 9007199254740993ull);
    r.remove(cA, "tags", parse(R"(["old"])"));
    r.deleteBlock(cC);
    r.set(cA, "name", velmora::json_t("dup"));
    r.set(cA, "name", velmora::json_t("dup"));  // written twice, never merged
    const std::string wire = text(r.json());

    // The script gets the ids as arguments and the wire text on standard input. It exits with 1
    // and prints what it read if the values differ, and with 2 if it meets a blank outside a
    // string. Types are compared before values because Python's own == takes True for 1. The scan
    // at the end tracks quotes and escapes, so the blank inside "x y" does not count.
    const std::string script = R"PY(
import json, sys
A, B, C = sys.argv[1], sys.argv[2], sys.argv[3]
text = sys.stdin.read()
expected = [
    ["create", "GeneralList", A],
    ["set", A, "name", "Groceries \"weekly\" \u2713 \\ / tab\t"],
    ["set", A, "flagged", True],
    ["set", A, "count", -42],
    ["set", A, "nested", {"a": [1, 2.5, None, {"b": False}], "c": "x y"}],
    ["create", "CheckListItem", B],
    ["set", B, "name", "Milk"],
    ["add", A, "items", B],
    ["move", A, "items", B, 0],
    ["move", A, "items", B, 9007199254740993],
    ["remove", A, "tags", ["old"]],
    ["delete", C],
    ["set", A, "name", "dup"],
    ["set", A, "name", "dup"],
]
def same(a, b):
    # strict: True is not 1, 1 is not 1.0
    if type(a) is not type(b):
        return False
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b
got = json.loads(text)
if not same(got, expected):
    print(json.dumps(got))
    sys.exit(1)
# compact: no blank outside strings
in_str = esc = False
for ch in text:
    if in_str:
        if esc:
            esc = False
        elif ch == "\\":
            esc = True
        elif ch == '"':
            in_str = False
    elif ch == '"':
        in_str = True
    elif ch in " \t\r\n":
        sys.exit(2)
)PY";
    auto res = testsupport::run_python(script, {cA.str(), cB.str(), cC.str()}, wire);
    EXPECT_EQ(res.exit_code, 0) << wire << "\n" << res.out << res.err;
}

TEST_F(ChangeIds, EachOnceAscending) {
    change_t none;
    EXPECT_TRUE(none.ids().empty());
    change_t r;
    r.set(cA, "x", velmora::json_t(1));
    r.set(cB, "x", velmora::json_t(1));
    r.set(cA, "y", velmora::json_t(1));
    EXPECT_EQ(r.ids(), (std::vector<uuid_t>{cB, cA}));  // B sorts before A
    r.deleteBlock(cC);
    r.set(cB, "z", velmora::json_t(1));
    r.set(cB, "z", velmora::json_t(1));
    // Six commands name three blocks. The repeated sets on cB add no further entry, and cC stands
    // last because it sorts last.
    EXPECT_EQ(r.ids(), (std::vector<uuid_t>{cB, cA, cC}));
}

TEST_F(ChangeCreatedObj, SkeletonOfTheLastCommand) {
    change_t r;
    // A record without commands has no last one, and the answer is a null value rather than an
    // error.
    EXPECT_TRUE(r.lastCreatedObj(true).isNull());
    r.createBlock(type_t(zuzedozav::type::note), velmora::u8string("Hello"), cA);
    EXPECT_EQ(text(r.lastCreatedObj(true)),
              R"({"name":"Hello","properties":{},"type":"/Type(Note)/","uuid":")" + cA.str() + R"("})");
    // The argument decides whether the name goes into the object; with false the key is absent,
    // not empty.
    EXPECT_EQ(text(r.lastCreatedObj(false)), R"({"properties":{},"type":"/Type(Note)/","uuid":")" + cA.str() + R"("})");
    // An empty name leaves the key out even when the name is asked for.
    EXPECT_EQ(text(change_t::item_t(type_t(zuzedozav::type::note), velmora::u8string(""), cA).createdObj(true)),
              R"({"properties":{},"type":"/Type(Note)/","uuid":")" + cA.str() + R"("})");
    // An item built from an id alone is not a create, so it has no object to give.
    EXPECT_TRUE(change_t::item_t(cA).createdObj(true).isNull());
    r.set(cA, "name", velmora::json_t("Hello"));
    EXPECT_TRUE(r.lastCreatedObj(true).isNull());  // the last command is no create
}

TEST_F(ChangeQueue, EmptyAndInertRecordsAreNeverQueued) {
    { change_t empty; }
    {
        change_t record;
        record.deleteBlock(cA);
        // An inert copy takes the commands held so far into a record of its own. Later changes to
        // either side stay there, as the item counts below show.
        change_t inert(record, true);
        change_t inertCopy(inert);
        change_t inertAssigned;
        inertAssigned = inert;
        change_t inertAsked(inert, false);  // stays inert
        EXPECT_TRUE(inert.inert() && inertCopy.inert() && inertAssigned.inert() && inertAsked.inert());
        inert.deleteBlock(cB);  // an inert copy holds its own commands
        EXPECT_EQ(record.items().size(), 1u);
        EXPECT_EQ(inertCopy.items().size(), 1u);
        // Reassigning drops the last sharing handle. The inert copies are still alive here, and
        // the count of one on the next line shows that they do not hold the queueing back.
        record = change_t();  // releases the producer's record: the one queueing
        EXPECT_EQ(count(), 1u);
    }
    // Checked after the inert handles are gone too: the delete of cB, added to one of them, has
    // not arrived.
    EXPECT_EQ(queued, (std::vector<std::string>{R"([["delete",")" + cA.str() + R"("]])"}));
    EXPECT_EQ(inertSeen, (std::vector<bool>{false}));
}

TEST_F(ChangeQueue, CopiesAndMovesQueueOnceWhenTheLastGoes) {
    {
        std::vector<change_t> handles;
        {
            change_t record;
            record.set(cA, "name", velmora::json_t("n"));
            change_t copy(record);
            // Passing false for a record that is not inert gives an ordinary sharing handle, just
            // like the plain copy above.
            change_t asked(record, false);
            change_t assigned;
            assigned = record;
            copy.set(cA, "flagged", velmora::json::True);  // seen by every handle
            for (int i = 0; i < 20; ++i) handles.push_back(record);  // growth copies and moves
            change_t moved(std::move(asked));
            // A moved-from handle is empty, so its destruction has nothing to queue.
            EXPECT_TRUE(asked.empty());
            change_t moveAssigned;
            moveAssigned = std::move(moved);
            moveAssigned = std::move(moveAssigned);  // self-move keeps the record
            EXPECT_EQ(moveAssigned.items().size(), 2u);
        }
        // The handles of the inner scope are gone, but the twenty in the vector still share the
        // record.
        EXPECT_EQ(count(), 0u);
        // Dropping nineteen of the twenty must not queue either; the one left goes with the outer
        // scope.
        handles.resize(1);
        EXPECT_EQ(count(), 0u);
    }
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(queued[0], R"([["set",")" + cA.str() + R"(","name","n"],["set",")" + cA.str() +
                             R"(","flagged",true]])");
}

TEST_F(ChangeQueue, AssignmentReleasesTheRecordItReplaces) {
    change_t first;
    first.deleteBlock(cA);
    change_t second;
    second.deleteBlock(cB);
    // The delete of cA is queued during this assignment, not at the end of the test. Afterwards
    // both handles share the record that deletes cB.
    first = second;  // first's own record had no other handle
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(queued[0], R"([["delete",")" + cA.str() + R"("]])");
    // Clearing the first handle queues nothing because the second still holds the record; clearing
    // that one brings the count to two.
    first = change_t();
    second = change_t();
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(queued[1], R"([["delete",")" + cB.str() + R"("]])");
}

TEST_F(ChangeQueue, SinkThatKeepsOrThrowsQueuesNothingTwice) {
    keepCopies = true;
    {
        change_t r;
        r.deleteBlock(cA);
    }
    ASSERT_EQ(count(), 1u);
    ASSERT_EQ(kept.size(), 1u);
    kept.clear();  // the sink's own copy goes: not a second upload
    EXPECT_EQ(count(), 1u);

    // The call returns the recording sink, which is held here and put back further down so that
    // the final count can use it.
    change_t::queue_sink_t mine = change_t::setQueueSink([](change_t const&) { throw std::runtime_error("db gone"); });
    // With a sink that throws, the exception text and the record's id must both turn up on
    // standard error, so the lost change can still be traced.
    testing::internal::CaptureStderr();
    {
        change_t r;
        r.deleteBlock(cB);
    }  // must not escape the destructor
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("db gone"), std::string::npos) << err;
    EXPECT_NE(err.find(cB.str()), std::string::npos) << err;

    // Without a sink the record is likewise reported on standard error instead of vanishing
    // silently.
    change_t::setQueueSink(nullptr);
    testing::internal::CaptureStderr();
    {
        change_t r;
        r.deleteBlock(cC);
    }
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(cC.str()), std::string::npos) << err;
    change_t::setQueueSink(mine);
    // Still one: neither the record whose sink threw nor the one without a sink was held back and
    // delivered later.
    EXPECT_EQ(count(), 1u);
}

// True when no array, object or raw body anywhere in `v` has another holder.
// Reads the bodies directly: iterating would unshare them first.
bool ownsAllBodies(velmora::json_t const& v) {
    // Being unique at this level is not enough, since an unshared array can still hold a shared
    // element. The check therefore goes down through elements and members and stops at the first
    // shared body.
    if (!v.is_unique()) return false;
    if (v.isArray()) {
        for (auto const& e : v._elements())
            if (!ownsAllBodies(e)) return false;
    } else if (v.isObject()) {
        for (auto const& m : v._members())
            if (!ownsAllBodies(m.second)) return false;
    }
    return true;
}

TEST_F(ChangeWire, CommandsShareNoBodyWithTheirSourcesOrCopies) {
    velmora::json_t value = parse(R"({"list":[{"uuid":"/UUID(x)/","properties":{"a":[1,2]}}],"o":{"p":"q"}})");
    // Static storage keeps the bytes valid for as long as a value might refer to them.
    static char bytes[] = "abcd";
    value["raw"] = velmora::json_t(velmora::json::Pointer(bytes, 4, false));
    // The source has to start out unshared, or the later checks on it would prove nothing.
    ASSERT_TRUE(ownsAllBodies(value));
    change_t record;
    record.set(cA, "v", value);
    // This hands over a part nested inside the same value, so both the whole and one of its parts
    // are tested as sources.
    record.add(cA, "w", value["list"]);
    EXPECT_TRUE(ownsAllBodies(value)) << "the source keeps its bodies to itself";
    for (auto const& i : record.items()) EXPECT_TRUE(ownsAllBodies(i.value)) << text(i.value);

    // Writing JSON, taking an inert copy and copying a single item are the ways out of the record
    // tried here. The record's own items are checked again afterwards because sharing would show
    // on both sides.
    velmora::json_t const wire = record.json();
    change_t const held(record, true);
    change_t::item_t const one = record.items()[0];
    for (auto const& i : record.items()) EXPECT_TRUE(ownsAllBodies(i.value)) << "after json() and copies";
    EXPECT_TRUE(ownsAllBodies(wire));
    EXPECT_TRUE(ownsAllBodies(one.value));
    for (auto const& i : held.items()) EXPECT_TRUE(ownsAllBodies(i.value));
    EXPECT_EQ(text(held.json()), text(wire));
}

TEST_F(ThreadsChangeQueue, HandlesReleasedOnManyThreadsQueueOnce) {
    constexpr int rounds = 200;
    constexpr int threads = 6;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::thread> pool;
        // The counter is declared outside the inner scope because the threads refer to it until
        // they are joined.
        std::atomic<int> ready{0};
        {
            // This handle goes at the closing brace while the threads may be releasing theirs, so
            // the main thread takes part in the race for the last release.
            change_t record;
            record.set(cA, "round", velmora::json_t(round));
            for (int t = 0; t < threads; ++t)
                pool.emplace_back([copy = change_t(record), &ready]() mutable {
                    // Each thread counts itself in and then spins until all six have arrived,
                    // which brings the releases close together. The lambda is mutable because it
                    // reassigns its captured copy.
                    ready.fetch_add(1);
                    while (ready.load() < threads) std::this_thread::yield();
                    copy = change_t();
                });
        }
        // Joining before the next round starts means that this round's record is queued by then,
        // so entry n of the list belongs to round n.
        for (auto& t : pool) t.join();
    }
    ASSERT_EQ(count(), std::size_t(rounds));
    for (int round = 0; round < rounds; ++round)
        EXPECT_EQ(queued[round], R"([["set",")" + cA.str() + R"(","round",)" + std::to_string(round) + "]]")
            << round;
}

}  // namespace
