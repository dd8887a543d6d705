// JSON text: parsing and writing (a) one sync page of 25 items and (b) a
// document of 10^4 items (about 20 MB), shaped like the service's items,
// side by side with nlohmann::json, RapidJSON, Boost.JSON and (parsing
// only) simdjson, over the same text.
//
// Each row reports "faults": minor page faults per iteration, counted after
// one document of warm-up. The 10^4-item
// rows run twice: as malloc stands, and with malloc told to keep what is
// freed (M_TRIM_THRESHOLD and M_MMAP_THRESHOLD at 1 GiB, so no trim and no
// mmap per block), the "/keep" rows.
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/json.hpp>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include "velmora/json.h"

#include "json_items.h"

namespace {

using json_bench::big;
using json_bench::page;
std::string const& doc(int which) { return which ? big() : page(); }

// Reads straight from the text, as the other parsers do.
class memory_buffer_t : public std::streambuf {
public:
    explicit memory_buffer_t(std::string const& s) {
        char* p = const_cast<char*>(s.data());
        setg(p, p, p + s.size());
    }
};

velmora::json_t parse_velmora(std::string const& text) {
    memory_buffer_t buf(text);
    std::istream is(&buf);
    velmora::json_t v(velmora::json::Null);
    is >> v;
    if (is.fail()) throw std::runtime_error("velmora parse failed");
    return v;
}

long minor_faults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Argument 1 of every row: 1 keeps freed memory inside malloc for the row.
class malloc_setting_t {
public:
    explicit malloc_setting_t(benchmark::State& state) : _keep(state.range(1) != 0) {
        if (_keep) _set(1 << 30, 1 << 30);
        _faults = minor_faults();
    }
    // Counts from here: after a first document, so the row that happens to
    // run first is not charged with growing the heap for every row after it.
    void restart() { _faults = minor_faults(); }
    void finish(benchmark::State& state) {
        state.counters["faults"] =
            benchmark::Counter(double(minor_faults() - _faults), benchmark::Counter::kAvgIterations);
        if (_keep) _set(128 * 1024, 128 * 1024);  // glibc's defaults
    }

private:
    static void _set(int trim, int mmap) {
        ::mallopt(M_TRIM_THRESHOLD, trim);
        ::mallopt(M_MMAP_THRESHOLD, mmap);
    }
    bool _keep;
    long _faults = 0;
};

void check_size(benchmark::State& state, std::size_t got, int which) {
    if (got != (which ? 10000u : 25u)) state.SkipWithError("wrong number of items");
}

// Runs body(text) per iteration, the item count checked on what it returns.
template <class Body>
void run_parse(benchmark::State& state, Body body) {
    std::string const& text = doc(int(state.range(0)));
    malloc_setting_t setting(state);
    check_size(state, body(text), int(state.range(0)));
    setting.restart();
    for (auto _ : state) check_size(state, body(text), int(state.range(0)));
    setting.finish(state);
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

void Parse_velmora(benchmark::State& state) {
    run_parse(state, [](std::string const& text) {
        velmora::json_t v = parse_velmora(text);
        benchmark::DoNotOptimize(v);
        return v.size();
    });
}

void Parse_nlohmann(benchmark::State& state) {
    run_parse(state, [](std::string const& text) {
        nlohmann::json v = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(v);
        return v.size();
    });
}

// RapidJSON as it comes: no UTF-8 check, numbers read fast and inexactly.
void Parse_rapidjson(benchmark::State& state) {
    run_parse(state, [](std::string const& text) {
        rapidjson::Document d;
        d.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(d);
        return std::size_t(d.Size());
    });
}

// RapidJSON checking UTF-8 and reading numbers exactly, as the others do.
void Parse_rapidjson_validating(benchmark::State& state) {
    run_parse(state, [](std::string const& text) {
        rapidjson::Document d;
        d.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag>(text.c_str(),
                                                                                            text.size());
        if (d.HasParseError()) return std::size_t(0);
        benchmark::DoNotOptimize(d);
        return std::size_t(d.Size());
    });
}

void Parse_boostjson(benchmark::State& state) {
    run_parse(state, [](std::string const& text) {
        boost::json::value v = boost::json::parse(text);
        benchmark::DoNotOptimize(v);
        return v.as_array().size();
    });
}

// A fresh parser and padded copy per document: what a caller without reuse pays.
void Parse_simdjson(benchmark::State& state) {
    run_parse(state, [](std::string const& text) {
        simdjson::padded_string padded(text);
        simdjson::dom::parser parser;
        simdjson::dom::element v = parser.parse(padded);
        benchmark::DoNotOptimize(v);
        return simdjson::dom::array(v).size();
    });
}

// One parser reused across documents; the padded copy is still made per document.
void Parse_simdjson_reused(benchmark::State& state) {
    simdjson::dom::parser parser;
    run_parse(state, [&parser](std::string const& text) {
        simdjson::padded_string padded(text);
        simdjson::dom::element v = parser.parse(padded);
        benchmark::DoNotOptimize(v);
        return simdjson::dom::array(v).size();
    });
}

// Runs write() per iteration on a value made once; write returns the bytes written.
template <class Write>
void run_write(benchmark::State& state, Write write) {
    malloc_setting_t setting(state);
    write();
    setting.restart();
    std::size_t bytes = 0;
    for (auto _ : state) bytes += write();
    setting.finish(state);
    state.SetBytesProcessed(std::int64_t(bytes));
}

void Write_velmora(benchmark::State& state) {
    velmora::json_t const v = parse_velmora(doc(int(state.range(0))));
    run_write(state, [&v] {
        std::ostringstream os;
        os << v;
        // Taken out without a copy, as the other writers hand over their text.
        std::string s = std::move(os).str();
        benchmark::DoNotOptimize(s);
        return s.size();
    });
}

void Write_nlohmann(benchmark::State& state) {
    nlohmann::json const v = nlohmann::json::parse(doc(int(state.range(0))));
    run_write(state, [&v] {
        std::string s = v.dump();
        benchmark::DoNotOptimize(s);
        return s.size();
    });
}

void Write_rapidjson(benchmark::State& state) {
    std::string const& text = doc(int(state.range(0)));
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    run_write(state, [&d] {
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        d.Accept(w);
        benchmark::DoNotOptimize(sb);
        return sb.GetSize();
    });
}

void Write_boostjson(benchmark::State& state) {
    boost::json::value const v = boost::json::parse(doc(int(state.range(0))));
    run_write(state, [&v] {
        std::string s = boost::json::serialize(v);
        benchmark::DoNotOptimize(s);
        return s.size();
    });
}

// Arguments: the document (0: the 25-item page, 1: the 10^4-item document),
// then the malloc setting (0: as it stands, 1: keep freed memory).
void documents(benchmark::internal::Benchmark* b) {
    b->ArgNames({"doc", "keep"})->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Parse_velmora)->Apply(documents);
BENCHMARK(Parse_nlohmann)->Apply(documents);
BENCHMARK(Parse_rapidjson)->Apply(documents);
BENCHMARK(Parse_rapidjson_validating)->Apply(documents);
BENCHMARK(Parse_boostjson)->Apply(documents);
BENCHMARK(Parse_simdjson)->Apply(documents);
BENCHMARK(Parse_simdjson_reused)->Apply(documents);
BENCHMARK(Write_velmora)->Apply(documents);
BENCHMARK(Write_nlohmann)->Apply(documents);
BENCHMARK(Write_rapidjson)->Apply(documents);
BENCHMARK(Write_boostjson)->Apply(documents);

}  // namespace
