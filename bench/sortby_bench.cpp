// The content list's sort orders and one filter keystroke over 10,000 rows.
//
// Sorting: each iteration sorts a fresh copy of 10,000 rows by one order and
// labels the sorted rows as the list does (one age pass, the label function
// asked with the row before), against std::sort of a fresh copy of the same
// 10,000 titles as std::string, the floor of any sort by title.
// Filtering: each iteration is one keystroke, alternating between a filter
// and that filter with one more character, counting the titles that pass
// containsAsciiNoCase, against `grep -F -i -c` (LC_ALL=C, whose case folding
// is the lists' ASCII-only one) run on the same titles in a file; the counts
// are checked against each other first. No display needed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "gui/contentlistitem.h"
#include "gui/filter.h"
#include "gui/sortby.h"
#include "spawn.h"
#include "velmora/folders.h"
#include "zuzedozav/type.h"

namespace {

using gui::contentlistwindow::item_t;
namespace sortby = gui::sortby;

constexpr int rowCount = 10000;
// Seconds since the epoch. The rows' times are built from it and multiplied by 1000, so they are
// in milliseconds, while the clock given to the sort orders returns it as it stands.
constexpr long now = 1797400000;  // a fixed moment, December 2026

struct filter_t {
    const char* shorter;
    const char* longer;
};
// In each pair the longer filter is the shorter one plus a character, so switching between them is
// one key typed or deleted. The pairs go from common to absent: "ar" is in garden, market, Harbour
// and library, "ark" only in market, and no word holds "qz", so that pair scans every title
// without a match.
constexpr std::array<filter_t, 3> filters{{
    {"a", "an"},
    {"ar", "ark"},
    {"qz", "qzx"},
}};

const std::vector<item_t>& _rows()
{
    // Built on the first call and shared by every benchmark, which must copy before sorting.
    static const std::vector<item_t> rows = [] {
        static const char* words[] = {"Apple", "banana", "Cherry", "bakery", "Lisbon", "garden", "Office", "travel",
                                      "Recipe", "wine", "Project", "notes", "Friday", "market", "Studio", "cinema",
                                      "Harbour", "Kitchen", "library", "Museum", "review", "Spring", "summer", "Winter",
                                      "letters", "Photos", "invoice", "\xc3\x84rger", "  Birthday", "#concert"};
        static const char* tags[] = {"work", "Work", "home", "Home", "inbox", "travel", "\xc3\xa9t\xc3\xa9"};
        static const zuzedozav::type::type_t types[] = {zuzedozav::type::note, zuzedozav::type::task,
                                                        zuzedozav::type::evnt, zuzedozav::type::clst,
                                                        zuzedozav::type::bmrk, zuzedozav::type::rcpe};
        // The fixed seed and the plain remainder in pick give the same rows on every run. Each
        // draw moves the generator on, so adding, removing or reordering one changes all the
        // values after it.
        std::mt19937 random(20261216);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        std::vector<item_t> made;
        made.reserve(rowCount);
        for (int i = 0; i < rowCount; ++i) {
            item_t r;
            r.uuid = zuzedozav::uuid_t::all();
            std::string title = words[pick(int(std::size(words)))];
            // One or two further words, so a title has two or three words and then a number from 0
            // to 9999.
            for (int n = pick(2) ? 2 : 1; n > 0; --n)
                title += std::string(" ") + words[pick(int(std::size(words)))];
            title.append(" ").append(std::to_string(random() % 10000));
            r.summary.title = velmora::u8string(title);
            const long span = 730L * 86400;
            // Created at some second of the two years up to now; modified follows by less than a
            // day, drawn in milliseconds.
            r.summary.created = (now - long(random() % unsigned(span))) * 1000;
            r.summary.modified = r.summary.created + long(random() % 86400000u);
            // Three rows in five on average get a due date, from a year before now to a year after
            // it; the others keep the field's default.
            if (pick(5) < 3)
                r.summary.dueDate = (now - span / 2 + long(random() % unsigned(span))) * 1000;
            r.summary.type = types[pick(int(std::size(types)))];
            // pick(4) - 1 is -1, 0, 1 or 2, so about half the rows draw no tag, a quarter one and
            // a quarter two.
            for (int n = pick(4) - 1; n > 0; --n)
                r.summary.tags.insert(velmora::u8string(tags[pick(int(std::size(tags)))]));
            made.push_back(r);
        }
        return made;
    }();
    return rows;
}

std::vector<std::string> _titles()
{
    std::vector<std::string> titles;
    for (const item_t& r : _rows())
        titles.push_back(r.summary.title.string());
    return titles;
}

void BM_sort_and_label(benchmark::State& state)
{
    const auto order = sortby::type_t(state.range(0));
    const std::vector<item_t>& rows = _rows();
    // Pins the clock to the moment the rows were built around, so that labels depending on age do
    // not change with the day of the run.
    sortby::setClock([] { return now; });
    std::size_t labels = 0;
    for (auto _ : state) {
        // The copy is inside the timing, as it is in BM_std_sort_titles; without it every
        // iteration after the first would sort rows already in order.
        std::vector<item_t> sorted = rows;
        std::sort(sorted.begin(), sorted.end(), sortby::sortFunctions[order]);
        // Never used by name: it lives to the end of the iteration, so it spans all the label
        // calls but not the sort.
        sortby::agepass_t pass;
        boost::optional<item_t> previous;
        labels = 0;
        for (const item_t& r : sorted) {
            // The first row has no predecessor and gets none; each later row is given the one
            // sorted just before it, and only rows that yield a label are counted.
            if (sortby::labelFunctions[order](previous ? boost::optional<const item_t&>(*previous) : boost::none, r))
                ++labels;
            previous = r;
        }
        benchmark::DoNotOptimize(labels);
    }
    state.SetLabel(std::string(sortby::names()[order].utf8_str()) + ", " + std::to_string(labels) + " labels");
}

void BM_std_sort_titles(benchmark::State& state)
{
    const std::vector<std::string> titles = _titles();
    for (auto _ : state) {
        std::vector<std::string> sorted = titles;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
}

long _count(const std::vector<std::string>& titles, const std::string& filter)
{
    long n = 0;
    for (const std::string& t : titles)
        n += gui::containsAsciiNoCase(t, filter) ? 1 : 0;
    return n;
}

// The titles one per line, in a temporary folder removed at exit.
struct titlefile_t {
    // file is made from folder, so folder must stay declared first. The stream closes when the
    // constructor ends, which puts all titles on disk before grep reads them.
    titlefile_t() : folder(velmora::os::path::temp(true)), file((folder / "titles.txt").string())
    {
        std::ofstream out(file, std::ios::binary);
        for (const std::string& t : _titles()) out << t << '\n';
    }
    ~titlefile_t()
    {
        boost::system::error_code ec;
        // The error code overload keeps a failed removal from throwing out of a destructor at
        // exit.
        boost::filesystem::remove_all(folder, ec);
    }
    boost::filesystem::path folder;
    std::string file;
};

const titlefile_t& _file()
{
    static titlefile_t file;
    return file;
}

long _grep(const std::string& filter)
{
    std::string out;
    const int status = bench::run({"grep", "-F", "-i", "-c", "--", filter, _file().file}, &out,
                                  {"LC_ALL=C", "PATH=/usr/bin:/bin"});
    // grep exits with 1 when no line matches but still prints 0, as for "qz", so 1 is a valid
    // count here; any other status becomes -1.
    return status == 0 || status == 1 ? std::strtol(out.c_str(), nullptr, 10) : -1;
}

void BM_filter_keystroke(benchmark::State& state)
{
    const filter_t filter = filters[state.range(0)];
    const std::vector<std::string> titles = _titles();
    bool typed = false;
    long matched = 0;
    for (auto _ : state) {
        // Starts with the longer filter and then alternates, so the reported time is a mean over
        // both.
        matched = _count(titles, typed ? filter.shorter : filter.longer);
        typed = !typed;
        benchmark::DoNotOptimize(matched);
    }
    state.SetLabel(std::string("'") + filter.shorter + "' (" + std::to_string(_count(titles, filter.shorter)) +
                   ") <-> '" + filter.longer + "' (" + std::to_string(_count(titles, filter.longer)) + ")");
}

void BM_grep_F_i_c(benchmark::State& state)
{
    const filter_t filter = filters[state.range(0)];
    const std::vector<std::string> titles = _titles();
    // Besides comparing the counts, this first use of grep writes the titles file, which keeps
    // that cost out of the timed loop.
    if (_grep(filter.shorter) != _count(titles, filter.shorter) || _grep(filter.longer) != _count(titles, filter.longer))
        state.SkipWithError("grep and the filter count differently");
    bool typed = false;
    for (auto _ : state) {
        const long matched = _grep(typed ? filter.shorter : filter.longer);
        typed = !typed;
        if (matched < 0) state.SkipWithError("grep failed");
        benchmark::DoNotOptimize(matched);
    }
    state.SetLabel(std::string("'") + filter.shorter + "' <-> '" + filter.longer + "'");
}

}  // namespace

// The arguments are the sort orders' numbers, used as indexes into the sort, label and name
// tables; a new order needs the upper bound raised by hand, unlike the filters below.
BENCHMARK(BM_sort_and_label)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_sort_titles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_filter_keystroke)->DenseRange(0, int(filters.size()) - 1)->Unit(benchmark::kMicrosecond);
// Real time, because grep works in a child process whose CPU time is not counted in this one's.
BENCHMARK(BM_grep_F_i_c)->DenseRange(0, int(filters.size()) - 1)->Unit(benchmark::kMicrosecond)->UseRealTime();
