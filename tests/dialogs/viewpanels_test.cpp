// The view panels of the collection types, the dated types and products in
// the real viewer, over the stand-in's generated account stored in a real
// storage.sqlite: the rows read back from each panel's static texts (which
// rows appear, their order, labels and values, borders) against what
// viewpanels_model.py, a python3 peer of the panels' rules, makes of the same
// items; stored texts with "&" and non-ASCII letters shown unchanged; dates
// in two zones by python3's zoneinfo; and a screenshot of every panel full
// and empty, each from a process of its own; the demo account's fullest item
// of every type shows every field, and is pictured in its viewer.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/wraptext.h"
#include "itemframes_fixture.h"
#include "zuzedozav/block.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

using rows_t = std::vector<std::pair<std::string, std::string>>;

// A wrapping text reads as the text it was given, its own line breaks
// only; how it wraps is viewfit_test.cpp's.
std::string text(wxWindow* w) {
    if (auto* t = dynamic_cast<gui::wraptext_t*>(w)) return gui::utf(t->text()).string();
    if (auto* s = dynamic_cast<wxStaticText*>(w)) return gui::utf(s->GetLabelText()).string();
    if (auto* c = dynamic_cast<wxCheckBox*>(w))
        return std::string(c->GetValue() ? "[x] " : "[ ] ") + gui::utf(c->GetLabelText()).string() +
               (c->IsEnabled() ? " (enabled)" : "");
    return "?";
}

// A row panel's grid as label/value pairs; every text carries the toolkit's
// default border on all sides, labels right-aligned, values left-aligned.
rows_t rows(wxWindow* panel) {
    rows_t out;
    wxSizerItemList const& items = panel->GetSizer()->GetChildren();
    EXPECT_EQ(items.size() % 2, 0u);
    std::string label;
    bool isLabel = true;
    for (wxSizerItem* item : items) {
        EXPECT_TRUE(item->IsWindow());
        EXPECT_EQ(item->GetBorder(), wxSizerFlags::GetDefaultBorder());
        EXPECT_EQ(item->GetFlag() & wxALL, wxALL);
        EXPECT_TRUE(item->GetFlag() & wxALIGN_CENTER_VERTICAL);
        EXPECT_EQ(bool(item->GetFlag() & wxALIGN_RIGHT), isLabel);
        if (isLabel)
            label = text(item->GetWindow());
        else
            out.emplace_back(label, text(item->GetWindow()));
        isLabel = !isLabel;
    }
    return out;
}

// The texts a panel with fixed controls shows, in its sizers' order, each
// with its border.
using shown_t = std::vector<std::pair<std::string, int>>;

void shownIn(wxSizer* sizer, shown_t& out) {
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (!item->IsShown()) continue;
        if (item->IsSizer()) shownIn(item->GetSizer(), out);
        if (item->IsWindow() && item->GetWindow()->IsShown())
            out.emplace_back(text(item->GetWindow()), item->GetBorder());
    }
}

shown_t shown(wxWindow* panel) {
    shown_t out;
    shownIn(panel->GetSizer(), out);
    return out;
}

// What the model makes of the generated account (or the demo account),
// dates in `zone`.
velmora::json_t model(std::string const& zone, bool demo = false) {
    std::vector<std::string> argv = {
        "/usr/bin/python3", (testsupport::source_dir() / "tests/dialogs/viewpanels_model.py").string(), zone};
    if (demo) argv.push_back("demo");
    auto r = testsupport::run_process(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return itemframes::parse(r.out);
}

std::string str(velmora::json_t const& j) { return j.asString().string(); }

rows_t rowsOf(velmora::json_t const& view) {
    rows_t out;
    for (velmora::json_t const& row : view["rows"]) out.emplace_back(str(row[0]), str(row[1]));
    return out;
}

shown_t shownOf(velmora::json_t const& view) {
    shown_t out;
    for (velmora::json_t const& t : view["shown"]) out.emplace_back(str(t[0]), int(t[1].asInteger()));
    return out;
}

// Runs the test's body in the named time zone, then restores the process's.
class zone_t {
public:
    explicit zone_t(char const* zone) {
        if (char const* old = std::getenv("TZ")) mOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~zone_t() {
        if (mOld.empty())
            unsetenv("TZ");
        else
            setenv("TZ", mOld.c_str(), 1);
        tzset();
    }
    zone_t(zone_t const&) = delete;
    zone_t& operator=(zone_t const&) = delete;

private:
    std::string mOld;
};

class GuiViewPanels : public frames_test {
protected:
    // Every item of the model's account stored, the server's copy.
    void store(velmora::json_t const& m) {
        for (velmora::json_t const& item : m["items"])
            ASSERT_TRUE(db->addOrUpdate(block_t(item, false), override::server)) << str(item["uuid"]);
    }
    // The model's views of the item type, by variant ("full", "empty", "drawn").
    static std::vector<velmora::json_t> views(velmora::json_t const& m, std::string const& type,
                                              std::string const& variant) {
        std::vector<velmora::json_t> found;
        for (velmora::json_t const& v : m["views"])
            if (str(v["type"]) == type && str(v["variant"]) == variant) found.push_back(v);
        return found;
    }
    // The stored item shown in the real viewer; the viewer's content panel.
    wxWindow* show(velmora::json_t const& view) {
        object_t o = load(uuid_t(str(view["uuid"])));
        EXPECT_TRUE(o);
        if (!o) return nullptr;
        viewframe_t* viewer = o->view(wxPoint(0, 0), nullptr);
        EXPECT_TRUE(viewer);
        if (!viewer) return nullptr;
        testsupport::pump();
        wxWindow* panel = viewer->getContent();
        EXPECT_TRUE(panel);
        if (panel) {
            EXPECT_EQ(panel->GetClassInfo()->GetClassName(), wxString(str(view["panel"])));
        }
        return panel;
    }
    static basedata_t const& record(velmora::json_t const& view, std::vector<object_t>& keep) {
        keep.push_back(load(uuid_t(str(view["uuid"]))));
        return keep.back()->_data();
    }
    void closeAll() {
        for (auto* v : open<viewframe_t>()) v->Destroy();
        testsupport::pumpUntil([] {
            for (wxWindow* w : wxTopLevelWindows)
                if (dynamic_cast<viewframe_t*>(w)) return false;
            return true;
        });
    }
};

}  // namespace

TEST_F(GuiViewPanels, EveryClassIsMadeByNameWithoutAWindow) {
    for (char const* name : {"viewrecipe_t", "viewbook_t", "viewwine_t", "viewmovie_t", "viewtvshow_t",
                             "viewrestaurant_t", "viewbusiness_t", "viewperson_t", "viewalarm_t", "viewevent_t",
                             "viewtask_t", "viewproduct_t"}) {
        SCOPED_TRACE(name);
        wxObject* made = wxCreateDynamicObject(name);
        auto* panel = dynamic_cast<viewpanel_t*>(made);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->GetClassInfo()->GetClassName(), wxString(name));
        EXPECT_EQ(wxString(panel->GetClassInfo()->GetBaseClassName1()), "wxPanel");
        EXPECT_FALSE(panel->GetHandle());
        EXPECT_FALSE(wxGetTopLevelParent(panel));
        delete panel;
    }
}

// Every generated item of the twelve types in its viewer, in a zone without
// daylight saving time and in one with it.
TEST_F(GuiViewPanels, EveryItemShowsWhatTheModelMakesOfIt) {
    for (char const* zone : {"UTC", "America/New_York"}) {
        SCOPED_TRACE(zone);
        zone_t const tz(zone);
        velmora::json_t const m = model(zone);
        ASSERT_TRUE(m["views"].isArray());
        // The account holds every case the checks rely on.
        EXPECT_EQ(m["missing"].size(), 0u) << m["missing"];
        store(m);
        std::map<std::string, int> seen;
        for (velmora::json_t const& view : m["views"]) {
            SCOPED_TRACE(str(view["type"]) + " " + str(view["variant"]) + " " + str(view["uuid"]));
            wxWindow* panel = show(view);
            ASSERT_TRUE(panel);
            if (view["rows"].isArray())
                EXPECT_EQ(rows(panel), rowsOf(view));
            else
                EXPECT_EQ(shown(panel), shownOf(view));
            ++seen[str(view["panel"])];
            closeAll();
        }
        EXPECT_EQ(seen.size(), 12u);
    }
}

TEST_F(GuiViewPanels, ASecondFillLeavesOnlyItsRowsAndAnotherRecordFails) {
    velmora::json_t const m = model("UTC");
    store(m);
    std::vector<object_t> keep;
    for (char const* type : {"Recipe", "Book", "Wine", "Movie", "TVShow", "Restaurant", "Business", "Person"}) {
        SCOPED_TRACE(type);
        velmora::json_t const first = views(m, type, "full").at(0);
        // The first drawn item with rows of its own.
        velmora::json_t second(velmora::json::Null);
        for (velmora::json_t const& v : views(m, type, "drawn"))
            if (second.isNull() && v["rows"].size() > 0) second = v;
        ASSERT_FALSE(second.isNull());
        wxWindow* panel = show(first);
        ASSERT_TRUE(panel);
        auto* p = dynamic_cast<viewpanel_t*>(panel);
        p->fill(p->uuid(), record(second, keep), nullptr);
        EXPECT_EQ(rows(panel), rowsOf(second));
        EXPECT_EQ(panel->GetChildren().size(), 2 * rowsOf(second).size());
        // Another type's record: the cast fails before anything changes.
        velmora::json_t const other = views(m, type == std::string("Book") ? "Wine" : "Book", "full").at(0);
        EXPECT_THROW(p->fill(p->uuid(), record(other, keep), nullptr), std::bad_cast);
        EXPECT_EQ(rows(panel), rowsOf(second));
        closeAll();
    }
}

// An event served without an end, or with a stored 0 for it, shows no end
// (not the epoch), as the model has it.
TEST_F(GuiViewPanels, AnEventWithoutAnEndShowsNone) {
    velmora::json_t const m = model("UTC");
    velmora::json_t served(velmora::json::Null);
    for (velmora::json_t const& item : m["items"])
        if (served.isNull() && str(item["type"]) == "/Type(Appointment)/" &&
            item["properties"]["toDate"]["properties"]["date"] != item["properties"]["date"]["properties"]["date"])
            served = item;
    ASSERT_FALSE(served.isNull());
    std::vector<std::string> const ids = {"ab4a0000-0000-4000-8000-00000000e001", "ab4a0000-0000-4000-8000-00000000e002"};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "absent" : "zero");
        velmora::json_t item = served;
        item["uuid"] = velmora::json_t(velmora::u8string("/UUID(" + ids[i] + ")/"));
        if (i == 0)
            item["properties"].erase("toDate");
        else
            item["properties"]["toDate"]["properties"]["date"] = velmora::json_t(velmora::u8string("/Date(0)/"));
        ASSERT_TRUE(db->addOrUpdate(block_t(item, false), override::server));
        velmora::json_t view(velmora::json::EmptyObject);
        view["uuid"] = item["uuid"];
        view["panel"] = velmora::json_t(velmora::u8string("viewevent_t"));
        wxWindow* panel = show(view);
        ASSERT_TRUE(panel);
        bool starts = false, ends = false;
        for (auto const& [t, border] : shown(panel)) {
            starts = starts || t == "Starts:";
            ends = ends || t == "Ends:" || t.find("1970") != std::string::npos;
        }
        EXPECT_TRUE(starts);
        EXPECT_FALSE(ends);
        closeAll();
    }
}

// The demo account's fullest item of each of the twelve types shows every
// field: the panel shows what the model makes of it (long texts wrapped),
// with a value in every row, a row for every field of the type and for
// every contact entry.
TEST_F(GuiViewPanels, TheDemoAccountsFullItemsShowEveryField) {
    auto unwrapped = [](std::string t) {
        std::replace(t.begin(), t.end(), '\n', ' ');
        return t;
    };
    velmora::json_t const m = model("UTC", true);
    store(m);
    auto item = [&](velmora::json_t const& view) {
        for (velmora::json_t const& i : m["items"])
            if (str(i["uuid"]) == str(view["uuid"])) return i;
        return velmora::json_t(velmora::json::Null);
    };
    std::size_t checked = 0;
    for (velmora::json_t const& view : m["views"]) {
        if (str(view["variant"]) != "full") continue;
        SCOPED_TRACE(str(view["type"]));
        wxWindow* panel = show(view);
        ASSERT_TRUE(panel);
        if (view["rows"].isArray()) {
            rows_t got = rows(panel), want = rowsOf(view);
            for (auto& row : got) row.second = unwrapped(row.second);
            for (auto& row : want) row.second = unwrapped(row.second);
            EXPECT_EQ(got, want);
            std::set<std::string> labels;
            for (auto const& [label, value] : got) {
                EXPECT_FALSE(value.empty()) << label;
                labels.insert(label);
            }
            // The rows of the type's own fields (contact entries come after).
            static std::map<std::string, std::vector<std::string>> const fields = {
                {"Recipe", {"Servings", "Cuisine", "Course", "Prep Time", "Cook Time", "Total Time", "Ingredients",
                            "Directions", "Main Ingredient", "Adapted"}},
                {"Book", {"Description", "Author", "Price", "Publication Date", "Cover", "Level", "Pages", "Genres",
                          "Format"}},
                {"Wine", {"Vineyard", "Label", "Varietal", "Vintage", "Price", "Type", "Region"}},
                {"Movie", {"Release Date", "Cast Members", "Directors", "Producers", "Writers", "Plot", "Rating",
                           "Awards"}},
                {"TVShow", {"Season", "Cast Members", "Directors", "Producers", "Writers", "Plot", "Rating",
                            "Awards"}},
                {"Restaurant", {"Neighborhood", "Price", "Cuisine", "Menu URL"}},
                {"Business", {"Neighborhood"}},
                {"Person", {"Title", "Company"}}};
            for (std::string const& label : fields.at(str(view["type"])))
                EXPECT_TRUE(labels.count(label)) << "no row " << label;
            // And a row for each contact entry.
            velmora::json_t const contacts = block_t(item(view), false).prop("contactInfo");
            if (contacts.isArray()) {
                EXPECT_EQ(got.size(), fields.at(str(view["type"])).size() + contacts.size());
            }
        } else {
            shown_t got = shown(panel), want = shownOf(view);
            for (auto& t : got) t.first = unwrapped(t.first);
            for (auto& t : want) t.first = unwrapped(t.first);
            EXPECT_EQ(got, want);
            for (auto const& [t, border] : got) EXPECT_FALSE(t.empty());
        }
        ++checked;
        closeAll();
    }
    EXPECT_EQ(checked, 12u);
}

// One panel's picture, full or empty, named by BRINDLE_VIEW_SHOT (such as
// "recipe-full"): CMakeLists.txt runs each in a process and on a screen of
// its own, as only a process's first frame is drawn whole without a window
// manager.
TEST_F(GuiViewPanels, OneScreenshot) {
    char const* name = std::getenv("BRINDLE_VIEW_SHOT");
    if (!name) GTEST_SKIP() << "pictures come from runs of their own";
    std::string const demo = "demo-";
    if (std::string(name).rfind(demo, 0) == 0) {
        // "demo-Recipe": the demo account's fullest item of the type, in its viewer.
        velmora::json_t const m = model("UTC", true);
        store(m);
        std::string const wanted = str(m["fullest"][std::string(name).substr(demo.size())]);
        ASSERT_FALSE(wanted.empty()) << "no picture named " << name;
        object_t o = load(uuid_t(wanted));
        ASSERT_TRUE(o);
        viewframe_t* viewer = o->view(wxPoint(0, 0), nullptr);
        ASSERT_TRUE(viewer);
        testsupport::pump();
        shot(viewer, name);
        closeAll();
        return;
    }
    velmora::json_t const m = model("UTC");
    store(m);
    velmora::json_t const* wanted = nullptr;
    for (velmora::json_t const& view : m["views"]) {
        std::string const panel = str(view["panel"]);
        // "viewrecipe_t" shows as "recipe".
        if (panel.substr(4, panel.size() - 6) + "-" + str(view["variant"]) == name) wanted = &view;
    }
    ASSERT_TRUE(wanted) << "no picture named " << name;
    wxWindow* panel = show(*wanted);
    ASSERT_TRUE(panel);
    shot(wxGetTopLevelParent(panel), name);
    closeAll();
}
