// Allocations per parse, peak memory and the time to free: the 10^4-item
// document (about 20 MB) parsed once by each library, each in a child process
// of its own so that one library's heap does not flatter the next.
//
// Allocations are counted at operator new and, through the linker's --wrap,
// at malloc, calloc and realloc of the code built into this program (RapidJSON
// allocates with malloc). "growth" is the peak resident size during the parse
// and the free minus the resident size before; "peak" is the whole process.
//
// Usage: json_memory [reps]   (reps: parses per library, the median reported)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include "velmora/json.h"

#include "json_items.h"

namespace {
// Only the child that parses counts, on one thread.
bool gCounting = false;
unsigned long gCount = 0;
inline void counted() {
    if (gCounting) ++gCount;
}
}  // namespace

extern "C" {
void* __real_malloc(std::size_t);
void* __real_calloc(std::size_t, std::size_t);
void* __real_realloc(void*, std::size_t);
void __real_free(void*);
void __wrap_free(void* p) { __real_free(p); }
void* __wrap_malloc(std::size_t n) {
    counted();
    return __real_malloc(n);
}
void* __wrap_calloc(std::size_t n, std::size_t k) {
    counted();
    return __real_calloc(n, k);
}
void* __wrap_realloc(void* p, std::size_t n) {
    counted();
    return __real_realloc(p, n);
}
}

void* operator new(std::size_t n) {
    counted();
    if (void* p = __real_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { __real_free(p); }
void operator delete[](void* p) noexcept { __real_free(p); }
void operator delete(void* p, std::size_t) noexcept { __real_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __real_free(p); }

namespace {

using clock_type = std::chrono::steady_clock;

long resident_kb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

long peak_kb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

class memory_buffer_t : public std::streambuf {
public:
    explicit memory_buffer_t(std::string const& s) {
        char* p = const_cast<char*>(s.data());
        setg(p, p, p + s.size());
    }
};

struct figures_t {
    double parse_ms, free_ms;
    unsigned long allocs;
    long growth_kb, peak_kb;
};

// parse() returns a holder of the parsed document; resetting it frees the document.
template <class Doc>
figures_t measure(std::function<Doc*(std::string const&)> parse, std::string const& text) {
    long const before = resident_kb();
    gCount = 0;
    gCounting = true;
    auto const t0 = clock_type::now();
    Doc* d = parse(text);
    auto const t1 = clock_type::now();
    gCounting = false;
    unsigned long const allocs = gCount;
    delete d;
    auto const t2 = clock_type::now();
    return {std::chrono::duration<double, std::milli>(t1 - t0).count(),
            std::chrono::duration<double, std::milli>(t2 - t1).count(), allocs, peak_kb() - before, peak_kb()};
}

// One library in a child of its own; the figures come back through a pipe.
template <class Doc>
void row(char const* name, std::function<Doc*(std::string const&)> parse, std::string const& text, int reps) {
    int fd[2];
    if (::pipe(fd) != 0) return;
    pid_t const pid = ::fork();
    if (pid == 0) {
        ::close(fd[0]);
        std::vector<figures_t> all;
        for (int i = 0; i < reps; ++i) all.push_back(measure<Doc>(parse, text));
        // Peak figures come from the first parse, times are the median.
        figures_t f = all.front();
        auto median = [&](double figures_t::*m) {
            std::vector<double> v;
            for (auto const& a : all) v.push_back(a.*m);
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        f.parse_ms = median(&figures_t::parse_ms);
        f.free_ms = median(&figures_t::free_ms);
        if (::write(fd[1], &f, sizeof f) != ssize_t(sizeof f)) std::_Exit(1);
        std::_Exit(0);
    }
    ::close(fd[1]);
    figures_t f{};
    bool const got = ::read(fd[0], &f, sizeof f) == ssize_t(sizeof f);
    ::close(fd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!got) {
        std::printf("%-28s failed\n", name);
        return;
    }
    std::printf("%-28s %10lu %10.1f %10.1f %10.1f %10.1f\n", name, f.allocs, f.parse_ms, f.free_ms, f.growth_kb / 1024.0,
                f.peak_kb / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    int const reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string const& text = json_bench::big();
    std::printf("10^4 items, %.1f MB of text, median of %d parses\n", text.size() / 1048576.0, reps);
    std::printf("%-28s %10s %10s %10s %10s %10s\n", "library", "allocs", "parse ms", "free ms", "growth MB", "peak MB");
    row<velmora::json_t>("velmora", [](std::string const& t) {
        memory_buffer_t buf(t);
        std::istream is(&buf);
        auto* v = new velmora::json_t(velmora::json::Null);
        is >> *v;
        if (is.fail() || v->size() != 10000) std::_Exit(2);
        return v;
    }, text, reps);
    // The same after one lookup into the first item: the lookups build the
    // array's vector and the item's map, so the release walks those.
    row<velmora::json_t>("velmora, one item looked up", [](std::string const& t) {
        memory_buffer_t buf(t);
        std::istream is(&buf);
        auto* v = new velmora::json_t(velmora::json::Null);
        is >> *v;
        if (is.fail() || v->size() != 10000 || !(*v)[0]["uuid"].isString()) std::_Exit(2);
        return v;
    }, text, reps);
    // An item copied out and kept while the document goes: a piece held from
    // outside makes the release walk the whole document.
    row<velmora::json_t>("velmora, one item kept", [](std::string const& t) {
        static velmora::json_t kept(velmora::json::Null);
        memory_buffer_t buf(t);
        std::istream is(&buf);
        auto* v = new velmora::json_t(velmora::json::Null);
        is >> *v;
        if (is.fail() || v->size() != 10000) std::_Exit(2);
        kept = (*v)[0];
        return v;
    }, text, reps);
    row<nlohmann::json>("nlohmann", [](std::string const& t) { return new nlohmann::json(nlohmann::json::parse(t)); },
                        text, reps);
    row<rapidjson::Document>("rapidjson", [](std::string const& t) {
        auto* d = new rapidjson::Document;
        d->Parse(t.c_str(), t.size());
        return d;
    }, text, reps);
    row<rapidjson::Document>("rapidjson validating", [](std::string const& t) {
        auto* d = new rapidjson::Document;
        d->Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag>(t.c_str(), t.size());
        if (d->HasParseError()) std::_Exit(2);
        return d;
    }, text, reps);
    row<boost::json::value>("boostjson", [](std::string const& t) { return new boost::json::value(boost::json::parse(t)); },
                            text, reps);
    return 0;
}
