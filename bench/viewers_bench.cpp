// The viewers: a 1 MB rich note through simplifyHtml and the HTML window's
// SetPage (parse and layout), against `xmllint --html` parsing and writing
// the same text from a file (libxml2-utils, a child process per run); and a
// checklist of 2,000 entries filled and resized in its viewer panel, against
// a bare wxScrolledWindow with 4,000 static texts in a two-column grid laid
// out and resized the same way. Needs a display (tools/brindle.sh bench
// runs xvfb-run).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/notehtml.h"
#include "dialogs/viewchecklist.h"
#include "dialogs/viewhtml.h"
#include "globals.h"
#include "gui/wxstring.h"
#include "guisupport.h"
#include "spawn.h"
#include "utility/zipresource.h"
#include "zuzedozav/type.h"

namespace {

// About 1 MB of note HTML: paragraphs, some centred, with styles and links.
std::string _note() {
    std::string html;
    // The size is checked before a paragraph is added, so the note ends at or just past 1,048,576
    // bytes and always on a closed tag.
    for (int i = 0; html.size() < (1u << 20); ++i) {
        html += i % 4 == 0 ? "<p style=\"text-align: center;\">" : "<p>";
        html += "Paragraph " + std::to_string(i) +
                ": <b>bold words</b>, <i>italic ones</i>, a <a href=\"https://example.org/p?id=" + std::to_string(i) +
                "\">link</a> &amp; caf&eacute; &#8594; text that runs on for a while to fill the line.</p>";
        // Paragraphs 9, 19, 29 and so on are followed by a right-aligned line, while 0, 4, 8 and
        // so on are centred, so the alignment keeps changing through the note.
        if (i % 10 == 9) html += "<div style=\"text-align: right;\">Signed</div>";
    }
    return html;
}

// A shown frame with an empty vertical sizer, to which each benchmark adds its own control. The
// control becomes the frame's child and is deleted with it, so the benchmarks never delete one
// themselves.
struct window_t {
    window_t() {
        testsupport::startGui();
        // Several benchmarks in one process make a window_t; the test for the PNG handler keeps
        // the image handlers from being added again.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        frame = new wxFrame(nullptr, wxID_ANY, "viewer", wxDefaultPosition, wxSize(640, 600));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        frame->Show();
        testsupport::pump();
    }
    // Destroy() on a top-level window only queues the deletion, so the events are pumped
    // afterwards to let it happen before the next benchmark opens its frame.
    ~window_t() {
        frame->Destroy();
        testsupport::pump();
    }
    wxFrame* frame;
};

void BM_viewnote_simplify_setpage_1MB(benchmark::State& state) {
    std::string const note = _note();
    window_t w;
    auto* html = new viewhtml_t(w.frame, wxID_ANY, wxDefaultPosition, wxSize(600, 560), wxHW_SCROLLBAR_AUTO);
    w.frame->GetSizer()->Add(html, 1, wxEXPAND);
    // Gives the control its real width before the first page, because the HTML window breaks its
    // lines to the client width.
    w.frame->Layout();
    for (auto _ : state) {
        // Simplifying and the conversion to a wx string are timed together with parsing and
        // layout.
        html->SetPage(gui::wx(simplifyHtml(note)));
        benchmark::DoNotOptimize(html->GetInternalRepresentation());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * note.size()));
}
BENCHMARK(BM_viewnote_simplify_setpage_1MB)->Unit(benchmark::kMillisecond);

void BM_xmllint_html_1MB(benchmark::State& state) {
    std::string const note = _note();
    std::filesystem::path const file =
        std::filesystem::temp_directory_path() / ("viewers_bench_" + std::to_string(::getpid()) + ".html");
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // child opens it.
    std::ofstream(file, std::ios::binary) << note;
    std::size_t written = 0;
    for (auto _ : state) {
        std::string out;
        // Only a negative result counts as failure. A positive exit status passes, as xmllint can
        // report errors in the markup and still write the recovered document.
        if (bench::run({"xmllint", "--html", "--nowarning", "--recover", file.string()}, &out) < 0) {
            state.SkipWithError("xmllint did not run");
            break;
        }
        written = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    std::filesystem::remove(file);
    // Reports the size of the last output, which shows that a document was written; it stays 0 if
    // the first run fails.
    state.counters["written"] = static_cast<double>(written);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * note.size()));
}
BENCHMARK(BM_xmllint_html_1MB)->Unit(benchmark::kMillisecond);

// Sets up the process-wide type catalogue and its picture archive for as long as the object lives.
// _init() has to come before singleton(), whose result goes into the global typeinfo; the
// destructor clears the pictures and then that global.
struct catalogue_t {
    catalogue_t() {
        zuzedozav::type::_init();
        typeinfo = zuzedozav::type::singleton();
        zuzedozav::type::setPictureSources(
            boost::make_shared<zip::resource_t>(boost::filesystem::path(BRINDLE_SOURCE_DIR "/resources/icons.zip")),
            {});
    }
    ~catalogue_t() {
        zuzedozav::type::setPictureSources(nullptr, {});
        typeinfo.reset();
    }
};

// Fill, then one narrower and one wider size, as the viewer opens and is
// resized.
void BM_viewchecklist_fill_resize_2000(benchmark::State& state) {
    window_t w;
    catalogue_t c;
    zuzedozav::typedata::checklist_t::data_t record;
    // The flag is true for every third entry, 667 of the 2,000, the same pattern as the "x" texts
    // in the plain window below.
    for (int i = 0; i < 2000; ++i)
        record.items.emplace_back(zuzedozav::uuid_t(), velmora::u8string("Entry " + std::to_string(i) +
                                                                          " with a few words to wrap"),
                                  i % 3 == 0);
    auto* panel = new viewchecklist_t(w.frame, 10051, "Checklist Viewer", wxDefaultPosition, wxDefaultSize, 0);
    w.frame->GetSizer()->Add(panel, 1, wxEXPAND);
    int width = 400;
    for (auto _ : state) {
        panel->fill(zuzedozav::uuid_t(), record, nullptr);
        w.frame->SetSize(wxSize(width, 600));
        w.frame->SetSize(wxSize(width + 200, 600));
        // Widths run 400, 600, then 420, 620, then 400 again, so no iteration reuses a width from
        // the one before it.
        width = width == 400 ? 420 : 400;
        // Pumped inside the loop so that the events the resizing queued are paid for in the same
        // iteration.
        testsupport::pump();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2000));
}
BENCHMARK(BM_viewchecklist_fill_resize_2000)->Unit(benchmark::kMillisecond);

void BM_scrolledwindow_4000_texts(benchmark::State& state) {
    window_t w;
    auto* scroller = new wxScrolledWindow(w.frame, wxID_ANY, wxDefaultPosition, wxSize(400, 200), wxVSCROLL);
    // Scrolls in steps of 10 pixels down. The extents start at zero; FitInside() sets the real
    // ones once the grid is filled.
    scroller->SetScrollbars(1, 10, 0, 0, 0, 0, true);
    // Zero rows lets the grid grow as needed in two columns; the second, made growable, takes the
    // spare width.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    grid->AddGrowableCol(1, 0);
    scroller->SetSizer(grid);
    w.frame->GetSizer()->Add(scroller, 1, wxEXPAND);
    int width = 400;
    for (auto _ : state) {
        // Passing true deletes the static texts too; otherwise each iteration would leave 4,000
        // more children in the scroller.
        grid->Clear(true);
        for (int i = 0; i < 2000; ++i) {
            grid->Add(new wxStaticText(scroller, wxID_ANY, i % 3 == 0 ? "x" : "o"), 0, wxALL, 5);
            grid->Add(new wxStaticText(scroller, wxID_ANY,
                                       "Entry " + std::to_string(i) + " with a few words to wrap"),
                      1, wxALL, 5);
        }
        grid->Layout();
        scroller->FitInside();
        w.frame->SetSize(wxSize(width, 600));
        w.frame->SetSize(wxSize(width + 200, 600));
        width = width == 400 ? 420 : 400;
        testsupport::pump();
    }
    // Counts entries, not texts, so the rate compares directly with the checklist's.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2000));
}
BENCHMARK(BM_scrolledwindow_4000_texts)->Unit(benchmark::kMillisecond);

}  // namespace
