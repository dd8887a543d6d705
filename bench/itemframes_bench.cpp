// Opening an item's windows: a type object's edit() and view() until the new
// frame's first idle event, against a bare wxDialog with the same sizer
// layout (icon, title, two picture buttons, a content panel, two hidden
// warning rows, OK and Cancel) made, shown and idle, in the same run: the
// toolkit's own cost of such a window is the limit. The item is a stored note
// in a real storage.sqlite; its size is remembered, as after a first use.
// Closing each window is not timed. The row panels: view() of a person with
// 500 contact entries and of a movie with 1,000 cast entries, against a bare
// wxDialog holding as many rows of static texts in a two-column grid. Needs a display (tools/brindle.sh bench
// runs xvfb-run).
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
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "dialogs/editframe.h"
#include "dialogs/viewframe.h"
#include "globals.h"
#include "windowbench.h"
#include "localdb.h"
#include "utility/zipresource.h"
#include "velmora/folders.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/contacts.h"
#include "zuzedozav/typedata/titles.h"

namespace {

std::string const noteId = "ab300000-0000-4000-8000-000000000500";
std::string const personId = "ab300000-0000-4000-8000-000000000501";
std::string const movieId = "ab300000-0000-4000-8000-000000000502";

// The profile, made once for the run.
struct setup_t {
    setup_t() {
        velmora::json_t note(velmora::json::EmptyObject);
        note["text"] = "milk";
        note["rich"] = false;
        note["flagged"] = false;
        profile.store(zuzedozav::type::note, noteId, "Groceries", note);
        profile.store(zuzedozav::type::cntc, personId, "Many contacts", velmora::json_t(velmora::json::EmptyObject));
        profile.store(zuzedozav::type::movi, movieId, "Large cast", velmora::json_t(velmora::json::EmptyObject));
        person = zuzedozav::typedata::load(zuzedozav::uuid_t("/UUID(" + personId + ")/"));
        auto& p = dynamic_cast<zuzedozav::typedata::person_t::data_t&>(person->_data());
        for (int i = 0; i < 500; ++i) {
            zuzedozav::typedata::parts::contactinfo_t::item_t e;
            e.kind = zuzedozav::type::fone;
            e.label = velmora::u8string("Phone " + std::to_string(i));
            e.value = velmora::u8string("555 01" + std::to_string(i));
            p.items.push_back(e);
        }
        movie = zuzedozav::typedata::load(zuzedozav::uuid_t("/UUID(" + movieId + ")/"));
        auto& m = dynamic_cast<zuzedozav::typedata::movie_t::data_t&>(movie->_data());
        for (int i = 0; i < 1000; ++i) m.cast.emplace_back(velmora::u8string("Actor " + std::to_string(i)));
    }
    ~setup_t() {
        person.reset();
        movie.reset();
    }
    windowbench::profile_t profile{"itemframes_bench"};
    zuzedozav::typedata::object_t person, movie;
};

// Torn down by main, while the toolkit still runs.
std::unique_ptr<setup_t>& setupHolder() {
    static std::unique_ptr<setup_t> s;
    return s;
}

setup_t& setup() {
    if (!setupHolder()) setupHolder() = std::make_unique<setup_t>();
    return *setupHolder();
}

void timed(benchmark::State& state, std::function<wxWindow*()> const& open) {
    setup();
    windowbench::timedOpen(state, open);
}

void BM_Edit(benchmark::State& state) {
    timed(state, [] {
        return zuzedozav::typedata::load(zuzedozav::uuid_t("/UUID(" + noteId + ")/"))->edit(wxDefaultPosition,
                                                                                              nullptr);
    });
}

void BM_View(benchmark::State& state) {
    timed(state, [] {
        return zuzedozav::typedata::load(zuzedozav::uuid_t("/UUID(" + noteId + ")/"))->view(wxDefaultPosition,
                                                                                              nullptr);
    });
}

// The peer: the same sizer tree in a plain dialog, shown.
void BM_BareDialog(benchmark::State& state) {
    timed(state, [] { return windowbench::bareItemDialog("Groceries"); });
}

void BM_ViewPerson500(benchmark::State& state) {
    timed(state, [] { return setup().person->view(wxDefaultPosition, nullptr); });
}

void BM_ViewMovie1000(benchmark::State& state) {
    timed(state, [] { return setup().movie->view(wxDefaultPosition, nullptr); });
}

// The peer of the row panels: a plain dialog with the rows' static texts.
void BM_BareRows(benchmark::State& state) {
    long const count = state.range(0);
    timed(state, [count] {
        auto* d = new wxDialog(nullptr, wxID_ANY, "Item Viewer", wxDefaultPosition, wxSize(400, 300),
                               wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL |
                                   wxDIALOG_NO_PARENT);
        auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
        grid->AddGrowableCol(1);
        d->SetSizer(grid);
        for (long i = 0; i < count; ++i) {
            auto* label = new wxStaticText(d, wxID_ANY, "Phone " + std::to_string(i), wxDefaultPosition,
                                           wxDefaultSize, wxALIGN_RIGHT);
            label->Wrap(300);
            auto* value = new wxStaticText(d, wxID_ANY, "555 01" + std::to_string(i));
            value->Wrap(300);
            grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, 6);
            grid->Add(value, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
        }
        grid->SetSizeHints(d);
        d->Show(true);
        return d;
    });
}

}  // namespace

BENCHMARK(BM_BareRows)->Arg(500)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ViewPerson500)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ViewMovie1000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Edit)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_View)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    return windowbench::run(argc, argv, [] { setupHolder().reset(); });
}
