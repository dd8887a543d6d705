// Outside changes reaching open item frames: stores and erasures on a worker
// thread show the changed and the deleted state in an editor and a viewer
// (each state also as a screenshot), the editor's quiet times after Ignore
// and View Current (on a set clock), and an attachment's frames when its
// parent goes.
#include <thread>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "attachments_fixture.h"
#include "dialogs/editframe.h"
#include "dialogs/viewframe.h"
#include "itemframes_fixture.h"
#include "zuzedozav/block.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

std::string const noteId = "ab300000-0000-4000-8000-000000000200";
std::string const attachmentId = "ab300000-0000-4000-8000-000000000201";

using vwarn = viewframe_t::warning_t;
using ewarn = editframe_t::warning_t;

class GuiItemChanges : public frames_test {
protected:
    uuid_t id() const { return uuid_t("/UUID(" + noteId + ")/"); }

    void store(std::string const& name, std::string const& props = R"({"text": "v", "cuisine": "Thai"})") {
        block_t const b(item(type::note, noteId, name, props), false);
        // As the sync thread stores what it downloaded.
        std::thread worker([&b] { db->addOrUpdate(b.dupe(), override::server); });
        worker.join();
    }
    void erase(uuid_t const& which) {
        std::thread worker([which] { db->erase(which, override::server); });
        worker.join();
    }
    // Lets every posted message arrive; nothing else is waited for.
    void settle() {
        for (int i = 0; i < 5; ++i) testsupport::pump();
    }
};

}  // namespace

TEST_F(GuiItemChanges, StoresAndErasuresOnAWorkerShowInBothFrames) {
    block_t seed(item(type::note, noteId, "Salt & Pepper", R"({"text": "v", "cuisine": "Thai"})"), false);
    ASSERT_TRUE(db->addOrUpdate(seed, override::server));
    db->setWindowInfo("edit-/Type(Note)/", wxSize(440, 520), wxDefaultPosition);
    boost::shared_ptr<probe_t> p = probe_t::make(block_t(id(), override::local));
    viewframe_t* viewer = p->view(wxPoint(0, 0), nullptr);
    editframe_t* editor = p->edit(wxPoint(420, 0), nullptr);
    ASSERT_TRUE(viewer && editor);
    p.reset();
    settle();

    EXPECT_EQ(viewer->warningShown(), vwarn::none);
    EXPECT_EQ(editor->warningShown(), ewarn::none);
    EXPECT_FALSE(viewer->reloadButton()->IsShown());
    EXPECT_TRUE(viewer->okButton()->HasFocus() || !viewer->HasFocus());

    store("Salt & Pepper (changed)");
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return viewer->warningShown() == vwarn::changed && editor->warningShown() == ewarn::changed;
    }));
    EXPECT_TRUE(viewer->reloadButton()->IsShown());
    EXPECT_TRUE(viewer->editButton()->IsEnabled());
    EXPECT_GE(editor->GetClientSize().y, editor->GetSizer()->GetMinSize().y);
    EXPECT_EQ(editor->GetSize(), wxSize(440, 520));

    erase(id());
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return viewer->warningShown() == vwarn::deleted && editor->warningShown() == ewarn::deleted;
    }));
    EXPECT_FALSE(viewer->reloadButton()->IsShown());
    EXPECT_FALSE(viewer->editButton()->IsEnabled());
    EXPECT_TRUE(editor->isNotStored());
    // An item with a basic part can still be stored again.
    EXPECT_TRUE(editor->okButton()->IsEnabled());
    std::unique_ptr<wxMenu> menu(editor->_makePropertiesMenu());
    EXPECT_FALSE(menu->IsEnabled(36));
    EXPECT_FALSE(menu->IsEnabled(39));

    // Stored again later: the viewer stays deleted (its object forgot the item).
    store("Back");
    settle();
    EXPECT_EQ(viewer->warningShown(), vwarn::deleted);

    // OK on the deleted item stores it again under a new identifier.
    click(editor->okButton());
    auto const out = profile->queued();
    EXPECT_EQ(count_of(out, "create Note"), 1u) << out;
    EXPECT_EQ(out.find(noteId), std::string::npos) << out;
}

TEST_F(GuiItemChanges, IgnoreAndViewCurrentQuietTheEditorForAWhile) {
    block_t seed(item(type::note, noteId, "Quiet"), false);
    ASSERT_TRUE(db->addOrUpdate(seed, override::server));
    object_t note = load(id());
    editframe_t* editor = note->edit(wxDefaultPosition, nullptr);
    note.reset();
    int round = 0;
    auto changedAgain = [&] {
        store("again " + std::to_string(++round));
        settle();
        return editor->warningShown();
    };

    int const before = editor->GetSize().y;
    EXPECT_EQ(changedAgain(), ewarn::changed);
    // Too small for the row: it grows just enough.
    EXPECT_GT(editor->GetSize().y, before);
    EXPECT_EQ(editor->GetClientSize().y, editor->GetSizer()->GetMinSize().y);
    click(editor->FindWindow(editframe_t::ID_IGNORE));  // Ignore
    EXPECT_EQ(editor->warningShown(), ewarn::none);
    clockNow += 10;
    EXPECT_EQ(changedAgain(), ewarn::none);
    clockNow += 1;
    EXPECT_EQ(changedAgain(), ewarn::changed);

    click(editor->FindWindow(editframe_t::ID_VIEW_CURRENT));  // View Current
    EXPECT_EQ(editor->warningShown(), ewarn::none);
    ASSERT_EQ(open<viewframe_t>().size(), 1u);
    clockNow += 3;
    EXPECT_EQ(changedAgain(), ewarn::none);
    clockNow += 1;
    EXPECT_EQ(changedAgain(), ewarn::changed);
    // The viewer opened alongside hears of the changes too.
    EXPECT_EQ(open<viewframe_t>()[0]->warningShown(), vwarn::changed);

    // A deletion shows within a quiet time.
    click(editor->FindWindow(editframe_t::ID_IGNORE));
    erase(id());
    settle();
    EXPECT_EQ(editor->warningShown(), ewarn::deleted);
}

TEST_F(GuiItemChanges, AnAttachmentsFramesSeeTheirParentGo) {
    std::string const props = R"({"attachments": [{"uuid": "/UUID()" + attachmentId +
                              R"()/", "type": "/Type(Note)/", "name": "", "properties": {"text": "inside",
                              "metadata": {}, "isAttachment": true}}]})";
    ASSERT_TRUE(db->addOrUpdate(block_t(item(type::note, noteId, "Parent", props), false), override::server));
    block_t const parent(id(), override::local);
    ASSERT_EQ(parent.getAttachmentCount(), 1u);
    object_t a = create(id(), type_t(type::note), *parent.getAttachments()[0]);
    ASSERT_TRUE(a && a->isAttachment());
    viewframe_t* viewer = a->view(wxDefaultPosition, nullptr);
    editframe_t* editor = a->edit(wxDefaultPosition, nullptr);
    ASSERT_TRUE(viewer && editor);
    a.reset();
    // No title and no attachments button for an attachment; no title box or
    // flag in its editor, and only View and Shred in its menu.
    EXPECT_EQ(viewer->titleLabel()->GetLabelText(), "");
    EXPECT_FALSE(viewer->attachmentsButton()->IsShown());
    EXPECT_FALSE(editor->titleBox()->IsShown());
    EXPECT_FALSE(editor->flagButton()->IsShown());
    std::unique_ptr<wxMenu> menu(editor->_makePropertiesMenu());
    EXPECT_EQ(menu->GetMenuItemCount(), 2u);

    // The parent's own change is no change of the attachment's.
    ASSERT_TRUE(db->addOrUpdate(block_t(item(type::note, noteId, "Parent 2", props), false), override::server));
    settle();
    EXPECT_EQ(viewer->warningShown(), vwarn::none);
    EXPECT_EQ(editor->warningShown(), ewarn::none);

    erase(id());
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return viewer->warningShown() == vwarn::deleted && editor->warningShown() == ewarn::deleted;
    }));
    EXPECT_FALSE(editor->okButton()->IsEnabled());
}

TEST_F(GuiItemChanges, AViewerShowsItsAttachmentCount) {
    std::string const props = R"({"attachments": [)"
                              R"({"uuid": "/UUID(ab300000-0000-4000-8000-000000000211)/", "type": "/Type(Link)/"},)"
                              R"({"uuid": "/UUID(ab300000-0000-4000-8000-000000000212)/", "type": "/Type(Link)/"},)"
                              R"({"uuid": "/UUID(ab300000-0000-4000-8000-000000000213)/", "type": "/Type(Link)/"}]})";
    ASSERT_TRUE(db->addOrUpdate(block_t(item(type::note, noteId, "Three", props), false), override::server));
    viewframe_t* viewer = load(id())->view(wxDefaultPosition, nullptr);
    ASSERT_TRUE(viewer->attachmentsButton()->IsShown());
    EXPECT_EQ(viewer->attachmentsButton()->GetToolTipText(), "Attachments: 3");
    // The attachments editor shows the three and, cancelled, stores nothing.
    attachmentstest::script_t s;
    s.then("cancel", [] {
        auto* d = attachmentstest::modal<editattachments_t>();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->rowsShown().size(), 3u);
        attachmentstest::queueClick(d->FindWindow(wxID_CANCEL));
    });
    attachmentstest::queueClick(viewer->attachmentsButton());
    EXPECT_TRUE(s.run());
    EXPECT_EQ(profile->queued(), "");
}

// Pictures of both frames in each state, each its own test: without a
// window manager the toolkit draws a process's first frame whole, while
// later ones may keep what the screen showed before them (ctest runs every
// test in a process of its own). The frame reaches its state by the same
// messages as above before it is shown.
struct picture_t {
    char const* kind;   // "viewer" or "editor"
    char const* state;  // "plain", "changed" or "deleted"
};

class GuiItemPictures : public GuiItemChanges, public ::testing::WithParamInterface<picture_t> {};

TEST_P(GuiItemPictures, EachWarningState) {
    std::string const kind = GetParam().kind, state = GetParam().state;
    db->setWindowInfo("view-/Type(Note)/", wxSize(440, 260), wxDefaultPosition);
    db->setWindowInfo("edit-/Type(Note)/", wxSize(440, 520), wxDefaultPosition);
    long const style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL | wxDIALOG_NO_PARENT;
    ASSERT_TRUE(db->addOrUpdate(
        block_t(item(type::note, noteId, "Salt & Pepper", R"({"text": "v", "cuisine": "Thai"})"), false),
        override::server));
    boost::shared_ptr<probe_t> p = probe_t::make(block_t(id(), override::local));
    int const wanted = state == "plain" ? 0 : state == "changed" ? 1 : 2;
    wxDialog* frame = nullptr;
    // The steps of view() and edit() but the last.
    if (kind == "viewer") {
        auto* viewer = new viewframe_t(*p, wxPoint(0, 0), wxSize(400, 300), nullptr, viewframe_t::ID_FRAME,
                                       "Item Viewer", style);
        p->_add(basetype_t::watcher_t(viewer->beacon()));
        viewer->setContent(p->_makeView(viewer), type_t(type::note), 0);
        viewer->fill(p->uuid(), p->_data(), nullptr);
        frame = viewer;
    } else {
        auto* editor = new editframe_t(*p, wxPoint(0, 0), wxSize(400, 300), nullptr, editframe_t::ID_FRAME,
                                       "Item Editor", style);
        p->_add(basetype_t::watcher_t(editor->beacon()));
        editor->setContent(p->_makeEdit(editor), type_t(type::note), 0);
        editor->fill(p->uuid(), p->_data(), nullptr);
        frame = editor;
    }
    if (state == "changed") store("Salt & Pepper (changed)");
    if (state == "deleted") erase(id());
    settle();
    if (auto* viewer = dynamic_cast<viewframe_t*>(frame)) {
        EXPECT_EQ(viewer->warningShown(), wanted);
        EXPECT_EQ(viewer->reloadButton()->IsShown(), wanted == 1);
        EXPECT_EQ(viewer->editButton()->IsEnabled(), wanted != 2);
    } else {
        EXPECT_EQ(dynamic_cast<editframe_t*>(frame)->warningShown(), wanted);
    }
    frame->Show();
    testsupport::pump();
    shot(frame, kind + "-" + state);
}

INSTANTIATE_TEST_SUITE_P(Frames, GuiItemPictures,
                         ::testing::Values(picture_t{"viewer", "plain"}, picture_t{"viewer", "changed"},
                                           picture_t{"viewer", "deleted"}, picture_t{"editor", "plain"},
                                           picture_t{"editor", "changed"}, picture_t{"editor", "deleted"}),
                         [](::testing::TestParamInfo<picture_t> const& info) {
                             return std::string(info.param.kind) + "_" + info.param.state;
                         });
