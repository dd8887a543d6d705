// The new-item type chooser in a real window over a real storage.sqlite:
// both orders (the alphabetical one against python3's sort of the display
// names, the most-used one from the stored counts), the search rule,
// disabled cells and their tooltips, Enter, clicks and Cancel, and (run on
// screens of their own sizes) an arrangement that ends and fits.
#include <boost/make_shared.hpp>
#include <wx/bmpbuttn.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/newitem.h"
#include "dialogs_fixture.h"
#include "utility/zipresource.h"
#include "zuzedozav/type.h"
#include "zuzedozav/typedata/basetype.h"

namespace dialogstest {
namespace {

using codes = zuzedozav::type;
using code_t = zuzedozav::type::type_t;

// Used by each chooser built in these tests, so the dialogs differ only in stored items, settings
// and search text.
const long cStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

// Spells a type code as its four characters, highest byte first: 0x424F4F4B gives "BOOK".
// Comparing two such strings therefore orders them as the codes themselves would be ordered.
std::string four(code_t code)
{
    // Unsigned, so that the right shifts bring in zeros and never a sign bit.
    const unsigned c = code;
    return {char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
}

std::vector<std::string> fours(const std::vector<code_t>& list)
{
    std::vector<std::string> out;
    // Cancel is an entry in the dialog's lists like the types, but gets a readable word instead of
    // its four bytes.
    for (code_t c : list)
        out.push_back(c == codes::gui_cancel ? "Cancel" : four(c));
    return out;
}

class GuiNewItem : public profile_test {
protected:
    void SetUp() override
    {
        // The base class goes first here and last in TearDown, so the profile it provides exists
        // for as long as the picture sources are set.
        profile_test::SetUp();
        // Image handlers are registered for the whole process; the check keeps a later test in the
        // same process from registering them again.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        codes::_init();
        codes::setPictureSources(
            boost::make_shared<zip::resource_t>(boost::filesystem::path(BRINDLE_SOURCE_DIR "/resources/icons.zip")), {});
    }
    void TearDown() override
    {
        // The sources are set through a static call, not on an object of this test, so they are
        // cleared here rather than left for the next one.
        codes::setPictureSources(nullptr, {});
        profile_test::TearDown();
    }
    // Adds `count` items of one type, named as the stored JSON names it ("Bookmark", not the code
    // BMRK). An ASSERT that fails here leaves only this helper, not the test that called it.
    void store(const char* type, int count)
    {
        for (int i = 0; i < count; ++i) {
            char id[40];
            // The counter fills the last twelve digits, so the ids are distinct across calls and
            // the first item of a test always ends in 000000000001. An id is 36 characters, which
            // fits the buffer with its terminator.
            std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", ++made);
            ASSERT_TRUE(db->addOrUpdate(
                zuzedozav::block_t(parse("{\"uuid\":\"/UUID(" + std::string(id) + ")/\",\"type\":\"/Type(" + type +
                                         ")/\",\"name\":\"n\",\"created\":\"/Date(1000)/\",\"modified\":\"/Date(2000)/\","
                                         "\"deleted\":false,\"properties\":{}}")),
                zuzedozav::override::server));
        }
    }
    // Gives null when the type is not among the shown cells; click() asserts on that before it
    // uses the pointer.
    static const newitem_t::item_t* cell(const newitem_t& d, code_t code)
    {
        for (const auto& c : d.shownCells())
            if (c.type == code)
                return &c;
        return nullptr;
    }
    // SetValue sends a text event, which ChangeValue would not, so the dialog reacts as it does to
    // typing.
    static void search(newitem_t& d, const char* text) { d.searchField()->SetValue(text); }
    static void enter(newitem_t& d)
    {
        // A text-enter event handed straight to the field's handler needs no keyboard focus, and
        // it has been processed by the time this returns. The event object must be set by hand, as
        // a constructed event has none.
        wxCommandEvent event(wxEVT_TEXT_ENTER, d.searchField()->GetId());
        event.SetEventObject(d.searchField());
        d.searchField()->GetEventHandler()->ProcessEvent(event);
    }
    static void click(const newitem_t::item_t* c)
    {
        ASSERT_NE(c, nullptr);
        // The event goes to the handler without passing through the native button, so a click here
        // does not show that the cell is enabled; the tests check IsEnabled() for that.
        wxCommandEvent event(wxEVT_BUTTON, c->button->GetId());
        event.SetEventObject(c->button);
        c->button->GetEventHandler()->ProcessEvent(event);
    }
    // Starts at 0 for each test, since googletest builds a new fixture object every time.
    int made = 0;
};

TEST_F(GuiNewItem, BothOrdersTheSearchRuleAndTheTooltips)
{
    // The counts make one clear leader, one tie and one last: Bookmark 3, Book and Note 2 each,
    // Wine 1. The tie is broken by reverse code order, so NOTE comes before BOOK.
    store("Bookmark", 3);
    store("Book", 2);
    store("Note", 2);
    store("Wine", 1);
    cfg->sortItemsByMostUsed(false);
    newitem_t dialog(nullptr, newitem_t::ID_DIALOG, "New Item Type", wxDefaultPosition, wxSize(400, 300),
                     cStyle);

    // Alphabetical: python3's sort of (display name, code), code points
    // compared one by one, then Cancel.
    std::string pairs;
    // One line per type: display name, numeric code, four characters. Python sorts on the first
    // two, the code settling equal names, and prints the third.
    for (code_t c : codes::addableItems(false))
        pairs += std::string(codes::display(c).utf8_str()) + "\t" + std::to_string(unsigned(c)) + "\t" + four(c) + "\n";
    const auto sorted = testsupport::run_python(
        "import sys\n"
        "rows = [l.split('\\t') for l in sys.stdin.read().splitlines()]\n"
        "print(' '.join(r[2] for r in sorted(rows, key=lambda r: (r[0], int(r[1])))))\n",
        {}, pairs);
    ASSERT_EQ(sorted.exit_code, 0) << sorted.err;
    std::string alpha;
    for (const std::string& f : fours(dialog.alphabetical()))
        alpha += (alpha.empty() ? "" : " ") + f;
    // Python's print ends with a newline; it is cut off so that Cancel, which is not among the
    // addable items, can be appended to the expected line.
    EXPECT_EQ(alpha + "\n", sorted.out.substr(0, sorted.out.size() - 1) + " Cancel\n");
    EXPECT_EQ(dialog.alphabetical().size(), codes::addableItems(false).size() + 1);
    // "TV Show" before "Task": upper case first.
    const auto& a = dialog.alphabetical();
    const auto at = [&](const char* f) { return std::find_if(a.begin(), a.end(), [&](code_t c) { return four(c) == f; }); };
    ASSERT_NE(at("SHOW"), a.end());
    ASSERT_NE(at("TASK"), a.end());
    // The second letter decides: V is 0x56 and a is 0x61. An order that ignored case would put
    // Task first.
    EXPECT_LT(at("SHOW"), at("TASK"));

    // Most used: the counts, then codes in reverse order.
    const std::vector<std::string> used = fours(dialog.mostUsed());
    // Stops the test before the fixed positions below could run past the end of a shorter list.
    ASSERT_GE(used.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(used.begin(), used.begin() + 5),
              (std::vector<std::string>{"BMRK", "NOTE", "BOOK", "WINE", used[4]}));
    // Starts after the stored types and stops before Cancel: with 8 entries only 5 and 6 are
    // compared, and entry 7 is Cancel.
    for (std::size_t i = 5; i + 2 < used.size(); ++i)
        EXPECT_GT(used[i], used[i + 1]) << "no items: reverse code order";
    EXPECT_EQ(used.back(), "Cancel");

    // Shown alphabetically; every cell enabled that can be edited.
    EXPECT_TRUE(dialog.alphabeticalButton()->GetValue());
    EXPECT_EQ(fours([&] {
                  std::vector<code_t> shown;
                  for (const auto& c : dialog.shownCells())
                      shown.push_back(c.type);
                  return shown;
              }()),
              fours(dialog.alphabetical()));
    for (const auto& c : dialog.shownCells()) {
        SCOPED_TRACE(four(c.type));
        const zuzedozav::typedata::canedit_t editable(c.type);
        // With items stored and no search text, whether a type can be edited is all that decides;
        // Cancel is exempt. A disabled cell shows the reason that canedit_t itself gives.
        const bool expectOn = c.type == codes::gui_cancel || bool(editable);
        EXPECT_EQ(c.button->IsEnabled(), expectOn);
        if (!expectOn) {
            EXPECT_EQ(c.button->GetToolTipText(), editable.tooltip());
        }
    }
    EXPECT_TRUE(dialog.enterLabel()->GetLabel().empty());

    // The steps share one dialog, so each starts from the search text and the order that the steps
    // before it left.
    modalscript_t run(&dialog, {[&] { shot(&dialog, "new-item-chooser"); },
                                [&] {
                                    search(dialog, "oK");
                                    // "oK" is found in Book and Bookmark whatever the case. Types
                                    // that cannot be edited are off for another reason, so the
                                    // search tooltip is expected only on those that could
                                    // otherwise be chosen.
                                    for (const auto& c : dialog.shownCells()) {
                                        SCOPED_TRACE(four(c.type));
                                        const bool on = c.type == codes::book || c.type == codes::bmrk ||
                                                        c.type == codes::gui_cancel;
                                        EXPECT_EQ(c.button->IsEnabled(), on);
                                        if (!on && zuzedozav::typedata::canedit_t(c.type)) {
                                            EXPECT_EQ(c.button->GetToolTipText(), "Doesn't contain search string");
                                        }
                                    }
                                    // The label names what Enter would choose, the first match in
                                    // the current order; alphabetically Book precedes Bookmark.
                                    EXPECT_EQ(dialog.enterLabel()->GetLabel(), "Book");
                                },
                                [&] {
                                    // The other order keeps the grid and the search.
                                    dialog.mostUsedButton()->SetValue(true);
                                    // SetValue on a radio button sends no event, so the one a
                                    // user's click would cause is built here.
                                    wxCommandEvent e(wxEVT_RADIOBUTTON, dialog.mostUsedButton()->GetId());
                                    e.SetEventObject(dialog.mostUsedButton());
                                    dialog.mostUsedButton()->GetEventHandler()->ProcessEvent(e);
                                    EXPECT_TRUE(cfg->sortItemsByMostUsed());
                                    // Same search, other winner: three bookmarks are stored
                                    // against two books.
                                    EXPECT_EQ(dialog.enterLabel()->GetLabel(), "Bookmark");
                                    EXPECT_EQ(dialog.searchField()->GetValue(), "oK");
                                    shot(&dialog, "new-item-chooser-search");
                                },
                                [&] { search(dialog, "zzz"); },
                                [&] { EXPECT_EQ(dialog.enterLabel()->GetLabel(), "Cancel"); },
                                [&] { search(dialog, ""); },
                                [&] { enter(dialog); },  // an empty search: nothing
                                [&] {
                                    // Still modal, so Enter on the empty search in the step before
                                    // closed nothing.
                                    EXPECT_TRUE(dialog.IsModal());
                                    search(dialog, "book");
                                },
                                [&] { enter(dialog); }});
    // The modal result is 1 when a type was chosen and 0 for Cancel; get() then tells which type.
    EXPECT_EQ(run.run(), 1);
    EXPECT_EQ(dialog.get(), codes::bmrk) << "Enter chose the first match of the most-used order";
}

TEST_F(GuiNewItem, AClickChoosesCancelGivesZeroAndWithoutAnAccountOnlyCancelIsOn)
{
    store("Note", 1);
    {
        newitem_t dialog(nullptr, newitem_t::ID_DIALOG, "New Item Type", wxDefaultPosition, wxSize(400, 300),
                         cStyle);
        modalscript_t run(&dialog, {[&] { click(cell(dialog, codes::note)); }});
        EXPECT_EQ(run.run(), 1);
        EXPECT_EQ(dialog.get(), codes::note);
    }
    {
        newitem_t dialog(nullptr, newitem_t::ID_DIALOG, "New Item Type", wxDefaultPosition, wxSize(400, 300),
                         cStyle);
        // With no match Enter falls to Cancel, so the result is the same as pressing the Cancel
        // button in the next block.
        modalscript_t run(&dialog, {[&] { search(dialog, "no such type"); }, [&] { enter(dialog); }});
        EXPECT_EQ(run.run(), 0);
        EXPECT_EQ(dialog.get(), codes::none);
    }
    {
        newitem_t dialog(nullptr, newitem_t::ID_DIALOG, "New Item Type", wxDefaultPosition, wxSize(400, 300),
                         cStyle);
        modalscript_t run(&dialog, {[&] { press(&dialog, wxID_CANCEL); }});
        EXPECT_EQ(run.run(), 0);
        EXPECT_EQ(dialog.get(), codes::none);
    }
    // No token and nothing stored.
    db->erase(zuzedozav::uuid_t("00000000-0000-4000-8000-000000000001"), zuzedozav::override::server);
    // The id erased above is the one store() gave its first item, the only one in this test. The
    // check makes sure the profile really is empty before the dialog is built.
    ASSERT_FALSE(svc->hasData());
    newitem_t dialog(nullptr, newitem_t::ID_DIALOG, "New Item Type", wxDefaultPosition, wxSize(400, 300),
                     cStyle);
    // "o" occurs in Book and Note, so a match alone does not enable a cell: the missing account
    // outranks the search, both in the state and in the tooltip.
    search(dialog, "o");
    for (const auto& c : dialog.shownCells()) {
        SCOPED_TRACE(four(c.type));
        EXPECT_EQ(c.button->IsEnabled(), c.type == codes::gui_cancel);
        if (c.type != codes::gui_cancel) {
            EXPECT_EQ(c.button->GetToolTipText(), "Must have Zuzedozav account first");
        }
    }
    EXPECT_EQ(dialog.enterLabel()->GetLabel(), "Cancel");
    modalscript_t run(&dialog, {[&] { shot(&dialog, "new-item-chooser-no-account"); }, [&] { enter(dialog); }});
    EXPECT_EQ(run.run(), 0);
}

// Run on Xvfb screens of their own sizes (see CMakeLists.txt), and on the
// test command's screen like every other test.
TEST_F(GuiNewItem, TheArrangementEndsAndFitsOnThisScreen)
{
    store("Note", 1);
    const int width = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    const int height = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
    newitem_t dialog(nullptr, newitem_t::ID_DIALOG, "New Item Type", wxDefaultPosition, wxSize(400, 300),
                     cStyle);
    const newitem_layout::arrangement_t a = dialog.arrangement();
    // The alphabetical list includes Cancel, which needs a place in the grid too.
    EXPECT_GE(a.columns * a.rows, int(dialog.alphabetical().size()));
    EXPECT_LT(a.scale, 10) << "a full-size screen has room before the last scale";
    // The cells' grid within three quarters of the screen, the dialog on it.
    wxWindow* panel = dialog.FindWindow(newitem_t::ID_TYPES);
    ASSERT_NE(panel, nullptr);
    // The sizer's minimum is computed from its cells, so it can be measured before the dialog is
    // shown.
    const wxSize grid = panel->GetSizer()->GetMinSize();
    // Multiplied before dividing, as 3 / 4 alone is 0 in integers. A screen of 1920 x 1080 allows
    // a grid of 1440 x 810.
    EXPECT_LE(grid.GetWidth(), width * 3 / 4) << a.columns << "x" << a.rows << " at " << a.scale;
    EXPECT_LE(grid.GetHeight(), height * 3 / 4) << a.columns << "x" << a.rows << " at " << a.scale;
    EXPECT_LE(dialog.GetSize().GetWidth(), width);
    EXPECT_LE(dialog.GetSize().GetHeight(), height);
    dialog.Show();
    // The screen size in the name keeps runs on different screens from sharing one picture name.
    shot(&dialog, "new-item-chooser-" + std::to_string(width) + "x" + std::to_string(height));
}

}  // namespace
}  // namespace dialogstest
