// The change record of one edit in a checklist of 10^3, 10^4 and 10^5
// entries, as a tracked item builds it when released (the edit of an item
// window on the GUI thread): one entry renamed, and one entry inserted in
// the middle. The pairing of the old and new entries must keep the cost
// near linear: about 10x per 10x more entries, never the square.
#include <benchmark/benchmark.h>

#include <string>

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

// The record of turning `before` into `after`, as a release builds it.
void record(benchmark::State& state, json_t const& before, json_t const& after) {
    blocktest::block_env_t env;
    std::size_t bytes = 0;
    for (auto _ : state) {
        env.queued.clear();
        {
            zuzedozav::block_t b(before, true);
            b.props() = after["properties"];
        }
        bytes = env.queued.empty() ? 0 : env.queued[0].size();
    }
    state.counters["entries"] = double(state.range(0));
    state.counters["record_bytes"] = double(bytes);
}

void BM_RenameOne(benchmark::State& state) {
    json_t const before = checklist(state.range(0));
    json_t after = before;
    long const middle = long(state.range(0) / 2);
    after["properties"]["items"][json_t::size_type(middle)] = entry(middle, "renamed");
    record(state, before, after);
}

void BM_InsertOne(benchmark::State& state) {
    json_t const before = checklist(state.range(0));
    json_t const& list = before["properties"]["items"];
    json_t items(json::EmptyArray);
    long const middle = long(state.range(0) / 2);
    for (long n = 0; n < long(list.size()); ++n) {
        if (n == middle) items.push_back(entry(long(state.range(0)) + 1, "inserted"));
        items.push_back(list[json_t::size_type(n)]);
    }
    json_t after = before;
    after["properties"]["items"] = items;
    record(state, before, after);
}

}  // namespace

BENCHMARK(BM_RenameOne)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertOne)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
