// Writing a checklist and a business with 1,000 and 10,000 entries back into
// their blocks (every entry matched to its stored sub-item by identifier),
// against python3's json reading and writing the same block text, timed
// inside python3. The ratio between the two sizes shows whether the merge
// stays linear.
#include <chrono>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "spawn.h"
#include "zuzedozav/block.h"
#include "zuzedozav/typedata/basetype.h"

namespace {

using velmora::json_t;

// Zero-pads n to the 12 digits of the last group: id(100) ends in 000000000100. n may have at most
// 12 digits, since a longer one would wrap the unsigned 12 - s.size() and make the string
// constructor throw.
std::string id(long n) {
    std::string s = std::to_string(n);
    return "/UUID(ab300000-0000-4000-8000-" + std::string(12 - s.size(), '0') + s + ")/";
}

json_t entry(bool checklist, long n) {
    json_t e(velmora::json::EmptyObject);
    // The offset keeps entry identifiers, from 100 up, apart from id(1), which the block itself
    // carries.
    e["uuid"] = id(n + 100);
    json_t p(velmora::json::EmptyObject);
    if (checklist) {
        e["type"] = "/Type(CheckListItem)/";
        e["name"] = "entry " + std::to_string(n);
        // Odd entries hold {"complete": true} and even ones null properties, so the merge meets
        // both shapes: entry 3 is complete, entry 4 has nothing to look into.
        if (n % 2) p["complete"] = velmora::json::True;
        e["properties"] = n % 2 ? p : json_t(velmora::json::Null);
    } else {
        e["type"] = "/Type(Phone)/";
        p["type"] = "Work Phone";
        p["number"] = "+1 555 " + std::to_string(n);
        e["properties"] = p;
    }
    return e;
}

zuzedozav::block_t item(bool checklist, long entries) {
    json_t j(velmora::json::EmptyObject);
    j["uuid"] = id(1);
    j["type"] = checklist ? "/Type(GeneralList)/" : "/Type(Business)/";
    j["name"] = "big";
    json_t p(velmora::json::EmptyObject);
    json_t list(velmora::json::EmptyArray);
    for (long n = 0; n < entries; ++n) list.push_back(entry(checklist, n));
    p[checklist ? "items" : "contactInfo"] = list;
    p["flagged"] = velmora::json::False;
    j["properties"] = p;
    return zuzedozav::block_t(j, false);
}

// The object is made from the same stored block it is written back to. Each pass takes a fresh
// copy, so no merge starts from an earlier one's output, and the copying stays outside the clock.
void writeblock(benchmark::State& state, bool checklist) {
    zuzedozav::block_t const stored = item(checklist, state.range(0));
    zuzedozav::typedata::object_t const object = zuzedozav::typedata::create(stored.type(), stored);
    for (auto _ : state) {
        zuzedozav::block_t copy = stored.dupe();
        auto const start = std::chrono::steady_clock::now();
        object->writeblock(copy);
        auto const end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(copy.json());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// json.loads then json.dumps of the block's text, five times; the mean.
void python(benchmark::State& state, bool checklist) {
    // The clock inside the script covers loads and dumps alone; interpreter start, the read of
    // stdin and the closing check are left out.
    static char const* script = R"(
import json, sys, time
text = sys.stdin.read()
times = []
for _ in range(5):
    t = time.perf_counter(); out = json.dumps(json.loads(text)); times.append(time.perf_counter() - t)
assert json.loads(out) == json.loads(text)
print(sum(times) / len(times))
)";
    std::string const text = item(checklist, state.range(0)).str();
    // The process id keeps runs going on at the same time from sharing a file.
    std::string const file = "/tmp/typedata_bench_" + std::to_string(::getpid()) + ".json";
    {
        FILE* f = std::fopen(file.c_str(), "w");
        if (!f) {
            state.SkipWithError("no scratch file");
            return;
        }
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        std::string out;
        // sh gives the first argument after its command string to $0 and the next to $1, so script
        // and path arrive without any escaping.
        if (bench::run({"/bin/sh", "-c", "exec /usr/bin/python3 -c \"$0\" < \"$1\"", script, file}, &out) != 0) {
            state.SkipWithError("python3 failed");
            // Leaves the loop rather than the function, so the scratch file is still removed.
            break;
        }
        // The child prints seconds, the unit SetIterationTime takes; stod throws if the output
        // holds no number.
        state.SetIterationTime(std::stod(out));
    }
    std::remove(file.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_checklist_writeblock(benchmark::State& state) { writeblock(state, true); }
void BM_checklist_python_json(benchmark::State& state) { python(state, true); }
void BM_contacts_writeblock(benchmark::State& state) { writeblock(state, false); }
void BM_contacts_python_json(benchmark::State& state) { python(state, false); }

}  // namespace

BENCHMARK(BM_checklist_writeblock)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
// Three iterations make 15 round trips, as each child does five. The fixed count also bounds the
// number of spawns, whose start-up cost the manual time doesn't show.
BENCHMARK(BM_checklist_python_json)->Arg(1000)->Arg(10000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_contacts_writeblock)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_contacts_python_json)->Arg(1000)->Arg(10000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
