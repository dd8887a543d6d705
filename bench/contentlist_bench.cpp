// The content list over a real storage.sqlite, each figure with its peer or
// limit in the same run:
// - collectData of a notebook of 10,000 items (the listed identifiers, one
//   read of their summaries, the sort and the layout of the rows with their
//   labels), against one SELECT of the same 10,000 summaries through sqlite3
//   (the limit of any read of them); the goal is under 100 ms;
// - one quick-search keystroke over those rows (the text set, message 7
//   handled: the rows laid out again under the filter), alternating between a
//   filter and that filter with one more character, against a
//   std::string::find loop over the titles folded beforehand; under 16 ms;
// - one scroll step of one row over a list of 1,000 rows, painted at once,
//   the controls of each row made as it comes into view, against one frame
//   (16 ms), which BM_Frame reports as its time.
// Needs a display (tools/brindle.sh bench runs xvfb-run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include <boost/make_shared.hpp>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "globals.h"
#include "gui/contentlist/contentlistholder.h"
#include "gui/contentlist/contentlistwindow.h"
#include "gui/filter.h"
#include "gui/quicksearch.h"
#include "guisupport.h"
#include "localdb.h"
#include "utility/zipresource.h"
#include "velmora/u16string.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"

namespace {

constexpr int bigCount = 10000;
constexpr int scrollCount = 1000;

std::string uuidText(unsigned n)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012x", n, n);
    return buf;
}

const std::string bigNotebook = uuidText(900001);
const std::string scrollNotebook = uuidText(900002);

// The profile and a shown list, made once for the run.
struct setup_t {
    setup_t()
    {
        testsupport::startGui();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        folder = std::filesystem::temp_directory_path() / ("contentlist_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "profile");
        paths::userdata = (folder / "profile").string();
        db.reset(new localdb::database_t());
        zuzedozav::type::_init();
        typeinfo = zuzedozav::type::singleton();
        zuzedozav::type::setPictureSources(
            boost::make_shared<zip::resource_t>(boost::filesystem::path(BRINDLE_SOURCE_DIR "/resources/icons.zip")),
            {});
        static const char* words[] = {"Apple", "banana", "Cherry", "bakery", "Lisbon", "garden", "Office", "travel",
                                      "Recipe", "wine", "Project", "notes", "Friday", "market", "Studio", "cinema",
                                      "Harbour", "Kitchen", "library", "Museum", "review", "Spring", "summer"};
        static const char* kinds[] = {"Note", "Task", "Recipe", "Book", "Movie", "Bookmark"};
        std::mt19937 random(44);
        const long long now = static_cast<long long>(std::time(nullptr)) * 1000;
        db->storeAll([&] {
            for (const std::string& id : {bigNotebook, scrollNotebook}) {
                velmora::json_t j(velmora::json::EmptyObject);
                j["uuid"] = "/UUID(" + id + ")/";
                j["type"] = "/Type(Workbook)/";
                j["name"] = "Bench";
                j["properties"] = velmora::json_t(velmora::json::EmptyObject);
                db->addOrUpdate(zuzedozav::block_t(j, false), zuzedozav::override::server);
            }
            for (int i = 0; i < bigCount + scrollCount; ++i) {
                velmora::json_t j(velmora::json::EmptyObject);
                j["uuid"] = "/UUID(" + uuidText(static_cast<unsigned>(i + 1)) + ")/";
                j["type"] = std::string("/Type(") + kinds[random() % std::size(kinds)] + ")/";
                j["name"] = std::string(words[random() % std::size(words)]) + " " + words[random() % std::size(words)] +
                            " " + std::to_string(i);
                const long long created = now - static_cast<long long>(random() % (700ull * 86400000ull));
                j["created"] = "/Date(" + std::to_string(created) + ")/";
                j["modified"] = "/Date(" + std::to_string(created + 1000) + ")/";
                j["properties"] = velmora::json_t(velmora::json::EmptyObject);
                velmora::json_t books(velmora::json::EmptyArray);
                books.push_back(velmora::json_t(i < bigCount ? bigNotebook : scrollNotebook));
                j["properties"]["workbooks"] = books;
                velmora::json_t tags(velmora::json::EmptyArray);
                if (random() % 2)
                    tags.push_back(velmora::json_t(std::string(words[random() % std::size(words)])));
                j["properties"]["tags"] = tags;
                db->addOrUpdate(zuzedozav::block_t(j, false), zuzedozav::override::server);
            }
        });
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(800, 700));
        holder = new gui::contentlistholder_t(frame, 300);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(holder, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        testsupport::pump();
    }
    ~setup_t()
    {
        if (frame)
            frame->Destroy();
        testsupport::pumpUntil([] { return wxTopLevelWindows.empty(); });
        zuzedozav::type::setPictureSources(nullptr, {});
        typeinfo.reset();
        db.reset();
        paths::userdata.clear();
        std::filesystem::remove_all(folder);
    }
    gui::contentlistwindow_t* list() const { return holder->list(); }
    std::string storage() const { return (folder / "profile" / "storage.sqlite").string(); }
    // The list showing `notebook` in title order, with no filter.
    void show(const std::string& notebook)
    {
        list()->quickSearch()->clear();
        holder->setNotebook(zuzedozav::uuid_t(notebook), static_cast<zuzedozav::type::type_t>(-1));
        list()->setSorting(gui::sortby::title);
        testsupport::pump();
    }

    std::filesystem::path folder;
    wxFrame* frame = nullptr;
    gui::contentlistholder_t* holder = nullptr;
};

std::unique_ptr<setup_t>& setupHolder()
{
    static std::unique_ptr<setup_t> s;
    return s;
}

setup_t& setup()
{
    if (!setupHolder())
        setupHolder() = std::make_unique<setup_t>();
    return *setupHolder();
}

void BM_CollectData10000(benchmark::State& state)
{
    setup_t& s = setup();
    s.show(bigNotebook);
    std::size_t rows = 0;
    for (auto _ : state) {
        s.list()->collectData(true);
        rows = s.list()->visibleRows().size();
        state.PauseTiming();
        testsupport::pump();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The limit: the same summaries in one statement, each blob touched.
void BM_SelectSummaries10000(benchmark::State& state)
{
    setup_t& s = setup();
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(s.storage().c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the profile's database");
        return;
    }
    const std::string sql = "SELECT b.quick FROM blocks b JOIN \"notebook-" + bigNotebook + "\" n ON n.uuid = b.uuid";
    std::size_t count = 0, bytes = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr);
        count = bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_blob(st, 0));
            ++count;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(c);
    state.counters["rows"] = static_cast<double>(count);
}

void BM_QuickSearchKeystroke10000(benchmark::State& state)
{
    setup_t& s = setup();
    s.show(bigNotebook);
    gui::quicksearch_t* box = s.list()->quickSearch();
    bool longer = false;
    for (auto _ : state) {
        box->content(velmora::u32string(longer ? "ark" : "ar"), false);
        wxTheApp->ProcessPendingEvents();
        longer = !longer;
        state.PauseTiming();
        testsupport::pump();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(s.list()->visibleRows().size());
    box->clear();
    testsupport::pump();
}

// The peer: a find over titles folded once, counting the matches.
void BM_FindOverFoldedTitles10000(benchmark::State& state)
{
    setup_t& s = setup();
    s.show(bigNotebook);
    std::vector<std::string> folded;
    for (const auto& row : s.list()->items()) {
        std::string t = row.summary.title.string();
        for (char& c : t)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        folded.push_back(std::move(t));
    }
    bool longer = false;
    std::size_t matched = 0;
    for (auto _ : state) {
        const std::string needle = longer ? "ark" : "ar";
        matched = 0;
        for (const std::string& t : folded)
            matched += t.find(needle) != std::string::npos;
        benchmark::DoNotOptimize(matched);
        longer = !longer;
    }
    state.counters["rows"] = static_cast<double>(folded.size());
}

// One row down and painted; at the bottom the rows are recorded anew
// (untimed), so every step still makes the controls of the row it reveals.
void BM_ScrollStep1000(benchmark::State& state)
{
    setup_t& s = setup();
    s.show(scrollNotebook);
    gui::contentlistwindow_t* list = s.list();
    int ppuX = 0, ppuY = 0;
    list->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    const int rowUnits = std::max(1, 72 / std::max(1, ppuY));
    const int bottom = (list->virtualHeight() - list->GetClientSize().GetHeight()) / std::max(1, ppuY);
    for (auto _ : state) {
        int y = list->GetViewStart().y + rowUnits;
        if (y > bottom) {
            state.PauseTiming();
            list->collectData(false);
            list->Update();
            testsupport::pump();
            state.ResumeTiming();
            y = rowUnits;
        }
        list->Scroll(0, y);
        list->Update();
    }
    state.counters["rows"] = static_cast<double>(list->visibleRows().size());
}

// The limit: one frame at 60 Hz.
void BM_Frame(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(1.0 / 60.0);
}

}  // namespace

BENCHMARK(BM_SelectSummaries10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CollectData10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FindOverFoldedTitles10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_QuickSearchKeystroke10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScrollStep1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setupHolder().reset();
    return 0;
}
