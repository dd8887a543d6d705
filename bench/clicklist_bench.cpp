// The click list's filter per keystroke over 10,000 entries, against
// `grep -F -i -c` over the same entries in a file, started from here.
//
// One iteration is one keystroke into the search box of a shown list: it
// alternates between typing the last character of a filter and taking it back
// with Backspace, so every iteration changes the filter, refilters all
// entries and repaints the list once (the toolkit's events are pumped until
// idle). grep runs with LC_ALL=C, whose case folding is the list's (ASCII
// only); each run counts the matches of one filter and is checked against the
// list's own count. Needs a display (tools/brindle.sh bench runs xvfb-run).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <wx/frame.h>

#include "gui/clicklist.h"
#include "gui/quicksearch.h"
#include "guisupport.h"
#include "spawn.h"
#include "velmora/folders.h"

namespace {

constexpr int entryCount = 10000;

// Filters as typed: the first form, then one more character.
struct filter_t {
    const char* shorter;
    const char* longer;
};
constexpr std::array<filter_t, 3> filters{{
    {"a", "an"},      // most entries match
    {"ar", "ark"},    // about 30%, then 8% match
    {"qz", "qzx"},    // nothing matches: the "(more...)" row alone, and the bell
}};

// Names as a pick-list holds them: two or three words and a number, mixed case.
std::vector<velmora::u8string> _entries()
{
    static const char* words[] = {"Apple", "banana", "Cherry", "bakery", "Lisbon", "garden", "Office", "travel",
                                  "Recipe", "wine", "Project", "notes", "Friday", "market", "Studio", "cinema",
                                  "Harbour", "Kitchen", "library", "Museum", "review", "Spring", "summer", "Winter",
                                  "letters", "Photos", "invoice", "Receipt", "Birthday", "concert"};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> word(0, int(std::size(words)) - 1);
    std::vector<velmora::u8string> entries;
    entries.reserve(entryCount);
    for (int i = 0; i < entryCount; ++i) {
        std::string text = words[word(random)];
        for (int n = random() % 2 ? 2 : 1; n > 0; --n) {
            text += ' ';
            text += words[word(random)];
        }
        text += ' ';
        text += std::to_string(random() % 10000);
        entries.emplace_back(text);
    }
    return entries;
}

// The entries one per line, in a temporary folder removed at exit.
struct entryfile_t {
    entryfile_t() : folder(velmora::os::path::temp(true)), file((folder / "entries.txt").string())
    {
        std::ofstream out(file, std::ios::binary);
        for (const auto& e : _entries()) out << e.string() << '\n';
    }
    ~entryfile_t()
    {
        boost::system::error_code ec;
        boost::filesystem::remove_all(folder, ec);
    }
    boost::filesystem::path folder;
    std::string file;
};

const entryfile_t& _file()
{
    static entryfile_t file;
    return file;
}

struct listwindow_t {
    listwindow_t()
    {
        testsupport::startGui();
        frame = new wxFrame(nullptr, wxID_ANY, "clicklist", wxDefaultPosition, wxSize(400, 600));
        list = new gui::clicklist_t(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 560), 0);
        list->set(_entries(), false);
        frame->Show();
        list->SetFocus();
        testsupport::pump();
    }
    ~listwindow_t()
    {
        frame->Destroy();
        testsupport::pump();
    }
    wxWindow* box() const { return list->quickSearch(); }
    // Types `text` as a person would: the first character on the list opens
    // the search box, the others go into it.
    void type(const std::string& text)
    {
        for (std::size_t i = 0; i < text.size(); ++i)
            testsupport::sendKey(i == 0 ? static_cast<wxWindow*>(list) : box(), text[i]);
        testsupport::pump();
    }
    void key(int code)
    {
        testsupport::sendKey(box(), code);
        testsupport::pump();
    }
    // Rows that show an entry (the "more" row left out).
    int matches() const
    {
        const int rows = int(list->GetItemCount());
        return rows > 0 && !list->getVisible(rows - 1) ? rows - 1 : rows;
    }

    wxFrame* frame;
    gui::clicklist_t* list;
};

void BM_clicklist_keystroke(benchmark::State& state)
{
    const filter_t filter = filters[state.range(0)];
    const std::string shorter = filter.shorter, longer = filter.longer;
    listwindow_t window;
    window.type(shorter);
    const int shorterRows = window.matches();
    window.key(longer.back());
    const int longerRows = window.matches();
    window.key(WXK_BACK);
    if (window.list->filterText().string() != shorter) state.SkipWithError("the search box did not take the filter");
    bool typed = false;
    for (auto _ : state) {
        window.key(typed ? int(WXK_BACK) : int(longer.back()));
        typed = !typed;
    }
    state.SetLabel("'" + shorter + "' (" + std::to_string(shorterRows) + " rows) <-> '" + longer + "' (" +
                   std::to_string(longerRows) + " rows)");
}

// grep's count of `filter` over the entry file; -1 when grep failed.
long _grep(const std::string& filter)
{
    std::string out;
    const int status = bench::run({"grep", "-F", "-i", "-c", "--", filter, _file().file}, &out,
                                  {"LC_ALL=C", "PATH=/usr/bin:/bin"});
    // grep ends with 1 when nothing matched: still a count.
    return status == 0 || status == 1 ? std::strtol(out.c_str(), nullptr, 10) : -1;
}

void BM_grep_F_i_c(benchmark::State& state)
{
    const filter_t filter = filters[state.range(0)];
    _file();
    {
        // The same count as the list's, or the comparison means nothing.
        listwindow_t window;
        window.type(filter.shorter);
        const bool shorterSame = _grep(filter.shorter) == window.matches();
        window.key(std::string(filter.longer).back());
        if (!shorterSame || _grep(filter.longer) != window.matches())
            state.SkipWithError("grep and the list count differently");
    }
    bool typed = false;
    long matched = 0;
    for (auto _ : state) {
        matched = _grep(typed ? filter.shorter : filter.longer);
        typed = !typed;
        if (matched < 0) state.SkipWithError("grep failed");
        benchmark::DoNotOptimize(matched);
    }
    state.SetLabel(std::string("'") + filter.shorter + "' <-> '" + filter.longer + "'");
}

}  // namespace

BENCHMARK(BM_clicklist_keystroke)->DenseRange(0, int(filters.size()) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_grep_F_i_c)->DenseRange(0, int(filters.size()) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
