// Click lists in a real window: rows, the "(more...)" row, finding and
// removing against a python3 oracle (ASCII-only upper-casing, byte order as
// LC_ALL=C sort gives it), and the keys and clicks that act on rows.
#include "gui/clicklist.h"

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include "gui/quicksearch.h"
#include "guisupport.h"
#include "keys.h"
#include "pixels.h"
#include "testsupport.h"

namespace {

using testsupport::pump;
using velmora::u8string;

// A frame with one list that records what the list sends up to it. The handlers hold `this`, so
// the struct must stay at one address as long as the frame takes events. `chosen` and `ids` grow
// together, one entry for each choice.
struct listwindow_t {
    listwindow_t()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "clicklist", wxDefaultPosition, wxSize(300, 500));
        list = new gui::clicklist_t(frame, 4242, wxPoint(0, 0), wxSize(300, 450), 0);
        frame->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { chosen.push_back(e.GetInt()), ids.push_back(e.GetId()); });
        // Other menu events are skipped, so handlers further on still get them.
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { if (e.GetId() == 38) ++removes; else e.Skip(); });
        frame->Show();
        pump();
    }
    wxWindow* box() const { return list->quickSearch(); }
    // Types `filter` as a person would: the first character on the list,
    // the rest into the search box it opens.
    void filter(const std::string& text)
    {
        const wxString typed = wxString::FromUTF8(text);
        if (typed.empty())
            return;
        guitest::typeKey(list, typed[0].GetValue());
        for (std::size_t i = 1; i < typed.size(); ++i) {
            // The 'x' is only a placeholder; both codes are replaced below. A character from 128
            // up has no key code of its own, so its key code is WXK_NONE and just the Unicode
            // field carries it.
            wxKeyEvent c = guitest::keyEvent(box(), wxEVT_CHAR, 'x');
            c.m_uniChar = typed[i].GetValue();
            c.m_keyCode = c.m_uniChar < 128 ? int(c.m_uniChar) : int(WXK_NONE);
            box()->GetEventHandler()->ProcessEvent(c);
        }
        pump();
    }
    std::vector<std::string> rows() const
    {
        std::vector<std::string> shown;
        for (int row = 0; row < int(list->GetItemCount()); ++row) {
            auto text = list->getVisible(row);
            // A row without a text is the more row. An entry that itself read "(more...)" could
            // not be told from it, so the tests must not use one.
            shown.push_back(text ? text->string() : "(more...)");
        }
        return shown;
    }

    wxFrame* frame;
    gui::clicklist_t* list;
    std::vector<int> chosen, ids;
    int removes = 0;
};

std::vector<u8string> _u8(const std::vector<std::string>& texts) { return {texts.begin(), texts.end()}; }

class GuiClickList : public testsupport::gui_test {};

TEST_F(GuiClickList, FilterShowsMatchesThenTheMoreRow)
{
    listwindow_t w;
    // With false as second argument the entries keep the order given; true sorts them.
    w.list->set(_u8({"Apple", "banana", "Cherry"}), false);
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"Apple", "banana", "Cherry"}));

    w.filter("AN");
    EXPECT_EQ(w.list->filterText().string(), "AN");
    EXPECT_TRUE(w.list->quickSearch()->isActive());
    // Upper-cased, "banana" contains "AN" while "Apple" and "Cherry" do not, so one match is shown
    // and the more row stands for the other two.
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"banana", "(more...)"}));
    EXPECT_FALSE(w.list->getVisible(1));
    // findVisible counts shown rows and findAnywhere counts all entries: "banana" is entry 1 but
    // row 0, and the hidden "Apple" is entry 0 but has no row.
    EXPECT_EQ(w.list->findVisible(u8string("Apple")), -1);
    EXPECT_EQ(w.list->findAnywhere(u8string("Apple")), 0);
    EXPECT_EQ(w.list->findVisible(u8string("banana")), 0);

    // Removing the only hidden entry keeps "(more...)" until the next refilter.
    w.list->removeAnywhere(0);
    // Index 1 is "Cherry" now, because removing "Apple" moved "banana" down to 0.
    w.list->removeAnywhere(1);
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"banana", "(more...)"}));

    // A click on "(more...)" clears the filter and closes the box.
    w.list->click(1);
    // Choices are queued, so the check that none was sent means something only after the queue has
    // run.
    pump();
    EXPECT_TRUE(w.list->filterText().empty());
    EXPECT_FALSE(w.list->quickSearch()->isActive());
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"banana"}));
    EXPECT_TRUE(w.chosen.empty()) << "the more row is no choice";
}

TEST_F(GuiClickList, NothingMatchingLeavesOnlyTheMoreRowAndBackspaceWidensAgain)
{
    listwindow_t w;
    w.list->set(_u8({"one", "two"}), false);
    w.filter("oz");
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"(more...)"}));
    // The box's colour tells the two states apart: this one when no entry matches, the green one
    // below when some do.
    EXPECT_EQ(w.list->quickSearch()->GetBackgroundColour(), wxColour(250, 218, 221));
    guitest::typeKey(w.box(), WXK_BACK);
    pump();
    // Backspace leaves "o", which both entries contain. The filter is still on but hides nothing,
    // so there is no more row.
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(w.list->quickSearch()->GetBackgroundColour(), wxColour(152, 251, 152));
}

TEST_F(GuiClickList, NonAsciiLettersMatchOnlyInTheSameCase)
{
    listwindow_t w;
    w.list->set(_u8({"caf\xc3\xa9", "CAF\xc3\x89"}), false);
    w.list->quickSearch()->activate(L'\u00e9', false);
    pump();
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"caf\xc3\xa9", "(more...)"}));
    // A second activation starts the filter anew: appended to the first letter, it would give a
    // text that neither entry contains.
    w.list->quickSearch()->activate(L'\u00c9', false);
    pump();
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"CAF\xc3\x89", "(more...)"}));
}

TEST_F(GuiClickList, SortedInsertsFollowByteOrder)
{
    listwindow_t w;
    w.list->set(_u8({"b", "a", "c"}), true);
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"a", "b", "c"}));
    // In byte order "B" (0x42) comes before "a" (0x61), so the new entry goes to the top, not
    // beside "b".
    w.list->insert(u8string("B"), true);
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"B", "a", "b", "c"}));

    // Against LC_ALL=C sort over mixed entries.
    std::vector<std::string> mixed = {"zeta", "Zeta", "\xc3\xa9t\xc3\xa9", "Eta", "eta", "_x", "10", "9", "a b", "ab", "\xe2\x82\xac"};
    w.list->set(_u8(mixed), true);
    std::string input;
    for (const std::string& m : mixed)
        input += m + "\n";
    // Entries are sent one a line, so none of them may contain a newline.
    const auto sorted = testsupport::run_process({"env", "LC_ALL=C", "sort"}, input);
    ASSERT_EQ(sorted.exit_code, 0) << sorted.err;
    std::vector<std::string> expected;
    std::istringstream lines(sorted.out);
    for (std::string line; std::getline(lines, line);)
        expected.push_back(line);
    // For these entries that means digits, then capitals, "_x" (0x5f), small letters with "a b"
    // before "ab", and last the two that begin with bytes 0xc3 and 0xe2.
    EXPECT_EQ(w.rows(), expected);
}

// One case a line: the filter, an operation and its argument, the entries,
// all as hex prefixed with "h"; out: the rows after filtering, then after
// the removal (no refilter), "M" for the more row.
const char* const oracleScript = R"(
import sys
for line in sys.stdin.read().splitlines():
    parts = line.split(' ')
    flt = bytes.fromhex(parts[0][1:]); op = parts[1]; arg = int(parts[2])
    entries = [bytes.fromhex(p[1:]) for p in parts[3:]]
    if flt:
        vis = [i for i, e in enumerate(entries) if flt.upper() in e.upper()]
        if len(vis) < len(entries): vis.append(-1)
    else:
        vis = list(range(len(entries)))
    first = ' '.join(entries[v].hex() if v >= 0 else 'M' for v in vis)
    idx = None
    if op == 'V' and 0 <= arg < len(vis):
        idx = vis.pop(arg)
    if op == 'A' and 0 <= arg < len(entries):
        idx = arg
        if arg in vis: vis.remove(arg)
    if idx is not None and idx >= 0:
        del entries[idx]
        vis = [v - 1 if v > idx else v for v in vis]
    print(first + '|' + ' '.join(entries[v].hex() if v >= 0 else 'M' for v in vis))
)";

// Writes the rows in the form the script prints, so the two can be compared as strings.
std::string _rowsHex(const listwindow_t& w)
{
    std::string out;
    bool first = true;
    for (const std::string& r : w.rows()) {
        // `first` is needed because an empty entry has an empty hex text: the rows "" and "a" must
        // give " 61", and testing `out` for emptiness would lose that space.
        out += (first ? "" : " ") + (r == "(more...)" ? std::string("M") : testsupport::hex(r));
        first = false;
    }
    return out;
}

TEST_F(GuiClickList, RandomListsAgreeWithPython)
{
    // The seed differs in each run and is part of any failure message; putting it in here repeats
    // the same cases and the same clicks.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const std::vector<std::string> pieces = {"a", "A", "b", "B", "n", "N", " ", "\xc3\xa9", "\xc3\x89", "z", "-"};
    // The bounds count pieces, not bytes, as the accented letters take two bytes each.
    auto text = [&](int low, int high) {
        std::string s;
        for (int n = std::uniform_int_distribution<>(low, high)(rng); n > 0; --n)
            s += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
        return s;
    };
    struct case_t {
        std::vector<std::string> entries;
        std::string filter;
        char op;
        int arg;
    };
    std::vector<case_t> cases;
    std::string input;
    for (int n = 0; n < 120; ++n) {
        case_t c;
        for (int k = std::uniform_int_distribution<>(0, 12)(rng); k > 0; --k)
            c.entries.push_back(text(0, 5));
        // Filters start with an ASCII character: that one is typed on the list.
        c.filter = n % 5 == 0 ? "" : std::string(1, "aAbBnNz-"[n % 8]) + text(0, 1);
        c.op = n % 2 ? 'V' : 'A';
        // Out-of-range arguments are wanted: there are at most 12 rows or entries, so -1, 12 and
        // 13 never name one and must remove nothing.
        c.arg = std::uniform_int_distribution<>(-1, 13)(rng);
        input += "h" + testsupport::hex(c.filter) + " " + c.op + " " + std::to_string(c.arg);
        for (const std::string& e : c.entries)
            input += " h" + testsupport::hex(e);
        input += "\n";
        cases.push_back(c);
    }
    // One Python process answers all the cases, one line each in the order sent, and the loop
    // below reads them in step.
    const auto python = testsupport::run_python(oracleScript, {}, input);
    ASSERT_EQ(python.exit_code, 0) << python.err;
    std::istringstream lines(python.out);

    listwindow_t w;
    for (const case_t& c : cases) {
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected));
        const std::string filtered = expected.substr(0, expected.find('|'));
        const std::string removed = expected.substr(expected.find('|') + 1);
        SCOPED_TRACE("filter " + testsupport::hex(c.filter) + " op " + c.op + std::to_string(c.arg));

        w.list->set(_u8(c.entries), false);
        // The first character is typed on the list, which relies on the box being closed; the end
        // of each round sees to that. An empty filter types nothing.
        w.filter(c.filter);
        ASSERT_EQ(_rowsHex(w), filtered);

        // The choice event carries the row clicked with the mouse.
        const int rows = int(w.list->GetItemCount());
        // With no rows there is nothing to measure or click, and a range of 0 to -1 would not be
        // valid for the distribution.
        if (rows > 0) {
            const int row = std::uniform_int_distribution<>(0, rows - 1)(rng);
            const int height = w.list->GetItemRect(0).GetHeight();
            // Read before the click, since a click on the more row rebuilds the rows.
            const bool more = !w.list->getVisible(row);
            w.chosen.clear();
            // Aims at the middle of the row: with a height of 20, row 2 is hit at y = 50. This
            // holds while all rows are as high as row 0 and the list is not scrolled.
            testsupport::sendMouse(w.list, wxEVT_LEFT_DOWN, wxPoint(5, row * height + height / 2));
            pump();
            if (!more) {
                EXPECT_EQ(w.chosen, std::vector<int>{row});
                EXPECT_EQ(w.ids, std::vector<int>(w.chosen.size(), 4242));
            } else {
                EXPECT_TRUE(w.chosen.empty());
                EXPECT_TRUE(w.list->filterText().empty()) << "the more row clears the filter";
            }
            w.ids.clear();
            // The click may have cleared the filter, so entries and filter are set up again and
            // the removal starts from the rows checked above.
            w.list->set(_u8(c.entries), false);
            w.list->quickSearch()->clear();
            pump();
            w.filter(c.filter);
        }

        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const u8string e(c.entries[i]);
            // With duplicates the first one is found: for "a", "a" both lookups give 0.
            EXPECT_EQ(w.list->findAnywhere(e), int(std::find(c.entries.begin(), c.entries.end(), c.entries[i]) - c.entries.begin()));
            const int row = w.list->findVisible(e);
            if (row >= 0) {
                // Only the text is compared, because with duplicates the row found need not be the
                // one that belongs to entry i.
                EXPECT_EQ(w.list->getVisible(row)->string(), c.entries[i]);
            }
        }
        // If a 'V' argument falls on the more row, the script takes that row away and deletes no
        // entry, and the list has to do the same.
        if (c.op == 'V')
            w.list->removeVisible(c.arg);
        else
            w.list->removeAnywhere(c.arg);
        ASSERT_EQ(_rowsHex(w), removed);
        w.list->quickSearch()->clear();
        w.list->quickSearch()->deactivate();
        pump();
    }
}

TEST_F(GuiClickList, ReturnAndSpaceActLikeAClick)
{
    listwindow_t w;
    w.list->set(_u8({"x", "y", "z"}), false);
    // Sent to the handler directly, so the test does not depend on the window system really giving
    // the list the focus.
    wxFocusEvent in(wxEVT_SET_FOCUS);
    w.list->GetEventHandler()->ProcessEvent(in);
    w.list->SetSelection(2);
    EXPECT_TRUE(guitest::typeKey(w.list, WXK_RETURN));
    EXPECT_TRUE(guitest::typeKey(w.list, WXK_SPACE));
    EXPECT_TRUE(w.chosen.empty()) << "the choice is queued";
    pump();
    // Two keys give two choices; they are not merged although the row is the same.
    EXPECT_EQ(w.chosen, (std::vector<int>{2, 2}));

    // The remembered row comes back with the focus.
    wxFocusEvent out(wxEVT_KILL_FOCUS);
    w.list->GetEventHandler()->ProcessEvent(out);
    // The qualified call asks the base class, whose selection is gone without the focus, while the
    // list itself still remembers row 2. Its GetSelection(true) gives 0 at this point, not
    // wxNOT_FOUND.
    EXPECT_EQ(w.list->wxVListBox::GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(w.list->GetSelection(false), 2);
    EXPECT_EQ(w.list->GetSelection(true), 0);
    w.list->GetEventHandler()->ProcessEvent(in);
    EXPECT_EQ(w.list->wxVListBox::GetSelection(), 2);
}

// A list's rows as drawn, each row's picture read back.
struct drawnlist_t : gui::clicklist_t {
    using gui::clicklist_t::clicklist_t;
    // Draws the row into a picture on white and looks for a single pixel of exactly the system
    // highlight colour. Only OnDrawItem is called, so a mark painted by the separate background
    // drawing would not be seen.
    bool highlighted(std::size_t row) const
    {
        const wxImage picture = guitest::render(120, OnMeasureItem(row), *wxWHITE, [&](wxMemoryDC& dc) {
            OnDrawItem(dc, wxRect(0, 0, 120, OnMeasureItem(row)), row);
        });
        const wxColour mark = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x)
                if (picture.GetRed(x, y) == mark.Red() && picture.GetGreen(x, y) == mark.Green() &&
                    picture.GetBlue(x, y) == mark.Blue())
                    return true;
        return false;
    }
};

TEST_F(GuiClickList, OnlyTheFocusedListShowsItsRowAsChosen)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "two lists", wxDefaultPosition, wxSize(400, 300));
    auto* left = new drawnlist_t(frame, 1, wxPoint(0, 0), wxSize(200, 250), 0);
    auto* right = new drawnlist_t(frame, 2, wxPoint(200, 0), wxSize(200, 250), 0);
    left->set(_u8({"a", "b"}), false);
    right->set(_u8({"c", "d"}), false);
    frame->Show();
    pump();
    wxFocusEvent in(wxEVT_SET_FOCUS), out(wxEVT_KILL_FOCUS);
    left->GetEventHandler()->ProcessEvent(in);
    left->SetSelection(1);
    EXPECT_TRUE(left->highlighted(1));
    EXPECT_FALSE(left->highlighted(0));
    EXPECT_FALSE(right->highlighted(0)) << "the unfocused list's remembered row";
    EXPECT_FALSE(right->highlighted(1));
    // The focus moves: the rows swap their looks, and the remembered row comes back.
    left->GetEventHandler()->ProcessEvent(out);
    right->GetEventHandler()->ProcessEvent(in);
    EXPECT_FALSE(left->highlighted(1));
    // Nothing was ever selected on the right, so its remembered row is the first.
    EXPECT_TRUE(right->highlighted(0));
    right->GetEventHandler()->ProcessEvent(out);
    left->GetEventHandler()->ProcessEvent(in);
    EXPECT_TRUE(left->highlighted(1));
    // Destroying a top-level window is put off until the event loop gets to it, hence the pump
    // after it. The lists go with their frame.
    frame->Destroy();
    pump();
}

TEST_F(GuiClickList, DeleteAndEscapeDependOnTheSearchBox)
{
    listwindow_t w;
    w.list->set(_u8({"alpha", "beta"}), false);
    EXPECT_TRUE(guitest::typeKey(w.list, WXK_DELETE));
    EXPECT_TRUE(guitest::typeKey(w.list, WXK_BACK));
    pump();
    EXPECT_EQ(w.removes, 2) << "one remove message per key";
    // typeKey's result tells whether the key was taken, so false here means the list let Escape
    // through.
    EXPECT_FALSE(guitest::typeKey(w.list, WXK_ESCAPE)) << "Escape with no filter is passed on";

    w.filter("b");
    ASSERT_TRUE(w.list->quickSearch()->isActive());
    EXPECT_TRUE(guitest::typeKey(w.list, WXK_DELETE)) << "the box takes its editing keys";
    pump();
    // Still 2: while the box is open, Delete edits the filter and sends no remove message.
    EXPECT_EQ(w.removes, 2);
    EXPECT_TRUE(guitest::typeKey(w.list, WXK_ESCAPE)) << "Escape with a filter only clears it";
    pump();
    EXPECT_TRUE(w.list->filterText().empty());
    EXPECT_FALSE(w.list->quickSearch()->isActive());
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"alpha", "beta"}));

    // Clicks out of range and on an empty list do nothing.
    w.list->set({}, false);
    w.list->click(0);
    w.list->click(-1);
    w.list->removeVisible(0);
    w.list->removeAnywhere(3);
    pump();
    EXPECT_TRUE(w.chosen.empty());
    // An empty list also answers 0, so the selection alone does not prove that a row exists.
    EXPECT_EQ(w.list->GetSelection(false), 0);
}

}  // namespace
