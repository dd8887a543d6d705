// Editors laid out as the user sees them: the stand-in's demo account synced
// into a real storage.sqlite, the fullest item of every type opened in its
// real editor frame, and again with long content set on the service (a cast
// of 30, long genre and cuisine lists, a long vineyard name). Every control
// stands inside the frame, no text shown from the item runs under a button,
// a list field's text wraps to its width and wraps again when the window is
// resized, and a single-line field shows its whole value.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "dialogs/editwine.h"
#include "gui/wraptext.h"
#include "standin_frames_fixture.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

// The rectangle of `w` in `frame`'s client coordinates.
wxRect inFrame(wxWindow const* w, wxWindow const* frame) {
    wxRect r(w->GetPosition(), w->GetSize());
    for (wxWindow const* p = w->GetParent(); p && p != frame; p = p->GetParent()) r.Offset(p->GetPosition());
    return r;
}

// The shown windows under `w`; a scrolled window's own rows may lie outside
// its view, so only the scrolled window counts.
void shownUnder(wxWindow* w, std::vector<wxWindow*>& out) {
    for (wxWindow* child : w->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown()) continue;
        out.push_back(child);
        if (!dynamic_cast<wxScrollHelperBase*>(child)) shownUnder(child, out);
    }
}

template <class T>
std::vector<T*> only(std::vector<wxWindow*> const& windows) {
    std::vector<T*> found;
    for (wxWindow* w : windows)
        if (auto* t = dynamic_cast<T*>(w)) found.push_back(t);
    return found;
}

using gui::wraptext_t;

int lines(wraptext_t const* text) { return static_cast<int>(text->GetLabelText().Freq('\n')) + 1; }

// What is wrong with the editor's layout, one line each; empty when right.
std::vector<std::string> problems(editframe_t* editor) {
    std::vector<std::string> found;
    std::vector<wxWindow*> windows;
    shownUnder(editor, windows);
    wxSize const client = editor->GetClientSize();
    wxRect const inside(wxPoint(0, 0), client);
    for (wxWindow* w : windows) {
        wxRect const r = inFrame(w, editor);
        if (!inside.Contains(r))
            found.push_back(wxString(w->GetClassInfo()->GetClassName()).utf8_string() + " \"" +
                            w->GetLabel().utf8_string().substr(0, 40) + "\" at " + std::to_string(r.x) + "," +
                            std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                            std::to_string(r.height) + " outside " + std::to_string(client.x) + "x" +
                            std::to_string(client.y));
    }
    for (wraptext_t* text : only<wraptext_t>(windows)) {
        wxRect const r = inFrame(text, editor);
        std::string const what = "\"" + text->text().utf8_string().substr(0, 40) + "\"";
        for (wxButton* button : only<wxButton>(windows))
            if (r.Intersects(inFrame(button, editor)))
                found.push_back(what + " runs under the button \"" + button->GetLabel().utf8_string() + "\"");
        wxStringTokenizer shown(text->GetLabelText(), "\n", wxTOKEN_RET_EMPTY_ALL);
        while (shown.HasMoreTokens()) {
            wxString const line = shown.GetNextToken();
            if (text->GetTextExtent(line).GetWidth() > r.width)
                found.push_back(what + ": the line \"" + line.utf8_string() + "\" is wider than " +
                                std::to_string(r.width));
        }
        wxString joined = text->GetLabelText();
        joined.Replace("\n", "");
        wxString whole = text->text();
        whole.Replace(" ", "");
        joined.Replace(" ", "");
        if (joined != whole) found.push_back(what + ": the wrapping lost text");
    }
    wxRect const screen = wxDisplay(editor).GetGeometry();
    if (editor->GetSize().x > screen.width || editor->GetSize().y > screen.height)
        found.push_back("the frame is larger than the screen");
    return found;
}

std::string joinedNames(std::string const& stem, int n) {
    std::string list = "[";
    for (int i = 1; i <= n; ++i) list += (i > 1 ? ", \"" : "\"") + stem + " " + std::to_string(i) + " Longname\"";
    return list + "]";
}

class GuiEditorLayout : public standin_frames_test {
protected:
    std::vector<std::string> standinArguments() const override { return {"--demo", "--system-data"}; }

    // The fullest served item of each editable type: type code, uuid.
    std::map<std::string, std::string> fullest() {
        auto r = testsupport::run_python(
            "import json, sys\n"
            "best = {}\n"
            "for i in json.loads(sys.stdin.read())['items']:\n"
            "    kind = i['type'][6:-2]\n"
            "    if i['deleted'] or kind in ('Workbook', 'Tag'):\n"
            "        continue\n"
            "    size = len(json.dumps(i))\n"
            "    if size > best.get(kind, (0, ''))[0]:\n"
            "        best[kind] = (size, i['uuid'])\n"
            "for kind, (size, uuid) in sorted(best.items()):\n"
            "    print(kind, uuid)\n",
            {}, service->control("GET", "account"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::map<std::string, std::string> found;
        for (std::size_t at = 0; at < r.out.size();) {
            std::size_t const end = r.out.find('\n', at);
            std::string const line = r.out.substr(at, end - at);
            std::size_t const space = line.find(' ');
            found[line.substr(0, space)] = line.substr(space + 1);
            at = end + 1;
        }
        return found;
    }
    editframe_t* open(std::string const& wire) {
        object_t o = load(uuid_t(wire));
        if (!o) return nullptr;
        editframe_t* editor = o->edit(wxDefaultPosition, nullptr);
        if (!editor) return nullptr;
        testsupport::pumpUntil([&] { return editor->IsShownOnScreen(); }, std::chrono::seconds(2));
        testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
        return editor;
    }
    void close(editframe_t* editor) {
        editor->Destroy();
        testsupport::pump();
    }
    void set(std::string const& wire, std::string const& prop, std::string const& value) {
        service->control("POST", "change", R"({"commands": [["set", ")" + wire + R"(", ")" + prop + R"(", )" +
                                                value + "]]}");
    }
};

TEST_F(GuiEditorLayout, EveryDemoItemAndLongContentFitTheirEditors) {
    std::map<std::string, std::string> const items = fullest();
    ASSERT_GE(items.size(), 12u);
    auto check = [&](std::string const& what) {
        int opened = 0;
        for (auto const& [kind, wire] : items) {
            editframe_t* editor = open(wire);
            if (!editor) continue;
            ++opened;
            SCOPED_TRACE(what + " " + kind);
            for (std::string const& p : problems(editor)) ADD_FAILURE() << p;
            close(editor);
        }
        EXPECT_GE(opened, 12) << what;
    };
    check("as served");

    // Long content, served: a cast of 30, long genre and cuisine lists, a
    // long vineyard name.
    ASSERT_TRUE(items.count("Movie") && items.count("TVShow") && items.count("Book") &&
                items.count("Restaurant") && items.count("Wine"));
    set(items.at("Movie"), "cast", joinedNames("Actress", 30));
    set(items.at("TVShow"), "cast", joinedNames("Actor", 30));
    set(items.at("Book"), "genres",
        R"(["Cooking, Food & Wine", "Science Fiction & Fantasy", "Biographies & Memoirs", "Literature & Fiction",
            "Politics & Social Sciences", "Health, Fitness & Dieting", "Christian Books & Bibles",
            "Reference", "Travel", "Supercalifragilisticexpialidociousnessesandmore"])");
    set(items.at("Restaurant"), "cuisines", joinedNames("Cuisine of the Region", 14));
    set(items.at("Wine"), "vineyard", R"("Domaine de la Romanée-Conti, Grand Cru Monopole, Vosne-Romanée")");
    ASSERT_TRUE(round());
    check("long");

    // The movie's cast: wrapped to the panel's width, wrapped again into
    // fewer lines in a wider window and back in a narrower one.
    editframe_t* movie = open(items.at("Movie"));
    ASSERT_TRUE(movie);
    std::vector<wxWindow*> windows;
    shownUnder(movie, windows);
    auto const texts = only<wraptext_t>(windows);
    auto cast = std::find_if(texts.begin(), texts.end(),
                             [](wraptext_t* t) { return t->text().Contains("Actress 30"); });
    ASSERT_NE(cast, texts.end());
    int const narrow = lines(*cast);
    EXPECT_GT(narrow, 3);
    wxSize const opened = movie->GetSize();
    // Widened within the screen (on a small one the editor may already
    // take its whole width).
    int const wider = std::min(opened.x + 400, wxDisplay(movie).GetGeometry().width);
    if (wider - opened.x >= 100) {
        movie->SetSize(wider, opened.y);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return lines(*cast) < narrow; }, std::chrono::seconds(2)));
        testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
        for (std::string const& p : problems(movie)) ADD_FAILURE() << "wider: " << p;
        movie->SetSize(opened);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return lines(*cast) == narrow; }, std::chrono::seconds(2)));
        testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
        for (std::string const& p : problems(movie)) ADD_FAILURE() << "back: " << p;
    }
    close(movie);

    // The vineyard's whole name shows at the window's opening size.
    editframe_t* wine = open(items.at("Wine"));
    ASSERT_TRUE(wine);
    std::vector<wxWindow*> wineWindows;
    shownUnder(wine, wineWindows);
    auto const fields = only<wxTextCtrl>(wineWindows);
    auto vineyard = std::find_if(fields.begin(), fields.end(),
                                 [](wxTextCtrl* t) { return t->GetId() == editwine_t::ID_VINEYARD; });
    ASSERT_NE(vineyard, fields.end());
    EXPECT_GE((*vineyard)->GetClientSize().x, (*vineyard)->GetTextExtent((*vineyard)->GetValue()).x);
    close(wine);
}

}  // namespace
