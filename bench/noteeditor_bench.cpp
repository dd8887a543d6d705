// The note editor's two speed figures, each with its limit in the same run.
// Opening: a stored note of about 200 KB of note HTML through the type
// object's edit() until the editor's first idle event, against a bare
// wxDialog of the editor's layout (the limit) and the same dialog holding a
// rich-text control given the note's plain text (the toolkit's own load).
// Typing: one keystroke in the middle of a numbered list of 2,000 items,
// from the key down to the toolbar's update handled (buttons set, the list
// renumbered), against one frame, 16 ms, and against the same keystroke in a
// bare rich-text control holding the same list. The peers of opening also
// include the note's paragraphs with their styles copied into a control in
// the same layout, without reading the HTML: the control's own floor. Needs a display
// (tools/brindle.sh bench runs xvfb-run).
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
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "dialogs/editframe.h"
#include "dialogs/editnote.h"
#include "dialogs/notehtml.h"
#include "dialogs/richtextctrl.h"
#include "globals.h"
#include "windowbench.h"
#include "localdb.h"
#include "utility/zipresource.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"
#include "zuzedozav/typedata/basetype.h"

namespace {

std::string const bigId = "ab460000-0000-4000-8000-000000000200";
std::string const listId = "ab460000-0000-4000-8000-000000002000";

// About 200 KB of note HTML: paragraphs with bold, italic and links, and a
// bulleted list.
std::string bigHtml() {
    std::string html;
    for (int i = 0; html.size() < 200 * 1024; ++i) {
        html += "Paragraph " + std::to_string(i) + " with <b>bold words</b>, <i>an italic part</i> and a " +
                "<a href=\"https://example.org/" + std::to_string(i) + "\">link</a> &amp; more text.<br>";
        if (i % 50 == 49) html += "<ul><li>one</li><li>two</li></ul>";
    }
    return html;
}

std::string listHtml() {
    std::string html = "<ol>";
    for (int i = 0; i < 2000; ++i) html += "<li>item " + std::to_string(i) + "</li>";
    return html + "</ol>";
}

void store(windowbench::profile_t& profile, std::string const& id, std::string const& html) {
    velmora::json_t properties(velmora::json::EmptyObject);
    properties["text"] = velmora::u8string(html);
    properties["rich"] = true;
    profile.store(zuzedozav::type::note, id, "Big", properties);
}

struct setup_t {
    setup_t() {
        big = bigHtml();
        store(profile, bigId, big);
        store(profile, listId, listHtml());
    }
    windowbench::profile_t profile{"noteeditor_bench"};
    std::string big;
};

std::unique_ptr<setup_t>& setupHolder() {
    static std::unique_ptr<setup_t> s;
    return s;
}

setup_t& setup() {
    if (!setupHolder()) setupHolder() = std::make_unique<setup_t>();
    return *setupHolder();
}

// The editor's layout in a plain dialog; with `text`, a rich-text control
// in place of the panel, filled with it.
wxDialog* bareDialog(wxString const* text) {
    if (!text) return windowbench::bareItemDialog("Big", false);
    return windowbench::bareItemDialog("Big", false, [text](wxDialog* d) {
        auto* body = new wxRichTextCtrl(d, wxID_ANY, wxString(), wxDefaultPosition, wxSize(300, 200), wxWANTS_CHARS);
        body->SetValue(*text);
        return body;
    });
}

void timedOpen(benchmark::State& state, std::function<wxWindow*()> const& open) {
    setup();
    windowbench::timedOpen(state, open);
}

void BM_OpenNote200K(benchmark::State& state) {
    timedOpen(state, [] {
        return zuzedozav::typedata::load(zuzedozav::uuid_t("/UUID(" + bigId + ")/"))->edit(wxDefaultPosition, nullptr);
    });
}

void BM_BareDialog(benchmark::State& state) {
    timedOpen(state, [] { return bareDialog(nullptr); });
}

// The note's paragraphs and their styles, read once outside the timing and
// copied into a rich-text control in the editor's layout: the control's own
// floor for holding them, with the toolkit's control and with the editors'.
template <typename control_t>
void styledParagraphs(benchmark::State& state) {
    static wxRichTextBuffer styled;
    if (styled.GetChildCount() == 0) {
        auto* d = new wxDialog(nullptr, wxID_ANY, "scratch");
        auto* ctrl = new wxRichTextCtrl(d, wxID_ANY);
        ::fill(ctrl, setup().big);
        styled.Copy(ctrl->GetBuffer());
        d->Destroy();
        windowbench::closeAll();
    }
    timedOpen(state, [] {
        return windowbench::bareItemDialog("Big", false, [](wxDialog* d) {
            auto* body = new control_t(d, wxID_ANY, wxString(), wxDefaultPosition, wxSize(300, 200), wxWANTS_CHARS);
            body->GetBuffer().Copy(styled);
            body->GetBuffer().Invalidate(wxRICHTEXT_ALL);
            body->LayoutContent();
            return body;
        });
    });
}

void BM_BareDialogWithStyledParagraphs200K(benchmark::State& state) { styledParagraphs<wxRichTextCtrl>(state); }

void BM_BareDialogWithStyledParagraphs200KOurs(benchmark::State& state) { styledParagraphs<richtextctrl_t>(state); }

void BM_BareDialogWithPlainText200K(benchmark::State& state) {
    // The same characters, plain: the toolkit's own load of them.
    static wxString text;
    if (text.empty()) {
        auto* d = new wxDialog(nullptr, wxID_ANY, "scratch");
        auto* ctrl = new wxRichTextCtrl(d, wxID_ANY);
        ::fill(ctrl, setup().big);
        text = ctrl->GetValue();
        d->Destroy();
        windowbench::closeAll();
    }
    timedOpen(state, [] { return bareDialog(&text); });
}

// One key down, char and key up in the middle of the list, then every event
// it queued, the toolbar's update among them.
void keystroke(wxRichTextCtrl* body) {
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_CHAR, wxEVT_KEY_UP}) {
        wxKeyEvent e(type);
        e.SetEventObject(body);
        e.m_keyCode = 'x';
        e.m_uniChar = 'x';
        if (body->GetEventHandler()->ProcessEvent(e) && type == wxEVT_KEY_DOWN) break;
    }
    windowbench::dispatchAll();
}

void timedKeys(benchmark::State& state, wxWindow* window, wxRichTextCtrl* body) {
    windowbench::untilIdle(window);
    body->SetFocus();
    body->SetInsertionPoint(body->XYToPosition(3, 1000));
    windowbench::dispatchAll();
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        keystroke(body);
        auto const end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["limit_ms"] = 16.0;
    windowbench::closeAll();
}

void BM_KeystrokeInList2000(benchmark::State& state) {
    setup();
    editframe_t* editor =
        zuzedozav::typedata::load(zuzedozav::uuid_t("/UUID(" + listId + ")/"))->edit(wxDefaultPosition, nullptr);
    timedKeys(state, editor, dynamic_cast<editnote_t*>(editor->getContent())->body());
}

void BM_BareKeystrokeInList2000(benchmark::State& state) {
    setup();
    auto* d = new wxDialog(nullptr, wxID_ANY, "List", wxDefaultPosition, wxSize(400, 300));
    auto* body = new wxRichTextCtrl(d, wxID_ANY, wxString(), wxDefaultPosition, wxSize(300, 200), wxWANTS_CHARS);
    ::fill(body, listHtml());
    d->Show(true);
    timedKeys(state, d, body);
}

}  // namespace

BENCHMARK(BM_BareDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDialogWithPlainText200K)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDialogWithStyledParagraphs200K)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDialogWithStyledParagraphs200KOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenNote200K)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareKeystrokeInList2000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_KeystrokeInList2000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    return windowbench::run(argc, argv, [] { setupHolder().reset(); });
}
