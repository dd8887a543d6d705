/*
 * Checks how gui::accel_t collects accelerators from a menu bar, cuts them out of the item labels
 * and writes them back. The fixture builds a new frame and bar for each test, so label edits don't
 * carry over. A keeper is filled from that bar, either by its own choice of problem keys or from
 * an id list; remove and restore then edit the live labels, which the tests read back by item id.
 * The last test puts the problem rule itself through a table, without a window.
 */
#include "gui/accel.h"

#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "guisupport.h"

namespace {

// An id of 0 stands for a separator, and its label is then ignored.
struct row_t {
    int id;
    const char* label;
};

// The main frame's menus with their accelerators, and a sub-menu of our own.
wxMenuBar* _mainFrameBar()
{
    // Returns a plain pointer: the menu belongs to the bar or parent menu it is appended to.
    auto menu = [](std::initializer_list<row_t> rows) {
        auto* m = new wxMenu;
        for (const row_t& r : rows)
            r.id ? (void)m->Append(r.id, r.label) : (void)m->AppendSeparator();
        return m;
    };
    auto* bar = new wxMenuBar;
    bar->Append(menu({{16, "&Authorize..."}, {17, "&Forget Authorization Token..."}, {0, ""},
                      {48, "Show/Hide &Log Window\tF12"}, {20, "Op&tions\tCtrl+O"}, {0, ""},
                      {wxID_EXIT, "E&xit"}}),
                "&File");
    bar->Append(menu({{21, "&Home Screen"}, {22, "All &My Stuff\tF2"}, {23, "&Unfiled Stuff"}, {24, "&Alerts\tF3"}}),
                "&View");
    bar->Append(menu({{29, "&Settings/Rename..."}, {27, "&New Notebook..."}, {28, "&Delete Notebook..."}}),
                "&Notebook");
    // Only unmodified keys here count as problems: 38 and 40 to 44 are recorded, while 37 and 39
    // carry Shift with Enter and Delete and are not. In 44 the '&' after the tab is the key
    // itself, not a mnemonic mark.
    bar->Append(menu({{35, "New &Item...\tCtrl+I"},
                      {36, "&View..."},
                      {37, "&Edit...\tShift+Enter"},
                      {38, "&Remove from Notebook...\tDelete"},
                      {39, "&Shred (erase permanently)...\tShift+Delete"},
                      {0, ""},
                      {40, "Toggle &Complete\tSpace"},
                      {41, "Toggle &Flagged/Liked\t,"},
                      {42, "&Notebooks...\t[" },
                      {43, "&Tags...\t*"},
                      {44, "&Attachments...\t&"}}),
                "&Items");
    bar->Append(menu({{25, "&Synchronize with Zuzedozav\tF5"}, {26, "&Cancel Synchronize"}}), "&Sync");
    wxMenu* help = menu({{wxID_ABOUT, "&About..."}, {49, "Check for &Updates now..."}});
    // The nested menu shows that the search goes below the top level: 61 (Shift+Z) must be found
    // and 62 (Ctrl+Z) passed over.
    help->AppendSubMenu(menu({{61, "Zoom\tShift+Z"}, {62, "Far\tCtrl+Z"}}), "More");
    bar->Append(help, "&Help");
    return bar;
}

class GuiAccel : public testsupport::gui_test {
protected:
    void SetUp() override
    {
        testsupport::gui_test::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "accelerators");
        bar = _mainFrameBar();
        // The frame owns the bar from here on, so the bar member is only borrowed.
        frame->SetMenuBar(bar);
    }

    // Keeps the recorded order, so comparisons with a literal list check the order as well.
    std::vector<int> _ids(const gui::accel_t& keeper)
    {
        std::vector<int> ids;
        for (const auto& item : keeper.items)
            ids.push_back(item.id);
        return ids;
    }
    // The seven problem items, then 48 and 37, which a keeper without an id list must leave alone.
    // Each id must be on the bar, as the FindItem result is used unchecked.
    std::vector<wxString> _labels()
    {
        std::vector<wxString> labels;
        for (int id : {38, 40, 41, 42, 43, 44, 61, 48, 37})
            labels.push_back(bar->FindItem(id)->GetItemLabel());
        return labels;
    }

    wxFrame* frame = nullptr;
    wxMenuBar* bar = nullptr;
};

TEST_F(GuiAccel, ResetRecordsTheProblemAcceleratorsOfEveryMenuAndSubMenu)
{
    gui::accel_t keeper(bar, nullptr, -1);
    EXPECT_EQ(keeper.bar, bar);
    EXPECT_EQ(_ids(keeper), (std::vector<int>{38, 40, 41, 42, 43, 44, 61}));
    // Parallel to the ids above: 38 goes with WXK_DELETE, 40 with WXK_SPACE, up to 61 with 'Z'.
    // The loop stops at the shorter list.
    const std::vector<int> keys = {WXK_DELETE, WXK_SPACE, ',', '[', '*', '&', 'Z'};
    for (size_t i = 0; i < keeper.items.size() && i < keys.size(); ++i)
        EXPECT_EQ(keeper.items[i].entry.GetKeyCode(), keys[i]) << "id " << keeper.items[i].id;

    keeper.reset(bar, nullptr, -1);
    EXPECT_EQ(keeper.items.size(), 7u) << "reset starts afresh";
}

TEST_F(GuiAccel, RemoveCutsAtTheTabAndRestoreWritesTheRecordedEntryBack)
{
    gui::accel_t keeper(bar, nullptr, -1);
    keeper.remove();
    for (const auto& item : keeper.items)
        EXPECT_EQ(bar->FindItem(item.id)->GetItemLabel().Find('\t'), wxNOT_FOUND) << item.id;
    EXPECT_EQ(bar->FindItem(40)->GetItemLabel(), "Toggle &Complete");
    EXPECT_EQ(bar->FindItem(48)->GetItemLabel(), "Show/Hide &Log Window\tF12") << "not a problem: untouched";
    const std::vector<wxString> removed = _labels();
    keeper.remove();
    EXPECT_EQ(_labels(), removed) << "a second remove changes nothing";

    keeper.restore();
    for (const auto& item : keeper.items) {
        SCOPED_TRACE(item.id);
        const wxString label = bar->FindItem(item.id)->GetItemLabel();
        // Exactly one tab: restore must not add a second accelerator behind an existing one.
        EXPECT_EQ(label.Freq('\t'), 1);
        wxAcceleratorEntry parsed;
        ASSERT_TRUE(parsed.FromString(label)) << label;
        // Flags and key code are compared, not text, because the restored label may spell the key
        // differently from the original.
        EXPECT_EQ(parsed.GetFlags(), item.entry.GetFlags());
        EXPECT_EQ(parsed.GetKeyCode(), item.entry.GetKeyCode());
    }
    EXPECT_EQ(bar->FindItem(40)->GetItemLabel(),
              "Toggle &Complete\t" + wxAcceleratorEntry(wxACCEL_NORMAL, WXK_SPACE).ToString());
    const std::vector<wxString> restored = _labels();
    keeper.restore();
    EXPECT_EQ(_labels(), restored) << "a second restore changes nothing";
}

TEST_F(GuiAccel, AGivenIdListRecordsWhateverKeysTheItemsUse)
{
    // The -1 inside the array ends it, so 38 is not recorded although it is a problem key. 37 and
    // 39 are recorded although they are not.
    const int listed[] = {37, 39, 36, 99, -1, 38};
    gui::accel_t keeper(bar, listed, -1);
    EXPECT_EQ(_ids(keeper), (std::vector<int>{37, 39})) << "36 has no accelerator, 99 no item, -1 ends";
    // Here the count bounds the list: 2 takes 37 and 39 and never gets to the -1. A count of -1,
    // as above, reads up to the terminator.
    keeper.reset(bar, listed, 2);
    EXPECT_EQ(_ids(keeper), (std::vector<int>{37, 39}));
    keeper.remove();
    EXPECT_EQ(bar->FindItem(37)->GetItemLabel(), "&Edit...");
    keeper.restore();
    // GetAccel returns a new entry that the caller must delete, or null when the label has no
    // accelerator.
    std::unique_ptr<wxAcceleratorEntry> back(bar->FindItem(39)->GetAccel());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetFlags(), wxACCEL_SHIFT);
    EXPECT_EQ(back->GetKeyCode(), WXK_DELETE);
}

TEST_F(GuiAccel, AnItemTakenOffTheBarIsSkipped)
{
    gui::accel_t keeper(bar, nullptr, -1);
    // Menu 3 is "&Items", counting from "&File" at 0. The item goes while the keeper still holds
    // its record, so remove and restore must cope with an id that no longer resolves.
    bar->GetMenu(3)->Destroy(41);
    keeper.remove();
    EXPECT_EQ(bar->FindItem(41), nullptr);
    EXPECT_EQ(bar->FindItem(42)->GetItemLabel(), "&Notebooks...");
    keeper.restore();
    EXPECT_EQ(bar->FindItem(42)->GetItemLabel().BeforeFirst('\t'), "&Notebooks...");
    EXPECT_NE(bar->FindItem(42)->GetItemLabel().Find('\t'), wxNOT_FOUND);
}

TEST_F(GuiAccel, AKeeperWithoutABarDoesNothing)
{
    const gui::accel_t keeper;
    EXPECT_EQ(keeper.bar, nullptr);
    keeper.remove();
    keeper.restore();
    EXPECT_EQ(bar->FindItem(40)->GetItemLabel(), "Toggle &Complete\tSpace");
}

TEST(Accel, ProblemRule)
{
    struct row {
        int flags;
        int key;
        bool problem;
    };
    // Printable characters are problems plain or with Shift, but not once Ctrl or Alt is held,
    // even together with Shift. Delete, Return and Backspace are problems only without a modifier;
    // F2, Tab and Escape are not, even plain.
    const row rows[] = {
        {wxACCEL_NORMAL, 'a', true},        {wxACCEL_SHIFT, 'A', true},
        {wxACCEL_NORMAL, ' ', true},        {wxACCEL_NORMAL, '~', true},
        {wxACCEL_CTRL, 'a', false},         {wxACCEL_ALT, ',', false},
        {wxACCEL_SHIFT | wxACCEL_CTRL, 'a', false},
        {wxACCEL_NORMAL, WXK_DELETE, true}, {wxACCEL_NORMAL, WXK_RETURN, true},
        {wxACCEL_NORMAL, WXK_BACK, true},   {wxACCEL_SHIFT, WXK_DELETE, false},
        {wxACCEL_SHIFT, WXK_RETURN, false}, {wxACCEL_NORMAL, WXK_F2, false},
        {wxACCEL_NORMAL, WXK_TAB, false},   {wxACCEL_NORMAL, WXK_ESCAPE, false},
    };
    for (const row& r : rows) {
        const wxAcceleratorEntry entry(r.flags, r.key, 1);
        EXPECT_EQ(gui::accel_t::isProblemAccelerator(&entry), r.problem) << "flags " << r.flags << " key " << r.key;
    }
    EXPECT_FALSE(gui::accel_t::isProblemAccelerator(nullptr));
}

}  // namespace
