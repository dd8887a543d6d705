// Opening a checklist of 1,000 entries: the type object's edit() until the
// new editor's first idle event, against two peers in the same run: a bare
// wxDialog with the editor frame's sizer layout (the toolkit's own cost of
// such a window, the limit), and the same dialog whose content is a scrolled
// list that makes all 1,000 rows' 5,000 windows (row panel, check box, text,
// picture button, picture) at once, as a panel without deferred rows would.
// The item is stored in a real storage.sqlite. Closing is not timed. Needs a
// display (tools/brindle.sh bench runs xvfb-run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editframe.h"
#include "globals.h"
#include "guisupport.h"
#include "localdb.h"
#include "pictures/typeicons.h"
#include "utility/zipresource.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"
#include "zuzedozav/typedata/basetype.h"

namespace {

using namespace zuzedozav;

// The stored item and BM_EditChecklist1000 both build their identifier from this, wrapped as
// /UUID(...)/, so the benchmark opens the very list that setup_t wrote.
char const* const listId = "ab480000-0000-4000-8000-000000000001";
// Shared by the stored list and BM_AllRowsAtOnce, so both show the same number of rows.
constexpr int entries = 1000;

// One profile in a temporary folder, shared by the whole run. The user data path is set before the
// database object is made, and the type table and picture sources are in place before the list is
// stored.
struct setup_t {
    setup_t() {
        testsupport::startGui();
        // Handlers are added only when the PNG one is missing, so a toolkit that already has them
        // does not get a second set.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        // The process id in the name keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("checklist_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        paths::userdata = (folder / "profile").string();
        db.reset(new localdb::database_t());
        db->user.shard(velmora::u8string("ab"));
        type::_init();
        typeinfo = type::singleton();
        type::setPictureSources(
            boost::make_shared<zip::resource_t>(boost::filesystem::path(BRINDLE_SOURCE_DIR "/resources/icons.zip")),
            {});
        velmora::json_t list(velmora::json::EmptyArray);
        for (int i = 0; i < entries; ++i) {
            char id[64];
            // The last group is a fixed 1 and eleven digits: entry 7 ends in 100000000007. Without
            // the leading 1, entry 1 would end in 000000000001 and carry the identifier of the
            // list itself.
            std::snprintf(id, sizeof id, "/UUID(ab480000-0000-4000-8000-1%011d)/", i);
            velmora::json_t e(velmora::json::EmptyObject);
            e["uuid"] = std::string(id);
            e["type"] = "/Type(CheckListItem)/";
            e["name"] = "entry " + std::to_string(i);
            velmora::json_t p(velmora::json::EmptyObject);
            // Entries 0, 3, 6 up to 999 are complete, 334 in all; the others have no such property
            // rather than a false one.
            if (i % 3 == 0) p["complete"] = velmora::json::True;
            e["properties"] = p;
            list.push_back(e);
        }
        velmora::json_t j(velmora::json::EmptyObject);
        j["uuid"] = std::string("/UUID(") + listId + ")/";
        j["type"] = zuzedozav::type_t(type::clst).str();
        j["name"] = "Long list";
        velmora::json_t props(velmora::json::EmptyObject);
        props["items"] = list;
        j["properties"] = props;
        db->addOrUpdate(zuzedozav::block_t(j, false), zuzedozav::override::server);
    }
    // Undoes the constructor: the pictures, the type table and the database object are released
    // before the folder with their files is removed.
    ~setup_t() {
        type::setPictureSources(nullptr, {});
        typeinfo.reset();
        db.reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

// Torn down by main, while the toolkit still runs.
std::unique_ptr<setup_t>& setupHolder() {
    static std::unique_ptr<setup_t> s;
    return s;
}

void setup() {
    // Only the first call builds the profile; later benchmarks reuse it.
    if (!setupHolder()) setupHolder() = std::make_unique<setup_t>();
}

// Dispatches until `window` had its first idle event.
void untilIdle(wxWindow* window) {
    bool idle = false;
    window->Bind(wxEVT_IDLE, [&idle](wxIdleEvent& e) {
        idle = true;
        e.Skip();
    });
    // Native events are drained first, then posted ones, and only then is idle processing run, so
    // the idle event comes after the work already queued. There is no time limit: the loop ends
    // only when the window receives that event.
    while (!idle) {
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

void closeAll() {
    // The loop walks a copy, because windows leave wxTopLevelWindows as they are destroyed.
    for (wxWindow* w : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end())) w->Destroy();
    // Destroy() on a top-level window only schedules its deletion, so events are pumped until the
    // list is empty; otherwise leftovers would be handled within the next iteration's timing.
    testsupport::pumpUntil([] { return wxTopLevelWindows.empty(); });
}

// `open` must return a new, shown window. The profile is built before the loop and the end time is
// taken before closeAll(), so neither counts. The result goes through SetIterationTime, which
// needs UseManualTime() at registration.
void timed(benchmark::State& state, std::function<wxWindow*()> const& open) {
    setup();
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        wxWindow* window = open();
        untilIdle(window);
        auto const end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        closeAll();
    }
}

void BM_EditChecklist1000(benchmark::State& state) {
    timed(state, [] {
        // load() runs inside the timed call, so getting the item is part of the figure along with
        // edit().
        return zuzedozav::typedata::load(zuzedozav::uuid_t(std::string("/UUID(") + listId + ")/"))
            ->edit(wxDefaultPosition, nullptr);
    });
}

// The editor frame's sizer tree in a plain dialog around `content`, shown.
wxDialog* bareDialog(std::function<wxWindow*(wxWindow*)> const& content) {
    auto* d = new wxDialog(nullptr, wxID_ANY, "Item Editor", wxDefaultPosition, wxSize(400, 300),
                           wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL |
                               wxDIALOG_NO_PARENT);
    auto* main = new wxBoxSizer(wxVERTICAL);
    d->SetSizer(main);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    main->Add(header, 0, wxGROW | wxALL, 5);
    header->Add(new wxStaticBitmap(d, wxID_STATIC, wxNullBitmap), 0, wxALL, 5);
    header->Add(new wxStaticText(d, wxID_STATIC, "Long list"), 1, wxALL, 5);
    header->Add(new wxBitmapButton(d, wxID_ANY, wxNullBitmap), 0, wxALL, 5);
    header->Add(new wxBitmapButton(d, wxID_ANY, wxNullBitmap), 0, wxALL, 5);
    // `content` must create its window as a child of the dialog it is given; proportion 1 hands it
    // all the spare height.
    main->Add(content(d), 1, wxGROW);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(d, wxID_OK, "&OK"));
    buttons->AddButton(new wxButton(d, wxID_CANCEL, "&Cancel"));
    buttons->Realize();
    main->Add(buttons, 0, wxGROW | wxALL, 5);
    // This fits the dialog to its sizer's minimum, so it comes after every part is added. The size
    // passed to the constructor does not last; the content's own size decides.
    main->SetSizeHints(d);
    d->Show(true);
    return d;
}

void BM_BareDialog(benchmark::State& state) {
    timed(state, [] {
        return bareDialog([](wxWindow* d) { return new wxPanel(d, wxID_ANY, wxDefaultPosition, wxSize(400, 300)); });
    });
}

// Every row's windows made at once, placed at their slots.
void BM_AllRowsAtOnce(benchmark::State& state) {
    timed(state, [] {
        return bareDialog([](wxWindow* d) {
            auto* list = new wxScrolledWindow(d, wxID_ANY, wxDefaultPosition, wxSize(400, 200),
                                              wxVSCROLL | wxSUNKEN_BORDER | wxALWAYS_SHOW_SB);
            list->SetScrollRate(1, 1);
            // Both pictures are fetched once per dialog and shared by its rows, but still within
            // the timed span.
            wxBitmap const trash = pictures::typeIcon(type::gui_trashcan, 16, icontype::grey);
            wxBitmap const grip = pictures::typeIcon(type::gui_grip, 26, icontype::grey);
            int const pitch = 36;
            // Positions are computed, with no sizer: row 2 starts at 72 and row 999 at 35964,
            // which ends at the virtual height of 36000 set below.
            for (int i = 0; i < entries; ++i) {
                auto* row = new wxPanel(list, wxID_ANY, wxPoint(0, i * pitch), wxSize(380, pitch),
                                        wxNO_BORDER | wxTAB_TRAVERSAL);
                auto* check = new wxCheckBox(row, wxID_ANY, wxString(), wxPoint(5, 8));
                // The same every-third pattern as in the stored list.
                check->SetValue(i % 3 == 0);
                new wxTextCtrl(row, wxID_ANY, "entry " + std::to_string(i), wxPoint(30, 5), wxSize(270, 26),
                               wxWANTS_CHARS);
                new wxBitmapButton(row, wxID_ANY, trash, wxPoint(305, 5), wxDefaultSize, 0);
                new wxStaticBitmap(row, wxID_ANY, grip, wxPoint(345, 5));
            }
            list->SetVirtualSize(380, entries * pitch);
            return list;
        });
    });
}

}  // namespace

BENCHMARK(BM_BareDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EditChecklist1000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
// A fixed count bounds the run, where the other two repeat until their measured time reaches a
// second.
BENCHMARK(BM_AllRowsAtOnce)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Windows go first, while the database and type table that editors were opened from still
    // exist.
    closeAll();
    setupHolder().reset();
    return 0;
}
