// Every kind and state of an attachment: its row in the attachments editor
// and its edit panel in the real item editor run modally (fields, hints,
// the editor's OK, the record written back); an element of another kind;
// the file, photo and video item panels' round trips; real mouse clicks on
// delete and edit under ASan; a screenshot of each state, one process each.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "attachments_fixture.h"
#include "dialogs/editattachment.h"
#include "dialogs/editattachments.h"
#include "dialogs/editdescription.h"
#include "dialogs/editfile.h"
#include "dialogs/editphoto.h"
#include "dialogs/editvideo.h"
#include "itemframes_fixture.h"
#include "zuzedozav/block.h"
#include "zuzedozav/services.h"

using namespace attachmentstest;
using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

// The bare id goes into item() when the parent is stored; wire is the bracketed form that uuid_t
// is built from. Both name the same parent, so they have to change together.
std::string const parentId = "ab500000-0000-4000-8000-000000000002";
std::string const wire = "/UUID(" + parentId + ")/";
long const cStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

// Names the one hint label expected to be visible. The table test compares all three labels with
// it, so noHint requires all of them to be hidden.
enum hint_t { noHint, hosted, upload, photoHint };

// One attachment state with everything expected of it, used in three stages: its row in the list,
// its panel when opened, and the record after OK. The json is used twice, joined with the others
// into the parent's list and parsed alone for the panel.
struct kind_t {
    char const* what;
    char const* json;  // the attachment as the service sends it
    // the row
    char const* tooltip;
    // Follows from the properties: an address or a storage key gives something to view. The
    // file-upload entry has neither and is the one entry with false.
    bool canView;
    // the panel
    bool urlEnabled;
    // What the URL box shows on opening; empty for the entries whose json has no "url".
    char const* url;
    bool titleShown;
    bool descriptionShown;
    bool descriptionEnabled;
    hint_t hint;
    // False also changes the course of the test: the editor is cancelled, the result has to be 0,
    // and the three fields below are not compared.
    bool okEnabled;
    // the record after typing into every enabled, shown box and OK
    char const* urlAfter;  // null: no "url" written
    // An empty string skips the check of the name; it does not demand an empty name.
    char const* nameAfter;
    char const* descriptionAfter;
};

// The order matters: rows are compared with this table by index, and the picture tests at the end
// name entries by number, so a new entry belongs at the end. The two photos show how state decides
// the panel: with a "url" the box is enabled and takes "typed", while with a "key" and no "url" it
// is disabled and no "url" may be written.
std::vector<kind_t> const kinds = {
    {"link", R"({"uuid": "/UUID(ab500000-0000-4000-8000-000000000201)/", "type": "/Type(Hyperlink)/", "name": "Site",
       "properties": {"url": "https://example.org/", "description": "kept"}})",
     "Launch default browser to view this Hyperlink", true, true, "https://example.org/", true, false, true, noHint,
     true, "typed", "typed", "kept"},
    {"video", R"({"uuid": "/UUID(ab500000-0000-4000-8000-000000000202)/", "type": "/Type(Video)/",
       "properties": {"url": "https://video.example.org/1", "description": "Clip"}})",
     "Launch default browser to view this Video", true, true, "https://video.example.org/1", false, true, true,
     noHint, true, "typed", "", "typed"},
    {"photo-url", R"({"uuid": "/UUID(ab500000-0000-4000-8000-000000000203)/", "type": "/Type(Photo)/",
       "properties": {"url": "https://photos.example.org/1.jpg", "description": "P"}})",
     "Launch default browser to view this Photo", true, true, "https://photos.example.org/1.jpg", false, true, true,
     photoHint, true, "typed", "", "typed"},
    {"photo-hosted", R"({"uuid": "/UUID(ab500000-0000-4000-8000-000000000204)/", "type": "/Type(Photo)/",
       "properties": {"key": "p/1.jpg", "metadata": {"width": 1}, "description": "H"}})",
     "Launch default browser to view this Photo", true, false, "", false, true, true, hosted, true, nullptr, "",
     "typed"},
    {"file-upload", R"({"uuid": "/UUID(ab500000-0000-4000-8000-000000000205)/", "type": "/Type(File)/",
       "properties": {"description": "U"}})",
     "Launch default browser to view this File", false, false, "", false, true, false, upload, false, nullptr, "",
     "U"},
    {"file-hosted", R"({"uuid": "/UUID(ab500000-0000-4000-8000-000000000206)/", "type": "/Type(File)/",
       "properties": {"key": "f/1.pdf", "metadata": {"size": 1}, "description": "F"}})",
     "Launch default browser to view this File", true, false, "", false, true, true, noHint, true, nullptr, "",
     "typed"},
};

// Adds to the shared fixture a file storage address and a way to run one object's editor modally.
// The picture tests derive from it to get both.
class GuiAttachmentKinds : public frames_test {
protected:
    void SetUp() override {
        frames_test::SetUp();
        services::setFileStorageBase("https://files.example.org/");
        db->setWindowInfo("edit-/Type(Hyperlink)/", wxSize(440, 300), wxDefaultPosition);
    }
    void TearDown() override {
        // The address is set through a free function and not held by the fixture, so it is emptied
        // again here for the tests that follow.
        services::setFileStorageBase(std::string());
        frames_test::TearDown();
    }
    // Runs `object`'s modal editor with `step` inside it; its result.
    int editModal(object_t const& object, std::function<void(editframe_t*)> step) {
        // Stays -1 when the editor was never run to its end, which tells that case from 1 for OK
        // and 0 for Cancel.
        int result = -1;
        // The modal run is only posted here and starts once the script pumps the loop. Capturing
        // locals by reference works because run() does its pumping inside this function, before
        // they go out of scope.
        wxTheApp->CallAfter([&] { result = object->editModal(nullptr, nullptr); });
        script_t s;
        // An empty step uses up one timer tick, so the next step comes on a later one and the
        // modal loop has time to open.
        s.then("wait for the editor", [] {});
        s.then("the editor", [&] {
            auto* e = modal<editframe_t>();
            ASSERT_TRUE(e) << "no modal editor";
            step(e);
        });
        EXPECT_TRUE(s.run());
        return result;
    }
};

}  // namespace

TEST_F(GuiAttachmentKinds, RowsPanelsTheEditorsOkAndTheRecordFollowKindAndState) {
    std::string list = "[";
    // The size is above 1 once something follows the opening bracket, so the first element gets no
    // comma before it.
    for (auto const& k : kinds) list += std::string(list.size() > 1 ? ", " : "") + k.json;
    list += "]";
    ASSERT_TRUE(db->addOrUpdate(
        block_t(item(type::note, parentId, "Parent", R"({"text": "t", "attachments": )" + list + "}"), false),
        override::server));
    {
        // The dialog is filled but never shown: the state of its rows can be read straight after
        // fill(). The block ends its life before the first modal editor opens.
        editattachments_t d(nullptr, editattachments_t::ID_DIALOG, "Edit Attachments", wxDefaultPosition,
                            wxSize(400, 300), cStyle);
        d.fill(block_t(uuid_t(wire), override::local));
        // Fatal on a mismatch, because the loop below uses an index into kinds to reach the rows.
        ASSERT_EQ(d.rowsShown().size(), kinds.size());
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            auto const& r = d.rowsShown()[i];
            SCOPED_TRACE(kinds[i].what);
            EXPECT_EQ(r.viewButton->GetToolTipText().utf8_string(), kinds[i].tooltip);
            EXPECT_EQ(r.viewButton->IsEnabled(), kinds[i].canView);
            EXPECT_TRUE(r.editButton->IsEnabled());
            EXPECT_TRUE(r.deleteButton->IsEnabled());
            // Each row has to know its own position, and columnOf() finds a column from the window
            // in it: title 0, view 6, delete 7, edit 8.
            EXPECT_EQ(r.rowIndex, i);
            EXPECT_EQ(r.columnOf(r.viewButton), 6);
            EXPECT_EQ(r.columnOf(r.deleteButton), 7);
            EXPECT_EQ(r.columnOf(r.editButton), 8);
            EXPECT_EQ(r.columnOf(r.titleText), 0);
            EXPECT_EQ(r.deleteButton->GetToolTipText(), "Shred this item (delete permanently)");
            EXPECT_EQ(r.editButton->GetToolTipText(), "Edit this item");
        }
    }
    for (kind_t const& k : kinds) {
        SCOPED_TRACE(k.what);
        // The object is made from the table's json and the parent's id, not from the list stored
        // above, so each entry is edited by itself and no edit affects the next entry.
        block_t const b(parse(k.json), false);
        object_t o = create(uuid_t(wire), b.type(), b);
        ASSERT_TRUE(o);
        int const result = editModal(o, [&](editframe_t* e) {
            auto* p = dynamic_cast<editattachment_t*>(e->getContent());
            // A failed ASSERT leaves only this lambda, not the test. The editor would then stay
            // open until the script's deadline, when Notify() ends it with 0.
            ASSERT_TRUE(p);
            EXPECT_EQ(p->GetId(), editattachment_t::ID_PANEL);
            EXPECT_EQ(p->urlBox()->IsEnabled(), k.urlEnabled);
            EXPECT_EQ(p->urlBox()->GetValue().utf8_string(), k.url);
            EXPECT_EQ(p->titleBox()->IsShown(), k.titleShown);
            EXPECT_EQ(p->descriptionBox()->IsShown(), k.descriptionShown);
            EXPECT_EQ(p->descriptionBox()->IsEnabled(), k.descriptionEnabled);
            // At most one of the three comparisons expects a visible label, so a hint left over
            // from another state fails here.
            EXPECT_EQ(p->hostedHint()->IsShown(), k.hint == hosted);
            EXPECT_EQ(p->uploadHint()->IsShown(), k.hint == upload);
            EXPECT_EQ(p->photoHint()->IsShown(), k.hint == photoHint);
            EXPECT_EQ(e->okButton()->IsEnabled(), k.okEnabled);
            if (k.titleShown) {
                EXPECT_EQ(p->titleBox()->GetValue(), "Site");
            }
            // The file-upload entry takes this way out: Cancel closes the editor, the run gives 0,
            // and the checks of the record are passed over.
            if (!k.okEnabled) {
                queueClick(e->FindWindow(wxID_CANCEL));
                return;
            }
            // Types only where a user could. The link's description box is enabled but hidden, so
            // it is left alone, and "kept" has to come back unchanged in the record.
            if (k.urlEnabled) p->urlBox()->SetValue("typed");
            if (k.titleShown) p->titleBox()->SetValue("typed");
            if (k.descriptionShown && k.descriptionEnabled) p->descriptionBox()->SetValue("typed");
            // Queued and not processed here, so this step returns to the script before the editor
            // handles OK and closes.
            queueClick(e->okButton());
        });
        EXPECT_EQ(result, k.okEnabled ? 1 : 0);
        if (!k.okEnabled) continue;
        block_t const after = o->block();
        // A null urlAfter demands that the property is absent: confirming a hosted photo must not
        // add an empty "url" beside its key.
        if (k.urlAfter) {
            EXPECT_EQ(after.prop("url").asString().string(), k.urlAfter);
        } else {
            EXPECT_TRUE(after.prop("url").isNull());
        }
        // Looks at the first character, which is the terminator in an empty string, so the check
        // runs for the link alone.
        if (*k.nameAfter) {
            EXPECT_EQ(after.name().string(), k.nameAfter);
        }
        EXPECT_EQ(after.prop("description").asString().string(), k.descriptionAfter);
        EXPECT_EQ(after.type().code, b.type().code);
    }
    // A new photo confirmed with its URL box left empty stores an empty url.
    object_t fresh = create(uuid_t(wire), type_t(type::foto));
    // No block is passed to create() here, so the panel starts without a "url" or "key" and has to
    // behave as for a photo given by address: box enabled, photo hint shown.
    EXPECT_EQ(editModal(fresh,
                        [](editframe_t* e) {
                            auto* p = dynamic_cast<editattachment_t*>(e->getContent());
                            ASSERT_TRUE(p);
                            EXPECT_TRUE(p->urlBox()->IsEnabled());
                            EXPECT_TRUE(p->photoHint()->IsShown());
                            queueClick(e->okButton());
                        }),
              1);
    // isString() tells a written empty "url" from a missing one, which is the point of this case;
    // the value is compared after it.
    EXPECT_TRUE(fresh->block().prop("url").isString());
    EXPECT_EQ(fresh->block().prop("url").asString().string(), "");
}

TEST_F(GuiAttachmentKinds, AnElementOfAnotherKindStaysInItsPlace) {
    // The recipe stands between two links, so a list that dropped, moved or rewrote it would
    // differ from this text on either side of the delete.
    std::string const list =
        R"([{"uuid": "/UUID(ab500000-0000-4000-8000-000000000301)/", "type": "/Type(Hyperlink)/", "name": "A",
             "properties": {"url": "https://a.example/"}},
            {"uuid": "/UUID(ab500000-0000-4000-8000-000000000302)/", "type": "/Type(Recipe)/", "name": "Soup",
             "properties": {"servings": "2"}},
            {"uuid": "/UUID(ab500000-0000-4000-8000-000000000303)/", "type": "/Type(Hyperlink)/", "name": "C",
             "properties": {"url": "https://c.example/"}}])";
    ASSERT_TRUE(db->addOrUpdate(
        block_t(item(type::note, parentId, "Parent", R"({"text": "t", "attachments": )" + list + "}"), false),
        override::server));
    editattachments_t d(nullptr, editattachments_t::ID_DIALOG, "Edit Attachments", wxDefaultPosition,
                        wxSize(400, 300), cStyle);
    d.fill(block_t(uuid_t(wire), override::local));
    d.Show();
    testsupport::pump();
    ASSERT_EQ(d.rowsShown().size(), 3u);
    // This reference points into the dialog's rows, which the delete below changes, so it is used
    // only before that click.
    auto const& other = d.rowsShown()[1];
    EXPECT_EQ(other.titleText->GetLabelText(), "Soup");
    EXPECT_FALSE(other.viewButton->IsEnabled());
    EXPECT_FALSE(other.editButton->IsEnabled());
    EXPECT_TRUE(other.deleteButton->IsEnabled());
    // Deleting the first keeps it, unchanged, in its new place.
    prompt->expect("Confirm", wxYES);
    click(d.rowsShown()[0].deleteButton);
    // The delete can leave a refill of the rows pending; it is waited out before the list is
    // fetched.
    testsupport::pumpUntil([&] { return !d.refillPending(); }, std::chrono::seconds(2));
    // fetch() writes the dialog's list into a block read afresh from the store. With the first
    // link gone, before[1], the recipe, has to be at index 0 and before[2] at index 1. Whole
    // elements are compared, so the recipe's "servings" counts too.
    block_t into(uuid_t(wire), override::local);
    velmora::json_t const before = parse(list);
    d.fetch(into);
    ASSERT_EQ(into.prop("attachments").size(), 2u);
    EXPECT_TRUE(into.prop("attachments")[0] == before[1]);
    EXPECT_TRUE(into.prop("attachments")[1] == before[2]);
}

TEST_F(GuiAttachmentKinds, FilePhotoAndVideoPanelsRoundTripTheirTexts) {
    // Texts that show any change on the way: an inner and a final line break and a three-byte
    // UTF-8 character here, outer spaces and two-byte characters in the address below. Trimming or
    // a wrong encoding would alter the bytes.
    std::string const multi = "line one\nline two \xe2\x82\xac\n";
    std::string const url = " https://v.example.org/\xc3\xa9t\xc3\xa9 ";
    struct case_t {
        char const* what;
        type::type_t code;
        char const* props;
    };
    std::vector<case_t> const cases = {
        {"file", type::file, R"({"description": "d", "url": "https://f/1", "mimeType": "text/plain", "size": 12})"},
        {"photo", type::foto, R"({"description": "d", "url": "https://p/1", "mimeType": "image/png"})"},
        {"video", type::vdeo, R"({"description": "d", "url": "https://v/1", "length": 3})"},
    };
    // The three rounds share one id, so each stores its type over the item the round before left
    // behind.
    std::string const itemId = "ab500000-0000-4000-8000-000000000401";
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db->addOrUpdate(block_t(item(c.code, itemId, "Item", c.props), false), override::server));
        uuid_t const id("/UUID(" + itemId + ")/");
        // Confirmed once so that the item holds every property its type
        // writes; then untouched: nothing recorded, every property as it was.
        editframe_t* editor = load(id)->edit(wxDefaultPosition, nullptr);
        ASSERT_TRUE(editor);
        testsupport::pump();
        click(editor->okButton());
        // Empties the queue of recorded changes, so that whatever is found in it later comes from
        // the two confirmations below and not from the first one.
        profile->python("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                        "c.execute('delete from changequeue')\nc.commit()\n");
        editor = load(id)->edit(wxDefaultPosition, nullptr);
        ASSERT_TRUE(editor);
        testsupport::pump();
        EXPECT_EQ(editor->getContent()->GetId(), editfile_t::ID_PANEL);  // the photo's and video's too
        // The video panel has its own id for the description box, while file and photo use the one
        // from editdescription_t. The casts bring two different enums to one type.
        const int descriptionId =
            c.code == type::vdeo ? int(editvideo_t::ID_DESCRIPTION) : int(editdescription_t::ID_DESCRIPTION);
        auto* description = dynamic_cast<wxTextCtrl*>(editor->FindWindow(descriptionId));
        ASSERT_TRUE(description);
        EXPECT_TRUE(description->IsMultiLine());
        EXPECT_EQ(description->GetValue(), "d");
        if (c.code != type::vdeo) {
            // The label is found as the sibling just before the box, so it has to stay directly
            // ahead of it among the panel's children.
            auto* label = dynamic_cast<wxStaticText*>(description->GetPrevSibling());
            ASSERT_TRUE(label);
            EXPECT_EQ(label->GetLabel(), "Description:");
        }
        click(editor->okButton());
        EXPECT_EQ(profile->queued(), "");
        // Edited: the description (and the video's URL) byte-equal, the rest untouched.
        editor = load(id)->edit(wxDefaultPosition, nullptr);
        ASSERT_TRUE(editor);
        testsupport::pump();
        // Looked up again because the editor is a new window; the earlier pointer belongs to the
        // one already confirmed.
        description = dynamic_cast<wxTextCtrl*>(editor->FindWindow(descriptionId));
        description->SetValue(wxString::FromUTF8(multi));
        if (c.code == type::vdeo) {
            auto* urlBox = dynamic_cast<wxTextCtrl*>(editor->FindWindow(editvideo_t::ID_URL));
            ASSERT_TRUE(urlBox);
            urlBox->SetValue(wxString::FromUTF8(url));
        }
        click(editor->okButton());
        block_t const after(id, override::local);
        EXPECT_EQ(after.prop("description").asString().string(), multi);
        velmora::json_t const given = parse(c.props);
        // Walks the properties given at the start, not those stored now, so properties added by
        // the first confirmation are not looked at. For the file, "url", "mimeType" and "size"
        // have to be unchanged; for the video only "length" is left to compare, since its address
        // was edited.
        for (auto i = velmora::makeiter(given); i; ++i) {
            std::string const key = i.key().native();
            if (key == "description") continue;
            if (key == "url" && c.code == type::vdeo) {
                EXPECT_EQ(after.prop("url").asString().string(), url);
                continue;
            }
            EXPECT_TRUE(after.prop(key) == *i) << key;
        }
        // Python reads what was recorded: the same bytes.
        std::string const out = profile->python(
            "import json, sqlite3, sys\n"
            "for (v,) in sqlite3.connect(sys.argv[1]).execute('select value from changequeue'):\n"
            "    for c in json.loads(v):\n"
            "        if c[0] == 'set' and c[2] in ('description', 'url'):\n"
            "            sys.stdout.buffer.write((c[2] + '=' + c[3] + '|').encode())\n");
        // For file and photo one entry is expected, so a recorded "url" would fail as well. For
        // the video the description has to come first and the address second.
        std::string want = "description=" + multi + "|";
        if (c.code == type::vdeo) want += "url=" + url + "|";
        EXPECT_EQ(out, want);
    }
}

// Real clicks, as the toolkit reports them from the X server: the buttons
// clicked live on until their handlers have returned.
TEST_F(GuiAttachmentKinds, RealClicksOnDeleteAndEditTouchNoFreedWindow) {
    // Builds four videos, V0 to V3, whose ids end in 500 to 503, so a row's title tells which
    // element it came from.
    std::string list = "[";
    for (int i = 0; i < 4; ++i)
        list += std::string(i ? ", " : "") + R"({"uuid": "/UUID(ab500000-0000-4000-8000-00000000050)" +
                std::to_string(i) + R"()/", "type": "/Type(Video)/", "properties": {"url": "https://v/)" +
                std::to_string(i) + R"(", "description": "V)" + std::to_string(i) + R"("}})";
    list += "]";
    ASSERT_TRUE(db->addOrUpdate(
        block_t(item(type::note, parentId, "Parent", R"({"text": "t", "attachments": )" + list + "}"), false),
        override::server));
    editattachments_t d(nullptr, editattachments_t::ID_DIALOG, "Edit Attachments", wxPoint(20, 20),
                        wxSize(400, 300), cStyle);
    d.fill(block_t(uuid_t(wire), override::local));
    d.Show();
    d.Raise();
    testsupport::pumpUntil([&] { return d.IsShownOnScreen(); }, std::chrono::seconds(2));
    // The condition is never true, so this pumps for the full 300 ms and gives the shown window
    // time to settle before the pointer is moved.
    testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    // Moves the pointer to the button's middle in screen coordinates, so a button 20 wide at left
    // edge 100 is clicked at 110. The pause lets the loop handle the motion before the press; the
    // caller has to go on pumping for the click to take effect.
    auto clickOn = [](wxWindow* button) {
        wxUIActionSimulator sim;
        wxRect const r = button->GetScreenRect();
        sim.MouseMove(r.GetLeft() + r.GetWidth() / 2, r.GetTop() + r.GetHeight() / 2);
        testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
        sim.MouseClick();
    };
    prompt->expect("Confirm", wxYES);
    clickOn(d.rowsShown()[1].deleteButton);
    // Waits for both the new count and the end of the refill, since the rows are indexed right
    // after. Row 1 was V1; with it gone the rows are V0, V2, V3, so row 1 has to read V2.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return d.rowsShown().size() == 3u && !d.refillPending(); },
                                       std::chrono::seconds(5)));
    EXPECT_EQ(d.rowsShown()[1].titleText->GetLabelText(), "V2");
    // Edit: the modal editor runs inside the click; OK from inside.
    script_t s;
    // Only stored here: no step runs until run() starts the timer, which happens after the click
    // on edit.
    s.then("the editor", [] {
        auto* e = modal<editframe_t>();
        ASSERT_TRUE(e);
        auto* p = dynamic_cast<editattachment_t*>(e->getContent());
        ASSERT_TRUE(p);
        p->descriptionBox()->SetValue("V2 edited");
        queueClick(e->okButton());
    });
    clickOn(d.rowsShown()[1].editButton);
    // Pumping here handles the click, whose handler opens the editor in a nested loop. The timer
    // goes on firing in that loop, and run() ends only when no step is left and no modal dialog is
    // open.
    ASSERT_TRUE(s.run(std::chrono::seconds(20)));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !d.refillPending(); }, std::chrono::seconds(5)));
    EXPECT_EQ(d.rowsShown()[1].titleText->GetLabelText(), "V2 edited");
    // Pumps a little longer while the dialog still exists, so that late events from the clicks are
    // handled before it is destroyed.
    testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(200));
}

// --- screenshots: each state the first window its process shows

struct picture_t {
    char const* name;
    int kind;  // index into kinds; -1 the editor with rows of every kind
};

class GuiAttachmentPictures : public GuiAttachmentKinds, public ::testing::WithParamInterface<picture_t> {};

// A negative kind shows the list dialog with a row for every entry; any other value opens that
// entry's own editor and cancels it after the picture.
TEST_P(GuiAttachmentPictures, EachState) {
    picture_t const p = GetParam();
    if (p.kind < 0) {
        // The note comes first, so each kind can be added with a comma before it and no check for
        // the first element is needed.
        std::string list = R"([{"uuid": "/UUID(ab500000-0000-4000-8000-000000000600)/", "type": "/Type(Note)/",
            "properties": {"text": "<p>A note &amp; more</p>", "rich": true, "metadata": {"size": 1}}})";
        for (auto const& k : kinds) list += std::string(", ") + k.json;
        list += "]";
        ASSERT_TRUE(db->addOrUpdate(
            block_t(item(type::note, parentId, "Parent", R"({"text": "t", "attachments": )" + list + "}"), false),
            override::server));
        editattachments_t d(nullptr, editattachments_t::ID_DIALOG, "Edit Attachments", wxPoint(0, 0),
                            wxSize(420, 360), cStyle);
        d.fill(block_t(uuid_t(wire), override::local));
        // Set again after fill(), so the picture has this size whatever filling did to the layout.
        d.SetSize(420, 360);
        d.Show();
        shot(&d, p.name);
        return;
    }
    kind_t const& k = kinds[static_cast<std::size_t>(p.kind)];
    block_t const b(parse(k.json), false);
    object_t o = create(uuid_t(wire), b.type(), b);
    // The result is not needed, but the step has to close the editor, or the script would wait for
    // its deadline. Cancel is used because two of the states are not meant to be changed and one
    // has OK disabled.
    editModal(o, [&](editframe_t* e) {
        shot(e, p.name);
        queueClick(e->FindWindow(wxID_CANCEL));
    });
}

// The numbers are positions in kinds: 0 is the link and 4 the file waiting for upload. They have
// to follow any change to that table's order.
INSTANTIATE_TEST_SUITE_P(GuiShots, GuiAttachmentPictures,
                         ::testing::Values(picture_t{"attachments-editor", -1}, picture_t{"attachment-link", 0},
                                           picture_t{"attachment-video", 1}, picture_t{"attachment-photo-url", 2},
                                           picture_t{"attachment-photo-hosted", 3},
                                           picture_t{"attachment-file-upload", 4},
                                           picture_t{"attachment-file-hosted", 5}),
                         [](::testing::TestParamInfo<picture_t> const& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so "attachment-photo-url" becomes
                             // "attachment_photo_url" here while the picture keeps the name with
                             // dashes.
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

struct itempicture_t {
    char const* name;
    type::type_t code;
};

// Takes pictures of the item panels for file, photo and video, which are opened as ordinary
// editors and not through editModal().
class GuiMediaPanelPictures : public GuiAttachmentKinds, public ::testing::WithParamInterface<itempicture_t> {};

TEST_P(GuiMediaPanelPictures, EachPanel) {
    std::string const itemId = "ab500000-0000-4000-8000-000000000701";
    // All three types get the same two properties. In the raw string the \n stays a backslash and
    // a letter, which the JSON parser turns into a line break, so the description box has two
    // lines to show.
    ASSERT_TRUE(db->addOrUpdate(
        block_t(item(GetParam().code, itemId, "Holiday",
                     R"({"description": "Two lines\nof description", "url": "https://media.example.org/1"})"),
                false),
        override::server));
    editframe_t* editor = load(uuid_t("/UUID(" + itemId + ")/"))->edit(wxPoint(0, 0), nullptr);
    ASSERT_TRUE(editor);
    shot(editor, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(GuiShots, GuiMediaPanelPictures,
                         ::testing::Values(itempicture_t{"editpanel-file", type::file},
                                           itempicture_t{"editpanel-photo", type::foto},
                                           itempicture_t{"editpanel-video", type::vdeo}),
                         [](::testing::TestParamInfo<itempicture_t> const& info) {
                             // Dashes are replaced for the same reason as in the suite above:
                             // "editpanel-file" becomes "editpanel_file".
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });
