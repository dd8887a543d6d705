// Building a u8string (validation and count) from UTF-8 text, side by side
// with utfcpp's utf8::distance (validates and counts) and simdjson's
// validate_utf8 (validates only), over the same bytes.
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <utf8.h>

#include "velmora/u8string.h"

namespace {

// Words in several scripts, ASCII punctuation and spaces between them.
const char* const words[] = {
    "the", "notebook", "recipe", "caf\xC3\xA9", "na\xC3\xAFve", "\xC3\xBC" "ber",
    "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",              // Cyrillic
    "\xCE\xBA\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1",  // Greek
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",                                  // Hebrew
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",                              // CJK
    "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",                              // Hangul
    "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80",      // Devanagari
    "\xF0\x9F\x98\x80", "\xF0\x9F\x8D\x95",                              // emoji
    "2024-06-13", "item", "tags",
};

// The same size and seed give the same text on each run, since mt19937's sequence is fixed by the
// standard. The result is well-formed UTF-8 but may fall up to four bytes short of the size asked
// for.
std::string mixed_text(std::size_t bytes, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string out;
    while (out.size() < bytes) {
        out += words[rng() % std::size(words)];
        out += (rng() % 8 == 0) ? ", " : " ";
    }
    // This cut can land inside a character, so the steps below drop the trailing continuation
    // bytes (10xxxxxx) and then their lead byte. A tail of E6 97 loses both. A complete multibyte
    // character at the end goes too: four bytes holding just an emoji become an empty string.
    out.resize(bytes);
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
        out.pop_back();
    // Catches both the lead byte left bare by the loop above and one that the cut itself left
    // last. An ASCII byte is below 0xC0 and stays.
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0)
        out.pop_back();
    return out;
}

std::string ascii_text(std::size_t bytes)
{
    std::string out;
    while (out.size() < bytes)
        out += "The quick brown fox jumps over the lazy dog. ";
    // Any cut is valid here, as each byte is a whole character, so the size is exact.
    out.resize(bytes);
    return out;
}

// Asks for 4 to 31 bytes a string; trimming in mixed_text can make some shorter, even empty. The
// index serves as the seed, so strings of equal length still differ, while the fixed 11 repeats
// the lengths from run to run.
std::vector<std::string> short_texts(std::size_t count)
{
    std::mt19937 rng(11);
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(mixed_text(4 + rng() % 28, static_cast<unsigned>(i)));
    return out;
}

// Built on the first call and then shared, so the rival benchmarks read the very same
// 1,048,576-byte cut. The wrappers below call it as an argument, before the timed loop starts, so
// generating the text is never measured.
const std::string& mixed_1mb()
{
    static const std::string t = mixed_text(1 << 20, 5);
    return t;
}

const std::string& ascii_1mb()
{
    static const std::string t = ascii_text(1 << 20);
    return t;
}

// The 100,000 strings are likewise built once; callers fetch the reference ahead of their loops.
const std::vector<std::string>& shorts()
{
    static const std::vector<std::string> t = short_texts(100000);
    return t;
}

// Trimming makes the lengths uneven, so the byte total has to be summed rather than worked out
// from the count.
std::size_t total_bytes(const std::vector<std::string>& v)
{
    std::size_t n = 0;
    for (const auto& s : v)
        n += s.size();
    return n;
}

// The string is made and destroyed within each iteration, so its release is timed along with its
// construction. Passing the length to DoNotOptimize keeps the compiler from dropping the work.
void u8string_construct(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        velmora::u8string s(text);
        benchmark::DoNotOptimize(s.length());
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

// The policy is built once ahead of the loop, which leaves only the validate call in the timing.
void u8string_validate(benchmark::State& state, const std::string& text)
{
    const velmora::unicode::policy strict;
    for (auto _ : state)
        benchmark::DoNotOptimize(velmora::u8string::validate(text, strict));
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

// The checked utf8::distance throws on malformed input, so the text must be well-formed; the
// trimming in mixed_text sees to that at the cut.
void utfcpp_distance(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(::utf8::distance(text.begin(), text.end()));
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

void simdjson_validate(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(simdjson::validate_utf8(text.data(), text.size()));
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

void BM_Mixed1MB_u8string(benchmark::State& s) { u8string_construct(s, mixed_1mb()); }
void BM_Mixed1MB_u8string_validate(benchmark::State& s) { u8string_validate(s, mixed_1mb()); }
void BM_Mixed1MB_utfcpp(benchmark::State& s) { utfcpp_distance(s, mixed_1mb()); }
void BM_Mixed1MB_simdjson(benchmark::State& s) { simdjson_validate(s, mixed_1mb()); }
void BM_Ascii1MB_u8string(benchmark::State& s) { u8string_construct(s, ascii_1mb()); }
void BM_Ascii1MB_u8string_validate(benchmark::State& s) { u8string_validate(s, ascii_1mb()); }
void BM_Ascii1MB_utfcpp(benchmark::State& s) { utfcpp_distance(s, ascii_1mb()); }
void BM_Ascii1MB_simdjson(benchmark::State& s) { simdjson_validate(s, ascii_1mb()); }

// One iteration goes through all 100,000 strings, so the reported time is for the whole set:
// divide by 100,000 for the cost of one string. The byte rate uses the set's total for the same
// reason.
void BM_Short1e5_u8string(benchmark::State& state)
{
    const auto& v = shorts();
    for (auto _ : state)
        for (const auto& t : v) {
            velmora::u8string s(t);
            benchmark::DoNotOptimize(s.length());
        }
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * total_bytes(v)));
}

// Validation and count alone, without the copy into the string.
void BM_Short1e5_u8string_validate(benchmark::State& state)
{
    const auto& v = shorts();
    const velmora::unicode::policy strict;
    for (auto _ : state)
        for (const auto& t : v)
            benchmark::DoNotOptimize(velmora::u8string::validate(t, strict));
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * total_bytes(v)));
}

// The per-call overhead weighs far more here than on the 1 MB texts, as a call covers at most 31
// bytes.
void BM_Short1e5_utfcpp(benchmark::State& state)
{
    const auto& v = shorts();
    for (auto _ : state)
        for (const auto& t : v)
            benchmark::DoNotOptimize(::utf8::distance(t.begin(), t.end()));
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * total_bytes(v)));
}

void BM_Short1e5_simdjson(benchmark::State& state)
{
    const auto& v = shorts();
    for (auto _ : state)
        for (const auto& t : v)
            benchmark::DoNotOptimize(simdjson::validate_utf8(t.data(), t.size()));
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * total_bytes(v)));
}

}  // namespace

// Registered by input, so the figures to be compared print next to each other.
BENCHMARK(BM_Mixed1MB_u8string);
BENCHMARK(BM_Mixed1MB_u8string_validate);
BENCHMARK(BM_Mixed1MB_utfcpp);
BENCHMARK(BM_Mixed1MB_simdjson);
BENCHMARK(BM_Ascii1MB_u8string);
BENCHMARK(BM_Ascii1MB_u8string_validate);
BENCHMARK(BM_Ascii1MB_utfcpp);
BENCHMARK(BM_Ascii1MB_simdjson);
BENCHMARK(BM_Short1e5_u8string);
BENCHMARK(BM_Short1e5_u8string_validate);
BENCHMARK(BM_Short1e5_utfcpp);
BENCHMARK(BM_Short1e5_simdjson);
