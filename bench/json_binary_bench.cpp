// The binary JSON form: encoding and decoding 10^4 values shaped like the
// service's items, one blob per item as the local database stores them, side
// by side with nlohmann::json's UBJSON and CBOR over the same values.
//
// The encoding rows run twice. from_text:0 takes the values as built (ours by
// hand, member by member; nlohmann's converted from ours, so in key order and
// laid out in memory as they are walked). from_text:1 takes what each
// library's own text reader makes of every item's JSON text, the road an item
// from the service takes to the local database.
#include <cstdint>
#include <istream>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "velmora/json.h"
#include "velmora/json_binary.h"

using velmora::json_t;
namespace json = velmora::json;

namespace {

// Each random field comes from the one generator, so a field added, dropped or moved changes what
// is drawn after it. The standard fixes std::mt19937's sequence but not the distributions'
// results, so a seed repeats its items only with the same standard library and compiler.
class item_maker_t {
public:
    explicit item_maker_t(unsigned seed) : _gen(seed) {}

    json_t item() {
        json_t v(json::EmptyObject);
        v["uuid"] = _uuid();
        v["type"] = "/Type(Note)/";
        v["name"] = _words(_n(2, 8));
        v["created"] = _date();
        v["modified"] = _date();
        v["deleted"] = json::Bool(_n(0, 9) == 0);
        // p refers to a member inside v, so v gets no further keys while p is in use.
        json_t& p = v["properties"];
        p = json_t(json::EmptyObject);
        p["text"] = "<div><p>" + _words(_n(100, 180)) + "</p><ul><li>" + _words(_n(5, 20)) + "</li></ul></div>";
        p["workbooks"] = json_t(json::EmptyArray);
        p["workbooks"].push_back(_uuid());
        p["tags"] = json_t(json::EmptyArray);
        p["tags"].push_back(_words(1));
        p["tags"].push_back(_words(1));
        p["rating"] = int(_n(0, 5));
        p["price"] = std::uniform_real_distribution<double>(-180, 180)(_gen);
        p["location"] = json_t(json::EmptyObject);
        p["location"]["lat"] = std::uniform_real_distribution<double>(-90, 90)(_gen);
        p["location"]["lng"] = std::uniform_real_distribution<double>(-180, 180)(_gen);
        // The cast comes before the product because 32 bits would wrap: the largest draw,
        // 2147483648, gives 2147490090450944.
        p["size"] = static_cast<long long>(_n(0, 1u << 31)) * 1000003LL;
        json_t date(json::EmptyObject);
        date["date"] = _date();
        date["allDay"] = json::True;
        date["timeZone"] = "Europe/Paris";
        p["date"] = _subitem("DateObj", date);
        p["attachments"] = json_t(json::EmptyArray);
        // n is drawn once, in the loop's first clause; drawing it in the condition would roll a
        // new limit at each pass. With 0 the member stays an empty array.
        for (unsigned i = 0, n = _n(0, 2); i < n; ++i) {
            json_t f(json::EmptyObject);
            f["size"] = int(_n(1000, 9000000));
            f["mime"] = "application/pdf";
            f["hash"] = _uuid().substr(7, 32);
            p["attachments"].push_back(_subitem("File", f));
        }
        p["checklist"] = json_t(json::EmptyArray);
        for (unsigned i = 0, n = _n(0, 4); i < n; ++i) {
            json_t c(json::EmptyObject);
            c["checked"] = json::Bool(_n(0, 1) == 1);
            c["position"] = int(i);
            p["checklist"].push_back(_subitem("ChecklistEntry", c));
        }
        return v;
    }

private:
    // Both ends are included, so _n(0, 9) has ten outcomes. The distribution is made anew for each
    // call, which leaves the generator as the only state between draws.
    unsigned _n(unsigned lo, unsigned hi) { return std::uniform_int_distribution<unsigned>(lo, hi)(_gen); }

    // Hyphens at positions 8, 13, 18 and 23 split the 36 characters into groups of 8, 4, 4, 4 and
    // 12; the other 32 each take one draw.
    std::string _uuid() {
        static char const hex[] = "0123456789abcdef";
        std::string u = "/UUID(";
        for (int i = 0; i < 36; ++i) u += (i == 8 || i == 13 || i == 18 || i == 23) ? '-' : hex[_n(0, 15)];
        return u + ")/";
    }
    // 100ull makes the product 64 bits wide: the largest draw, 1073741824, adds 107374182400, past
    // what 32 bits hold, for a top value of 1607374182400.
    std::string _date() { return "/Date(" + std::to_string(1500000000000ull + _n(0, 1u << 30) * 100ull) + ")/"; }
    // The list mixes ASCII, multi-byte UTF-8 and words with a quote or a newline, which JSON text
    // has to escape. They stand here unescaped, since they go into values and not into text. A
    // count of 0 gives an empty string, which _subitem() can ask for.
    std::string _words(unsigned count) {
        static char const* const words[] = {
            "note", "recipe", "garlic", "caf\xC3\xA9", "na\xC3\xAFve", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
            "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80", "tomorrow", "meeting", "\"quoted\"", "line\nbreak",
            "2024-06-13", "bookmark", "\xC3\xA9t\xC3\xA9", "list", "the", "and", "a",
        };
        std::string s;
        for (unsigned i = 0; i < count; ++i) {
            if (i) s += ' ';
            // _n() includes its upper end, hence the minus one: 19 words give indexes 0 to 18.
            s += words[_n(0, sizeof(words) / sizeof(*words) - 1)];
        }
        return s;
    }
    json_t _subitem(char const* type, json_t const& props) {
        json_t s(json::EmptyObject);
        s["uuid"] = _uuid();
        s["type"] = std::string("/Type(") + type + ")/";
        s["name"] = _words(_n(0, 3));
        s["properties"] = props;
        return s;
    }

    std::mt19937 _gen;
};

// Rebuilds the value by recursion, one call per element or member, so stack depth follows the
// nesting. Scalars are copied out by kind, and a kind without a case of its own becomes null.
nlohmann::json to_nlohmann(json_t const& v) {
    namespace kind = json::detail::type;
    switch (v.type()) {
        case kind::boolean: return nlohmann::json(v._int() != 0);
        case kind::integer: return nlohmann::json(v._int());
        case kind::real: return nlohmann::json(v._real());
        // Both kinds are read through _text(), so a huge value arrives in nlohmann::json as a
        // string and not as a number.
        case kind::string:
        case kind::huge: return nlohmann::json(std::string(v._text().native()));
        case kind::array: {
            nlohmann::json a = nlohmann::json::array();
            for (json_t const& e : v._elements()) a.push_back(to_nlohmann(e));
            return a;
        }
        case kind::object: {
            nlohmann::json o = nlohmann::json::object();
            // nlohmann::json keeps its members in a sorted map by default, so the order of this
            // walk does not survive in the result.
            for (auto const& m : v._members()) o[m.first.string()] = to_nlohmann(m.second);
            return o;
        }
        default: return nlohmann::json();
    }
}

constexpr int cItems = 10000;

// The root of the test data: nitems(), texts() and blobs() are made from it, and text_items() and
// text_nitems() from texts(). Each set is built at its first call and then shared by the
// benchmarks, so it must stay unchanged. The fixed seed gives each row the same values.
std::vector<json_t> const& items() {
    static std::vector<json_t> const v = [] {
        item_maker_t m(7);
        std::vector<json_t> r;
        for (int i = 0; i < cItems; ++i) r.push_back(m.item());
        return r;
    }();
    return v;
}

std::vector<nlohmann::json> const& nitems() {
    static std::vector<nlohmann::json> const v = [] {
        std::vector<nlohmann::json> r;
        for (json_t const& i : items()) r.push_back(to_nlohmann(i));
        return r;
    }();
    return v;
}

// Written by velmora's own writer, one string per item; both libraries' readers then parse these
// same strings, so their from_text:1 rows start from equal input.
std::vector<std::string> const& texts() {
    static std::vector<std::string> const v = [] {
        std::vector<std::string> r;
        for (json_t const& i : items()) {
            std::ostringstream os;
            os << i;
            r.push_back(os.str());
        }
        return r;
    }();
    return v;
}

std::vector<json_t> const& text_items() {
    static std::vector<json_t> const v = [] {
        std::vector<json_t> r;
        for (std::string const& t : texts()) {
            std::istringstream is(t);
            json_t j(json::Null);
            is >> j;
            r.push_back(std::move(j));
        }
        return r;
    }();
    return v;
}

// parse() throws on malformed text, so a text that nlohmann cannot read ends the run instead of
// giving a row with fewer items.
std::vector<nlohmann::json> const& text_nitems() {
    static std::vector<nlohmann::json> const v = [] {
        std::vector<nlohmann::json> r;
        for (std::string const& t : texts()) r.push_back(nlohmann::json::parse(t));
        return r;
    }();
    return v;
}

// The output of one blob, kept between blobs as a database writer would.
class blobsink_t : public std::streambuf {
public:
    // Whoever writes a blob clears this first; otherwise the blobs pile up one after another.
    std::string mBytes;

protected:
    // No put area is ever set, so each single character put ends up here. not_eof() turns an eof
    // argument into some other value, because returning eof would tell the stream that the write
    // failed.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) mBytes.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    // Takes a block in one append, where the default would go character by character through
    // overflow(). Returning n reports the whole block as written.
    std::streamsize xsputn(char const* s, std::streamsize n) override {
        mBytes.append(s, std::size_t(n));
        return n;
    }
};

// Reads straight from a blob's bytes.
class blobsource_t : public std::streambuf {
public:
    // Nothing is copied: the string must outlive the reading and stay unchanged until the next
    // set(). The const_cast is there because setg() takes char*; this class does not write through
    // it. With no underflow() of its own, the buffer reports end of file after the last byte.
    void set(std::string const& s) {
        char* p = const_cast<char*>(s.data());
        setg(p, p, p + s.size());
    }
};

// One blob per item, in the order of items(). They are the decoding rows' input and also give the
// byte total for the encoding rows.
std::vector<std::string> const& blobs() {
    static std::vector<std::string> const v = [] {
        std::vector<std::string> r;
        for (json_t const& i : items()) {
            std::ostringstream os;
            os << i.binary();
            r.push_back(os.str());
        }
        return r;
    }();
    return v;
}

// Takes the encoder as a callable, so the UBJSON and CBOR sets come from the same values in the
// same order.
template <class F>
std::vector<std::vector<std::uint8_t>> nblobs(F encode) {
    std::vector<std::vector<std::uint8_t>> r;
    for (nlohmann::json const& j : nitems()) r.push_back(encode(j));
    return r;
}

// The lambda picks one overload of to_ubjson(), which could not be passed by name alone. It uses
// the default options, as the timed calls do, so these sizes match what those calls write.
std::vector<std::vector<std::uint8_t>> const& ubjson_blobs() {
    static auto const v = nblobs([](nlohmann::json const& j) { return nlohmann::json::to_ubjson(j); });
    return v;
}
std::vector<std::vector<std::uint8_t>> const& cbor_blobs() {
    static auto const v = nblobs([](nlohmann::json const& j) { return nlohmann::json::to_cbor(j); });
    return v;
}

// Works for strings and byte vectors alike. The sum is signed 64-bit because SetBytesProcessed()
// takes that type.
template <class Blobs>
std::int64_t total(Blobs const& b) {
    std::int64_t n = 0;
    for (auto const& x : b) n += std::int64_t(x.size());
    return n;
}

// One iteration encodes all 10000 items through a single stream and sink. The input is fetched
// before the loop, so building it at first use is not timed.
void BM_Encode_Velmora(benchmark::State& state) {
    auto const& in = state.range(0) ? text_items() : items();
    blobsink_t sink;
    std::ostream os(&sink);
    for (auto _ : state) {
        for (json_t const& v : in) {
            sink.mBytes.clear();
            os << v.binary();
            // Marks the bytes as used, so the compiler cannot drop the encoding as work without
            // effect.
            benchmark::DoNotOptimize(sink.mBytes.data());
        }
    }
    // The timer has stopped when the loop ends, so a first call of blobs() here costs the result
    // nothing. Both from_text rows count the bytes of the blobs made from items().
    state.SetBytesProcessed(state.iterations() * total(blobs()));
    state.counters["blob_bytes"] = double(total(blobs()));
}

void BM_Decode_Velmora(benchmark::State& state) {
    auto const& in = blobs();
    blobsource_t src;
    std::istream is(&src);
    for (auto _ : state) {
        for (std::string const& b : in) {
            src.set(b);
            // A read that touched the end of the previous blob leaves eofbit set, and the next
            // extraction would then fail at once. Clearing must therefore happen for each blob,
            // not once before the loop.
            is.clear();
            // A fresh value for each blob, so its construction and release are part of the
            // measured time.
            json_t v(json::NoValue);
            is >> v.binary();
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetBytesProcessed(state.iterations() * total(in));
}

// As above, with a std::istringstream made for every blob.
void BM_Decode_Velmora_istringstream(benchmark::State& state) {
    auto const& in = blobs();
    for (auto _ : state) {
        for (std::string const& b : in) {
            // The constructor copies the blob into the stream's own buffer. This copy and the
            // stream's setup are what this row times on top of BM_Decode_Velmora.
            std::istringstream is(b);
            json_t v(json::NoValue);
            is >> v.binary();
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetBytesProcessed(state.iterations() * total(in));
}

void BM_Encode_Nlohmann_UBJSON(benchmark::State& state) {
    auto const& in = state.range(0) ? text_nitems() : nitems();
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        for (nlohmann::json const& j : in) {
            // to_ubjson() appends to the vector, so it is emptied for each item; clear() keeps the
            // capacity, and later items mostly reuse the memory.
            out.clear();
            nlohmann::json::to_ubjson(j, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * total(ubjson_blobs()));
    state.counters["blob_bytes"] = double(total(ubjson_blobs()));
}

void BM_Decode_Nlohmann_UBJSON(benchmark::State& state) {
    auto const& in = ubjson_blobs();
    for (auto _ : state) {
        for (auto const& b : in) {
            // from_ubjson() throws on malformed input and, by default, on bytes left over after
            // the value.
            nlohmann::json j = nlohmann::json::from_ubjson(b);
            benchmark::DoNotOptimize(j);
        }
    }
    state.SetBytesProcessed(state.iterations() * total(in));
}

void BM_Encode_Nlohmann_CBOR(benchmark::State& state) {
    auto const& in = state.range(0) ? text_nitems() : nitems();
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        for (nlohmann::json const& j : in) {
            // As with UBJSON, to_cbor() appends, so without this the vector would grow over the
            // whole pass.
            out.clear();
            nlohmann::json::to_cbor(j, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * total(cbor_blobs()));
    state.counters["blob_bytes"] = double(total(cbor_blobs()));
}

void BM_Decode_Nlohmann_CBOR(benchmark::State& state) {
    auto const& in = cbor_blobs();
    for (auto _ : state) {
        for (auto const& b : in) {
            nlohmann::json j = nlohmann::json::from_cbor(b);
            benchmark::DoNotOptimize(j);
        }
    }
    state.SetBytesProcessed(state.iterations() * total(in));
}

}  // namespace

// Each Arg makes a row of its own and is what state.range(0) returns, so an encoding benchmark
// needs at least one. The time shown is for a whole pass: 10 ms over 10000 items is 1 microsecond
// per item.
BENCHMARK(BM_Encode_Velmora)->ArgName("from_text")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Nlohmann_UBJSON)->ArgName("from_text")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Nlohmann_CBOR)->ArgName("from_text")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// The decoding rows take no Arg, since these functions do not read state.range().
BENCHMARK(BM_Decode_Velmora)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Velmora_istringstream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Nlohmann_UBJSON)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Nlohmann_CBOR)->Unit(benchmark::kMillisecond);
