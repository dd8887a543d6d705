// The item frames opened by type objects on a real storage.sqlite: the
// order in which a type object builds, places, fills and shows its frames,
// one editor per stored item, the modal road, OK and Cancel with what
// reaches "changequeue" (read back by python3), and remembered sizes.
#include <chrono>
#include <set>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "dialogs/editframe.h"
#include "dialogs/viewframe.h"
#include "itemframes_fixture.h"
#include "constants.h"
#include "signals.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/block.h"
#include "zuzedozav/typedata/notes.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

std::string const noteId = "ab300000-0000-4000-8000-000000000100";
// No test here stores this identifier, so it names an item the database does not have.
std::string const otherId = "ab300000-0000-4000-8000-000000000101";

// Ends every line with a newline, the last one too, so an empty journal gives "" and the expected
// texts end in "\n".
std::string joined(std::vector<std::string> const& lines) {
    std::string all;
    for (auto const& l : lines) all += l + "\n";
    return all;
}

// Runs `step` once on the modal editor as soon as its loop runs.
class modaldriver_t : public wxTimer {
public:
    // Starts ticking at once, so create it just before the call that blocks; its ticks are handled
    // by the modal loop that call runs.
    explicit modaldriver_t(std::function<void(editframe_t*)> step) : mStep(std::move(step)) { Start(20); }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* e = dynamic_cast<editframe_t*>(w);
            // An ordinary open editor, or one whose modal loop has not begun yet, is passed over
            // until a later tick.
            if (!e || !e->IsModal()) continue;
            // Stopped before the step runs, so that events handled during the step cannot start it
            // again.
            Stop();
            mStep(e);
            // Leaves the loop at once, because the step may have closed the frame and changed the
            // list being walked.
            return;
        }
        // A run that never came: the test fails on the journal, not by hanging.
        if (++mTicks > 500) Stop();
    }

private:
    std::function<void(editframe_t*)> mStep;
    int mTicks = 0;
};

// storedNote loads the item through the catalogue and so gets the real note panels; storedProbe
// gives the probe panels that write the journal. Both store the item first and then work from what
// the database returns.
class GuiItemFrames : public frames_test {
protected:
    object_t storedNote(std::string const& id, std::string const& name, std::string const& props = "{}") {
        EXPECT_TRUE(db->addOrUpdate(block_t(item(type::note, id, name, props), false), override::server));
        return load(uuid_t("/UUID(" + id + ")/"));
    }
    boost::shared_ptr<probe_t> storedProbe(std::string const& id, std::string const& name,
                                           std::string const& props = R"({"text": "", "cuisine": "", "flagged": false})") {
        block_t b(item(type::note, id, name, props), false);
        EXPECT_TRUE(db->addOrUpdate(b, override::server));
        return probe_t::make(block_t(uuid_t("/UUID(" + id + ")/"), override::local));
    }
};

}  // namespace

// Goes through the opening of frames in one run. The journal is cleared before each step, while
// the open frames add up: later counts include the frames of the earlier steps.
TEST_F(GuiItemFrames, TheContractsSequences) {
    boost::shared_ptr<probe_t> stored = storedProbe(noteId, "Stored", R"({"text": "v", "cuisine": "", "flagged": false})");

    viewframe_t* viewer = stored->view(wxPoint(30, 40), nullptr);
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->IsShown());
    EXPECT_EQ(viewer->GetId(), viewframe_t::ID_FRAME);
    EXPECT_EQ(viewer->GetTitle(), "Item Viewer");
    // The viewer holds the very object it was opened from, not a copy.
    EXPECT_EQ(viewer->object(), stored);
    EXPECT_EQ(viewer->titleLabel()->GetLabelText(), "Stored");
    // "placed hidden" is the point: the panel is already in the frame's sizer when it is filled,
    // and the frame is not shown until after that.
    EXPECT_EQ(joined(journal()), "makeView\nview fill placed hidden\n");

    journal().clear();
    editframe_t* editor = stored->edit(wxPoint(50, 60), nullptr);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->IsShown());
    EXPECT_EQ(editor->GetId(), editframe_t::ID_FRAME);
    EXPECT_EQ(editor->GetTitle(), "Item Editor");
    // Built, placed, filled, the baseline fetched (remembering nothing), shown.
    // A stored item's editor fetches twice after filling: Cancel's baseline,
    // and the opening that OK finds the user's changes against.
    EXPECT_EQ(joined(journal()), "makeEdit\nedit fill placed stored hidden\nedit fetch quiet\nedit fetch quiet\n");
    EXPECT_EQ(editor->titleBox()->GetValue(), "Stored");

    // One editor per stored item, also through another object of it.
    journal().clear();
    // A second object with the same identifier, so finding the open editor cannot rest on the
    // object's address.
    boost::shared_ptr<probe_t> again = probe_t::make(block_t(stored->uuid(), override::local));
    EXPECT_EQ(again->edit(wxDefaultPosition, nullptr), editor);
    EXPECT_EQ(findEditWindow(stored->uuid()), editor);
    // Not even a panel was made for the second call: the open editor is found before anything is
    // built.
    EXPECT_EQ(joined(journal()), "");
    EXPECT_EQ(open<editframe_t>().size(), 1u);

    // New items have no identifier: each gets an editor of its own.
    journal().clear();
    // Unlike the stored item, each of these is expected to fetch only once after filling.
    boost::shared_ptr<probe_t> a = probe_t::fresh(), b = probe_t::fresh();
    editframe_t* ea = a->edit(wxDefaultPosition, nullptr);
    editframe_t* eb = b->edit(wxDefaultPosition, nullptr);
    ASSERT_TRUE(ea && eb);
    EXPECT_NE(ea, eb);
    EXPECT_TRUE(ea->isNotStored());
    EXPECT_EQ(joined(journal()), "makeEdit\nedit fill placed new hidden\nedit fetch quiet\n"
                                 "makeEdit\nedit fill placed new hidden\nedit fetch quiet\n");
    // The stored item's editor and the two new ones.
    EXPECT_EQ(open<editframe_t>().size(), 3u);
    // Viewers are never reused.
    EXPECT_NE(stored->view(wxDefaultPosition, nullptr), viewer);
    EXPECT_EQ(open<viewframe_t>().size(), 2u);

    // A type without a panel: nothing opens.
    boost::shared_ptr<probe_t> bare = probe_t::fresh();
    // Both builders now return null, so the counts below must stay at the two viewers and three
    // editors already open.
    bare->noPanel = true;
    EXPECT_EQ(bare->view(wxDefaultPosition, nullptr), nullptr);
    EXPECT_EQ(bare->edit(wxDefaultPosition, nullptr), nullptr);
    testsupport::pump();
    EXPECT_EQ(open<viewframe_t>().size(), 2u);
    EXPECT_EQ(open<editframe_t>().size(), 3u);
}

// editModal returns only when the editor is closed, so what happens while it is open is captured
// by the driver and compared afterwards.
TEST_F(GuiItemFrames, TheModalRoadLeavesNoEditor) {
    boost::shared_ptr<probe_t> stored = storedProbe(noteId, "Modal");
    struct run_t {
        char const* what;
        int button;
        int result;
    };
    // OK gives 1 and Cancel 0.
    for (run_t const r : {run_t{"ok", wxID_OK, 1}, run_t{"cancel", wxID_CANCEL, 0}}) {
        SCOPED_TRACE(r.what);
        journal().clear();
        std::string during;
        bool found = false;
        modaldriver_t driver([&](editframe_t* e) {
            // Copied before the button is pressed, because OK fetches again and would add lines of
            // its own.
            during = joined(journal());
            // While it is open, a modal editor is found by its item's identifier just like an
            // ordinary one.
            found = findEditWindow(stored->uuid()) == e;
            wxCommandEvent click(wxEVT_BUTTON, r.button);
            e->GetEventHandler()->ProcessEvent(click);
        });
        EXPECT_EQ(stored->editModal(nullptr, nullptr), r.result);
        EXPECT_EQ(during, "makeEdit\nedit fill placed stored hidden\nedit fetch quiet\nedit fetch quiet\n");
        EXPECT_TRUE(found);
        // The identifier is free again once the call returns, so the next round can open a new
        // editor.
        EXPECT_EQ(findEditWindow(stored->uuid()), nullptr);
        EXPECT_TRUE(open<editframe_t>().empty());
    }
    // The untouched OK recorded nothing.
    EXPECT_EQ(profile->queued(), "");
}

TEST_F(GuiItemFrames, HeaderEditsGiveOneChangeWhileAViewerIsOpen) {
    object_t note = storedNote(noteId, "Groceries", R"({"text": "milk", "rich": false, "flagged": false})");
    viewframe_t* viewer = note->view(wxDefaultPosition, nullptr);
    editframe_t* editor = note->edit(wxDefaultPosition, nullptr);
    ASSERT_TRUE(viewer && editor);
    // From here on only the frames keep the object alive.
    note.reset();

    editor->titleBox()->SetValue("Groceries & more");
    click(editor->flagButton());
    EXPECT_TRUE(editor->isFlagged());
    click(editor->okButton());
    EXPECT_TRUE(open<editframe_t>().empty());
    // Recorded at OK, with the viewer still holding the object.
    std::string const wire = "/UUID(" + noteId + ")/";
    // Both edits stand in a single record, the name before the flag. Two records would show a
    // second "record" line.
    EXPECT_EQ(profile->queued(), "record\nset " + wire + " name Groceries & more\nset " + wire + " flagged True\n");
    // Read back from the database, so this checks the stored item and not the object the viewer
    // holds.
    EXPECT_EQ(block_t(uuid_t("/UUID(" + noteId + ")/"), override::local).name(),
              velmora::u8string("Groceries & more"));
    // The viewer shows what it was opened with, and now that it changed.
    testsupport::pumpUntil([&] { return viewer->warningShown() == viewframe_t::warning_t::changed; });
    // The result of the wait is not checked above; if it timed out, this line fails and shows the
    // state the viewer was in.
    EXPECT_EQ(viewer->warningShown(), viewframe_t::warning_t::changed);
    EXPECT_TRUE(viewer->reloadButton()->IsShown());
    // Closing the viewer releases its hold on the object. The count read afterwards is still one,
    // so letting the object go records nothing more.
    viewer->Destroy();
    testsupport::pump();
    EXPECT_EQ(profile->python("import sqlite3, sys\n"
                              "print(sqlite3.connect(sys.argv[1]).execute('select count(*) from changequeue')"
                              ".fetchone()[0])\n"),
              "1\n");
}

TEST_F(GuiItemFrames, ANewItemsRecordSetsItsNameOnce) {
    object_t note = create(type_t(type::note));
    editframe_t* editor = note->edit(wxDefaultPosition, nullptr);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isNotStored());
    editor->titleBox()->SetValue("Fresh");
    click(editor->okButton());
    // A new item gets its identifier when OK stores it; the record's expected text is built from
    // it below.
    ASSERT_TRUE(note->uuid().isValid());
    std::string const out = profile->queued();
    std::string const wire = note->uuid().str();
    // Counts the word in the whole output, so a second command setting the name would make it two.
    // The title "Fresh" does not contain the word itself.
    EXPECT_EQ(count_of(out, "name"), 1u) << out;
    // The item has to be created before its name is set, with nothing in between.
    EXPECT_NE(out.find("create Note " + wire + "\nset " + wire + " name Fresh\n"), std::string::npos) << out;
    EXPECT_NE(db->index(note->uuid()), 0u);
}

// The title box takes 255 typed characters, as every one-line text does,
// while a longer stored name shows whole and an untouched OK keeps it.
TEST_F(GuiItemFrames, TheTitleBoxLimitsTypingAndShowsALongNameWhole) {
    // Far above the 255 characters that can be typed, so cutting it anywhere on the way into the
    // box would show.
    std::string const longName(3000, 'n');
    object_t note = storedNote(noteId, longName);
    editframe_t* editor = note->edit(wxDefaultPosition, nullptr);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->titleBox()->GetValue().length(), 3000u);
    click(editor->okButton());
    testsupport::pump();
    EXPECT_TRUE(open<editframe_t>().empty());
    // Had the box shortened the name, OK would have found a change and queued it.
    EXPECT_EQ(profile->queued(), "");

    // Stored again under the same identifier with an empty name, so the typing below starts in an
    // empty box.
    note = storedNote(noteId, "");
    editor = note->edit(wxDefaultPosition, nullptr);
    ASSERT_TRUE(editor);
    editor->Raise();
    // The simulated keys go to whichever window has the focus.
    editor->titleBox()->SetFocus();
    testsupport::pump();
    std::string const typed(270, 'x');
    // Fifteen more than the box takes.
    wxUIActionSimulator sim;
    sim.Text(typed.c_str());
    // Returns as soon as 255 characters are in, which does not yet show that the rest are refused;
    // the further pumping below gives them time to arrive.
    testsupport::pumpUntil([&] { return editor->titleBox()->GetValue().length() >= 255; }, std::chrono::seconds(20));
    // The keys still on their way arrive, and are refused.
    for (auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
         std::chrono::steady_clock::now() < until;)
        testsupport::pump();
    EXPECT_EQ(editor->titleBox()->GetValue(), wxString(std::string(255, 'x')));
    // The typed title is a change, so Cancel asks before it closes the editor.
    prompt->expect("Confirm?", wxYES);
    click(editor->FindWindow(wxID_CANCEL));
    testsupport::pump();
}

TEST_F(GuiItemFrames, CancelAsksOnlyAfterAChange) {
    object_t note = storedNote(noteId, "Untouched");
    editframe_t* editor = note->edit(wxDefaultPosition, nullptr);
    ASSERT_TRUE(editor);
    // Untouched: no box (the scripted prompt fails the test on one).
    click(editor->FindWindow(wxID_CANCEL));
    EXPECT_TRUE(open<editframe_t>().empty());
    // No box was shown, neither a question nor an error.
    EXPECT_TRUE(prompt->boxes.empty());

    editor = note->edit(wxDefaultPosition, nullptr);
    // Toggling the flag is enough to count as a change, with no text touched.
    click(editor->flagButton());
    prompt->expect("Confirm?", wxNO, "You've made changes to this item. Discard them?");
    click(editor->FindWindow(wxID_CANCEL));
    // Asserted because the next lines index into the list.
    ASSERT_EQ(prompt->boxes.size(), 1u);
    EXPECT_EQ(prompt->boxes[0].icon, wxICON_WARNING);
    EXPECT_EQ(prompt->boxes[0].buttons, wxYES_NO);
    // No keeps the editor and the toggled flag.
    ASSERT_EQ(open<editframe_t>().size(), 1u);
    EXPECT_TRUE(editor->isFlagged());

    // Escape is Cancel; Yes discards.
    prompt->expect("Confirm?", wxYES);
    // Sent as the char hook event, the form in which a top-level window sees a key before its
    // controls do.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    editor->GetEventHandler()->ProcessEvent(escape);
    testsupport::pump();
    EXPECT_TRUE(open<editframe_t>().empty());
    // The discarded flag was neither queued nor written to the stored item.
    EXPECT_EQ(profile->queued(), "");
    EXPECT_FALSE(block_t(note->uuid(), override::local).isFlagged());
}

TEST_F(GuiItemFrames, AFailedFetchStoresNothingAndKeepsTheEditor) {
    boost::shared_ptr<probe_t> stored = storedProbe(noteId, "Kept");
    // Set before the editor is opened, because the panel takes the flag over when it is made.
    stored->throwingFetch = true;
    editframe_t* editor = stored->edit(wxDefaultPosition, nullptr);
    ASSERT_TRUE(editor);
    // The fetch for the baseline has already failed during opening. No box was scripted for that,
    // so it has to pass without a message.
    EXPECT_FALSE(editor->baseline());
    editor->titleBox()->SetValue("Lost?");
    // The message names the exception, the type and the function in which it was caught; here the
    // failure comes while storing.
    prompt->expect("Message", wxOK, "bad cast, type Note, function storeChanges");
    click(editor->okButton());
    // The editor stays open after the failed OK, so the entered title is not lost.
    EXPECT_EQ(open<editframe_t>().size(), 1u);
    EXPECT_EQ(profile->queued(), "");
    // The record is as stored: the header did not stay in it.
    EXPECT_EQ(stored->mData.name, velmora::u8string("Kept"));
    // Cancel cannot compare: it asks.
    prompt->expect("Message", wxOK, "bad cast, type Note, function checkForChanges");
    // Two boxes in this order: first the report that comparing failed, then the question, as if
    // there were changes.
    prompt->expect("Confirm?", wxYES);
    click(editor->FindWindow(wxID_CANCEL));
    EXPECT_TRUE(open<editframe_t>().empty());
}

TEST_F(GuiItemFrames, AWrongRecordIsReportedAndTheFramesStillShow) {
    boost::shared_ptr<probe_t> p = storedProbe(noteId, "Wrong");
    // The item loads normally and only the record handed to the panels is wrong, so the failure
    // comes while the frame is being filled.
    p->wrongRecord = true;
    prompt->expect("Message", wxOK, "bad cast, type Note, function view");
    viewframe_t* viewer = p->view(wxDefaultPosition, nullptr);
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->IsShown());
    prompt->expect("Message", wxOK, "bad cast, type Note, function edit");
    editframe_t* editor = p->edit(wxDefaultPosition, nullptr);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->IsShown());
    // One message for each frame and no more; the editor's later opening steps add none.
    EXPECT_EQ(prompt->boxes.size(), 2u);
}

TEST_F(GuiItemFrames, UntouchedOkRecordsNothingForEveryType) {
    // The script prints one JSON object whose keys name the sample items and whose values are the
    // items to store.
    auto r = testsupport::run_process(
        {"/usr/bin/python3", (testsupport::source_dir() / "tests/zuzedozav/typedata/typed_items.py").string(), "30"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    velmora::json_t const all = parse(r.out);
    std::set<std::string> types;
    // Every item is stored before the first one is opened, so the second loop works on the
    // complete set.
    for (auto i = velmora::makeiter(all); i; ++i) {
        ASSERT_TRUE(db->addOrUpdate(block_t(*i, false), override::server)) << i.key().native();
    }
    for (auto i = velmora::makeiter(all); i; ++i) {
        // This item is stored with the others but not opened.
        if (i.key().native() == "TNUM") continue;
        SCOPED_TRACE(i.key().native());
        uuid_t const id(block_t(*i, false).uuid());
        object_t o = load(id);
        ASSERT_TRUE(o);
        // A set, so several samples of the same type count once.
        types.insert(type_t(o->type()).rawstr());
        editframe_t* editor = o->edit(wxDefaultPosition, nullptr);
        ASSERT_TRUE(editor);
        // The editor now holds the object, which is why the next check reaches it through the
        // frame.
        o.reset();
        // Cancel asks nothing, OK records nothing.
        EXPECT_FALSE(editor->object()->checkForChanges(editor));
        click(editor->okButton());
        EXPECT_TRUE(open<editframe_t>().empty());
        // The queue is not emptied between items, so after one failure the later items fail here
        // as well; the first trace shown names the type to look at.
        EXPECT_EQ(profile->queued(), "");
    }
    // Keeps the test from passing on a shorter list, should the script stop supplying samples for
    // some type.
    EXPECT_EQ(types.size(), 17u);
}

TEST_F(GuiItemFrames, SizesAreRememberedPerTypeAndKind) {
    object_t note = storedNote(noteId, "Sized");
    auto stored = [this] {
        // Reads the settings table directly instead of asking db, and prints "None" for a kind of
        // frame that has no row yet. The value may come back as text or as bytes, so both are
        // handled.
        return profile->python("import sqlite3, sys\n"
                               "c = sqlite3.connect(sys.argv[1])\n"
                               "for k in ('windowinfo-edit-/Type(Note)/', 'windowinfo-view-/Type(Note)/'):\n"
                               "    r = c.execute('select value from stringsettings where name=?', (k,)).fetchone()\n"
                               "    print(r[0] if r and isinstance(r[0], str) else r[0].decode() if r else None)\n");
    };
    // Closed at the size its content gave it: nothing to remember.
    editframe_t* editor = note->edit(wxDefaultPosition, nullptr);
    viewframe_t* viewer = note->view(wxDefaultPosition, nullptr);
    testsupport::pump();
    click(editor->FindWindow(wxID_CANCEL));
    click(viewer->okButton());
    // Closing alone must not store a size, or the first frame ever opened would fix the size for
    // all that follow.
    EXPECT_EQ(stored(), "None\nNone\n");
    // Resized by the user: remembered.
    editor = note->edit(wxDefaultPosition, nullptr);
    viewer = note->view(wxDefaultPosition, nullptr);
    editor->SetSize(wxSize(640, 480));
    viewer->SetSize(wxSize(520, 410));
    click(editor->FindWindow(wxID_CANCEL));
    click(viewer->okButton());
    EXPECT_TRUE(open<editframe_t>().empty() && open<viewframe_t>().empty());
    // Stored on closing, whether by the editor's Cancel or the viewer's OK, and under a separate
    // key for each kind.
    EXPECT_EQ(stored(), "640 480\n520 410\n");
    // The next frames of the type open at those sizes.
    editor = note->edit(wxDefaultPosition, nullptr);
    viewer = note->view(wxDefaultPosition, nullptr);
    EXPECT_EQ(editor->GetSize(), wxSize(640, 480));
    EXPECT_EQ(viewer->GetSize(), wxSize(520, 410));
    // Another type has a size of its own.
    object_t task = create(type_t(type::task));
    editframe_t* taskEditor = task->edit(wxDefaultPosition, nullptr);
    // Nothing has been remembered for tasks, so the note editor's size must not show up here.
    EXPECT_NE(taskEditor->GetSize(), wxSize(640, 480));
}

TEST_F(GuiItemFrames, EntryPointsByIdentifier) {
    object_t note = storedNote(noteId, "By id");
    canedit_t::xedit(note->uuid());
    canview_t::xview(note->uuid());
    EXPECT_EQ(open<editframe_t>().size(), 1u);
    EXPECT_EQ(open<viewframe_t>().size(), 1u);
    // The item's editor is already open, so this opens no second one.
    canedit_t::xedit(note->uuid());
    EXPECT_EQ(open<editframe_t>().size(), 1u);

    wxString const notEditable =
        "Sorry, that item type isn't editable yet, but will be soon. Please use the 'Check for Updates' command on "
        "the Help menu to see if there's a new version.";
    wxString const notViewable =
        "Sorry, that item type isn't viewable yet, but will be soon. Please use the 'Check for Updates' command on "
        "the Help menu to see if there's a new version.";
    uuid_t const missing("/UUID(" + otherId + ")/");
    prompt->expect("Feature Not Yet Ready", wxOK, notEditable);
    // Without a stored item there is no type to open, and the user is told the same as for a type
    // that has no editor.
    canedit_t::xedit(missing);
    prompt->expect("Feature Not Yet Ready", wxOK, notViewable);
    canview_t::xview(missing);
    // An editable code whose item does not load.
    prompt->expect("Feature Not Yet Ready", wxOK, notEditable);
    // Here the type code is given and can be edited; it is loading the item that fails, and the
    // message is the same.
    canedit_t(type::note).edit(missing);
    prompt->expect("Feature Not Yet Ready", wxOK, notViewable);
    canview_t(type::note).view(missing);
    // Two calls by identifier alone and two through a given type, with one box each.
    ASSERT_EQ(prompt->boxes.size(), 4u);
    EXPECT_EQ(prompt->boxes[0].icon, wxICON_INFORMATION);
}

TEST_F(GuiItemFrames, ViewerEditAndReloadOpenInItsPlace) {
    // Positions are read as the new window is made: without a window
    // manager the screen keeps none of them once shown.
    auto press = [](wxWindow* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        // Unlike click(), this does not pump, so the new frame's position is read before any
        // further event can move it.
        button->GetEventHandler()->ProcessEvent(event);
    };
    object_t note = storedNote(noteId, "Placed");
    viewframe_t* viewer = note->view(wxPoint(120, 90), nullptr);
    press(viewer->editButton());
    // The viewer is only scheduled for deletion at this point; open() already leaves it out.
    ASSERT_EQ(open<viewframe_t>().size(), 0u);
    ASSERT_EQ(open<editframe_t>().size(), 1u);
    EXPECT_EQ(open<editframe_t>()[0]->GetPosition(), wxPoint(120, 90));
    testsupport::pump();

    viewer = note->view(wxPoint(200, 150), nullptr);
    press(viewer->reloadButton());
    ASSERT_EQ(open<viewframe_t>().size(), 1u);
    // A sound comparison only because nothing has been pumped since the press: the old viewer is
    // not yet deleted, so the new one cannot have been given its address.
    EXPECT_NE(open<viewframe_t>()[0], viewer);
    EXPECT_EQ(open<viewframe_t>()[0]->GetPosition(), wxPoint(200, 150));
    testsupport::pump();
}

TEST_F(GuiItemFrames, AViewerOpenedFromAnotherWindowStartsOnOk) {
    // As the main frame's list has the focus when Return opens a viewer.
    auto* other = new wxFrame(nullptr, wxID_ANY, "list");
    auto* list = new wxTextCtrl(other, wxID_ANY);
    other->Show();
    list->SetFocus();
    // Makes sure the focus really starts in the other window, so that the check below shows the
    // viewer taking it.
    ASSERT_EQ(wxWindow::FindFocus(), list);
    boost::shared_ptr<probe_t> p = storedProbe(noteId, "Focused");
    viewframe_t* viewer = p->view(wxPoint(0, 0), nullptr);
    ASSERT_TRUE(viewer);
    p.reset();
    // Asked for before the window shows; no window manager activates it here.
    EXPECT_EQ(wxWindow::FindFocus(), viewer->okButton());
    viewer->Destroy();
    // This window belongs to the test alone, and nothing else here closes it.
    other->Destroy();
    testsupport::pump();
}

TEST_F(GuiItemFrames, ShredAsksThenErases) {
    // Only this test creates the service object; it is released again at the end.
    svc.reset(new zuzedozav_t(::constants::oauthInfo));
    object_t note = storedNote(noteId, "Shred me");
    editframe_t* editor = note->edit(wxDefaultPosition, nullptr);
    wxString const question =
        "Delete this item?\n\n WARNING: This will remove this item from all notebooks and PERMANENTLY delete it "
        "from your entire collection.";
    // The menu command is sent to the frame directly, with no menu opened, and the same event
    // serves for both answers.
    wxCommandEvent shred(wxEVT_MENU, 39);
    prompt->expect("Confirm", wxNO, question);
    editor->GetEventHandler()->ProcessEvent(shred);
    testsupport::pump();
    // No leaves both the editor and the stored item as they were.
    EXPECT_EQ(open<editframe_t>().size(), 1u);
    EXPECT_NE(db->index(note->uuid()), 0u);

    prompt->expect("Confirm", wxYES, question);
    editor->GetEventHandler()->ProcessEvent(shred);
    testsupport::pump();
    EXPECT_TRUE(open<editframe_t>().empty());
    // Looked up by the constant rather than through the note object, so the check does not depend
    // on what that object still holds after the deletion.
    EXPECT_EQ(db->index(uuid_t("/UUID(" + noteId + ")/")), 0u);
    // The deletion is a record with one command; the refused first attempt queued nothing.
    EXPECT_EQ(profile->queued(), "record\ndelete /UUID(" + noteId + ")/\n");
    ASSERT_EQ(prompt->boxes.size(), 2u);
    EXPECT_EQ(prompt->boxes[1].icon, wxICON_WARNING);
    svc.reset();
}
