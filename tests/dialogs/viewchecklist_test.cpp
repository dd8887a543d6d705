// The checklist viewer in the real viewer: its rows (pictures, texts, the
// wrap width from the toolkit's border), Hide Completed through the real
// mouse, and real double clicks on a row's picture and text that hand
// viewframe_t::edit the entry's index in the full list and the picture
// flag, with completed entries hidden and shown. The item type is a probe
// whose editor only records what it was opened with.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/generic/statbmpg.h>
#include <wx/generic/stattextg.h>
#include <wx/sizer.h>

#include "dialogs/editchecklist.h"
#include "dialogs/viewchecklist.h"
#include "viewers_fixture.h"
#include "zuzedozav/typedata/notes.h"

using namespace viewers;
using zuzedozav::typedata::checklist_t;

namespace {

std::string str(wxString const& s) { return s.utf8_string(); }

// One opening of the recording editor: the entry's index as the viewer passed it and whether the
// picture column was hit. The equality operator lets a test compare the whole recorded list with
// the expected one.
struct opened_t {
    int index;
    bool iconColumn;
    bool operator==(opened_t const& o) const { return index == o.index && iconColumn == o.iconColumn; }
};
// The list outlives every panel and every test in the process, so a case that counts openings has
// to clear it first; SetUp does so for each test and the double click loop for each round.
std::vector<opened_t>& opened() {
    static std::vector<opened_t> list;
    return list;
}

class recordingedit_t : public editpanel_t {
public:
    explicit recordingedit_t(wxWindow* parent) {
        Create(parent, editchecklist_t::ID_PANEL, wxDefaultPosition, wxSize(300, 200));
    }
    void fetch(zuzedozav::typedata::basedata_t&) override {}

protected:
    // The pointer cast gives null both for a missing extra and for one of another type. Either is
    // recorded as -100, which equals no real index and also differs from the -1 of the case table,
    // so such an opening fails the comparison instead of passing unnoticed.
    void _fill(zuzedozav::typedata::basedata_t const&, zuzedozav::typedata::extradata_t const* extra) override {
        auto const* at = dynamic_cast<checklist_t::extradata_t const*>(extra);
        opened().push_back(at ? opened_t{at->index, at->iconColumn} : opened_t{-100, false});
    }
};

// An item whose viewer is the real checklist panel and whose editor is the recording one, so a
// double click travels the program's own path up to the moment the editor is filled.
class probelist_t final : public zuzedozav::typedata::basetype_t {
public:
    zuzedozav::type::type_t type() const override { return zuzedozav::type::clst; }
    void readblock(zuzedozav::block_t const& block) override { mData.readblock_basic_t(block); }
    void writeblock(zuzedozav::block_t& block) const override { mData.writeblock_basic_t(block); }
    viewpanel_t* _makeView(viewframe_t* frame) const override {
        return new viewchecklist_t(
            frame, viewchecklist_t::ID_PANEL, "Checklist Viewer", wxDefaultPosition, wxDefaultSize,
            wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    }
    editpanel_t* _makeEdit(editframe_t* frame) const override { return new recordingedit_t(frame); }
    using basetype_t::_data;
    zuzedozav::typedata::basedata_t& _data() override { return mData; }
    boost::shared_ptr<zuzedozav::typedata::basedata_t> _newdata() const override {
        return boost::make_shared<checklist_t::data_t>();
    }
    // The item starts from an empty JSON object and a default identifier. The items are assigned
    // after _init, so nothing _init does to the data can replace them.
    static boost::shared_ptr<probelist_t> make(std::vector<checklist_t::itemdata_t> const& items) {
        auto p = boost::make_shared<probelist_t>();
        p->_init(zuzedozav::block_t(velmora::json_t(velmora::json::EmptyObject), false), zuzedozav::uuid_t());
        p->mData.items = items;
        return p;
    }
    checklist_t::data_t mData;
};

// Pads the number to the last twelve digits: uid(3) ends in 000000000003. The 36 characters and
// the terminator fit the buffer.
zuzedozav::uuid_t uid(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return zuzedozav::uuid_t(std::string(text));
}

class GuiViewChecklist : public viewers_test {
protected:
    void SetUp() override {
        viewers_test::SetUp();
        opened().clear();
    }
    // Shows the items directly, without storing them in the database. Returns null when no viewer
    // opens or its content is another panel, so callers assert on the result before using it.
    viewchecklist_t* show(std::vector<checklist_t::itemdata_t> const& items, bool hide = false) {
        object = probelist_t::make(items);
        viewframe_t* viewer = object->view(wxPoint(0, 0), nullptr);
        EXPECT_TRUE(viewer);
        if (!viewer) return nullptr;
        onScreen(viewer);
        auto* panel = dynamic_cast<viewchecklist_t*>(viewer->getContent());
        if (panel && hide) {
            // A single click toggles the box; the check after it proves the click arrived, since
            // otherwise the later row numbers would refer to the unfiltered list.
            mouse(hideBox(panel), false);
            EXPECT_TRUE(hideBox(panel)->GetValue());
        }
        return panel;
    }
    static wxCheckBox* hideBox(viewchecklist_t* panel) {
        return dynamic_cast<wxCheckBox*>(panel->FindWindow(viewchecklist_t::ID_HIDE_COMPLETED));
    }
    // Each row as "[x] text" or "[ ] text"; checks the grid's invariant.
    static std::vector<std::string> rows(viewchecklist_t* panel) {
        std::vector<std::string> out;
        wxSizerItemList const& items = panel->rowGrid->GetChildren();
        // Each shown entry owns two neighbouring grid cells, picture then text, and both carry a
        // notifier: four entries give 8 children and 8 notified windows.
        EXPECT_EQ(items.size(), 2 * panel->shownItems.size());
        EXPECT_EQ(panel->notifiedWindows.size(), items.size());
        std::size_t i = 0;
        for (auto const& entry : panel->shownItems) {
            wxWindow* picture = items[2 * i]->GetWindow();
            auto* text = dynamic_cast<wxGenericStaticText*>(items[2 * i + 1]->GetWindow());
            EXPECT_TRUE(dynamic_cast<wxGenericStaticBitmap*>(picture));
            EXPECT_EQ(panel->notifiedWindows[2 * i], picture);
            EXPECT_EQ(items[2 * i]->GetBorder(), wxSizerFlags::GetDefaultBorder());
            // Leaves a list that is too short, so the caller's comparison fails rather than a null
            // pointer being read.
            if (!text) return out;
            // The mark comes from the entry's flag, not from the picture. GetLabelText drops
            // mnemonic markers, so an ampersand in a name survives here only if the label was set
            // with it escaped.
            out.push_back(std::string(entry.complete ? "[x] " : "[ ] ") + str(text->GetLabelText()));
            ++i;
        }
        return out;
    }
    // The row counts what is on screen, not the full list: row 1 has its picture at grid position
    // 2 and its text at 3.
    wxWindow* cell(viewchecklist_t* panel, std::size_t row, bool picture) {
        return panel->rowGrid->GetItem(2 * row + (picture ? 0 : 1))->GetWindow();
    }

    // Keeps the item last shown; the next show replaces it.
    boost::shared_ptr<probelist_t> object;
};

// Positions 0 to 3 of the full list. Only the first is complete, so hiding it shifts the others up
// by one row, and the last has a default identifier, which makes it the entry that must not open.
std::vector<checklist_t::itemdata_t> const abcd{{uid(1), "A & done", true},
                                                {uid(2), "B", false},
                                                {uid(3), "C", false},
                                                {zuzedozav::uuid_t(), "D not stored", false}};

}  // namespace

TEST_F(GuiViewChecklist, RowsAndHideCompleted) {
    viewchecklist_t* panel = show(abcd);
    ASSERT_TRUE(panel);
    EXPECT_EQ(rows(panel), (std::vector<std::string>{"[x] A & done", "[ ] B", "[ ] C", "[ ] D not stored"}));
    int const h = panel->GetTextExtent("X").GetHeight();
    // Integer arithmetic: a text height of 18 gives 18 + 4 = 22.
    EXPECT_EQ(panel->iconSize, h + h / 4);
    // With an icon of 22 and a border of 5, a width of 400 leaves 400 - 22 - 25 = 353 for the
    // text.
    EXPECT_EQ(panel->wrapWidth(400), 400 - panel->iconSize - 5 * wxSizerFlags::GetDefaultBorder());
    shot(wxGetTopLevelParent(panel), "checklist-all");
    mouse(hideBox(panel), false);
    EXPECT_EQ(rows(panel), (std::vector<std::string>{"[ ] B", "[ ] C", "[ ] D not stored"}));
    shot(wxGetTopLevelParent(panel), "checklist-hidden");
    mouse(hideBox(panel), false);
    EXPECT_EQ(rows(panel).size(), 4u);
    closeAll();

    // All complete and hidden: no rows; shown again, each ticked.
    viewchecklist_t* done = show({{uid(5), "one", true}, {uid(6), "two", true}}, true);
    ASSERT_TRUE(done);
    EXPECT_TRUE(rows(done).empty());
    mouse(hideBox(done), false);
    EXPECT_EQ(rows(done), (std::vector<std::string>{"[x] one", "[x] two"}));
    closeAll();
    viewchecklist_t* empty = show({});
    ASSERT_TRUE(empty);
    mouse(hideBox(empty), false);
    EXPECT_TRUE(rows(empty).empty());
    shot(wxGetTopLevelParent(empty), "checklist-empty");
}

TEST_F(GuiViewChecklist, LongTextsWrapFromTheirFullNames) {
    std::string const longName(60, 'w');
    std::string words;
    for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i) + " ";
    viewchecklist_t* panel = show({{uid(1), velmora::u8string(words), false}});
    ASSERT_TRUE(panel);
    wxWindow* viewer = wxGetTopLevelParent(panel);
    auto lines = [&] { return str(dynamic_cast<wxGenericStaticText*>(cell(panel, 0, false))->GetLabel()); };
    viewer->SetSize(wxSize(300, 300));
    settle();
    std::string const narrow = lines();
    // More than one break means at least three lines.
    EXPECT_GT(std::count(narrow.begin(), narrow.end(), '\n'), 1) << narrow;
    viewer->SetSize(wxSize(1100, 300));
    settle();
    std::string const wide = lines();
    // Fewer breaks after widening shows that wrapping starts again from the full name; wrapping
    // the already broken label would keep the old breaks.
    EXPECT_LT(std::count(wide.begin(), wide.end(), '\n'), std::count(narrow.begin(), narrow.end(), '\n')) << wide;
    shot(viewer, "checklist-wrapped");
    // A negative width wraps nothing.
    panel->scroller->SetClientSize(wxSize(10, 100));
    // Called directly, so the check does not wait for a size event. The breaks left from the
    // earlier widths have to disappear too.
    panel->rewrap();
    EXPECT_EQ(lines().find('\n'), std::string::npos);
}

// Real double clicks: the entry's index in the full list and whether the
// picture was hit, also with completed entries hidden; an entry without an
// identifier, the box and the margin open nothing.
TEST_F(GuiViewChecklist, DoubleClicksOpenTheEditorAtTheEntry) {
    struct case_t {
        bool hide;
        std::size_t row;
        bool picture;
        int index;  // -1: nothing opens
    };
    // With the completed entry hidden, row 1 is C, whose index in the full list is 2; with
    // everything shown, C is row 2 and the index is still 2. A viewer passing the row number would
    // fail the hidden cases.
    for (case_t const& c : std::vector<case_t>{{true, 1, false, 2},
                                               {true, 0, true, 1},
                                               {false, 2, false, 2},
                                               {false, 1, true, 1},
                                               {false, 0, true, 0},
                                               {false, 3, false, -1},
                                               {true, 2, true, -1}}) {
        SCOPED_TRACE(std::to_string(c.row) + (c.picture ? " picture" : " text") + (c.hide ? " hidden" : ""));
        opened().clear();
        viewchecklist_t* panel = show(abcd, c.hide);
        ASSERT_TRUE(panel);
        mouse(cell(panel, c.row, c.picture), true);
        if (c.index < 0) {
            EXPECT_TRUE(opened().empty());
            EXPECT_TRUE(viewerOpen());
        } else {
            // The editor may open only after the click has returned, so events are pumped until it
            // is recorded.
            ASSERT_TRUE(testsupport::pumpUntil([] { return !opened().empty(); }, 5s));
            EXPECT_EQ(opened(), std::vector<opened_t>{(opened_t{c.index, c.picture})});
            // The viewer is expected to go away once the editor has taken over.
            EXPECT_TRUE(testsupport::pumpUntil([&] { return !viewerOpen(); }, 5s));
        }
        closeAll();
    }
    // The check box and the panel's margin.
    viewchecklist_t* panel = show(abcd);
    ASSERT_TRUE(panel);
    mouse(hideBox(panel), true);
    // One pixel from the left edge and two above the bottom: inside the panel but outside its
    // rows.
    mouse(panel, true, wxPoint(1, panel->GetClientSize().y - 2));
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(viewerOpen());
}

// Destroyed with rows shown (and after refills): no pushed handler is left
// on a row (the toolkit checks), no notifier leaks (ASan).
TEST_F(GuiViewChecklist, DestructionPopsEveryNotifier) {
    viewchecklist_t* panel = show(abcd);
    ASSERT_TRUE(panel);
    panel->refill(true);
    panel->refill(false);
    // Four rows of two windows after the first fill and two refills; windows of earlier fills must
    // have left the list.
    EXPECT_EQ(panel->notifiedWindows.size(), 8u);
    // GetEventHandler returns the top of the window's handler chain, which is the window itself
    // when nothing is pushed, so a difference proves a notifier is in place.
    for (wxWindow* w : panel->notifiedWindows) EXPECT_NE(w->GetEventHandler(), w);
    closeAll();
    EXPECT_FALSE(viewerOpen());
}
