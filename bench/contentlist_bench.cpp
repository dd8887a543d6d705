// The content list over a real storage.sqlite, each figure with its peer or
// limit in the same run, the big notebook of 10,000 items unless a size is
// given (contentlist_bench [1k|10k|100k|count] [benchmark options]); the
// time ratios are printed at the end:
// - collectData of the big notebook when it cannot tell what changed (the
//   listed identifiers, one read of their summaries, the sort and the layout
//   of the rows with their labels) until its frame is painted, against the
//   least program that shows the same titles sorted doing the same
//   (BM_PeerSelectSortAndVirtualList: the summaries read through sqlite3,
//   their titles decoded and sorted, a virtual wxListCtrl of as many rows
//   painted); one SELECT of the summaries (BM_SelectSummaries) is the limit
//   of any read of them; the goal is under 100 ms at 10,000;
// - one quick-search keystroke over those rows (the text set, message 7 and
//   what it caused handled as the main loop does, the frame painted: the
//   search box and the list), alternating between a filter and that filter
//   with one more character, against a virtual wxListCtrl of the same titles
//   in a frame of the same size filtered by a find over the titles folded
//   beforehand and painted (BM_PeerFilterVirtualList); under 16 ms and
//   within 2x of the peer;
// - one scroll step of one row over a list of 1,000 rows, painted at once,
//   the controls of each row made as it comes into view, against one frame
//   (16 ms), which BM_Frame reports as its time;
// - Page Down from the first to the last of 10,000 rows, each step painted
//   and its events handled: the step's cost at the end within 1.2x of the
//   start, the memory after the last step within 10 MB of the start, and
//   each step within 2x of a step of a virtual wxListCtrl of the same
//   10,000 titles paged the same way, the peer's steps taken between the
//   list's (BM_PageDown tells the counters; run up to 10,000 rows);
// - the memory of the shown big notebook: the anonymous resident memory (the
//   process's resident pages less those of mapped files, so the database's
//   own pages, mapped, do not count) that a new list adds from before its
//   notebook is set to its painted rows, divided by the rows, against a
//   virtual wxListCtrl holding the same titles sorted, read the same way
//   (BM_PeerListMemory: the least a list of these titles holds); the goal is
//   at most 1 kB a row at 100,000.
// Needs a display (tools/brindle.sh bench runs xvfb-run).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <thread>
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
#include "globals.h"
#include "gui/contentlist/contentlistholder.h"
#include "gui/contentlist/contentlistwindow.h"
#include "gui/filter.h"
#include "gui/quicksearch.h"
#include "guisupport.h"
#include "localdb.h"
#include "localdb_tables.h"
#include "utility/database.h"
#include "utility/zipresource.h"
#include "velmora/u16string.h"
#include "zuzedozav/block.h"
#include "zuzedozav/quickinfo.h"
#include "zuzedozav/type.h"

namespace {

// The big notebook's items: the size given, 10,000 unless told.
int bigCount = 10000;
constexpr int scrollCount = 1000;

std::string uuidText(unsigned n)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012x", n, n);
    return buf;
}

const std::string bigNotebook = uuidText(900001);
const std::string scrollNotebook = uuidText(900002);

// A failed check of the toolkit is told once on the error output and the
// run goes on: its dialog would wait for a click on a display nobody sees.
void tellAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    static std::set<std::pair<std::string, int>> told;
    if (told.insert({file.utf8_string(), line}).second)
        std::cerr << "toolkit check failed at " << file.utf8_string() << ":" << line << " in " << func.utf8_string()
                  << ": " << cond.utf8_string() << " " << msg.utf8_string() << std::endl;
}

// The profile and a shown list, made once for the run.
struct setup_t {
    setup_t()
    {
        testsupport::startGui();
        wxSetAssertHandler(tellAssert);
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

using clock_type = std::chrono::steady_clock;
double since(clock_type::time_point start) { return std::chrono::duration<double>(clock_type::now() - start).count(); }

// Mean times of each figure and of its peer, for the ratios printed at the
// end.
struct mean_t {
    double seconds = 0;
    double count = 0;
    void add(double t)
    {
        seconds += t;
        count += 1;
    }
    double ms() const { return count > 0 ? seconds * 1000 / count : 0; }
};
mean_t collectMean, collectPeerMean, keystrokeMean, keystrokePeerMean;

void BM_CollectData(benchmark::State& state)
{
    setup_t& s = setup();
    s.show(bigNotebook);
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto start = clock_type::now();
        s.list()->collectData(true);
        testsupport::pump();
        s.frame->Update();
        const double t = since(start);
        state.SetIterationTime(t);
        collectMean.add(t);
        rows = s.list()->visibleRows().size();
        // Nothing is written between the rebuilds: with the journal kept,
        // the next one would find nothing to read.
        db->sql()->journal_changes(16384);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The limit: the same summaries in one statement, each blob touched.
void BM_SelectSummaries(benchmark::State& state)
{
    setup_t& s = setup();
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(s.storage().c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the profile's database");
        sqlite3_close(c);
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

class titlelist_t : public wxListCtrl {
public:
    titlelist_t(wxWindow* parent, std::vector<wxString> titles)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
          _titles(std::move(titles))
    {
        AppendColumn("Title", wxLIST_FORMAT_LEFT, 600);
        SetItemCount(static_cast<long>(_titles.size()));
    }
    wxString OnGetItemText(long item, long) const override { return _titles[static_cast<std::size_t>(item)]; }
    std::vector<wxString>& titles() { return _titles; }

protected:
    std::vector<wxString> _titles;
};

// A virtual list of titles showing those of the given indices.
class filterlist_t : public titlelist_t {
public:
    using titlelist_t::titlelist_t;
    wxString OnGetItemText(long item, long) const override
    {
        return _titles[_shown ? (*_shown)[static_cast<std::size_t>(item)] : static_cast<std::size_t>(item)];
    }
    void show(const std::vector<std::size_t>& rows)
    {
        _shown = &rows;
        SetItemCount(static_cast<long>(rows.size()));
    }

private:
    const std::vector<std::size_t>* _shown = nullptr;
};

// A frame for a peer, of the list's frame's size.
wxFrame* peerFrame(wxWindow* list, int x)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "peer", wxPoint(x, 0), list->GetParent()->GetSize());
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    return frame;
}

// The peer of the whole read: the least program that shows the notebook's
// titles sorted doing the same from the file. Its rows read by one SELECT
// through sqlite3, each title decoded from the stored summary as any reader
// of the file decodes it, the titles sorted as the list sorts them (by their
// bytes), and a virtual wxListCtrl of as many rows painted, in a frame of the
// list's frame's size. No labels, type pictures or row controls: what the
// list takes beyond it is its own cost.
void BM_PeerSelectSortAndVirtualList(benchmark::State& state)
{
    setup_t& s = setup();
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(s.storage().c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the profile's database");
        sqlite3_close(c);
        return;
    }
    const std::string sql = "SELECT b.quick FROM blocks b JOIN \"notebook-" + bigNotebook + "\" n ON n.uuid = b.uuid";
    wxFrame* frame = peerFrame(s.list(), 0);
    auto* list = new titlelist_t(frame, {});
    frame->GetSizer()->Add(list, 1, wxEXPAND);
    frame->Show();
    frame->Layout();
    testsupport::pump();
    std::size_t count = 0;
    for (auto _ : state) {
        const auto start = clock_type::now();
        std::vector<std::string> titles;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string problem;
            const velmora::json_t quick = localdb::detail::decode(
                sqlite3_column_blob(st, 0), static_cast<unsigned long>(sqlite3_column_bytes(st, 0)), problem);
            titles.push_back(quick[zuzedozav::q::title].asString().string());
        }
        sqlite3_finalize(st);
        std::sort(titles.begin(), titles.end());
        std::vector<wxString>& shown = list->titles();
        shown.clear();
        shown.reserve(titles.size());
        for (const std::string& t : titles)
            shown.push_back(wxString::FromUTF8(t));
        list->SetItemCount(static_cast<long>(shown.size()));
        list->Refresh();
        testsupport::pump();
        frame->Update();
        const double t = since(start);
        state.SetIterationTime(t);
        collectPeerMean.add(t);
        count = titles.size();
    }
    sqlite3_close(c);
    state.counters["rows"] = static_cast<double>(count);
    frame->Destroy();
    testsupport::pump();
}

void BM_QuickSearchKeystroke(benchmark::State& state)
{
    setup_t& s = setup();
    s.show(bigNotebook);
    gui::quicksearch_t* box = s.list()->quickSearch();
    bool longer = false;
    for (auto _ : state) {
        const auto start = clock_type::now();
        box->content(velmora::u32string(longer ? "ark" : "ar"), false);
        testsupport::pump();
        s.frame->Update();
        const double t = since(start);
        state.SetIterationTime(t);
        keystrokeMean.add(t);
        longer = !longer;
    }
    state.counters["rows"] = static_cast<double>(s.list()->visibleRows().size());
    box->clear();
    testsupport::pump();
}

// The peer of the keystroke: a virtual wxListCtrl of the same titles in the
// same order, in a frame of the list's frame's size, filtered by a find over
// the titles folded once beforehand (as a program keeps them for its search)
// and painted, the events it caused handled the same way: the least a
// filtering list of these rows does per keystroke, so that what the list
// takes beyond it is its own cost.
void BM_PeerFilterVirtualList(benchmark::State& state)
{
    setup_t& s = setup();
    s.show(bigNotebook);
    std::vector<std::string> folded;
    std::vector<wxString> titles;
    for (const auto& row : s.list()->items()) {
        std::string t = row.summary.title.string();
        titles.push_back(wxString::FromUTF8(t));
        for (char& c : t)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        folded.push_back(std::move(t));
    }
    wxFrame* frame = peerFrame(s.list(), 0);
    auto* list = new filterlist_t(frame, std::move(titles));
    frame->GetSizer()->Add(list, 1, wxEXPAND);
    frame->Show();
    frame->Layout();
    testsupport::pump();
    bool longer = false;
    std::vector<std::size_t> matched;
    for (auto _ : state) {
        const auto start = clock_type::now();
        const std::string needle = longer ? "ark" : "ar";
        matched.clear();
        for (std::size_t i = 0; i < folded.size(); ++i)
            if (folded[i].find(needle) != std::string::npos)
                matched.push_back(i);
        list->show(matched);
        list->Refresh();
        testsupport::pump();
        frame->Update();
        const double t = since(start);
        state.SetIterationTime(t);
        keystrokePeerMean.add(t);
        longer = !longer;
    }
    state.counters["rows"] = static_cast<double>(matched.size());
    frame->Destroy();
    testsupport::pump();
}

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

// Paging, the same for the list and its peer: a key as the toolkit delivers
// it (key down, then the character unless the key down was consumed), the
// window painted, then every event it caused handled, as the main loop does
// before the next key.
void typeKey(wxWindow* window, int key)
{
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.SetEventObject(window);
    down.m_keyCode = key;
    if (!window->GetEventHandler()->ProcessEvent(down)) {
        wxKeyEvent typed(wxEVT_CHAR);
        typed.SetEventObject(window);
        typed.m_keyCode = key;
        window->GetEventHandler()->ProcessEvent(typed);
    }
    wxKeyEvent up(wxEVT_KEY_UP);
    up.SetEventObject(window);
    up.m_keyCode = key;
    window->GetEventHandler()->ProcessEvent(up);
}

// One Page Down on `keys`, `painted` painted, the events it caused handled:
// its time in milliseconds.
double pageStep(wxWindow* keys, wxWindow* painted)
{
    const auto start = std::chrono::steady_clock::now();
    typeKey(keys, WXK_PAGEDOWN);
    painted->Update();
    testsupport::pump();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double heapMb() { return static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0); }

// The resident pages not backed by a file, and the heap in use (its chunks
// and the blocks it mapped), in bytes.
double anonymousBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0, shared = 0;
    statm >> pages >> resident >> shared;
    return static_cast<double>(resident - shared) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

double heapBytes()
{
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// What a shown list holds: the memory it added, each figure per row. Freed
// memory goes back first, so that what is used again is counted again.
struct memoryfig_t {
    double anonymous = 0, heap = 0, rows = 0;
    void start()
    {
        ::malloc_trim(0);
        anonymous = anonymousBytes();
        heap = heapBytes();
    }
    void stop(std::size_t count, benchmark::State& state)
    {
        rows = static_cast<double>(count);
        anonymous = (anonymousBytes() - anonymous) / std::max(1.0, rows);
        heap = (heapBytes() - heap) / std::max(1.0, rows);
        state.counters["rows"] = rows;
        state.counters["resident_bytes_per_row"] = anonymous;
        state.counters["heap_bytes_per_row"] = heap;
    }
};
memoryfig_t listMemory, peerMemory;

double meanMs(const std::vector<double>& v)
{
    double sum = 0;
    for (const double ms : v)
        sum += ms;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double medianMs(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

wxFrame* frameAt(int x, const char* title)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(x, 0), wxSize(620, 1000));
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    return frame;
}

// Page Down from the first to the last of the big notebook's rows, three times, each
// pass from a list rebuilt afresh (its rows' controls all gone). The peer,
// a virtual list of the toolkit's own with the same titles in the same
// order, in a frame of the same size beside it, takes one step after each
// of the list's, from its top again whenever it reaches its end, so that
// both meet the same load of the machine.
// - first_ms, last_ms: the median step over the first and over the last 50
//   steps of the passes; last/first their ratio (the goal: within 1.2);
// - rss_growth_mb, heap_growth_mb: the most that the resident memory and the
//   allocated heap grew over a pass, from the fresh list to its last row
//   (the goal: within 10 MB);
// - step_ms, peer_ms: the mean steps; step/peer their ratio (within 2);
// - windows_max: the most child windows the list held.
void BM_PageDown(benchmark::State& state)
{
    if (bigCount > 10000) {
        state.SkipWithError("paged only up to 10,000 rows");
        return;
    }
    setup_t& s = setup();
    s.frame->Hide();
    wxFrame* mine = frameAt(0, "list");
    auto* holder = new gui::contentlistholder_t(mine, 300);
    mine->GetSizer()->Add(holder, 1, wxEXPAND);
    mine->Show();
    mine->Layout();
    testsupport::pump();
    gui::contentlistwindow_t* list = holder->list();
    holder->setNotebook(zuzedozav::uuid_t(bigNotebook), static_cast<zuzedozav::type::type_t>(-1));
    list->setSorting(gui::sortby::title);
    testsupport::pump();

    std::vector<wxString> titles;
    for (const auto& row : list->items())
        titles.push_back(wxString::FromUTF8(row.summary.title.string()));
    wxFrame* theirs = frameAt(640, "peer");
    auto* peer = new titlelist_t(theirs, titles);
    theirs->GetSizer()->Add(peer, 1, wxEXPAND);
    theirs->Show();
    theirs->Layout();
    testsupport::pump();
    // The generic list takes its keys and draws its rows in its inner
    // window, the tallest of its children (the other is the header).
    wxWindow* peerKeys = peer;
    for (wxWindow* child : peer->GetChildren())
        if (peerKeys == peer || child->GetSize().y > peerKeys->GetSize().y)
            peerKeys = child;
    const long peerLast = peer->GetItemCount() - 1;
    auto peerHome = [&] {
        peer->SetItemState(0, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
        peer->EnsureVisible(0);
        peerKeys->Update();
        testsupport::pump();
    };
    peerHome();

    std::vector<double> steps, peerSteps, first, last;
    double rssGrowth = 0, heapGrowth = 0;
    std::size_t windows = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 3; ++pass) {
            list->collectData(false);
            list->SetFocus();
            list->Update();
            testsupport::pump();
            const int end = static_cast<int>(list->visibleRows().size()) - 1;
            const double rss = residentMb(), heap = heapMb();
            std::vector<double> these;
            while (list->focusIndex() != end && these.size() < 20000) {
                these.push_back(pageStep(list, list));
                windows = std::max(windows, list->GetChildren().size());
                if (peer->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED) == peerLast)
                    peerHome();
                peerSteps.push_back(pageStep(peerKeys, peerKeys));
            }
            testsupport::pump();
            rssGrowth = std::max(rssGrowth, residentMb() - rss);
            heapGrowth = std::max(heapGrowth, heapMb() - heap);
            const auto n = static_cast<long>(std::min<std::size_t>(50, these.size() / 2));
            first.insert(first.end(), these.begin(), these.begin() + n);
            last.insert(last.end(), these.end() - n, these.end());
            steps.insert(steps.end(), these.begin(), these.end());
        }
        state.SetIterationTime(meanMs(steps) / 1000.0);
    }
    state.counters["steps"] = static_cast<double>(steps.size());
    state.counters["first_ms"] = medianMs(first);
    state.counters["last_ms"] = medianMs(last);
    state.counters["last/first"] = medianMs(first) > 0 ? medianMs(last) / medianMs(first) : 0;
    state.counters["rss_growth_mb"] = rssGrowth;
    state.counters["heap_growth_mb"] = heapGrowth;
    state.counters["step_ms"] = meanMs(steps);
    state.counters["peer_ms"] = meanMs(peerSteps);
    state.counters["step/peer"] = meanMs(peerSteps) > 0 ? meanMs(steps) / meanMs(peerSteps) : 0;
    state.counters["windows_max"] = static_cast<double>(windows);
    theirs->Destroy();
    mine->Destroy();
    s.frame->Show();
    testsupport::pump();
}

// The big notebook shown in a new list, in a frame of the bench's list's
// size, from before its notebook is set to its painted rows.
void BM_ListMemory(benchmark::State& state)
{
    setup_t& s = setup();
    s.show(bigNotebook);
    s.frame->Hide();
    for (auto _ : state) {
        wxFrame* frame = peerFrame(s.list(), 0);
        auto* holder = new gui::contentlistholder_t(frame, 300);
        frame->GetSizer()->Add(holder, 1, wxEXPAND);
        frame->Show();
        frame->Layout();
        testsupport::pump();
        listMemory.start();
        holder->setNotebook(zuzedozav::uuid_t(bigNotebook), static_cast<zuzedozav::type::type_t>(-1));
        testsupport::pump();
        frame->Update();
        testsupport::pump();
        listMemory.stop(holder->list()->items().size(), state);
        state.SetIterationTime(1);
        frame->Destroy();
        testsupport::pump();
    }
    s.frame->Show();
    testsupport::pump();
}

// Its peer: the titles read through sqlite3 and decoded from the stored
// summaries, sorted, held by a virtual wxListCtrl and painted, in a frame of
// the same size; its connection has read them once before, as the list's
// has.
void BM_PeerListMemory(benchmark::State& state)
{
    setup_t& s = setup();
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(s.storage().c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the profile's database");
        sqlite3_close(c);
        return;
    }
    const std::string sql = "SELECT b.quick FROM blocks b JOIN \"notebook-" + bigNotebook + "\" n ON n.uuid = b.uuid";
    const auto read = [&] {
        std::vector<std::string> titles;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string problem;
            const velmora::json_t quick = localdb::detail::decode(
                sqlite3_column_blob(st, 0), static_cast<unsigned long>(sqlite3_column_bytes(st, 0)), problem);
            titles.push_back(quick[zuzedozav::q::title].asString().string());
        }
        sqlite3_finalize(st);
        std::sort(titles.begin(), titles.end());
        return titles;
    };
    read();
    s.frame->Hide();
    for (auto _ : state) {
        wxFrame* frame = peerFrame(s.list(), 0);
        frame->Show();
        frame->Layout();
        testsupport::pump();
        peerMemory.start();
        std::vector<wxString> shown;
        {
            const std::vector<std::string> titles = read();
            shown.reserve(titles.size());
            for (const std::string& t : titles)
                shown.push_back(wxString::FromUTF8(t));
        }
        auto* list = new titlelist_t(frame, std::move(shown));
        frame->GetSizer()->Add(list, 1, wxEXPAND);
        frame->Layout();
        testsupport::pump();
        frame->Update();
        testsupport::pump();
        peerMemory.stop(static_cast<std::size_t>(list->GetItemCount()), state);
        state.SetIterationTime(1);
        frame->Destroy();
        testsupport::pump();
    }
    sqlite3_close(c);
    s.frame->Show();
    testsupport::pump();
}

// The limit: one frame at 60 Hz.
void BM_Frame(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(1.0 / 60.0);
}



void ratio(const char* what, const mean_t& ours, const char* peer, const mean_t& theirs)
{
    if (ours.count > 0 && theirs.count > 0)
        std::cout << what << ", " << bigCount << " items: " << ours.ms() << " ms; " << peer << ": " << theirs.ms()
                  << " ms; time ratio (brindle ms / peer ms; < 1: brindle faster): " << ours.ms() / theirs.ms() << "\n";
}

}  // namespace

BENCHMARK(BM_SelectSummaries)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CollectData)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PeerSelectSortAndVirtualList)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QuickSearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PeerFilterVirtualList)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ListMemory)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PeerListMemory)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScrollStep1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PageDown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // A size first, if given; the rest is the benchmark library's.
    if (argc > 1 && argv[1][0] != '-') {
        bigCount = benchsize::itemCount(argv[1]);
        if (bigCount <= 0) {
            std::cerr << "usage: contentlist_bench [size] [benchmark options]: a size of the big notebook such as 1k, "
                         "10k, 100k or 2500"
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
    ratio("collectData to its paint", collectMean, "sqlite3 SELECT, titles sorted, virtual wxListCtrl painted",
          collectPeerMean);
    ratio("quick-search keystroke to its paint", keystrokeMean, "virtual wxListCtrl filtered and painted",
          keystrokePeerMean);
    if (listMemory.rows > 0 && peerMemory.rows > 0)
        std::cout << "memory of the shown list, " << bigCount << " items: " << listMemory.anonymous
                  << " bytes a row resident (heap " << listMemory.heap
                  << "); virtual wxListCtrl holding the titles: " << peerMemory.anonymous << " (heap "
                  << peerMemory.heap << "); size ratio (brindle / peer; < 1: brindle smaller): "
                  << listMemory.anonymous / std::max(1.0, peerMemory.anonymous) << "\n";
    benchmark::Shutdown();
    setupHolder().reset();
    return 0;
}
