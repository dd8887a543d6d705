/*
 * Measures the wall time from the call that creates a window to that window's first idle event. A
 * profile_t comes first, since it starts the toolkit and fills the program-wide objects. After
 * that timedOpen calls the opener, untilIdle drives the event queue by hand in place of a main
 * loop, and closeAll empties the window list before the next round. run puts the benchmark library
 * around this and closes the windows before the caller's teardown.
 */
#include "windowbench.h"

#include <unistd.h>

#include <chrono>
#include <vector>

#include <boost/make_shared.hpp>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "globals.h"
#include "guisupport.h"
#include "localdb.h"
#include "utility/zipresource.h"
#include "zuzedozav/block.h"

namespace windowbench {

profile_t::profile_t(std::string const& name) {
    testsupport::startGui();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    // The process id keeps two simultaneous runs apart: name "items" in process 4711 gives the
    // folder items_4711.
    mFolder = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(mFolder);
    paths::userdata = (mFolder / "profile").string();
    db.reset(new localdb::database_t());
    db->user.shard(velmora::u8string("ab"));
    zuzedozav::type::_init();
    typeinfo = zuzedozav::type::singleton();
    zuzedozav::type::setPictureSources(
        boost::make_shared<zip::resource_t>(boost::filesystem::path(BRINDLE_SOURCE_DIR "/resources/icons.zip")), {});
}

profile_t::~profile_t() {
    // Takes down in reverse order of the constructor: picture sources, type catalogue, database,
    // and the folder last.
    zuzedozav::type::setPictureSources(nullptr, {});
    typeinfo.reset();
    db.reset();
    // With an error_code, remove_all reports a failed removal instead of throwing, and an
    // exception leaving a destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
}

void profile_t::store(zuzedozav::type::type_t code, std::string const& id, std::string const& name,
                      velmora::json_t const& properties) {
    velmora::json_t j(velmora::json::EmptyObject);
    j["uuid"] = "/UUID(" + id + ")/";
    j["type"] = zuzedozav::type_t(code).str();
    j["name"] = velmora::u8string(name);
    j["properties"] = properties;
    db->addOrUpdate(zuzedozav::block_t(j, false), zuzedozav::override::server);
}

void dispatchAll() {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessPendingEvents();
}

void untilIdle(wxWindow* window) {
    bool idle = false;
    window->Bind(wxEVT_IDLE, [&idle](wxIdleEvent& e) {
        idle = true;
        e.Skip();
    });
    // Only the idle handler ends this loop, so the window must be one that ProcessIdle reaches.
    while (!idle) {
        dispatchAll();
        wxTheApp->ProcessIdle();
    }
}

void closeAll() {
    // Iterates over a copy because destroying windows changes wxTopLevelWindows. Destroy() on a
    // top-level window defers the deletion, hence the pumping afterwards.
    for (wxWindow* w : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end())) w->Destroy();
    testsupport::pumpUntil([] { return wxTopLevelWindows.empty(); });
}

void timedOpen(benchmark::State& state, std::function<wxWindow*()> const& open) {
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        wxWindow* window = open();
        untilIdle(window);
        auto const end = std::chrono::steady_clock::now();
        // Counts only for benchmarks registered with UseManualTime().
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        closeAll();
    }
}

wxDialog* bareItemDialog(wxString const& name, bool warnings, std::function<wxWindow*(wxDialog*)> const& content) {
    // Without wxDIALOG_NO_PARENT, wxWidgets may give a dialog with a null parent the application's
    // main window as parent.
    auto* d = new wxDialog(nullptr, wxID_ANY, "Item Editor", wxDefaultPosition, wxSize(400, 300),
                           wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL |
                               wxDIALOG_NO_PARENT);
    auto* main = new wxBoxSizer(wxVERTICAL);
    d->SetSizer(main);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    main->Add(header, 0, wxGROW | wxALL, 5);
    header->Add(new wxStaticBitmap(d, wxID_STATIC, wxNullBitmap), 0, wxALL, 5);
    header->Add(new wxStaticText(d, wxID_STATIC, name), 1, wxALL, 5);
    header->Add(new wxBitmapButton(d, wxID_ANY, wxNullBitmap), 0, wxALL, 5);
    header->Add(new wxBitmapButton(d, wxID_ANY, wxNullBitmap), 0, wxALL, 5);
    if (content)
        main->Add(content(d), 1, wxGROW | wxALL, 5);
    else
        main->Add(new wxPanel(d, wxID_ANY, wxDefaultPosition, wxSize(400, 300)), 1, wxGROW);
    wxSizer* changed = nullptr;
    wxSizer* deleted = nullptr;
    if (warnings) {
        changed = new wxBoxSizer(wxVERTICAL);
        main->Add(changed, 0, wxGROW | wxALL, 5);
        changed->Add(new wxStaticText(d, wxID_STATIC, "WARNING: This item may have changed!"), 0, wxALL, 5);
        deleted = new wxBoxSizer(wxVERTICAL);
        main->Add(deleted, 0, wxALL, 5);
        deleted->Add(new wxStaticText(d, wxID_STATIC, "WARNING: This item has been deleted."), 0, wxALL, 5);
    }
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(d, wxID_OK, "&OK"));
    buttons->AddButton(new wxButton(d, wxID_CANCEL, "&Cancel"));
    buttons->Realize();
    main->Add(buttons, 0, wxGROW | wxALL, 5);
    if (warnings) {
        // Hidden before SetSizeHints, so the rows add nothing to the dialog's minimum size, which
        // is computed from the shown items.
        main->Show(changed, false);
        main->Show(deleted, false);
    }
    main->SetSizeHints(d);
    d->Show(true);
    return d;
}

int run(int argc, char** argv, std::function<void()> const& teardown) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv; anything left over ends the run with
    // status 1, before any benchmark and without calling teardown.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeAll();
    if (teardown) teardown();
    return 0;
}

}  // namespace windowbench
