// The attachments editor with 200 attachments: fill() until the dialog's
// first idle event, and one edit's rebuild (refill: every row made anew),
// against a bare wxDialog building 200 panels of four plain controls (three
// bitmap buttons and a text) in a scrolled list, shown until idle, in the same
// run: the toolkit's own cost of such rows is the limit. The parent is a
// stored note in a real storage.sqlite. Needs a display (tools/brindle.sh
// bench runs xvfb-run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include <boost/make_shared.hpp>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/editattachments.h"
#include "globals.h"
#include "localdb.h"
#include "pictures/typeicons.h"
#include "utility/zipresource.h"
#include "windowbench.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"

namespace {

constexpr int cRows = 200;
long const cStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL | wxDIALOG_NO_PARENT;
std::string const parentId = "ab500000-0000-4000-8000-000000000900";

struct setup_t {
    setup_t() {
        velmora::json_t properties(velmora::json::EmptyObject);
        properties["text"] = "t";
        char const* kinds[] = {"Hyperlink", "Video", "Photo", "File"};
        velmora::json_t list(velmora::json::EmptyArray);
        for (int i = 0; i < cRows; ++i) {
            velmora::json_t a(velmora::json::EmptyObject);
            char id[64];
            std::snprintf(id, sizeof id, "/UUID(ab500000-0000-4000-8000-%012d)/", 1000 + i);
            a["uuid"] = id;
            a["type"] = std::string("/Type(") + kinds[i % 4] + ")/";
            a["properties"]["url"] = "https://example.org/" + std::to_string(i);
            a["properties"]["description"] = "Attachment " + std::to_string(i);
            a["properties"]["isAttachment"] = true;
            list.push_back(a);
        }
        properties["attachments"] = list;
        profile.store(zuzedozav::type::note, parentId, "Many attachments", properties);
    }
    windowbench::profile_t profile{"attachments_bench"};
};

std::unique_ptr<setup_t>& setupHolder() {
    static std::unique_ptr<setup_t> s;
    return s;
}

setup_t& setup() {
    if (!setupHolder()) setupHolder() = std::make_unique<setup_t>();
    return *setupHolder();
}

editattachments_t* filled() {
    auto* d = new editattachments_t(nullptr, 10061, "Edit Attachments", wxDefaultPosition, wxSize(400, 300), cStyle);
    d->fill(zuzedozav::block_t(zuzedozav::uuid_t("/UUID(" + parentId + ")/"), zuzedozav::override::local));
    d->Show(true);
    return d;
}

// fill() of the stored parent to the dialog's first idle event.
void BM_Fill200(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        windowbench::untilIdle(filled());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        windowbench::closeAll();
    }
}

// One edit's rebuild of every row, to the next idle event.
void BM_Refill200(benchmark::State& state) {
    setup();
    editattachments_t* d = filled();
    windowbench::untilIdle(d);
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        d->refill(100);
        windowbench::untilIdle(d);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    windowbench::closeAll();
}

// The peer: 200 panels of three bitmap buttons and a text in a scrolled
// list of a plain dialog, shown until idle.
void BM_BareDialog200(benchmark::State& state) {
    setup();
    wxBitmap const picture = pictures::typeIcon(zuzedozav::type::link, 16, zuzedozav::icontype::color);
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        auto* d = new wxDialog(nullptr, wxID_ANY, "Edit Attachments", wxDefaultPosition, wxSize(400, 300), cStyle);
        auto* main = new wxBoxSizer(wxVERTICAL);
        d->SetSizer(main);
        auto* list = new wxScrolledWindow(d, wxID_ANY, wxDefaultPosition, wxSize(400, 200));
        list->SetScrollRate(1, 10);
        main->Add(list, 1, wxEXPAND | wxALL, 5);
        auto* rows = new wxBoxSizer(wxVERTICAL);
        for (int i = 0; i < cRows; ++i) {
            auto* row = new wxPanel(list, wxID_ANY);
            auto* box = new wxBoxSizer(wxHORIZONTAL);
            box->Add(new wxBitmapButton(row, wxID_ANY, picture), 0, wxALIGN_CENTER_VERTICAL);
            box->Add(new wxStaticText(row, wxID_ANY, "Attachment " + std::to_string(i)), 1,
                     wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
            box->Add(new wxBitmapButton(row, wxID_ANY, picture), 0, wxALIGN_CENTER_VERTICAL);
            box->Add(new wxBitmapButton(row, wxID_ANY, picture), 0, wxALIGN_CENTER_VERTICAL);
            row->SetSizer(box);
            box->Fit(row);
            rows->Add(row, 0, wxEXPAND);
        }
        list->SetSizer(rows);
        list->FitInside();
        auto* buttons = new wxStdDialogButtonSizer;
        buttons->AddButton(new wxButton(d, wxID_OK, "&OK"));
        buttons->AddButton(new wxButton(d, wxID_CANCEL, "&Cancel"));
        buttons->Realize();
        main->Add(buttons, 0, wxEXPAND | wxALL, 5);
        main->SetSizeHints(d);
        d->Show(true);
        windowbench::untilIdle(d);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        windowbench::closeAll();
    }
}

}  // namespace

BENCHMARK(BM_BareDialog200)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Fill200)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Refill200)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    return windowbench::run(argc, argv, [] { setupHolder().reset(); });
}
