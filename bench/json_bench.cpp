// JSON text: parsing and writing (a) one sync page of 25 items and (b) a
// document of 10^4 items (about 20 MB), shaped like the service's items,
// side by side with nlohmann::json, RapidJSON, Boost.JSON and (parsing
// only) simdjson, over the same text.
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

namespace {

// Item text built by hand, so no parser under test makes its own input.
class item_maker_t {
public:
    explicit item_maker_t(unsigned seed) : _gen(seed) {}

    std::string items(int count) {
        std::string s = "[";
        for (int i = 0; i < count; ++i) {
            if (i) s += ',';
            _item(s);
        }
        s += ']';
        return s;
    }

private:
    unsigned _n(unsigned lo, unsigned hi) { return std::uniform_int_distribution<unsigned>(lo, hi)(_gen); }

    std::string _uuid() {
        static char const hex[] = "0123456789abcdef";
        std::string u = "\"/UUID(";
        for (int i = 0; i < 36; ++i) u += (i == 8 || i == 13 || i == 18 || i == 23) ? '-' : hex[_n(0, 15)];
        return u + ")/\"";
    }
    std::string _date() { return "\"/Date(" + std::to_string(1500000000000ull + _n(0, 1u << 30) * 100ull) + ")/\""; }
    std::string _words(unsigned count) {
        static char const* const words[] = {
            "note", "recipe", "garlic", "caf\xC3\xA9", "na\xC3\xAFve", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
            "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80", "tomorrow", "meeting", "\\\"quoted\\\"", "line\\nbreak",
            "2024-06-13", "bookmark", "\\u00e9t\\u00e9", "list", "the", "and", "a",
        };
        std::string s;
        for (unsigned i = 0; i < count; ++i) {
            if (i) s += ' ';
            s += words[_n(0, sizeof(words) / sizeof(*words) - 1)];
        }
        return s;
    }
    std::string _real() {
        char b[32];
        std::snprintf(b, sizeof b, "%.6f", std::uniform_real_distribution<double>(-180, 180)(_gen));
        return b;
    }
    void _subitem(std::string& s, char const* type, std::string const& props) {
        s += "{\"uuid\":" + _uuid() + ",\"type\":\"/Type(" + type + ")/\",\"name\":\"" + _words(_n(0, 3)) +
             "\",\"properties\":{" + props + "}}";
    }
    void _item(std::string& s) {
        s += "{\"uuid\":" + _uuid() + ",\"type\":\"/Type(Note)/\",\"name\":\"" + _words(_n(2, 8)) +
             "\",\"created\":" + _date() + ",\"modified\":" + _date() + ",\"deleted\":" +
             (_n(0, 9) ? "false" : "true") + ",\"properties\":{";
        s += "\"text\":\"<div><p>" + _words(_n(100, 180)) + "</p><ul><li>" + _words(_n(5, 20)) + "</li></ul></div>\"";
        s += ",\"workbooks\":[" + _uuid() + "]";
        s += ",\"tags\":[\"" + _words(1) + "\",\"" + _words(1) + "\"]";
        s += ",\"rating\":" + std::to_string(_n(0, 5));
        s += ",\"price\":" + _real();
        s += ",\"location\":{\"lat\":" + _real() + ",\"lng\":" + _real() + "}";
        s += ",\"size\":" + std::to_string(_n(0, 1u << 31) * 1000003ull);
        s += ",\"date\":";
        _subitem(s, "DateObj", "\"date\":" + _date() + ",\"allDay\":true,\"timeZone\":\"Europe/Paris\"");
        s += ",\"attachments\":[";
        for (unsigned i = 0, n = _n(0, 2); i < n; ++i) {
            if (i) s += ',';
            _subitem(s, "File", "\"size\":" + std::to_string(_n(1000, 9000000)) +
                                    ",\"mime\":\"application/pdf\",\"hash\":\"" + _uuid().substr(7, 32) + "\"");
        }
        s += "],\"checklist\":[";
        for (unsigned i = 0, n = _n(0, 4); i < n; ++i) {
            if (i) s += ',';
            _subitem(s, "ChecklistEntry", std::string("\"checked\":") + (_n(0, 1) ? "true" : "false") +
                                              ",\"position\":" + std::to_string(i));
        }
        s += "]}}";
    }

    std::mt19937 _gen;
};

std::string const& page() {
    static std::string const s = item_maker_t(1).items(25);
    return s;
}
std::string const& big() {
    static std::string const s = item_maker_t(2).items(10000);
    return s;
}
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

void check_size(benchmark::State& state, std::size_t got, int which) {
    if (got != (which ? 10000u : 25u)) state.SkipWithError("wrong number of items");
}

void Parse_velmora(benchmark::State& state) {
    std::string const& text = doc(int(state.range(0)));
    for (auto _ : state) {
        velmora::json_t v = parse_velmora(text);
        check_size(state, v.size(), int(state.range(0)));
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

void Parse_nlohmann(benchmark::State& state) {
    std::string const& text = doc(int(state.range(0)));
    for (auto _ : state) {
        nlohmann::json v = nlohmann::json::parse(text);
        check_size(state, v.size(), int(state.range(0)));
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

void Parse_rapidjson(benchmark::State& state) {
    std::string const& text = doc(int(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(text.c_str(), text.size());
        check_size(state, d.Size(), int(state.range(0)));
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

void Parse_boostjson(benchmark::State& state) {
    std::string const& text = doc(int(state.range(0)));
    for (auto _ : state) {
        boost::json::value v = boost::json::parse(text);
        check_size(state, v.as_array().size(), int(state.range(0)));
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

void Parse_simdjson(benchmark::State& state) {
    std::string const& text = doc(int(state.range(0)));
    simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element v = parser.parse(padded);
        check_size(state, simdjson::dom::array(v).size(), int(state.range(0)));
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

void Write_velmora(benchmark::State& state) {
    std::string const& text = doc(int(state.range(0)));
    velmora::json_t const v = parse_velmora(text);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream os;
        os << v;
        bytes += os.str().size();
        benchmark::DoNotOptimize(os);
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}

void Write_nlohmann(benchmark::State& state) {
    nlohmann::json const v = nlohmann::json::parse(doc(int(state.range(0))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string s = v.dump();
        bytes += s.size();
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}

void Write_rapidjson(benchmark::State& state) {
    std::string const& text = doc(int(state.range(0)));
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    std::size_t bytes = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        d.Accept(w);
        bytes += sb.GetSize();
        benchmark::DoNotOptimize(sb);
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}

void Write_boostjson(benchmark::State& state) {
    boost::json::value const v = boost::json::parse(doc(int(state.range(0))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string s = boost::json::serialize(v);
        bytes += s.size();
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}

// Argument 0: the 25-item page; 1: the 10^4-item document.
BENCHMARK(Parse_velmora)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Parse_nlohmann)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Parse_rapidjson)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Parse_boostjson)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Parse_simdjson)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Write_velmora)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Write_nlohmann)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Write_rapidjson)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Write_boostjson)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
