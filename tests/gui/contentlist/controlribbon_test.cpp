// The control ribbon on real rows: the cells per view, hover, badges in both
// drawing forms, and each action's stored change; a declined question
// changes nothing; the attachments editor opened from it.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/tooltip.h>

#include "dialogs/editattachments.h"
#include "fixture.h"
#include "gui/contentlist/controlribbon.h"
#include "screenshot.h"

namespace {

using namespace contentlisttest;
using testsupport::pump;

// Gives each test two stored notes, one with twelve tags and one flagged, and builds ribbons on
// them in a shared frame. The tests then read the ribbon's cells, send it mouse events at fixed
// points or call its actions directly, and compare the result with what a newly built block or the
// database reports.
class GuiControlRibbon : public list_test {
protected:
    void SetUp() override
    {
        list_test::SetUp();
        std::vector<std::string> twelve;
        for (int i = 0; i < 12; ++i)
            twelve.push_back("t" + std::to_string(i));
        add({1, "Note", "Tagged", 1600000000000, true, twelve});
        add({2, "Note", "Plain", 1600000100000, true, {}, false, true});
    }
    // The frame is made on the first call and reused, so one test can have several ribbons side by
    // side. The returned pointer is not for the caller to delete: the frame, as parent window,
    // owns the ribbon.
    gui::controlribbon_t* ribbon(unsigned n, unsigned flags, const zuzedozav::uuid_t& notebook)
    {
        if (!frame) {
            frame = new wxFrame(nullptr, wxID_ANY, "ribbon", wxDefaultPosition, wxSize(300, 120));
            frame->Show();
        }
        const zuzedozav::block_t block(zuzedozav::uuid_t(uuidText(n)), zuzedozav::override::local);
        // The child count is taken before the new ribbon exists, so the first sits at y 4, the
        // second at 24 and the third at 44. With a height of 16, that leaves 4 pixels between
        // them.
        auto* r = new gui::controlribbon_t(frame, wxPoint(4, 4 + 20 * static_cast<int>(frame->GetChildren().size())),
                                           wxSize(280, 16), flags, block, 7, notebook);
        pump();
        return r;
    }
    static std::vector<int> lefts(const gui::controlribbon_t* r)
    {
        std::vector<int> out;
        for (const auto& c : r->cells())
            out.push_back(c.rect.x);
        return out;
    }
};

TEST_F(GuiControlRibbon, CellsPerView)
{
    auto* inNotebook = ribbon(1, 0, zuzedozav::uuid_t(notebookId));
    // A plain cell is 16 wide and a cell with a count 24, each followed by a gap of 2. Three plain
    // cells therefore start at 0, 18 and 36, the first counted one at 54, and the next ones at 54
    // + 26 = 80 and 106.
    EXPECT_EQ(lefts(inNotebook), (std::vector<int>{0, 18, 36, 54, 80, 106}));
    EXPECT_EQ(inNotebook->cells()[3].rect.width, 24);
    EXPECT_EQ(inNotebook->getIndex(), 7);
    // Twelve tags: the "more than 9" badge, the full count in the tooltip.
    EXPECT_EQ(*inNotebook->cells()[4].count, 12u);
    EXPECT_TRUE(inNotebook->cells()[4].tooltip.StartsWith("Tags (12)\n"));
    EXPECT_EQ(*inNotebook->cells()[3].count, 1u);
    auto* all = ribbon(2, 0, zuzedozav::uuid_t());
    // Without a notebook there is one plain cell fewer, so the counted cells start at 36 and their
    // indexes drop by one: the tags are cell 3 here and cell 4 above.
    EXPECT_EQ(lefts(all), (std::vector<int>{0, 18, 36, 62, 88}));
    EXPECT_EQ(*all->cells()[3].count, 0u);
    EXPECT_TRUE(all->cells()[0].on);
    auto* alert = ribbon(2, 1, zuzedozav::uuid_t());
    EXPECT_EQ(lefts(alert), (std::vector<int>{0, 18}));
    // The gap hits nothing.
    EXPECT_EQ(inNotebook->_find(16, 5), -1);
    EXPECT_EQ(inNotebook->_find(17, 5), -1);
    EXPECT_EQ(inNotebook->_find(18, 5), 1);

    // Hover lights one cell; leaving clears it.
    testsupport::sendMouse(inNotebook, wxEVT_MOTION, wxPoint(60, 8));
    // The point x 60 lies in the cell that spans 54 to 77, which is index 3, the notebooks.
    EXPECT_EQ(inNotebook->hover(), 3);
    ASSERT_NE(inNotebook->GetToolTip(), nullptr);
    EXPECT_TRUE(inNotebook->GetToolTip()->GetTip().StartsWith("Notebooks (1)\n"));
    testsupport::sendMouse(inNotebook, wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
    EXPECT_EQ(inNotebook->hover(), -1);
    for (bool alpha : {true, false}) {
        useAlpha(alpha);
        frame->Refresh();
        pump();
        EXPECT_TRUE(guitest::screenshot(frame, std::string("controlribbon-alpha-") + (alpha ? "on" : "off")).IsOk());
    }
    // The last pass of the loop leaves the alpha form off, so it is switched on again here.
    useAlpha(true);
}

TEST_F(GuiControlRibbon, ActionsStoreTheirChanges)
{
    testsupport::scripted_prompt_t prompt;
    auto* r = ribbon(2, 0, zuzedozav::uuid_t(notebookId));
    const zuzedozav::uuid_t item(uuidText(2));
    // Flag twice: back to the first value.
    testsupport::sendMouse(r, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    // Item 2 is stored flagged, so the first click clears the flag. A new block is built from the
    // identifier for each check, so the result does not rest on the block the ribbon was given.
    EXPECT_FALSE(zuzedozav::block_t(item, zuzedozav::override::local).isFlagged());
    testsupport::sendMouse(r, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    EXPECT_TRUE(zuzedozav::block_t(item, zuzedozav::override::local).isFlagged());
    // Already in that state: nothing.
    r->flagged(true);
    EXPECT_TRUE(r->cells()[0].on);

    // Shred declined, then accepted.
    prompt.expect("Confirm", wxNO);
    // In a notebook view x 40 falls in the third cell, which starts at 36. An index of 0 from the
    // database means the item is gone, anything else that it is still stored.
    testsupport::sendMouse(r, wxEVT_LEFT_DOWN, wxPoint(40, 5));
    EXPECT_NE(db->index(item), 0u);
    prompt.expect("Confirm", wxYES,
                  "Delete this item?\n\n WARNING: This will remove this item from all notebooks and PERMANENTLY "
                  "delete it from your entire collection.");
    testsupport::sendMouse(r, wxEVT_LEFT_DOWN, wxPoint(40, 5));
    EXPECT_EQ(db->index(item), 0u);
    EXPECT_EQ(prompt.boxes.size(), 2u);
    EXPECT_EQ(prompt.boxes[1].icon, wxICON_EXCLAMATION);

    // Without a notebook, remove asks the shred question.
    auto* outside = ribbon(1, 0, zuzedozav::uuid_t());
    // Item 2 no longer exists at this point, so the remaining steps use item 1. The question is
    // declined to keep that item for the alert ribbon below.
    prompt.expect("Confirm", wxNO, "Delete this item?\n\n WARNING: This will remove this item from all notebooks and "
                                   "PERMANENTLY delete it from your entire collection.");
    outside->removeFromNotebook(false);
    EXPECT_NE(db->index(zuzedozav::uuid_t(uuidText(1))), 0u);
    // In alert mode the property editors do nothing.
    auto* alert = ribbon(1, 1, zuzedozav::uuid_t());
    // These are called directly because an alert ribbon has only two cells and none of them opens
    // an editor.
    alert->editTags();
    alert->editNotebooks();
    alert->editAttachments();
    // The count runs over the whole test: two shred questions and the one from removeFromNotebook.
    // Still 3 here means that the alert ribbon's calls asked nothing.
    EXPECT_EQ(prompt.boxes.size(), 3u);
}

// The attachments editor from the ribbon, answered from inside its modal
// run: OK on an untouched list records nothing; a deletion reaches the item.
TEST_F(GuiControlRibbon, TheAttachmentsEditorStoresOnlyAChangedList)
{
    testsupport::scripted_prompt_t prompt;
    store("{\"uuid\":\"/UUID(" + uuidText(3) + ")/\",\"type\":\"/Type(Note)/\",\"name\":\"With link\","
          "\"modified\":\"/Date(1600000200000)/\",\"properties\":{\"text\":\"t\",\"attachments\":[{\"uuid\":"
          "\"/UUID(" + uuidText(4) + ")/\",\"type\":\"/Type(Hyperlink)/\",\"name\":\"L\","
          "\"properties\":{\"url\":\"https://example.org/\"}}]}}");
    const zuzedozav::uuid_t item(uuidText(3));
    // The untouched pass has to come first. The deletion empties the list, and both passes expect
    // to find one row in the editor.
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "a deletion" : "untouched");
        auto* r = ribbon(3, 0, zuzedozav::uuid_t(notebookId));
        bool answered = false;
        // A std::function, so that the body can queue itself again by name. The queued calls hold
        // it by reference, which works because editAttachments blocks in this same scope while
        // they run.
        std::function<void(int)> answer = [&](int tries) {
            editattachments_t* d = nullptr;
            // Only an editor already in its modal run is accepted, since ending the dialog through
            // OK needs that loop to be running.
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* e = dynamic_cast<editattachments_t*>(w); e && e->IsModal())
                    d = e;
            if (!d) {
                // The number of tries is copied because this call has returned by the time the
                // queued one runs. Starting from 200, the count reaches 0 and the search gives up
                // instead of queueing forever.
                if (tries > 0)
                    wxTheApp->CallAfter([&answer, tries] { answer(tries - 1); });
                return;
            }
            answered = true;
            EXPECT_EQ(d->rowsShown().size(), 1u);
            if (remove) {
                // The reply is scripted before the click, because ProcessEvent runs the button's
                // handler at once and the question comes up inside it.
                prompt.expect("Confirm", wxYES, "Permanently delete this attachment?");
                wxCommandEvent click(wxEVT_BUTTON, d->rowsShown()[0].deleteButton->GetId());
                click.SetEventObject(d->rowsShown()[0].deleteButton);
                d->rowsShown()[0].deleteButton->GetEventHandler()->ProcessEvent(click);
            }
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(d->FindWindow(wxID_OK));
            d->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
        };
        // Queued before the editor opens: editAttachments does not return until the dialog closes,
        // so nothing after it could answer.
        wxTheApp->CallAfter([&answer] { answer(200); });
        r->editAttachments();
        pump();
        // Without this check the untouched pass would succeed even if no editor had ever opened,
        // as one attachment and no change are also the starting state.
        EXPECT_TRUE(answered);
        const zuzedozav::block_t stored(item, zuzedozav::override::local);
        EXPECT_EQ(stored.prop("attachments").size(), remove ? 0u : 1u);
        // The item was stored with the server override and the untouched pass expects 0, so a
        // nonzero value in the second pass comes from the deletion.
        EXPECT_EQ(db->nextChange() != 0, remove);
    }
}

}  // namespace
