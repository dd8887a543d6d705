// The home window over a real storage.sqlite, each figure with its peer or
// limit in the same run:
// - one repaint of the home screen with 200 notebooks in the square look
//   (tiles with their count bars), against one frame (16 ms, BM_Frame); the
//   SQL statements run during the paints are counted ("statements", zero);
// - the summary pane's reads for a notebook of 10,000 items carrying 500
//   tags: the grouped statements it makes, against the per-line reads (one
//   count for each type and each tag, three for the count lines, one list of
//   types and one of tags) that give the same counts; and the whole rebuild
//   of the pane (reads, lines, layout) for scale.
// Needs a display (tools/brindle.sh bench runs xvfb-run).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>

#include <boost/make_shared.hpp>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/image.h>

#include "config.h"
#include "globals.h"
#include "gui/home/homewindow.h"
#include "gui/home/summarywindow.h"
#include "gui/menuid.h"
#include "gui/shell/frame.h"
#include "guisupport.h"
#include "localdb.h"
#include "utility/database.h"
#include "utility/zipresource.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"

namespace {

constexpr int notebookCount = 200;
constexpr int bigCount = 10000;
constexpr int tagCount = 500;

std::string uuidText(unsigned n)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012x", n, n);
    return buf;
}

const std::string bigNotebook = uuidText(900001);
const std::string sysdata = uuidText(900002);

velmora::json_t notebookJson(const std::string& id, const std::string& name)
{
    velmora::json_t j(velmora::json::EmptyObject);
    j["uuid"] = "/UUID(" + id + ")/";
    j["type"] = "/Type(Workbook)/";
    j["name"] = name;
    j["properties"] = velmora::json_t(velmora::json::EmptyObject);
    j["properties"]["accent"] = std::string("blue");
    return j;
}

int statements = 0;
int countStatement(unsigned, void*, void*, void*)
{
    ++statements;
    return 0;
}

struct setup_t {
    setup_t()
    {
        testsupport::startGui();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        folder = std::filesystem::temp_directory_path() / ("home_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "profile");
        paths::userdata = (folder / "profile").string();
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(folder / "profile" / "profile.cfg"));
        cfg->readDb();
        cfg->look(1);
        zuzedozav::type::_init();
        typeinfo = zuzedozav::type::singleton();
        zuzedozav::type::setPictureSources(
            boost::make_shared<zip::resource_t>(boost::filesystem::path(BRINDLE_SOURCE_DIR "/resources/icons.zip")),
            {});
        static const char* kinds[] = {"Note", "Task", "Recipe", "Book", "Movie", "Bookmark", "Wine", "Contact"};
        std::mt19937 random(45);
        const long long now = static_cast<long long>(std::time(nullptr)) * 1000;
        db->storeAll([&] {
            velmora::json_t list(velmora::json::EmptyArray);
            std::vector<std::string> ids;
            for (int n = 0; n < notebookCount; ++n) {
                ids.push_back(uuidText(800000 + n));
                const velmora::json_t j = notebookJson(ids.back(), "Notebook number " + std::to_string(n + 1));
                db->addOrUpdate(zuzedozav::block_t(j, false), zuzedozav::override::server);
                list.push_back(j);
            }
            db->addOrUpdate(zuzedozav::block_t(notebookJson(bigNotebook, "Big"), false), zuzedozav::override::server);
            velmora::json_t data(velmora::json::EmptyObject);
            data["uuid"] = "/UUID(" + sysdata + ")/";
            data["type"] = "/Type(ZuzedozavUser)/";
            data["properties"] = velmora::json_t(velmora::json::EmptyObject);
            data["properties"]["workbooks"] = list;
            db->addOrUpdate(zuzedozav::block_t(data, false), zuzedozav::override::server);
            for (int i = 0; i < bigCount + notebookCount * 5; ++i) {
                velmora::json_t j(velmora::json::EmptyObject);
                j["uuid"] = "/UUID(" + uuidText(static_cast<unsigned>(i + 1)) + ")/";
                j["type"] = std::string("/Type(") + kinds[random() % std::size(kinds)] + ")/";
                j["name"] = "Item " + std::to_string(i);
                j["created"] = "/Date(" + std::to_string(now - i * 1000ll) + ")/";
                j["modified"] = "/Date(" + std::to_string(now - i * 1000ll + 1) + ")/";
                j["properties"] = velmora::json_t(velmora::json::EmptyObject);
                velmora::json_t books(velmora::json::EmptyArray);
                books.push_back(velmora::json_t(i < bigCount ? bigNotebook : ids[(i - bigCount) / 5]));
                j["properties"]["workbooks"] = books;
                velmora::json_t tags(velmora::json::EmptyArray);
                if (i < bigCount)
                    for (int t = 0, k = 1 + static_cast<int>(random() % 3); t < k; ++t)
                        tags.push_back(velmora::json_t("tag " + std::to_string(random() % tagCount)));
                j["properties"]["tags"] = tags;
                if (i % 9 == 0)
                    j["properties"]["flagged"] = true;
                db->addOrUpdate(zuzedozav::block_t(j, false), zuzedozav::override::server);
            }
        });
        db->user.sysdata(velmora::u8string(sysdata));
        frame = new gui::frame_t();
        frame->SetSize(wxSize(1200, 900));
        frame->Show();
        testsupport::pump();
        wxCommandEvent changed(wxEVT_COMMAND_MENU_SELECTED, menuid::dataChanged);
        frame->GetEventHandler()->ProcessEvent(changed);
        testsupport::pump();
    }
    ~setup_t()
    {
        if (frame)
            frame->Destroy();
        testsupport::pumpUntil([] { return wxTopLevelWindows.empty(); });
        zuzedozav::type::setPictureSources(nullptr, {});
        typeinfo.reset();
        cfg.reset();
        db.reset();
        paths::userdata.clear();
        std::filesystem::remove_all(folder);
    }
    gui::homewindow_t* home() const { return frame->home(); }

    std::filesystem::path folder;
    gui::frame_t* frame = nullptr;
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

void BM_HomePaint200(benchmark::State& state)
{
    setup_t& s = setup();
    s.home()->setHomePersona();
    testsupport::pump();
    statements = 0;
    sqlite3_trace_v2(db->sql()->raw(), SQLITE_TRACE_STMT, countStatement, nullptr);
    for (auto _ : state) {
        s.home()->Refresh();
        s.home()->Update();
    }
    sqlite3_trace_v2(db->sql()->raw(), 0, nullptr, nullptr);
    state.counters["tiles"] = static_cast<double>(s.home()->home().tileInfo.size());
    state.counters["statements"] = statements;
}

// The limit: one frame at 60 Hz.
void BM_Frame(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(1.0 / 60.0);
}

void BM_SummaryGroupedReads(benchmark::State& state)
{
    setup();
    const zuzedozav::uuid_t notebook(bigNotebook);
    std::size_t lines = 0;
    for (auto _ : state) {
        const auto counts = db->getNotebookCounts(notebook);
        const auto alerts = db->activeAlertCounts(notebook);
        benchmark::DoNotOptimize(alerts);
        lines = 3 + counts.types.size() + counts.tags.size();
    }
    state.counters["lines"] = static_cast<double>(lines);
}

// The peer: the per-line reads that give the same counts.
void BM_SummaryPerLineReads(benchmark::State& state)
{
    setup();
    const zuzedozav::uuid_t notebook(bigNotebook);
    std::size_t lines = 0;
    for (auto _ : state) {
        unsigned long sum = db->getTypeCounts(notebook, zuzedozav::type::everything);
        sum += db->getTypeCounts(notebook, zuzedozav::type::gui_flagged);
        const auto alerts = db->activeAlertCounts(notebook);
        benchmark::DoNotOptimize(alerts);
        const auto types = db->getTypes(notebook);
        for (unsigned long t : types)
            sum += db->getTypeCounts(notebook, t);
        const auto tags = db->getTags(notebook);
        for (const auto& tag : tags)
            sum += db->getTagCounts(notebook, tag);
        benchmark::DoNotOptimize(sum);
        lines = 3 + types.size() + tags.size();
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_SummaryPaneRebuild(benchmark::State& state)
{
    setup_t& s = setup();
    s.home()->setNotebookPersona(zuzedozav::uuid_t(bigNotebook), zuzedozav::type::everything);
    testsupport::pump();
    gui::summarywindow_t* pane = s.home()->summaryPane();
    for (auto _ : state) {
        wxCommandEvent rebuild(wxEVT_COMMAND_MENU_SELECTED, menuid::dataChanged);
        pane->GetEventHandler()->ProcessEvent(rebuild);
    }
    state.counters["lines"] = static_cast<double>(pane->visible().size());
    s.home()->setHomePersona();
    testsupport::pump();
}

}  // namespace

BENCHMARK(BM_Frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HomePaint200)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SummaryGroupedReads)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SummaryPerLineReads)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SummaryPaneRebuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
