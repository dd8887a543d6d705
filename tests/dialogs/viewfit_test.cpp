// Every viewer fits the display it opens on, whatever its item holds: the
// demo account's fullest item of every type (as viewpanels_model.py reads
// the stand-in's demo account) and items made long from them (a long name,
// 3,000-character descriptions, 60 ingredient lines, 40 contact entries, a
// 30-name cast, long addresses without a blank), each in the real viewer on
// a real storage.sqlite. From the toolkit's geometry: the frame lies in the
// display's work area, every control in the frame, the content whole in its
// scrolled area, no wrapped line wider than its text, OK shown. The same
// table runs on a 1280x1024 and a 1024x768 screen (CMakeLists.txt). A size
// remembered on a larger display opens clamped, and a wider viewer wraps its
// texts again at the new width.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/tokenzr.h>

#include "gui/wraptext.h"
#include "itemframes_fixture.h"
#include "zuzedozav/block.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

// Opens one viewer per item and measures its windows in pixels. The fixture's SetUp() runs the
// Python model, keeps its JSON in `model` and stores its items in the database, so fullest()
// depends on it. A test takes a stored item's identifier, or has storeChanged() write an altered
// copy, opens it with view(), which lets pending layout finish, and hands the viewer to
// expectFits(). closeAll() ends the round, so that no earlier viewer is still open when the next
// is made. Two further tests follow the same path but change the remembered or the actual size.
std::string str(velmora::json_t const& j) { return j.asString().string(); }

// `n` characters of words.
std::string words(std::size_t n) {
    // Eight words repeat, with a full stop after the 11th, the 22nd and so on. Whole words are
    // added until the length is reached and the end is then cut: words(9) builds "lorem ipsum "
    // and returns "lorem ips".
    static char const* const some[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
    std::string out;
    for (std::size_t i = 0; out.size() < n; ++i) out += std::string(some[i % 8]) + (i % 11 == 10 ? ". " : " ");
    out.resize(n);
    return out;
}

// Blank lines count too: a text with an empty line between two others gives 3.
std::size_t lineCount(wxString const& text) { return wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL).size(); }

// Collects the windows below `w`, each parent ahead of its children, without `w` itself. A hidden
// child is left out together with everything inside it, so a shown control in a hidden panel isn't
// measured.
void allWindows(wxWindow* w, std::vector<wxWindow*>& out) {
    for (wxWindow* child : w->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel()) continue;
        out.push_back(child);
        allWindows(child, out);
    }
}

class GuiViewerFit : public frames_test {
protected:
    void SetUp() override {
        frames_test::SetUp();
        auto r = testsupport::run_process(
            {"/usr/bin/python3", (testsupport::source_dir() / "tests/dialogs/viewpanels_model.py").string(), "UTC",
             "demo"});
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on without
        // a model.
        ASSERT_EQ(r.exit_code, 0) << r.err;
        model = parse(r.out);
        for (velmora::json_t const& item : model["items"])
            ASSERT_TRUE(db->addOrUpdate(block_t(item, false), override::server)) << str(item["uuid"]);
    }

    // The demo account's fullest item of the type, as stored.
    velmora::json_t fullest(std::string const& type) const {
        // `fullest` maps a short type name such as "Task" to an identifier, written the same way
        // as the items' own `uuid`.
        std::string const id = str(model["fullest"][type]);
        for (velmora::json_t const& i : model["items"])
            if (str(i["uuid"]) == id) return i;
        // The function returns a value and so can't use a fatal assertion: the failure is recorded
        // and the caller goes on with a null item.
        ADD_FAILURE() << "no " << type;
        return velmora::json_t(velmora::json::Null);
    }

    // A copy of the type's fullest item under a new identifier, changed, stored.
    std::string storeChanged(std::string const& type, std::function<void(velmora::json_t&)> const& change) {
        velmora::json_t item = fullest(type);
        // The counter is padded to the twelve digits of the last group: a test's first copy ends
        // in 000000000001, its second in 000000000002, so one copy doesn't replace another.
        std::string const id = "/UUID(" + wxString::Format("0000fade-0000-4000-8000-%012d", ++made).ToStdString() + ")/";
        item["uuid"] = id;
        // The change runs after the new identifier is set and must leave `uuid` alone, or the
        // identifier returned below would no longer lead to the stored item.
        change(item);
        EXPECT_TRUE(db->addOrUpdate(block_t(item, false), override::server));
        return id;
    }

    // Gives null when the item can't be loaded, with the failure already recorded, so callers
    // assert the pointer before using it. The viewer comes back settled and its geometry can be
    // read at once.
    viewframe_t* view(std::string const& id) {
        object_t o = load(uuid_t(id));
        EXPECT_TRUE(o);
        if (!o) return nullptr;
        viewframe_t* viewer = o->view(wxPoint(0, 0), nullptr);
        EXPECT_TRUE(viewer);
        settle();
        return viewer;
    }

    // Pending wraps and fits done.
    static void settle() {
        // Handling one event can queue another, hence five passes and not one.
        for (int i = 0; i < 5; ++i) testsupport::pump();
    }

    void closeAll() {
        // Destroy() on a top-level window defers the deletion until the event loop runs, so the
        // loop is pumped until no viewer is listed.
        for (auto* v : open<viewframe_t>()) v->Destroy();
        testsupport::pumpUntil([this] { return open<viewframe_t>().empty(); });
    }

    // Everything the viewer shows lies where the user can reach it.
    static void expectFits(viewframe_t* viewer) {
        // Frame and work area are compared in screen coordinates. A fatal assertion in this
        // function returns from here but doesn't stop the calling test.
        wxRect const work = viewer->workArea();
        wxRect const frame = viewer->GetScreenRect();
        EXPECT_TRUE(work.Contains(frame)) << "frame " << frame.x << "," << frame.y << " " << frame.width << "x"
                                          << frame.height << " on " << work.width << "x" << work.height;
        // A child's GetRect() is relative to its parent's client area, so the rectangle to hold it
        // against starts at 0,0.
        wxRect const client(wxPoint(0, 0), viewer->GetClientSize());
        wxScrolled<wxPanel>* area = viewer->contentArea();
        ASSERT_TRUE(area);
        wxWindow* panel = viewer->getContent();
        ASSERT_TRUE(panel);
        // The frame's own controls, the scrolled area among them.
        for (wxWindow* w : viewer->GetChildren()) {
            // A top-level child, such as a dialog, has its position in screen coordinates and
            // can't be held against the client area.
            if (!w->IsShown() || w->IsTopLevel()) continue;
            EXPECT_TRUE(client.Contains(w->GetRect()))
                << w->GetClassInfo()->GetClassName() << " at " << w->GetRect().x << "," << w->GetRect().y << " "
                << w->GetRect().width << "x" << w->GetRect().height << " outside " << client.width << "x"
                << client.height;
        }
        wxButton* ok = viewer->okButton();
        // IsShownOnScreen() asks the parents as well, so a button inside a hidden window fails
        // here.
        EXPECT_TRUE(ok->IsShownOnScreen() && ok->IsEnabled());
        EXPECT_TRUE(work.Contains(ok->GetScreenRect()));
        // The content laid out whole, as wide as the area shows, scrolled
        // (not squeezed) when taller.
        EXPECT_LE(panel->GetSize().x, area->GetClientSize().x);
        // CalcMin() gives the height that the sizer's items ask for; a lower panel would have
        // squeezed them. The virtual height must in turn cover the panel, or its lower end
        // couldn't be scrolled to.
        EXPECT_GE(panel->GetSize().y, panel->GetSizer()->CalcMin().y);
        EXPECT_GE(area->GetVirtualSize().y, panel->GetSize().y);
        wxRect const whole(wxPoint(0, 0), panel->GetSize());
        std::vector<wxWindow*> inside;
        allWindows(panel, inside);
        for (wxWindow* w : inside) {
            wxRect r = w->GetRect();
            // Adds the position of each parent below the panel, which turns `r` into panel
            // coordinates: a label at 5,3 in a box at 10,40 ends up at 15,43. A direct child of
            // the panel needs no step.
            for (wxWindow* up = w->GetParent(); up != panel; up = up->GetParent()) r.Offset(up->GetPosition());
            // A scrolled window inside the panel may hold more than it shows, so its direct
            // children are exempt. Children of the panel itself are checked in either case.
            if (w->GetParent() == panel || !dynamic_cast<wxScrolledWindow*>(w->GetParent())) {
                EXPECT_TRUE(whole.Contains(r)) << w->GetClassInfo()->GetClassName() << " at " << r.x << "," << r.y
                                               << " " << r.width << "x" << r.height;
            }
        }
        // No wrapped line wider than its text.
        inside.push_back(viewer->titleLabel());
        for (wxWindow* w : inside) {
            auto* text = dynamic_cast<gui::wraptext_t*>(w);
            if (!text) continue;
            // Blank lines are dropped by the default mode; they have no width to check.
            for (wxString const& line : wxStringTokenize(text->GetLabelText(), "\n")) {
                int width = 0, height = 0;
                text->GetTextExtent(line, &width, &height);
                // One pixel of slack: in a control 300 wide, a line of 301 passes and one of 302
                // fails.
                EXPECT_LE(width, text->GetSize().x + 1) << line;
            }
        }
    }

    // The shown wrapping text with the most lines.
    static gui::wraptext_t* longestText(viewframe_t* viewer) {
        std::vector<wxWindow*> all;
        allWindows(viewer, all);
        gui::wraptext_t* found = nullptr;
        // With equal line counts the first text found is kept. The result is null when no wrapping
        // text is shown, which the caller has to check.
        for (wxWindow* w : all)
            if (auto* t = dynamic_cast<gui::wraptext_t*>(w))
                if (!found || lineCount(t->GetLabelText()) > lineCount(found->GetLabelText())) found = t;
        return found;
    }

    velmora::json_t model{velmora::json::Null};
    // Copies stored so far. GoogleTest makes a new fixture object for each test, so the count
    // starts again at 0.
    int made = 0;
};

// All cases are gathered first and run by the one loop at the end: unaltered demo items, then
// copies with some fields made long.
TEST_F(GuiViewerFit, EveryViewerFitsTheScreenWithItsWholeContent) {
    std::string const prose = words(3000);
    // 424 characters without a blank, so a text that could break between words alone would run
    // past its control.
    std::string const unbroken = "https://example.invalid/" + std::string(400, 'q');
    // Makes a change that sets one property. Key and value are captured by copy because the
    // returned function is called long after set() has returned.
    auto set = [](char const* key, std::string const& value) {
        return [key, value](velmora::json_t& item) { item["properties"][key] = value; };
    };
    struct case_t {
        std::string name;
        std::string type;
        std::function<void(velmora::json_t&)> change;  // none: the demo item itself
    };
    std::vector<case_t> cases;
    for (char const* type : {"Note", "GeneralList", "Task", "Appointment", "Reminder", "Recipe", "Movie", "TVShow",
                             "Book", "Wine", "Restaurant", "Business", "Product", "Person", "Bookmark", "File",
                             "Photo", "Video"})
        cases.push_back({std::string("demo ") + type, type, nullptr});
    // The name lies beside `properties`, not in it, so set() doesn't serve here.
    cases.push_back({"long name", "Task", [](velmora::json_t& item) { item["name"] = words(600); }});
    cases.push_back({"long task description", "Task", set("description", prose)});
    // Captures by reference: the long texts are read when the loop below calls the change, and
    // must still exist then.
    cases.push_back({"long video description and address", "Video", [&](velmora::json_t& item) {
                         item["properties"]["description"] = prose;
                         item["properties"]["url"] = unbroken;
                     }});
    cases.push_back({"long product values", "Product", [&](velmora::json_t& item) {
                         item["properties"]["description"] = prose;
                         item["properties"]["category"] = words(400);
                         item["properties"]["model"] = std::string(300, 'M');
                     }});
    cases.push_back({"long book description", "Book", set("description", prose)});
    cases.push_back({"long file description", "File", set("description", prose)});
    cases.push_back({"long photo description", "Photo", set("description", prose)});
    cases.push_back({"long alarm message", "Reminder", set("notes", prose)});
    cases.push_back({"long event place and description", "Appointment", [&](velmora::json_t& item) {
                         item["properties"]["where"] = words(500);
                         // Set along with the text, so that the case doesn't rest on what the demo
                         // item holds for the flag.
                         item["properties"]["hasDescription"] = true;
                         item["properties"]["note"] = prose;
                     }});
    cases.push_back({"long bookmark address", "Bookmark", set("url", unbroken)});
    cases.push_back({"60 ingredients and long directions", "Recipe", [&](velmora::json_t& item) {
                         std::string lines;
                         // Runs from "10 g of ingredient 1" to "600 g of ingredient 60", with a
                         // line break after the last one too.
                         for (int i = 1; i <= 60; ++i) lines += std::to_string(i * 10) + " g of ingredient " + std::to_string(i) + "\n";
                         item["properties"]["ingredientsText"] = lines;
                         item["properties"]["preparationText"] = words(2500);
                     }});
    cases.push_back({"40 contact entries", "Person", [](velmora::json_t& item) {
                         // A reference, so the entries are added to the item itself, after those
                         // it has. Entry 0 must exist, as it is the pattern for the 40 new ones,
                         // and the item ends up with at least 41.
                         velmora::json_t& contacts = item["properties"]["contactInfo"];
                         velmora::json_t const first = contacts[0];
                         for (int i = 0; i < 40; ++i) {
                             velmora::json_t entry = first;
                             entry["uuid"] = "/UUID(" + wxString::Format("0000c0de-0000-4000-8000-%012d", i).ToStdString() + ")/";
                             contacts.push_back(entry);
                         }
                     }});
    cases.push_back({"a 30-name cast", "Movie", [](velmora::json_t& item) {
                         // Replaces the demo item's cast rather than adding to it, which makes
                         // exactly 30 names.
                         velmora::json_t cast(velmora::json::EmptyArray);
                         for (int i = 0; i < 30; ++i) cast.push_back("Actor Number " + std::to_string(i) + " Surname");
                         item["properties"]["cast"] = cast;
                     }});
    cases.push_back({"a checklist of 80 entries", "GeneralList", [](velmora::json_t& item) {
                         velmora::json_t& entries = item["properties"]["items"];
                         velmora::json_t const first = entries[0];
                         for (int i = 0; i < 80; ++i) {
                             velmora::json_t entry = first;
                             entry["uuid"] = "/UUID(" + wxString::Format("0000beef-0000-4000-8000-%012d", i).ToStdString() + ")/";
                             // Names grow from 40 characters in the first new entry to 277 in the
                             // last (40 + 79 * 3), so rows of different lengths share one list.
                             entry["name"] = words(40 + i * 3);
                             entries.push_back(entry);
                         }
                     }});
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.name);
        // A demo case opens the item stored by SetUp(); any other stores its changed copy first.
        std::string const id = c.change ? storeChanged(c.type, c.change) : str(model["fullest"][c.type]);
        viewframe_t* viewer = view(id);
        ASSERT_TRUE(viewer);
        expectFits(viewer);
        if (c.name == "40 contact entries") shot(viewer, "viewer-40-contacts");
        closeAll();
    }
}

TEST_F(GuiViewerFit, ASizeRememberedOnALargerDisplayOpensClamped) {
    std::string const type = str(fullest("Task")["type"]);
    // The key takes the type as stored in the item, such as "/Type(Task)/", not the short name.
    // The size has to be written before the viewer opens and is larger than either screen in both
    // directions.
    db->setWindowInfo("view-" + type, wxSize(6000, 5000), wxDefaultPosition);
    viewframe_t* viewer = view(str(model["fullest"]["Task"]));
    ASSERT_TRUE(viewer);
    wxRect const work = viewer->workArea();
    EXPECT_LE(viewer->GetSize().x, work.width);
    EXPECT_LE(viewer->GetSize().y, work.height);
    // The size is bounded on both sides: cut to the work area, yet not below the viewer's own
    // minimum.
    EXPECT_GE(viewer->GetSize().x, viewer->GetMinSize().x);
    EXPECT_GE(viewer->GetSize().y, viewer->GetMinSize().y);
    expectFits(viewer);
    closeAll();
}

TEST_F(GuiViewerFit, AWiderViewerWrapsItsTextsAgain) {
    std::string const id = storeChanged("Task", [](velmora::json_t& item) { item["properties"]["description"] = words(3000); });
    viewframe_t* viewer = view(id);
    ASSERT_TRUE(viewer);
    gui::wraptext_t* text = longestText(viewer);
    ASSERT_TRUE(text);
    // words() makes no line breaks, so the lines counted here come from wrapping alone.
    std::size_t const narrow = lineCount(text->GetLabelText());
    int const before = text->GetSize().x;
    // One long text mustn't stretch the frame. The limit also leaves room to widen it on the
    // 1024-pixel screen.
    EXPECT_LE(viewer->GetSize().x, 1000) << "as wide as its longest text";
    wxRect const work = viewer->workArea();
    viewer->SetSize(wxSize(work.width, viewer->GetSize().y));
    // The control can grow before its text is wrapped again, so the wait asks for both. Its result
    // is ignored: after a timeout the expectations below fail instead.
    testsupport::pumpUntil([&] { return text->GetSize().x > before && text->wrappedAt() == text->GetSize().x; });
    settle();
    EXPECT_GT(text->GetSize().x, before);
    EXPECT_EQ(text->wrappedAt(), text->GetSize().x);
    // Fewer lines show that the breaks were made anew and not kept from the narrow width.
    EXPECT_LT(lineCount(text->GetLabelText()), narrow);
    expectFits(viewer);
    shot(viewer, "viewer-long-task-wide");
    closeAll();
}

}  // namespace
