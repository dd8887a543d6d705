// The change record of one edit in a checklist of 10^3, 10^4 and 10^5
// entries, as a tracked item builds it when released (the edit of an item
// window on the GUI thread): one entry renamed, and one entry inserted in
// the middle. The pairing of the old and new entries must keep the cost
// near linear: about 10x per 10x more entries, never the square.
//
// Peer: the compact JSON text of the same edited list, a linear walk over
// every entry by the library's writer; its growth per 10x is what memory
// alone costs on this machine. Each figure is taken twice: warm (the list
// read again and again, so that 10^3 and 10^4 entries stay in the cache
// while 10^5, some 60 MB, cannot) and cold (the caches flushed before each
// iteration, as after the user's typing in the window), where every size
// waits on memory alike. Each is taken with the list built in memory and
// with it parsed from text, as an item read from the store holds it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "block_fakes.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"

namespace {

using velmora::json_t;
namespace json = velmora::json;

std::string id(long n) {
    std::string digits = std::to_string(100000000000L + n);
    return "11111111-2222-3333-4444-" + digits.substr(digits.size() - 12);
}

json_t entry(long n, std::string const& name) {
    json_t e(json::EmptyObject);
    e["uuid"] = "/UUID(" + id(n) + ")/";
    e["type"] = "/Type(CheckListItem)/";
    e["name"] = name;
    json_t p(json::EmptyObject);
    p["complete"] = n % 3 == 0;
    e["properties"] = p;
    return e;
}

json_t checklist(long entries) {
    json_t list(json::EmptyArray);
    for (long n = 0; n < entries; ++n) list.push_back(entry(n, "entry " + std::to_string(n)));
    json_t item(json::EmptyObject);
    item["uuid"] = "/UUID(" + id(999999999) + ")/";
    item["type"] = "/Type(CheckList)/";
    item["name"] = "list";
    json_t p(json::EmptyObject);
    p["items"] = list;
    item["properties"] = p;
    return item;
}

// The list as an item read from the store has it: parsed from its text,
// each entry's members lying together behind its body.
json_t parsedChecklist(long entries) {
    std::ostringstream out;
    out << checklist(entries);
    std::istringstream in(std::move(out).str());
    json_t parsed(json::Null);
    in >> parsed;
    return parsed;
}

json_t checklist(long entries, bool parsed) { return parsed ? parsedChecklist(entries) : checklist(entries); }

// The two versions of one edit.
struct edit_t {
    json_t before;
    json_t after;
};

edit_t renameOne(long entries, bool parsed) {
    edit_t e{checklist(entries, parsed), json_t(json::Null)};
    e.after = e.before;
    long const middle = entries / 2;
    e.after["properties"]["items"][json_t::size_type(middle)] = entry(middle, "renamed");
    return e;
}

edit_t insertOne(long entries, bool parsed) {
    edit_t e{checklist(entries, parsed), json_t(json::Null)};
    json_t const& list = e.before["properties"]["items"];
    json_t items(json::EmptyArray);
    long const middle = entries / 2;
    for (long n = 0; n < long(list.size()); ++n) {
        if (n == middle) items.push_back(entry(entries + 1, "inserted"));
        items.push_back(list[json_t::size_type(n)]);
    }
    e.after = e.before;
    e.after["properties"]["items"] = items;
    return e;
}

// Pushes what an iteration read out of every cache level: a buffer some
// times the last level's size, written once per line.
void flushCaches() {
    static std::vector<char> buffer = [] {
        long const l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
        return std::vector<char>(std::size_t(std::max(l3 * 4, 64L << 20)));
    }();
    static char round = 0;
    ++round;
    for (std::size_t i = 0; i < buffer.size(); i += 64) buffer[i] = round;
    benchmark::ClobberMemory();
}

// Runs `step` per iteration, cold ones after a flush outside the timing.
template <class Step>
void run(benchmark::State& state, bool cold, Step step) {
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            flushCaches();
            state.ResumeTiming();
        }
        step();
    }
    state.counters["entries"] = double(state.range(0));
}

// The record of turning `before` into `after`, as a release builds it.
void record(benchmark::State& state, edit_t const& e, bool cold) {
    blocktest::block_env_t env;
    std::size_t bytes = 0;
    run(state, cold, [&] {
        env.queued.clear();
        {
            zuzedozav::block_t b(e.before, true);
            b.props() = e.after["properties"];
        }
        bytes = env.queued.empty() ? 0 : env.queued[0].size();
    });
    state.counters["record_bytes"] = double(bytes);
}

// The peer: the edited list written as compact text.
void write(benchmark::State& state, edit_t const& e, bool cold) {
    json_t const& list = e.after["properties"]["items"];
    std::size_t bytes = 0;
    run(state, cold, [&] {
        std::ostringstream os;
        os << list;
        std::string s = std::move(os).str();
        benchmark::DoNotOptimize(s);
        bytes = s.size();
    });
    state.counters["text_bytes"] = double(bytes);
}

// The floor any pairing stands on: every entry's "uuid" read once and hashed,
// which finding repeated identifiers needs, and nothing else.
void readKeys(benchmark::State& state, edit_t const& e, bool cold) {
    json_t const& list = e.after["properties"]["items"];
    std::size_t sum = 0;
    run(state, cold, [&] {
        for (auto i = list.begin(); i != list.end(); ++i) {
            json_t const* id = i->peek("uuid");
            if (id && id->isString()) sum += std::hash<std::string_view>{}(std::string_view(id->_text().native()));
        }
        benchmark::DoNotOptimize(sum);
    });
}

bool cold(benchmark::State const& state) { return state.range(1) != 0; }
bool parsed(benchmark::State const& state) { return state.range(2) != 0; }

void BM_RenameOne(benchmark::State& state) {
    record(state, renameOne(long(state.range(0)), parsed(state)), cold(state));
}
void BM_InsertOne(benchmark::State& state) {
    record(state, insertOne(long(state.range(0)), parsed(state)), cold(state));
}
void BM_ReadKeys(benchmark::State& state) {
    readKeys(state, insertOne(long(state.range(0)), parsed(state)), cold(state));
}
void BM_WriteList(benchmark::State& state) {
    write(state, insertOne(long(state.range(0)), parsed(state)), cold(state));
}

// Sizes, warm (cold:0) and cold (cold:1), each with the list built in
// memory (parsed:0) and read from text (parsed:1). A cold iteration waits
// for its flush, so those run a fixed count.
void warm(benchmark::internal::Benchmark* b) {
    b->ArgNames({"entries", "cold", "parsed"});
    for (long p : {0L, 1L})
        for (long n : {1000L, 10000L, 100000L}) b->Args({n, 0, p});
    b->Unit(benchmark::kMillisecond);
}
void cold(benchmark::internal::Benchmark* b) {
    b->ArgNames({"entries", "cold", "parsed"});
    for (long p : {0L, 1L})
        for (long n : {1000L, 10000L, 100000L}) b->Args({n, 1, p});
    b->Unit(benchmark::kMillisecond)->Iterations(40);
}

}  // namespace

BENCHMARK(BM_RenameOne)->Apply(warm);
BENCHMARK(BM_InsertOne)->Apply(warm);
BENCHMARK(BM_WriteList)->Apply(warm);
BENCHMARK(BM_ReadKeys)->Apply(warm);
BENCHMARK(BM_RenameOne)->Apply(cold);
BENCHMARK(BM_InsertOne)->Apply(cold);
BENCHMARK(BM_WriteList)->Apply(cold);
BENCHMARK(BM_ReadKeys)->Apply(cold);
