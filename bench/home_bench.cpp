// The home window over a real storage.sqlite, each figure with its peer or
// limit in the same run, the big notebook of 10,000 items unless a size is
// given (home_bench [1k|10k|100k|count] [benchmark options]):
// - one repaint of the home screen with 200 notebooks in the square look
//   (tiles with their count bars), against one frame (16 ms, BM_Frame); the
//   SQL statements run during the paints are counted ("statements", zero);
// - the summary pane's reads for the big notebook carrying 500
//   tags: the grouped statements it makes, against the per-line reads (one
//   count for each type and each tag, three for the count lines, one list of
//   types and one of tags) that give the same counts; and the pane's
//   rebuild after a sync renamed one item (its kept counts read again
//   only where written, then lines and layout) for scale;
// - a data change with that notebook shown (one item renamed by a sync,
//   stored before the signal and not timed): dataChanged fired on the GUI
//   thread until both the summary pane and the content list have rebuilt
//   and painted, against the least program that shows the same titles
//   sorted doing the same change (BM_PeerOneRowSortAndVirtualList: the
//   changed row read, the titles sorted again, a virtual wxListCtrl
//   refreshed and painted); and the same change when the list cannot tell
//   what changed (its journal restarted) and reads every row again; the
//   time ratios are printed at the end;
// - the same change with the notebook left for the home screen: the hidden
//   pane and list rebuild 0 times ("paneRebuilds", "listRebuilds"), and the
//   change costs what it costs on a home screen that never showed a
//   notebook (BM_DataChangeHomeOnly: the tiles' own reload, "statements"
//   per change alike).
// Needs a display (tools/brindle.sh bench runs xvfb-run).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "benchsize.h"
#include "config.h"
#include "globals.h"
#include "gui/contentlist/contentlistholder.h"
#include "gui/contentlist/contentlistwindow.h"
#include "gui/home/homewindow.h"
#include "gui/home/summarywindow.h"
#include "gui/menuid.h"
#include "gui/shell/frame.h"
#include "guisupport.h"
#include "localdb.h"
#include "localdb_tables.h"
#include "signals.h"
#include "utility/database.h"
#include "utility/zipresource.h"
#include "zuzedozav/block.h"
#include "zuzedozav/quickinfo.h"
#include "zuzedozav/type.h"

namespace {

constexpr int notebookCount = 200;
// The big notebook's items: the size given, 10,000 unless told.
int bigCount = 10000;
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

// Counts the statements the database runs while it lives, from 0.
struct counting_t {
    counting_t()
    {
        statements = 0;
        resume();
    }
    ~counting_t() { stop(); }
    void stop() { sqlite3_trace_v2(db->sql()->raw(), 0, nullptr, nullptr); }
    void resume() { sqlite3_trace_v2(db->sql()->raw(), SQLITE_TRACE_STMT, countStatement, nullptr); }
};

// A failed check of the toolkit is told once on the error output and the
// run goes on: its dialog would wait for a click on a display nobody sees.
void tellAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    static std::set<std::pair<std::string, int>> told;
    if (told.insert({file.utf8_string(), line}).second)
        std::cerr << "toolkit check failed at " << file.utf8_string() << ":" << line << " in " << func.utf8_string()
                  << ": " << cond.utf8_string() << " " << msg.utf8_string() << std::endl;
}

struct setup_t {
    setup_t()
    {
        testsupport::startGui();
        wxSetAssertHandler(tellAssert);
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
    std::string storage() const { return (folder / "profile" / "storage.sqlite").string(); }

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
    counting_t counting;
    for (auto _ : state) {
        s.home()->Refresh();
        s.home()->Update();
    }
    counting.stop();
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

using clock_type = std::chrono::steady_clock;
double since(clock_type::time_point start) { return std::chrono::duration<double>(clock_type::now() - start).count(); }

// Dispatches until `done` holds; false after many rounds without it.
template <class F>
bool dispatchUntil(F done)
{
    for (int i = 0; i < 100000; ++i) {
        if (done())
            return true;
        wxTheApp->ProcessPendingEvents();
    }
    return done();
}

std::string storeOneRename();

// Message 2 as the program posts it after a sync renamed one item (the list
// held back, so the pane's is the only rebuild), timed from the post to the
// rebuilt pane.
void BM_SummaryPaneRebuild(benchmark::State& state)
{
    setup_t& s = setup();
    s.home()->setNotebookPersona(zuzedozav::uuid_t(bigNotebook), zuzedozav::type::everything);
    testsupport::pump();
    s.home()->contentHolder()->suspend();
    gui::summarywindow_t* pane = s.home()->summaryPane();
    for (auto _ : state) {
        storeOneRename();
        const unsigned long before = pane->rebuilds();
        // The frame's own handling runs in the call: not timed.
        dataChanged();
        const auto start = clock_type::now();
        if (!dispatchUntil([&] { return pane->rebuilds() != before; })) {
            state.SkipWithError("no rebuild came");
            break;
        }
        state.SetIterationTime(since(start));
    }
    state.counters["lines"] = static_cast<double>(pane->visible().size());
    s.home()->setHomePersona();
    testsupport::pump();
}

// Mean times of the data change and of its peer, for the ratio printed at
// the end.
struct mean_t {
    double seconds = 0;
    double count = 0;
    double ms() const { return count > 0 ? seconds * 1000 / count : 0; }
};
mean_t shownChange, wholeChange, peerChange;

// A sync's store of one renamed item of the big notebook, as the sync
// thread makes it before it signals the change: not timed. The item's
// identifier.
std::string storeOneRename()
{
    static unsigned n = 0;
    const std::string id = uuidText(1 + (n * 37) % static_cast<unsigned>(bigCount));
    zuzedozav::block_t item(zuzedozav::uuid_t(id), zuzedozav::override::server);
    item.name(velmora::u8string("Item renamed " + std::to_string(n++)));
    db->addOrUpdate(item, zuzedozav::override::server);
    return id;
}

// `wholeRead`: the database's journal is restarted before each change, so
// the list cannot tell what changed and reads every row again, as after
// another program's write.
void dataChangeNotebookShown(benchmark::State& state, mean_t& mean, bool wholeRead)
{
    setup_t& s = setup();
    s.home()->setNotebookPersona(zuzedozav::uuid_t(bigNotebook), zuzedozav::type::everything);
    testsupport::pump();
    gui::summarywindow_t* pane = s.home()->summaryPane();
    gui::contentlistwindow_t* list = s.home()->contentHolder()->list();
    const unsigned long partial = list->partialReads();
    counting_t counting;
    for (auto _ : state) {
        state.PauseTiming();
        counting.stop();
        storeOneRename();
        if (wholeRead)
            db->sql()->journal_changes(16384);
        counting.resume();
        state.ResumeTiming();
        const auto start = clock_type::now();
        const unsigned long p = pane->rebuilds(), l = list->rebuilds();
        dataChanged();
        if (!dispatchUntil([&] { return pane->rebuilds() != p && list->rebuilds() != l; })) {
            state.SkipWithError("no rebuild came");
            break;
        }
        pane->Update();
        list->Update();
        const double t = since(start);
        state.SetIterationTime(t);
        mean.seconds += t;
        mean.count += 1;
    }
    counting.stop();
    state.counters["rows"] = static_cast<double>(list->visibleRows().size());
    state.counters["statements"] = benchmark::Counter(statements, benchmark::Counter::kAvgIterations);
    state.counters["partialReads"] =
        benchmark::Counter(static_cast<double>(list->partialReads() - partial), benchmark::Counter::kAvgIterations);
}

void BM_DataChangeNotebookShown(benchmark::State& state) { dataChangeNotebookShown(state, shownChange, false); }

void BM_DataChangeNotebookShownWholeRead(benchmark::State& state)
{
    dataChangeNotebookShown(state, wholeChange, true);
}

// The peer's rows: the notebook's visible items, title and identifier.
struct peerrow_t {
    std::string title;
    std::string uuid;
};

class virtuallist_t : public wxListCtrl {
public:
    virtuallist_t(wxWindow* parent, const std::vector<peerrow_t>& rows)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL), _rows(rows)
    {
        AppendColumn("Title", wxLIST_FORMAT_LEFT, 400);
    }
    wxString OnGetItemText(long item, long) const override
    {
        return wxString::FromUTF8(_rows[static_cast<std::size_t>(item)].title);
    }

private:
    const std::vector<peerrow_t>& _rows;
};

// The title kept in a stored summary, decoded as any reader of the file
// decodes it.
std::string summaryTitle(sqlite3_stmt* st, int column)
{
    std::string problem;
    const velmora::json_t quick = localdb::detail::decode(
        sqlite3_column_blob(st, column), static_cast<unsigned long>(sqlite3_column_bytes(st, column)), problem);
    return quick[zuzedozav::q::title].asString().string();
}

bool titleBefore(const peerrow_t& a, const peerrow_t& b) { return a.title < b.title; }

// The peer: the least program that shows the notebook's titles sorted, doing
// the same change. The same sync's store of one rename comes first (not
// timed, as for the program); then, timed, the changed row read by its
// identifier through sqlite3 (the list, too, learns from the database which
// rows changed and reads only those), its title decoded from the stored
// summary, the titles sorted again as the list sorts them (by their bytes),
// and a virtual wxListCtrl of as many rows refreshed and painted, in a frame
// of the program's frame's size. It keeps no pane, labels or row controls,
// so what the program takes beyond it is its own cost; the rows are read
// once beforehand (not timed), as the program's list holds them from its
// first read.
void BM_PeerOneRowSortAndVirtualList(benchmark::State& state)
{
    setup_t& s = setup();
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(s.storage().c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the profile's database");
        sqlite3_close(c);
        return;
    }
    std::vector<peerrow_t> rows;
    {
        const std::string all = "SELECT b.uuid, b.quick FROM blocks b JOIN \"notebook-" + bigNotebook +
                                "\" n ON n.uuid = b.uuid WHERE b.visible != 0";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(c, all.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back({summaryTitle(st, 1), reinterpret_cast<const char*>(sqlite3_column_text(st, 0))});
        sqlite3_finalize(st);
        std::sort(rows.begin(), rows.end(), titleBefore);
    }
    sqlite3_stmt* one = nullptr;
    sqlite3_prepare_v2(c, "SELECT quick FROM blocks WHERE uuid = ?", -1, &one, nullptr);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "peer", wxDefaultPosition, wxSize(1200, 900));
    auto* list = new virtuallist_t(frame, rows);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, 1, wxEXPAND);
    frame->SetSizer(sizer);
    list->SetItemCount(static_cast<long>(rows.size()));
    frame->Show();
    testsupport::pump();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string id = storeOneRename();
        state.ResumeTiming();
        const auto start = clock_type::now();
        sqlite3_bind_text(one, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(one) != SQLITE_ROW) {
            state.SkipWithError("sqlite3 read no row");
            break;
        }
        const std::string title = summaryTitle(one, 0);
        sqlite3_reset(one);
        auto row = std::find_if(rows.begin(), rows.end(), [&](const peerrow_t& r) { return r.uuid == id; });
        if (row != rows.end())
            row->title = title;
        std::sort(rows.begin(), rows.end(), titleBefore);
        list->SetItemCount(static_cast<long>(rows.size()));
        list->RefreshItems(0, static_cast<long>(rows.size()) - 1);
        list->Update();
        const double t = since(start);
        state.SetIterationTime(t);
        peerChange.seconds += t;
        peerChange.count += 1;
    }
    sqlite3_finalize(one);
    sqlite3_close(c);
    state.counters["rows"] = static_cast<double>(rows.size());
    frame->Destroy();
    testsupport::pump();
}

// The notebook left for the home screen: the same change reaches neither
// hidden window.
void BM_DataChangeNotebookHidden(benchmark::State& state)
{
    setup_t& s = setup();
    s.home()->setNotebookPersona(zuzedozav::uuid_t(bigNotebook), zuzedozav::type::everything);
    testsupport::pump();
    s.home()->setHomePersona();
    testsupport::pump();
    gui::summarywindow_t* pane = s.home()->summaryPane();
    gui::contentlistwindow_t* list = s.home()->contentHolder()->list();
    const unsigned long p = pane->rebuilds(), l = list->rebuilds();
    counting_t counting;
    for (auto _ : state) {
        dataChanged();
        wxTheApp->ProcessPendingEvents();
    }
    counting.stop();
    testsupport::pump();
    state.counters["paneRebuilds"] = static_cast<double>(pane->rebuilds() - p);
    state.counters["listRebuilds"] = static_cast<double>(list->rebuilds() - l);
    state.counters["statements"] = benchmark::Counter(statements, benchmark::Counter::kAvgIterations);
}

// The home screen before any notebook was shown: a change's cost with no
// hidden window to follow it, the tiles' own reload.
void BM_DataChangeHomeOnly(benchmark::State& state)
{
    setup_t& s = setup();
    s.home()->setHomePersona();
    testsupport::pump();
    counting_t counting;
    for (auto _ : state) {
        dataChanged();
        wxTheApp->ProcessPendingEvents();
    }
    counting.stop();
    state.counters["statements"] = benchmark::Counter(statements, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_Frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HomePaint200)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Before any notebook is shown: nothing hidden follows the change yet.
BENCHMARK(BM_DataChangeHomeOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SummaryGroupedReads)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SummaryPerLineReads)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SummaryPaneRebuild)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DataChangeNotebookShown)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DataChangeNotebookShownWholeRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PeerOneRowSortAndVirtualList)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DataChangeNotebookHidden)->Unit(benchmark::kMillisecond)->MinTime(1.0);


int main(int argc, char** argv)
{
    // A size first, if given; the rest is the benchmark library's.
    if (argc > 1 && argv[1][0] != '-') {
        bigCount = benchsize::itemCount(argv[1]);
        if (bigCount <= 0) {
            std::cerr << "usage: home_bench [size] [benchmark options]: a size of the big notebook such as 1k, 10k, "
                         "100k or 2500"
                      << std::endl;
            return 2;
        }
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (shownChange.count > 0 && peerChange.count > 0)
        std::cout << "data change, " << bigCount << "-item notebook shown: " << shownChange.ms()
                  << " ms; the peer (one row read, titles sorted, virtual wxListCtrl refreshed and painted): "
                  << peerChange.ms() << " ms; time ratio (brindle ms / peer ms; < 1: brindle faster): "
                  << shownChange.ms() / peerChange.ms() << "\n";
    if (wholeChange.count > 0 && peerChange.count > 0)
        std::cout << "the same, every row read again: " << wholeChange.ms()
                  << " ms; time ratio (brindle ms / peer ms; < 1: brindle faster): "
                  << wholeChange.ms() / peerChange.ms() << "\n";
    benchmark::Shutdown();
    setupHolder().reset();
    return 0;
}
