// The summary pane in the real frame's notebook view: its counts, types and
// tags against counts made by python3's sqlite3 on the same file, for a
// notebook, All My Stuff and Unfiled Stuff; the Alerts line's new-alert
// suffix; headings under a filter; the selection and the focus kept across a
// burst of rebuilds from another thread, which costs one rebuild.
#include <functional>
#include <sstream>
#include <thread>

#include "gui/contentlist/contentlistholder.h"
#include "gui/contentlist/contentlistwindow.h"
#include "gui/home/summarywindow.h"
#include "gui/quicksearch.h"
#include "home_fixture.h"
#include "screenshot.h"
#include "signals.h"
#include "velmora/u16string.h"

namespace hometest {
namespace {

using testsupport::pump;
using testsupport::pumpUntil;
using pane_t = gui::summarywindow_t;

// Takes a notebook id or "all" as argv[2] and picks the table to count from; sys and c must
// already exist when it runs. A type is listed if it has a visible row, but its count takes in the
// hidden rows of that type too. The mask prints a negative stored type as an unsigned 32-bit
// number, so -1 becomes 4294967295. sum() over an empty table gives None, which "or 0" turns into
// 0.
const char* const cCounts = R"PY(
import json
nb = sys.argv[2]
t = 'blocks' if nb == 'all' else 'notebook-' + nb
ev, fl = c.execute('SELECT sum(visible!=0), sum(flagged!=0) FROM [%s]' % t).fetchone()
types = []
for (ty,) in c.execute('SELECT DISTINCT type FROM [%s] WHERE visible!=0' % t).fetchall():
    types.append([ty & 0xffffffff, c.execute('SELECT count(*) FROM [%s] WHERE type=?' % t, (ty,)).fetchone()[0]])
if nb == 'all':
    tags = [[n, k] for (n, k) in c.execute('SELECT tag, count FROM tagIds WHERE count!=0')]
else:
    tags = []
    for (i,) in c.execute('SELECT DISTINCT tag FROM tags WHERE notebook=?', (nb,)).fetchall():
        name = c.execute('SELECT tag FROM tagIds WHERE "index"=?', (i,)).fetchone()[0]
        tags.append([name, c.execute('SELECT count(*) FROM tags WHERE tag=? AND notebook=?', (i, nb)).fetchone()[0]])
print(json.dumps({"everything": ev or 0, "flagged": fl or 0, "types": sorted(types), "tags": sorted(tags)},
                 sort_keys=True))
)PY";

// The pane's sections in the script's form.
std::string paneCounts(const pane_t* pane)
{
    // Written to match json.dumps character for character, since the test compares strings: keys
    // in alphabetical order, ", " and ": " as separators, and the newline that print adds. Names
    // go in unescaped, so the fixture's tags must be plain ASCII without quotes or backslashes.
    std::ostringstream o;
    const auto& counts = pane->countSection();
    o << "{\"everything\": " << counts.at(0).countText.utf8_string() << ", \"flagged\": "
      << counts.at(1).countText.utf8_string() << ", \"tags\": [";
    // Counts stay text because they are only printed; with distinct names the name alone settles
    // the order, as it does in the script.
    std::vector<std::pair<std::string, std::string>> tags;
    for (const auto& line : pane->tagSection())
        tags.emplace_back(line.tagName.string(), line.countText.utf8_string());
    std::sort(tags.begin(), tags.end());
    for (std::size_t i = 0; i < tags.size(); ++i)
        o << (i ? ", " : "") << "[\"" << tags[i].first << "\", " << tags[i].second << "]";
    o << "], \"types\": [";
    // Types are sorted as numbers, as the script sorts them; as text, 10 would come before 9.
    std::vector<std::pair<unsigned long, std::string>> types;
    for (const auto& line : pane->typeSection())
        types.emplace_back(static_cast<unsigned long>(line.type), line.countText.utf8_string());
    std::sort(types.begin(), types.end());
    for (std::size_t i = 0; i < types.size(); ++i)
        o << (i ? ", " : "") << "[" << types[i].first << ", " << types[i].second << "]";
    o << "]}\n";
    return o.str();
}

std::vector<std::string> shownTexts(const pane_t* pane)
{
    // Takes headings and blank separator lines along with the rest, so a test can compare the
    // whole layout in one go.
    std::vector<std::string> out;
    for (const auto& line : pane->visible())
        out.push_back(line.text.utf8_string());
    return out;
}

class GuiSummary : public home_test {};

TEST_F(GuiSummary, CountsTypesAndTagsAgreeWithSqlite)
{
    connect(0);
    // Each row holds the notebook expected in the pane, the script's argument for it and the menu
    // command that opens it. A command of 0 means there is none, and the notebook is opened
    // through setNotebookPersona instead.
    struct {
        zuzedozav::uuid_t notebook;
        std::string arg;
        int command;
    } views[] = {
        {notebooks[0].uuid, notebooks[0].uuid.value(), 0},
        {zuzedozav::uuid_t::all(), "all", menuid::viewAll},
        {zuzedozav::uuid_t::unfiled(), zuzedozav::uuid_t::unfiled().value(), menuid::viewUnfiled},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.arg);
        if (v.command)
            command(frame, v.command);
        else
            home()->setNotebookPersona(v.notebook, zuzedozav::type::everything);
        pump();
        pane_t* pane = home()->summaryPane();
        // Stops here if the view did not change, since counts taken for another notebook would
        // only add misleading failures.
        ASSERT_EQ(pane->shownNotebook(), v.notebook);
        EXPECT_EQ(paneCounts(pane), sqlite(cCounts, {v.arg}));
        // Types sorted by display name, tags by name; Everything selected and focused.
        for (std::size_t i = 1; i < pane->typeSection().size(); ++i)
            EXPECT_LE(pane->typeSection()[i - 1].text, pane->typeSection()[i].text);
        // Strictly less, so two tag lines with one name fail, while the types above may share a
        // display text. Starting at 1 also leaves empty and one-line sections alone.
        for (std::size_t i = 1; i < pane->tagSection().size(); ++i)
            EXPECT_LT(pane->tagSection()[i - 1].tagName.string(), pane->tagSection()[i].tagName.string());
        EXPECT_EQ(pane->selected(), pane_t::lineid_t(zuzedozav::type::everything));
        EXPECT_EQ(pane->focused(), pane_t::lineid_t(zuzedozav::type::everything));
        // The Alerts line: the count, and the new ones when there are any.
        const auto alerts = db->activeAlertCounts(v.notebook);
        // A pair of 3 and 1 gives "3 (1 New)"; 3 and 0 gives just "3".
        std::string want = std::to_string(alerts.first);
        if (alerts.second)
            want += " (" + std::to_string(alerts.second) + " New)";
        EXPECT_EQ(pane->countSection().at(2).countText.utf8_string(), want);
        // Headings only over sections with lines.
        const auto texts = shownTexts(pane);
        // Counting, rather than searching, also catches a heading shown twice. Tag names are among
        // the texts, so a fixture tag called "Types" or "Tags" would upset the count.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Types"), pane->typeSection().empty() ? 0 : 1);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Tags"), pane->tagSection().empty() ? 0 : 1);
    }
    guitest::screenshot(frame, "summary-unfiled");
}

TEST_F(GuiSummary, TheNewAlertSuffix)
{
    // Lines are built directly, without a pane or data; the pair is the total, then the new ones.
    pane_t::line_t three(static_cast<zuzedozav::type::type_t>(zuzedozav::type::gui_alerts),
                         std::pair<unsigned long long, unsigned long long>(3, 1));
    EXPECT_EQ(three.countText, "3 (1 New)");
    pane_t::line_t none(static_cast<zuzedozav::type::type_t>(zuzedozav::type::gui_alerts),
                        std::pair<unsigned long long, unsigned long long>(0, 0));
    EXPECT_EQ(none.countText, "0");
    // A count of -1 leaves the count text empty instead of printing the number.
    pane_t::line_t more(static_cast<zuzedozav::type::type_t>(zuzedozav::type::gui_ellipses), std::int32_t(-1));
    EXPECT_EQ(more.countText, "");
    // A tag named like a type line is still a tag.
    EXPECT_NE(pane_t::lineid_t(velmora::u8string("type:Note")), pane_t::lineid_t(zuzedozav::type::note));
    // Two default ids differ even from each other, so a line without a real id cannot be found by
    // comparing ids.
    EXPECT_NE(pane_t::lineid_t(), pane_t::lineid_t());
}

TEST_F(GuiSummary, FiltersEndWithTheirView)
{
    connect(0);
    const zuzedozav::uuid_t first = notebooks[0].uuid;
    // Each case says how the filtered view is left and which notebook must show next. The second
    // comes back to the same notebook, so clearing the filters only when the notebook id changes
    // would fail it.
    struct {
        const char* name;
        std::function<void()> leave;
        zuzedozav::uuid_t next;
    } cases[] = {
        {"All My Stuff next", [&] { command(frame, menuid::viewAll); }, zuzedozav::uuid_t::all()},
        {"the same notebook after the home screen",
         [&] {
             command(frame, menuid::viewHome);
             pump();
             home()->setNotebookPersona(first, zuzedozav::type::everything);
         },
         first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from the first notebook, as the one before may have ended
        // elsewhere.
        home()->setNotebookPersona(first, zuzedozav::type::everything);
        pump();
        pane_t* pane = home()->summaryPane();
        gui::contentlistwindow_t* list = home()->contentHolder()->list();
        // The pane's search is started by a character, the list's by setting its whole text.
        // Nothing in the pane may match "z", or the expected three lines would not be all that is
        // left.
        pane->search()->activate(L'z', false);
        list->quickSearch()->content(velmora::u32string(velmora::u8string("zq")), false);
        pump();
        // Proves the filter is in force before the view is left; otherwise the checks for an empty
        // search would pass without showing anything.
        ASSERT_EQ(shownTexts(pane), (std::vector<std::string>{"", "QuickSearch", "more..."}));
        c.leave();
        pump();
        ASSERT_EQ(pane->shownNotebook(), c.next);
        EXPECT_TRUE(pane->search()->empty());
        EXPECT_FALSE(pane->search()->isActive());
        EXPECT_TRUE(list->quickSearch()->empty());
        // The first text under the filter was a blank line, so "Everything" here shows that the
        // full list is back.
        EXPECT_EQ(shownTexts(pane).at(0), "Everything");
    }
}

TEST_F(GuiSummary, AFilterKeepsHeadingsOfMatchesAndTheSelectionSurvivesRebuilds)
{
    connect(0);
    command(frame, menuid::viewAll);
    pump();
    pane_t* pane = home()->summaryPane();
    // front() on an empty section is undefined, so the test ends here if there are no tags.
    ASSERT_FALSE(pane->tagSection().empty());
    const velmora::u8string tag = pane->tagSection().front().tagName;
    // Searching for the full name must leave this tag alone: another line containing it would add
    // to the expected list.
    pane->search()->content(velmora::u32string(tag), false);
    pump();
    EXPECT_EQ(shownTexts(pane), (std::vector<std::string>{"", "Tags", tag.string(), "", "QuickSearch", "more..."}));
    guitest::screenshot(frame, "summary-filtered");
    // "more..." clears the search; the content list is not asked.
    const velmora::u8string listTag = home()->contentHolder()->list()->tag();
    // End moves to the last line, which is "more...", and Return activates it.
    guitest::typeKey(pane, WXK_END);
    guitest::typeKey(pane, WXK_RETURN);
    pump();
    EXPECT_TRUE(pane->search()->empty());
    EXPECT_EQ(home()->contentHolder()->list()->tag(), listTag);

    // Select a tag (the list follows), focus another line; a burst of
    // changes from a worker costs one rebuild and keeps both.
    const int tagLine = pane->index(pane_t::lineid_t(tag));
    ASSERT_GE(tagLine, 0);
    pane->selectItem(tagLine, false);
    EXPECT_EQ(home()->contentHolder()->list()->tag(), tag);
    // Focus goes to a line other than the selected one, so a rebuild that restores both from the
    // same id is noticed. The line needs a real id, since default ids never compare equal.
    pane->setFocusItem(pane->index(pane_t::lineid_t(zuzedozav::type::everything)) + 1);
    const pane_t::lineid_t focus = pane->focused();
    // Any rebuild caused by the selection must be over before the starting count is read.
    pump();
    const unsigned long before = pane->rebuilds();
    // The GUI thread sits in join() and handles no events meanwhile, so all 500 changes are made
    // before the first rebuild can run. That makes the expected count exact.
    std::thread worker([] {
        for (int i = 0; i < 500; ++i)
            dataChanged();
    });
    worker.join();
    // The second pump gives work queued during the first a chance to run, so a late extra rebuild
    // would be counted.
    pump();
    pump();
    // No rebuild would mean the changes were lost; more than one, that the burst was not merged.
    EXPECT_EQ(pane->rebuilds(), before + 1);
    EXPECT_EQ(pane->selected(), pane_t::lineid_t(tag));
    EXPECT_EQ(pane->focused(), focus);
}

}  // namespace
}  // namespace hometest
