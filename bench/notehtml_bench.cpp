// Opening a note: reading a 200 KB note of 2,000 list items into a shown
// rich-text control and writing it back, against the toolkit's own HTML
// export of the same buffer (wxRichTextHTMLHandler into a string).
//
// BM_notehtml_fill_fetch is what the note editor does when it opens a note:
// fill, then fetch to keep the unchanged body. BM_notehtml_fetch is the
// writer alone on the filled buffer; BM_notehtml_fill_fetch_frozen both with
// the layout deferred by a frozen control. BM_richtext_html_export writes the same
// buffer with the toolkit's handler, the yardstick. BM_richtext_layout is the
// toolkit's layout of the filled buffer, which opening includes.
// BM_notehtml_fill_fetch_deep and _closings open the hostile notes (bold
// nested 20,000 deep, one list closed 5,000 times) the same way, beside the
// 200 KB note; BM_viewer_page_* give the viewer's page of the deep note and
// of the 200 KB note to a shown HTML window. Needs a display
// (tools/brindle.sh bench runs xvfb-run).
#include <benchmark/benchmark.h>

#include <string>

#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtexthtml.h>
#include <wx/sstream.h>

#include "deepnotes.h"
#include "dialogs/notehtml.h"
#include "dialogs/richtextctrl.h"
#include "guisupport.h"

namespace {

// About 200 KB: lists of 20 items with a heading paragraph before each, the
// items mixing styles, links, references and text outside ASCII.
std::string _note()
{
    static const char* items[] = {
        "Buy <b>fresh bread</b> and <i>green tea</i> at the market on the corner &amp; ask for the receipt",
        "Call <a href=\"https://example.org/contact?id=42\">the office</a> about the invoice for March &#2192; done",
        "Caf&eacute; meeting with Ren&eacute;e at ten, bring the <u>printed plans</u> and the spare keys",
        "Check the garden hose, the tap in the shed and the <b><i>water meter</i></b> reading for the bill",
        "R&eacute;sum&eacute; draft: sections on travel, languages (fran&ccedil;ais, espa&ntilde;ol) and &euro; budget",
    };
    std::string html;
    int item = 0;
    for (int list = 0; item < 2000; ++list) {
        html += list % 3 == 1 ? "<div style=\"text-align: center;\">Week " : "Week ";
        html += std::to_string(list + 1) + " of the project, what is left to do:<br>";
        if (list % 3 == 1)
            html += "</div>";
        html += list % 2 ? "<ol>" : "<ul>";
        for (int n = 0; n < 20 && item < 2000; ++n, ++item)
            html += std::string("<li>") + items[item % 5] + "</li>";
        html += list % 2 ? "</ol>" : "</ul>";
    }
    return html;
}

struct editor_t {
    editor_t()
    {
        testsupport::startGui();
        frame = new wxFrame(nullptr, wxID_ANY, "note", wxDefaultPosition, wxSize(640, 600));
        ctrl = new richtextctrl_t(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxRE_MULTILINE);
        frame->Show();
        testsupport::pump();
    }
    ~editor_t()
    {
        frame->Destroy();
        testsupport::pump();
    }
    wxFrame* frame;
    wxRichTextCtrl* ctrl;
};

void BM_notehtml_fill_fetch(benchmark::State& state)
{
    const std::string note = _note();
    editor_t editor;
    std::size_t written = 0;
    for (auto _ : state) {
        fill(editor.ctrl, note);
        const std::string html = fetch(editor.ctrl);
        written = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.SetLabel(std::to_string(note.size() / 1024) + " KB in, " + std::to_string(written / 1024) + " KB out, " +
                   std::to_string(editor.ctrl->GetBuffer().GetChildCount()) + " paragraphs");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(note.size()));
}

// The same with the control kept frozen by its owner, so that the toolkit
// defers laying the content out: what reading and writing cost themselves.
void _fillFetch(benchmark::State& state, const std::string& note)
{
    editor_t editor;
    for (auto _ : state) {
        fill(editor.ctrl, note);
        const std::string html = fetch(editor.ctrl);
        benchmark::DoNotOptimize(html.data());
    }
    state.SetLabel(std::to_string(note.size() / 1024) + " KB in, " +
                   std::to_string(editor.ctrl->GetBuffer().GetChildCount()) + " paragraphs");
}

void BM_notehtml_fill_fetch_deep(benchmark::State& state) { _fillFetch(state, deepnotes::nested("bold", "<b>", "</b>").html); }

void BM_notehtml_fill_fetch_closings(benchmark::State& state) { _fillFetch(state, deepnotes::closings().html); }

void _viewerPage(benchmark::State& state, const std::string& note)
{
    testsupport::startGui();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "note", wxDefaultPosition, wxSize(640, 600));
    auto* html = new wxHtmlWindow(frame, wxID_ANY);
    frame->Show();
    testsupport::pump();
    for (auto _ : state) {
        html->SetPage(wxString::FromUTF8(simplifyHtml(note)));
        html->Update();
    }
    frame->Destroy();
    testsupport::pump();
}

void BM_viewer_page_200K(benchmark::State& state) { _viewerPage(state, _note()); }

void BM_viewer_page_deep(benchmark::State& state) { _viewerPage(state, deepnotes::nested("bold", "<b>", "</b>").html); }

void BM_viewer_page_deep_list(benchmark::State& state)
{
    _viewerPage(state, deepnotes::nested("list", "<ul><li>", "</li></ul>").html);
}

// Every deep form, those left open for the toolkit to end included: the
// viewer's page and the editor's read and write, one form per argument.
void BM_viewer_page_deep_forms(benchmark::State& state)
{
    const deepnotes::note_t note = deepnotes::deep().at(std::size_t(state.range(0)));
    _viewerPage(state, note.html);
    state.SetLabel(note.what);
}

void BM_notehtml_fill_fetch_deep_forms(benchmark::State& state)
{
    const deepnotes::note_t note = deepnotes::deep().at(std::size_t(state.range(0)));
    _fillFetch(state, note.html);
    state.SetLabel(note.what);
}

void BM_notehtml_fill_fetch_frozen(benchmark::State& state)
{
    const std::string note = _note();
    editor_t editor;
    editor.ctrl->Freeze();
    for (auto _ : state) {
        fill(editor.ctrl, note);
        const std::string html = fetch(editor.ctrl);
        benchmark::DoNotOptimize(html.data());
    }
    editor.ctrl->Thaw();
}

void BM_notehtml_fetch(benchmark::State& state)
{
    editor_t editor;
    fill(editor.ctrl, _note());
    for (auto _ : state) {
        const std::string html = fetch(editor.ctrl);
        benchmark::DoNotOptimize(html.data());
    }
}

void BM_richtext_html_export(benchmark::State& state)
{
    editor_t editor;
    fill(editor.ctrl, _note());
    std::size_t written = 0;
    for (auto _ : state) {
        wxString html;
        wxStringOutputStream out(&html);
        wxRichTextHTMLHandler handler;
        if (!handler.SaveFile(&editor.ctrl->GetBuffer(), out))
            state.SkipWithError("the toolkit's handler failed");
        written = html.length();
        benchmark::DoNotOptimize(html.wx_str());
    }
    state.SetLabel(std::to_string(written / 1024) + " K characters out");
}

// Not a yardstick but the part of opening that is the toolkit's: laying out
// the filled buffer again, as fill's last step does.
void BM_richtext_layout(benchmark::State& state)
{
    editor_t editor;
    fill(editor.ctrl, _note());
    for (auto _ : state) {
        editor.ctrl->GetBuffer().Invalidate(wxRICHTEXT_ALL);
        editor.ctrl->LayoutContent();
    }
}

}  // namespace

BENCHMARK(BM_notehtml_fill_fetch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_notehtml_fill_fetch_deep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_notehtml_fill_fetch_closings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_viewer_page_200K)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_viewer_page_deep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_viewer_page_deep_list)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_viewer_page_deep_forms)->DenseRange(0, int(deepnotes::deep().size()) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_notehtml_fill_fetch_deep_forms)->DenseRange(0, int(deepnotes::deep().size()) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_notehtml_fill_fetch_frozen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_notehtml_fetch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_richtext_html_export)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_richtext_layout)->Unit(benchmark::kMillisecond)->UseRealTime();
