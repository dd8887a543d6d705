// The item-property dialogs on a real storage.sqlite, on the display
// xvfb-run gives (tools/brindle.sh bench):
// - the tag editor's filter per keystroke over 10,000 tags in use, against
//   `grep -F -i -c` over the same tags in a file (LC_ALL=C: the list's ASCII
//   case folding), each count checked against the list's own;
// - a click in the notebook picker with 500 notebooks (the move re-reads the
//   whole notebook list), against one frame at 60 Hz: the counter
//   "frames" is the click's time in frames of 16 ms.
// One iteration is one keystroke or one click, its events pumped until idle
// (so the repaint is in it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <wx/textctrl.h>

#include "dialogs/editnotebookitem.h"
#include "dialogs/editnotebooks.h"
#include "dialogs/edittags.h"
#include "globals.h"
#include "gui/clicklist.h"
#include "gui/quicksearch.h"
#include "guisupport.h"
#include "localdb.h"
#include "spawn.h"
#include "velmora/folders.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"

namespace {

// Has to be a multiple of ten: the profile makes tagCount / 10 notes with ten tags each, and the
// tag editor row compares its list with this number.
constexpr int tagCount = 10000;
constexpr int notebookCount = 500;
constexpr double frameSeconds = 0.016;

velmora::json_t _parse(const std::string& text)
{
    std::istringstream in(text);
    velmora::json_t v(velmora::json::Null);
    in >> v;
    return v;
}

// An id made from a kind, in hex, and a running number, in decimal: _id(2, 7) is
// "00000002-0000-4000-8000-000000000007", 36 characters. The kind keeps the groups apart: 1 for
// notes, 2 for notebooks, 3 for the user's data, 9 for the items being edited.
std::string _id(int kind, int n)
{
    char id[40];
    std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012d", kind, n);
    return id;
}

// The id, type and name are pasted into the JSON text as they are, so they must hold no quote or
// backslash.
velmora::json_t _item(const std::string& id, const char* type, const std::string& name)
{
    return _parse("{\"uuid\":\"/UUID(" + id + ")/\",\"type\":\"/Type(" + type + ")/\",\"name\":\"" + name +
                  "\",\"created\":\"/Date(1000)/\",\"modified\":\"/Date(2000)/\",\"deleted\":false,\"properties\":{}}");
}

// A profile in a temporary folder, removed at exit: 1,000 notes with ten
// tags each (10,000 tags in use), 500 notebooks in the user's list.
struct profile_t {
    profile_t() : folder(velmora::os::path::temp(true))
    {
        testsupport::startGui();
        // database_t is given no path, so the global path is set and its folder created before the
        // database is made.
        paths::userdata = (folder / "profile").string();
        boost::filesystem::create_directories(folder / "profile");
        db.reset(new localdb::database_t());
        static const char* words[] = {"home", "Work", "later", "ideas", "Travel", "garden", "Recipe", "music"};
        // The stream closes when the constructor returns, so the list is complete on disk before
        // _grep can read it.
        std::ofstream file((folder / "tags.txt").string(), std::ios::binary);
        for (int i = 0; i < tagCount / 10; ++i) {
            velmora::json_t note = _item(_id(1, i), "Note", "note");
            velmora::json_t tags(velmora::json::EmptyArray);
            for (int k = 0; k < 10; ++k) {
                // The number makes each tag unique, and the word rotates with note and position.
                // For i = 3 and k = 6 the tag is words[1] and 36, "Work 36". Over the 10,000 tags
                // each of the eight words comes up 1,250 times.
                const std::string tag = std::string(words[(i + k) % 8]) + " " + std::to_string(i * 10 + k);
                tags.push_back(velmora::json_t(tag));
                // One tag per line, because grep -c counts lines, not matches.
                file << tag << '\n';
            }
            note["properties"]["tags"] = tags;
            db->addOrUpdate(zuzedozav::block_t(note), zuzedozav::override::server);
        }
        velmora::json_t books(velmora::json::EmptyArray);
        for (int n = 0; n < notebookCount; ++n) {
            velmora::json_t book = _item(_id(2, n), "Workbook", "Notebook " + std::to_string(n + 1));
            db->addOrUpdate(zuzedozav::block_t(book), zuzedozav::override::server);
            books.push_back(book);
        }
        const std::string sysdata = _id(3, 0);
        velmora::json_t data = _item(sysdata, "ZuzedozavUser", "");
        // The user's item carries the complete notebook items, not just their ids. Its own id is
        // then set as the user's sysdata below, which ties the list to the user.
        data["properties"]["workbooks"] = books;
        db->addOrUpdate(zuzedozav::block_t(data), zuzedozav::override::server);
        db->user.sysdata(velmora::u8string(sysdata));
        tagFile = (folder / "tags.txt").string();
    }
    ~profile_t()
    {
        // The database goes first, so that its files are no longer in use when the folder is
        // removed. The error_code form of remove_all reports a failure without throwing, which a
        // destructor must not do.
        db.reset();
        boost::system::error_code ec;
        boost::filesystem::remove_all(folder, ec);
    }
    boost::filesystem::path folder;
    std::string tagFile;
};

// Made on first use and ended by main: the database's end needs the
// thread's own storage, which is gone by the time static objects end.
std::unique_ptr<profile_t> profile;

profile_t& _profile()
{
    if (!profile)
        profile = std::make_unique<profile_t>();
    return *profile;
}

const long cStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

// A tag editor on screen for the length of a scope, opened on a new note without tags, so that the
// tags in use stand in the other list, where the filter works.
struct tagwindow_t {
    tagwindow_t()
    {
        _profile();
        dialog = new edittags_t(nullptr, 10015, "Edit Tags", wxDefaultPosition, wxSize(400, 300), cStyle);
        dialog->fill(zuzedozav::block_t(_item(_id(9, 0), "Note", "new")));
        dialog->Show();
        testsupport::pump();
    }
    ~tagwindow_t()
    {
        // wxWidgets puts off deleting a top-level window until its events are handled, so the pump
        // lets that happen here and not inside a later row's timing.
        dialog->Destroy();
        testsupport::pump();
    }
    gui::clicklist_t* list() const { return dialog->otherList(); }
    wxWindow* box() const { return list()->quickSearch(); }
    void type(const std::string& text)
    {
        // The first character goes to the list itself and the later ones to its search box, which
        // is looked up again for each key. The pump comes once, after the whole text.
        for (std::size_t i = 0; i < text.size(); ++i)
            testsupport::sendKey(i == 0 ? static_cast<wxWindow*>(list()) : box(), text[i]);
        testsupport::pump();
    }
    void key(int code)
    {
        testsupport::sendKey(box(), code);
        testsupport::pump();
    }
    int matches() const
    {
        // A last row that is not visible is left out of the count: 5 rows with a hidden last one
        // give 4, and a single hidden row gives 0. The test for rows > 0 keeps the index from
        // becoming -1.
        const int rows = int(list()->GetItemCount());
        return rows > 0 && !list()->getVisible(rows - 1) ? rows - 1 : rows;
    }
    edittags_t* dialog;
};

// The longer text must be the shorter one plus exactly one character, since the rows get from one
// to the other by typing longer.back() and return with one backspace.
struct filter_t {
    const char* shorter;
    const char* longer;
};
// The pairs range from many matches to none. Among the generated tags "o" is in 2,500 (home, Work)
// and "or" in 1,250; "gar" and "gard" are both in 1,250; "7" is in 3,439 and "77" in 280; "qz" is
// in none.
constexpr filter_t filters[] = {{"o", "or"}, {"gar", "gard"}, {"7", "77"}, {"qz", "qzx"}};

void BM_tag_editor_keystroke(benchmark::State& state)
{
    const filter_t filter = filters[state.range(0)];
    const std::string longer = filter.longer;
    tagwindow_t window;
    // SkipWithError marks the row as failed but does not return: the code below still runs, and
    // the timed loop then ends without entering its body.
    if (int(window.list()->get().size()) != tagCount)
        state.SkipWithError("the tags in use were not all read");
    // A rehearsal outside the timing: it counts the rows for the label, then goes back by one
    // backspace, so that the loop starts from the shorter filter.
    window.type(filter.shorter);
    const int shorterRows = window.matches();
    window.key(longer.back());
    const int longerRows = window.matches();
    window.key(WXK_BACK);
    if (window.list()->filterText().string() != filter.shorter)
        state.SkipWithError("the search box did not take the filter");
    bool typed = false;
    for (auto _ : state) {
        // Typing and deleting alternate, so the filter never grows beyond the longer text, and the
        // reported time is the mean of a narrowing and a widening step.
        window.key(typed ? int(WXK_BACK) : int(longer.back()));
        typed = !typed;
    }
    state.SetLabel(std::string("'") + filter.shorter + "' (" + std::to_string(shorterRows) + " rows) <-> '" +
                   filter.longer + "' (" + std::to_string(longerRows) + " rows)");
}

long _grep(const std::string& filter)
{
    std::string out;
    // The "--" ends grep's options, so a filter beginning with a dash would still be taken as
    // text.
    const int status = bench::run({"grep", "-F", "-i", "-c", "--", filter, _profile().tagFile}, &out,
                                  {"LC_ALL=C", "PATH=/usr/bin:/bin"});
    // grep exits with 1 when no line matches, which is a valid count of 0, as for "qz". Other
    // codes mean trouble and become -1.
    return status == 0 || status == 1 ? std::strtol(out.c_str(), nullptr, 10) : -1;
}

void BM_grep_F_i_c(benchmark::State& state)
{
    const filter_t filter = filters[state.range(0)];
    {
        // The window lives in this block alone, so it is closed again before grep is timed. Each
        // count is compared while the editor still shows that same filter.
        tagwindow_t window;
        window.type(filter.shorter);
        const bool same = _grep(filter.shorter) == window.matches();
        window.key(std::string(filter.longer).back());
        if (!same || _grep(filter.longer) != window.matches())
            state.SkipWithError("grep and the tag editor count differently");
    }
    bool typed = false;
    for (auto _ : state) {
        const long matched = _grep(typed ? filter.shorter : filter.longer);
        typed = !typed;
        if (matched < 0)
            state.SkipWithError("grep failed");
        benchmark::DoNotOptimize(matched);
    }
    state.SetLabel(std::string("'") + filter.shorter + "' <-> '" + filter.longer + "'");
}

// One click moves a notebook across: the first row of Other to Current,
// then the same notebook back.
void BM_notebook_picker_click(benchmark::State& state)
{
    _profile();
    // Filed in every other notebook.
    zuzedozav::block_t item(_item(_id(9, 1), "Note", "filed"));
    velmora::json_t filed(velmora::json::EmptyArray);
    // Even numbers, 0 to 498, so 250 notebooks start in Current and the other 250 in Other. The
    // first one left over is n = 1, "Notebook 2".
    for (int n = 0; n < notebookCount; n += 2)
        filed.push_back(velmora::json_t(_id(2, n)));
    item.workbooks(filed);
    auto* dialog = new editnotebooks_t(nullptr, 10013);
    dialog->fill(item);
    dialog->Show();
    testsupport::pump();
    if (int(dialog->currentList()->get().size() + dialog->otherList()->get().size()) != notebookCount)
        state.SkipWithError("the notebooks were not all listed");
    // Presses and releases in the middle of the row, then pumps, so the move and the repaint are
    // finished when the click returns.
    auto click = [](editnotebookitem_t* list, int row) {
        const wxRect at = list->GetItemRect(row);
        const wxPoint middle(at.GetLeft() + at.GetWidth() / 2, at.GetTop() + at.GetHeight() / 2);
        testsupport::sendMouse(list, wxEVT_LEFT_DOWN, middle);
        testsupport::sendMouse(list, wxEVT_LEFT_UP, middle);
        testsupport::pump();
    };
    // Tells which way the next click goes. Flipping it after each click brings the lists back to
    // their starting state every second iteration, so they do not drift as the row runs.
    bool out = true;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (out)
            click(dialog->otherList(), 0);
        else
            click(dialog->currentList(), 1);  // "Notebook 2" sits after "Notebook 1"
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        out = !out;
    }
    // A click makes one list shorter and the other longer by one, so the sum has to be the same as
    // before the loop.
    if (dialog->currentList()->get().size() + dialog->otherList()->get().size() != std::size_t(notebookCount))
        state.SkipWithError("a click lost a notebook");
    // kAvgIterations divides by the number of clicks: 10 clicks in 0.4 s are 25 frames together,
    // reported as 2.5 per click.
    state.counters["frames"] = benchmark::Counter(seconds / frameSeconds, benchmark::Counter::kAvgIterations);
    dialog->Destroy();
    testsupport::pump();
}

}  // namespace

// DenseRange includes its upper end, so the last index is the size less one: 0 to 3 for the four
// filters.
BENCHMARK(BM_tag_editor_keystroke)->DenseRange(0, int(std::size(filters)) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time matters here, because grep works in a process of its own, whose CPU time is not
// counted as this one's.
BENCHMARK(BM_grep_F_i_c)->DenseRange(0, int(std::size(filters)) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_notebook_picker_click)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the last row, while the main thread is still fully alive. The early return above
    // comes before any row has run, so there is no profile to end there.
    profile.reset();
    return 0;
}
