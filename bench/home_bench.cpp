// The home window over a real storage.sqlite, each figure with its peer or
// limit in the same run:
// - one repaint of the home screen with 200 notebooks in the square look
//   (tiles with their count bars), against one frame (16 ms, BM_Frame); the
//   SQL statements run during the paints are counted ("statements", zero);
// - the summary pane's reads for a notebook of 10,000 items carrying 500
//   tags: the grouped statements it makes, against the per-line reads (one
//   count for each type and each tag, three for the count lines, one list of
//   types and one of tags) that give the same counts; and the pane's
//   rebuild after a sync renamed one item (its kept counts read again
//   only where written, then lines and layout) for scale;
// - a data change with that notebook shown (one item renamed by a sync,
//   stored before the signal and not timed): dataChanged fired on the GUI
//   thread until both the summary pane and the content list have rebuilt
//   and painted, against one SELECT of the same 10,000 summaries by
//   python3's sqlite3 (a process kept for the run) plus the refresh and
//   paint of a virtual wxListCtrl of 10,000 rows; and the same change when
//   the list cannot tell what changed (its journal restarted) and reads
//   every row again; the ratios are printed at the end;
// - the same change with the notebook left for the home screen: the hidden
//   pane and list rebuild 0 times ("paneRebuilds", "listRebuilds"), and the
//   change costs what it costs on a home screen that never showed a
//   notebook (BM_DataChangeHomeOnly: the tiles' own reload, "statements"
//   per change alike).
// Needs a display (tools/brindle.sh bench runs xvfb-run).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>

#include <boost/make_shared.hpp>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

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
#include "signals.h"
#include "utility/database.h"
#include "utility/zipresource.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"

extern char** environ;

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

void storeOneRename();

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
// thread makes it before it signals the change: not timed.
void storeOneRename()
{
    static unsigned n = 0;
    zuzedozav::block_t item(zuzedozav::uuid_t(uuidText(1 + (n * 37) % bigCount)), zuzedozav::override::server);
    item.name(velmora::u8string("Item renamed " + std::to_string(n++)));
    db->addOrUpdate(item, zuzedozav::override::server);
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

void BM_DataChangeNotebookShown10000(benchmark::State& state) { dataChangeNotebookShown(state, shownChange, false); }

void BM_DataChangeNotebookShownWholeRead10000(benchmark::State& state)
{
    dataChangeNotebookShown(state, wholeChange, true);
}

// A python3 process kept for the run: each line it reads runs the SELECT
// once, and it answers with the number of rows.
class pythonpeer_t {
public:
    pythonpeer_t(const std::string& script, const std::vector<std::string>& args)
    {
        int in[2], out[2];
        if (pipe(in) != 0)
            return;
        if (pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> all = {"/usr/bin/python3", "-c", script};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            _pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        _to = in[1];
        _from = out[0];
    }
    ~pythonpeer_t()
    {
        if (_to >= 0)
            close(_to);  // the end of its input: it exits
        if (_pid > 0) {
            int status = 0;
            waitpid(_pid, &status, 0);
        }
        if (_from >= 0)
            close(_from);
    }
    pythonpeer_t(const pythonpeer_t&) = delete;
    pythonpeer_t& operator=(const pythonpeer_t&) = delete;

    // One request; the number answered, -1 when none came.
    long ask()
    {
        if (_pid <= 0 || write(_to, "\n", 1) != 1)
            return -1;
        std::string line;
        char c = 0;
        while (read(_from, &c, 1) == 1 && c != '\n')
            line += c;
        return line.empty() ? -1 : std::stol(line);
    }

private:
    pid_t _pid = 0;
    int _to = -1;
    int _from = -1;
};

class virtuallist_t : public wxListCtrl {
public:
    explicit virtuallist_t(wxWindow* parent)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL)
    {
        AppendColumn("Title", wxLIST_FORMAT_LEFT, 400);
    }
    wxString OnGetItemText(long item, long) const override { return wxString::Format("Item %ld", item); }
};

// The peer: the summaries read once by python3's sqlite3, then a virtual
// list of as many rows refreshed and painted, in a frame of the same size.
void BM_PeerSelectAndVirtualList10000(benchmark::State& state)
{
    setup_t& s = setup();
    const char* script = "import sqlite3, sys\n"
                         "c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)\n"
                         "sql = ('SELECT b.quick FROM blocks b JOIN \"notebook-%s\" n ON n.uuid = b.uuid'\n"
                         "       ' WHERE b.visible != 0' % sys.argv[2])\n"
                         "while sys.stdin.readline():\n"
                         "    rows = c.execute(sql).fetchall()\n"
                         "    sys.stdout.write('%d\\n' % len(rows))\n"
                         "    sys.stdout.flush()\n";
    pythonpeer_t peer(script, {s.storage(), bigNotebook});
    auto* frame = new wxFrame(nullptr, wxID_ANY, "peer", wxDefaultPosition, wxSize(1200, 900));
    auto* list = new virtuallist_t(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    testsupport::pump();
    long rows = 0;
    for (auto _ : state) {
        const auto start = clock_type::now();
        rows = peer.ask();
        if (rows <= 0) {
            state.SkipWithError("python3's sqlite3 gave no rows");
            break;
        }
        list->SetItemCount(rows);
        list->RefreshItems(0, rows - 1);
        list->Update();
        const double t = since(start);
        state.SetIterationTime(t);
        peerChange.seconds += t;
        peerChange.count += 1;
    }
    state.counters["rows"] = static_cast<double>(rows);
    frame->Destroy();
    testsupport::pump();
}

// The notebook left for the home screen: the same change reaches neither
// hidden window.
void BM_DataChangeNotebookHidden10000(benchmark::State& state)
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
BENCHMARK(BM_DataChangeNotebookShown10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DataChangeNotebookShownWholeRead10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PeerSelectAndVirtualList10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DataChangeNotebookHidden10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (shownChange.count > 0 && peerChange.count > 0)
        std::cout << "data change, 10,000-item notebook shown: " << shownChange.ms() << " ms; python3 sqlite3 SELECT + "
                  << "virtual wxListCtrl refresh: " << peerChange.ms() << " ms; ratio "
                  << shownChange.ms() / peerChange.ms() << "\n";
    if (wholeChange.count > 0 && peerChange.count > 0)
        std::cout << "the same, every row read again: " << wholeChange.ms() << " ms; ratio "
                  << wholeChange.ms() / peerChange.ms() << "\n";
    benchmark::Shutdown();
    setupHolder().reset();
    return 0;
}
