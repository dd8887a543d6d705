// The attachments editor on a real storage.sqlite, through the real viewer
// and item editor: attachments created, edited and deleted with the item
// types' modal editors driven from inside; the list, the focus and what
// reaches "changequeue" (read by python3); keys; row titles; every kind and
// state of an attachment in its row and in its edit panel.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "attachments_fixture.h"
#include "keys.h"
#include "dialogs/editattachment.h"
#include "dialogs/editattachments.h"
#include "dialogs/viewframe.h"
#include "itemframes_fixture.h"
#include "simulated_keys.h"
#include "zuzedozav/block.h"
#include "zuzedozav/typedata/attachment.h"

using namespace attachmentstest;
using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

// The tests store a parent item whose attachments are written as service JSON, open the list
// dialog on it, and compare the rows shown, the focus, the stored list and the change queue. The
// dialog is reached in two ways: shown() puts it up without a modal run so a test can click it
// directly, while the viewer and the item editor open it modally and a script_t works it from
// inside. The parent has to be stored before either. Rebuilds and focus changes can arrive after
// the click that causes them, so checks wait by pumping events first.
std::string const parentId = "ab500000-0000-4000-8000-000000000001";
// Built from parentId, which therefore has to be defined above it.
std::string const wire = "/UUID(" + parentId + ")/";
long const cStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

// An attachment object as the service sends it.
std::string attachment(char const* kind, int n, std::string const& name, std::string const& props) {
    // The last group of the id is ten fixed digits and two from n, so n must stay within 0 to 99
    // to keep it at twelve. With n = 3 the id ends in 0000000103.
    char id[64];
    std::snprintf(id, sizeof id, "ab500000-0000-4000-8000-0000000001%02d", n);
    // Each raw string ends at the first parenthesis followed by a quote, so the parenthesis that
    // closes /UUID( or /Type( opens the next piece. The name is pasted in without escaping and
    // must hold no quotes or backslashes; props has to be a complete JSON object.
    return std::string(R"({"uuid": "/UUID()") + id + R"()/", "type": "/Type()" + kind + R"()/", "name": ")" + name +
           R"(", "properties": )" + props + "}";
}

// The index serves as name, address ending and id ending, so tests can tell from a title which
// link is left. links(2) gives Link 0 and Link 1, and a count of 0 gives an empty array.
std::string links(int count) {
    std::string list = "[";
    for (int i = 0; i < count; ++i) {
        if (i) list += ", ";
        list += attachment("Hyperlink", i, "Link " + std::to_string(i),
                           R"({"url": "https://example.org/)" + std::to_string(i) + R"(", "isAttachment": true})");
    }
    return list + "]";
}

// GetLabelText returns the label without mnemonic marks, so a title with an ampersand is compared
// as the user reads it.
std::vector<std::string> titles(editattachments_t const& d) {
    std::vector<std::string> out;
    for (auto const& r : d.rowsShown()) out.push_back(r.titleText->GetLabelText().utf8_string());
    return out;
}

// The row holding the keyboard focus, -1 for "&New...", -2 for elsewhere.
int focusRow(editattachments_t const& d) {
    wxWindow* f = wxWindow::FindFocus();
    if (f && f == d.newButtonShown()) return -1;
    // The focus is normally on a button inside the row, so the search climbs from the focused
    // window through its parents until it meets a row's panel. A focused panel counts as its own
    // row, and with no focus at all the climb ends at once and the result is -2.
    for (auto const& r : d.rowsShown())
        for (wxWindow* w = f; w; w = w->GetParent())
            if (w == r.rowPanel) return static_cast<int>(r.rowIndex);
    return -2;
}
// The column (6, 7, 8) of the focused row button, 0 otherwise.
int focusColumn(editattachments_t const& d) {
    wxWindow* f = wxWindow::FindFocus();
    // A columnOf result of 0 means the window is no button of that row, so the first nonzero
    // answer is the one wanted.
    for (auto const& r : d.rowsShown())
        if (int const c = r.columnOf(f)) return c;
    return 0;
}

// Adds a stored parent, a dialog without a modal run and scripted creation of attachments to the
// base fixture, whose db, profile and prompt the tests share.
class GuiAttachments : public frames_test {
protected:
    void SetUp() override {
        frames_test::SetUp();
        db->setWindowInfo("edit-/Type(Hyperlink)/", wxSize(440, 300), wxDefaultPosition);
    }
    uuid_t parent() const { return uuid_t(wire); }
    void storeParent(std::string const& props) {
        // Storing with override::server puts nothing in the change queue, so what a test finds
        // there comes from the dialogs. A failed assertion here leaves this helper but not the
        // calling test.
        ASSERT_TRUE(db->addOrUpdate(block_t(item(type::note, parentId, "Parent", props), false), override::server));
    }
    // The block is built anew at each call, so a test can call this before and after a step to see
    // whether the store changed.
    velmora::json_t stored() const { return block_t(parent(), override::local).prop("attachments"); }
    // A dialog over the stored parent, shown without a modal run.
    std::unique_ptr<editattachments_t> shown() {
        auto d =
            std::make_unique<editattachments_t>(nullptr, editattachments_t::ID_DIALOG, "Edit Attachments",
                                                wxDefaultPosition, wxSize(400, 300), cStyle);
        // The dialog gets its rows before it is shown. The caller owns it through the returned
        // pointer, and it goes away at the end of the test.
        d->fill(block_t(parent(), override::local));
        d->Show();
        settle();
        return d;
    }
    void settle() {
        // The condition is never true, so this pumps events for the full 100 milliseconds. It
        // suits waits where there is no state to test for.
        testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    void clearQueue() {
        // The commit is needed because Python's sqlite3 opens a transaction for the delete and
        // drops it if the connection closes first.
        profile->python("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                        "c.execute('delete from changequeue')\nc.commit()\n");
    }
    // Steps for a new attachment of the menu entry `menu`, its editor given
    // `url` and `description` (left alone when null) and confirmed or not.
    void create(script_t& s, int menu, char const* url, char const* description, bool confirm) {
        // Nothing happens at the time of the call: this appends two steps to the script, one to
        // pick the menu entry in the list dialog and one to work the item editor that it opens.
        s.then("new " + std::to_string(menu), [menu] { queueMenu(modal<editattachments_t>(), menu); });
        // The arguments are captured by value since the step runs after create() has returned. The
        // two text pointers are copied, not the text, so callers must pass strings that live on,
        // such as literals.
        s.then("fill the editor", [=, this] {
            auto* e = modal<editframe_t>();
            ASSERT_TRUE(e) << "no modal item editor";
            auto* panel = dynamic_cast<editattachment_t*>(e->getContent());
            ASSERT_TRUE(panel);
            // Null leaves the box untouched, which differs from setting an empty text and decides
            // below whether Cancel will ask.
            if (url) panel->urlBox()->SetValue(wxString::FromUTF8(url));
            if (description) panel->descriptionBox()->SetValue(wxString::FromUTF8(description));
            if (confirm) {
                queueClick(e->okButton());
            } else {
                // Typed-in fields make Cancel ask; the answer drops them.
                if (url || description) prompt->expect("Confirm?", wxYES);
                queueClick(e->FindWindow(wxID_CANCEL));
            }
        });
    }
};

}  // namespace

// Needs no profile, as the title is worked out from a block built straight from JSON. A name wins
// over everything else; without one, a note shows its first line of text and other kinds show
// their description, with a placeholder when that is absent.
TEST(AttachmentTitle, FollowsTheRulesOfItsKind) {
    struct case_t {
        char const* what;
        char const* kind;
        char const* name;
        char const* props;
        char const* title;
    };
    // In rich notes, empty leading lines are skipped and markup is removed, but markup with no
    // text at all gives an empty title and not the placeholder. In the entity row, the numeric
    // form e9 is read as hexadecimal and gives an accented e, an unknown entity gives the
    // replacement character U+FFFD, and a lone ampersand stays. The expected text is split before
    // its last letter because c is a hexadecimal digit and would be taken into the escape before
    // it.
    case_t const cases[] = {
        {"named note with markup", "Note", "Named", R"({"text": "<p>x</p>", "rich": true})", "Named"},
        {"named note without text", "Note", "Named", "{}", "Named"},
        {"note without text", "Note", "", "{}", "(no text)"},
        {"note with empty text", "Note", "", R"({"text": ""})", "(no text)"},
        {"rich: a leading break is dropped", "Note", "", R"({"text": "<br>Hello<br>World", "rich": true})", "Hello"},
        {"rich: a paragraph is a line", "Note", "", R"({"text": "<p>One</p><p>Two</p>", "rich": true})", "One"},
        {"rich: empty paragraphs first", "Note", "", R"({"text": "<P></P><div>\n</div><p>Text</p>", "rich": true})",
         "Text"},
        {"rich: list item", "Note", "", R"({"text": "<ul><li>Milk</li><li>Eggs</li></ul>", "rich": true})", "Milk"},
        {"rich: inline tags go", "Note", "", R"({"text": "<b>Bold</b> and <i>it</i>", "rich": true})", "Bold and it"},
        {"rich: only markup", "Note", "", R"({"text": "<p></p>", "rich": true})", ""},
        {"rich: unclosed tag", "Note", "", R"({"text": "Before<after", "rich": true})", "Before"},
        {"rich: entities decoded", "Note", "",
         R"({"text": "<p>Priya said: &quot;the green one&quot;.</p>", "rich": true})",
         "Priya said: \"the green one\"."},
        {"rich: an escaped tag is text", "Note", "", R"({"text": "Salt &amp; pepper &lt;br&gt; x", "rich": true})",
         "Salt & pepper <br> x"},
        {"rich: numeric, unknown and stray", "Note", "", R"({"text": "caf&#e9; &bogus; a & b&nbsp;c", "rich": true})",
         "caf\xc3\xa9 \xef\xbf\xbd a & b\xc2\xa0" "c"},
        {"rich: blank space runs together", "Note", "", R"({"text": "  Hello\n\t  world  <br>x", "rich": true})",
         "Hello world"},
        {"rich: other break forms", "Note", "", R"({"text": "a<BR>b<br/>c<br class=\"x\">d<br>e", "rich": true})",
         "a"},
        {"rich: self-closing break", "Note", "", R"({"text": "x<br/>y", "rich": true})", "x"},
        {"plain: first line", "Note", "", R"({"text": "first\r\nsecond"})", "first"},
        {"plain: line feed", "Note", "", R"({"text": "first\nsecond"})", "first"},
        {"plain: leading break", "Note", "", R"({"text": "\nsecond"})", ""},
        {"plain: markup kept", "Note", "", R"({"text": "<b>x</b>"})", "<b>x</b>"},
        {"link without name or description", "Hyperlink", "", R"({"url": "https://a.example"})", "(no description)"},
        {"link with a name", "Hyperlink", "Site", R"({"description": "d"})", "Site"},
        {"video description", "Video", "", R"({"description": "Clip \u00e9"})", "Clip \xc3\xa9"},
        {"photo without", "Photo", "", "{}", "(no description)"},
        {"file description", "File", "", R"({"description": "Report"})", "Report"},
        {"other kind", "Recipe", "", R"({"description": "Soup"})", "Soup"},
    };
    for (case_t const& c : cases) {
        block_t const b(parse(attachment(c.kind, 1, c.name, c.props)), false);
        // The row's description is printed on failure, as the loop gives no other hint of which
        // row it was.
        EXPECT_EQ(title(b).utf8_string(), c.title) << c.what;
    }
}

// The steps build on one another: three attachments are confirmed and three cancelled, one is
// edited and one deleted, so two remain when OK is clicked.
TEST_F(GuiAttachments, CreatesEditsAndDeletesThroughTheViewerAndWritesAtOk) {
    storeParent(R"({"text": "t"})");
    viewframe_t* viewer = load(parent())->view(wxDefaultPosition, nullptr);
    ASSERT_TRUE(viewer);
    script_t s;
    s.then("the empty list", [&] {
        auto* d = modal<editattachments_t>();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->GetId(), editattachments_t::ID_DIALOG);
        EXPECT_EQ(d->GetTitle(), "Edit Attachments");
        EXPECT_TRUE(d->rowsShown().empty());
        // With no rows to take it, the focus starts on the button for a new attachment.
        EXPECT_EQ(focusRow(*d), -1);
        // The menu is made for the caller, who has to delete it, hence the unique_ptr.
        std::unique_ptr<wxMenu> menu(d->_makeNewMenu());
        std::vector<std::string> entries;
        for (wxMenuItem* i : menu->GetMenuItems())
            entries.push_back(std::to_string(i->GetId()) + " " + i->GetItemLabel().utf8_string());
        EXPECT_EQ(entries, (std::vector<std::string>{"62 &Hyperlink...", "63 &Video...", "64 &Photo...",
                                                     "65 &File..."}));
    });
    create(s, 62, "https://example.org/a", nullptr, true);
    s.then("one row", [&] {
        auto* d = modal<editattachments_t>();
        EXPECT_EQ(titles(*d), (std::vector<std::string>{"(no description)"}));
        EXPECT_EQ(focusRow(*d), 0);
    });
    // A cancelled editor must leave both the number of rows and the focus as they were.
    create(s, 62, "https://example.org/dropped", nullptr, false);
    s.then("a cancelled link", [&] {
        auto* d = modal<editattachments_t>();
        EXPECT_EQ(d->rowsShown().size(), 1u);
        EXPECT_EQ(focusRow(*d), 0);
    });
    // The escaped bytes are the euro sign; the stored address is later expected to hold it
    // unchanged, not percent-encoded.
    create(s, 63, "https://video.example.org/\xe2\x82\xac", "Clip", true);
    create(s, 63, nullptr, "dropped", false);
    create(s, 64, "https://photos.example.org/p.jpg", "Picture", true);
    // Nothing is typed here, so no question is expected from Cancel.
    create(s, 64, nullptr, nullptr, false);
    s.then("three rows, the last focused", [&] {
        auto* d = modal<editattachments_t>();
        EXPECT_EQ(titles(*d), (std::vector<std::string>{"(no description)", "Clip", "Picture"}));
        EXPECT_EQ(focusRow(*d), 2);
        queueClick(d->rowsShown()[2].editButton);
    });
    s.then("edit the third", [&] {
        auto* e = modal<editframe_t>();
        ASSERT_TRUE(e);
        auto* panel = dynamic_cast<editattachment_t*>(e->getContent());
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->urlBox()->GetValue(), "https://photos.example.org/p.jpg");
        // A single ampersand in a label would normally mark a mnemonic, so the next step checks
        // that the row title still shows it.
        panel->descriptionBox()->SetValue("Picture & more");
        queueClick(e->okButton());
    });
    s.then("the third edited; decline deleting the first", [&] {
        auto* d = modal<editattachments_t>();
        EXPECT_EQ(titles(*d), (std::vector<std::string>{"(no description)", "Clip", "Picture & more"}));
        EXPECT_EQ(focusRow(*d), 2);
        prompt->expect("Confirm", wxNO, "Permanently delete this attachment?");
        queueClick(d->rowsShown()[0].deleteButton);
    });
    s.then("delete the first", [&] {
        auto* d = modal<editattachments_t>();
        EXPECT_EQ(d->rowsShown().size(), 3u);
        prompt->expect("Confirm", wxYES, "Permanently delete this attachment?");
        queueClick(d->rowsShown()[0].deleteButton);
    });
    s.then("nothing stored yet; OK", [&] {
        auto* d = modal<editattachments_t>();
        EXPECT_EQ(titles(*d), (std::vector<std::string>{"Clip", "Picture & more"}));
        // The first row is gone and its follower has moved up to index 0, taking the focus.
        EXPECT_EQ(focusRow(*d), 0);
        // The parent was stored without an attachments property, and the dialog's edits must not
        // have created one before OK.
        EXPECT_TRUE(stored().isNoValue() || stored().isNull());
        EXPECT_EQ(profile->queued(), "");
        queueClick(d->FindWindow(wxID_OK));
    });
    queueClick(viewer->attachmentsButton());
    ASSERT_TRUE(s.run());

    velmora::json_t const list = stored();
    ASSERT_EQ(list.size(), 2u);
    block_t const video(list[0], false), photo(list[1], false);
    EXPECT_EQ(video.type().code, type::vdeo);
    EXPECT_EQ(video.prop("url").asString().string(), "https://video.example.org/\xe2\x82\xac");
    EXPECT_EQ(video.prop("description").asString().string(), "Clip");
    EXPECT_TRUE(video.prop("isAttachment").asBool());
    EXPECT_EQ(photo.type().code, type::foto);
    EXPECT_EQ(photo.prop("description").asString().string(), "Picture & more");
    EXPECT_NE(video.uuid(), photo.uuid());
    std::string const q = profile->queued();
    // All the changes made in one dialog run fall under a single record.
    EXPECT_EQ(count_of(q, "record\n"), 1u) << q;
    // Each new attachment: made as an item of its own and added to the parent.
    EXPECT_EQ(count_of(q, "add " + wire + " attachments "), 2u) << q;
    // The leading line break ties the match to the start of a line. The deleted link appears
    // nowhere in these counts: it was made and dropped within the same run, so three creations
    // less one leave two.
    EXPECT_EQ(count_of(q, "\ncreate "), 2u) << q;
}

// Three starting states and four ways to leave make twelve runs. In all of them the store must
// equal its earlier value and the queue must stay empty, so a missing or null list may not turn
// into an empty one.
TEST_F(GuiAttachments, CancelEscapeAndTheCloseBoxWriteNothingAndUntouchedOkRecordsNothing) {
    struct case_t {
        char const* what;
        std::string props;
    };
    std::vector<case_t> const cases = {
        {"absent", R"({"text": "t"})"},
        {"null", R"({"text": "t", "attachments": null})"},
        {"two", R"({"text": "t", "attachments": )" + links(2) + "}"},
    };
    for (case_t const& c : cases) {
        for (char const* how : {"cancel", "escape", "close box", "untouched ok"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + how);
            // The parent is stored again for every run, so that no run starts from what another
            // left behind.
            storeParent(c.props);
            clearQueue();
            velmora::json_t const before = stored();
            viewframe_t* viewer = load(parent())->view(wxDefaultPosition, nullptr);
            ASSERT_TRUE(viewer);
            // A std::string is needed for the comparisons below, which on the plain pointer would
            // compare addresses and not text.
            std::string const end = how;
            script_t s;
            // These three ways out get a real change first, as otherwise there would be nothing to
            // discard and the checks would prove little.
            if (end != "untouched ok") {
                create(s, 62, "https://example.org/new", nullptr, true);
                if (std::string(c.what) == "two")
                    s.then("delete", [&] {
                        prompt->expect("Confirm", wxYES);
                        queueClick(modal<editattachments_t>()->rowsShown()[0].deleteButton);
                    });
            }
            s.then("end", [&, end] {
                auto* d = modal<editattachments_t>();
                ASSERT_TRUE(d);
                if (end == "cancel") queueClick(d->FindWindow(wxID_CANCEL));
                if (end == "untouched ok") queueClick(d->FindWindow(wxID_OK));
                if (end == "close box") d->Close();
                if (end == "escape") {
                    // The toolkit's own road: Escape reaches the dialog as a
                    // char hook and becomes the Cancel button's click.
                    wxKeyEvent key(wxEVT_CHAR_HOOK);
                    key.m_keyCode = WXK_ESCAPE;
                    key.SetEventObject(d);
                    d->GetEventHandler()->ProcessEvent(key);
                }
            });
            queueClick(viewer->attachmentsButton());
            ASSERT_TRUE(s.run());
            EXPECT_EQ(profile->queued(), "");
            EXPECT_TRUE(stored() == before);
            // The viewer is closed within the run, and pumping lets the toolkit carry out the
            // delayed deletion before the next viewer is loaded.
            viewer->Destroy();
            testsupport::pump();
        }
    }
}

// Here the dialog's OK hands the list to the open item editor, and the store changes when that
// editor is confirmed.
TEST_F(GuiAttachments, OnTheItemEditorsRoadTheListReachesTheItemAtTheEditorsOk) {
    storeParent(R"({"text": "t", "attachments": )" + links(2) + "}");
    clearQueue();
    // The cancelled run has to come first: it leaves both links stored, and the confirmed run
    // starts from them.
    for (bool confirmEditor : {false, true}) {
        SCOPED_TRACE(confirmEditor ? "editor confirmed" : "editor cancelled");
        editframe_t* editor = load(parent())->edit(wxDefaultPosition, nullptr);
        ASSERT_TRUE(editor);
        testsupport::pump();
        script_t s;
        s.then("delete the second", [&] {
            auto* d = modal<editattachments_t>();
            ASSERT_TRUE(d);
            EXPECT_EQ(d->GetParent(), editor);
            prompt->expect("Confirm", wxYES);
            queueClick(d->rowsShown()[1].deleteButton);
        });
        s.then("OK", [&] { queueClick(modal<editattachments_t>()->FindWindow(wxID_OK)); });
        // Menu entry 44 of the item editor opens the attachments dialog.
        queueMenu(editor, 44);
        ASSERT_TRUE(s.run());
        // The dialog has been confirmed with one row deleted, yet the store still holds two links
        // because the editor is open.
        EXPECT_EQ(stored().size(), 2u);
        EXPECT_EQ(profile->queued(), "");
        if (!confirmEditor) {
            // The editor's own Cancel asks about the changed list.
            prompt->expect("Confirm?", wxYES);
            click(editor->FindWindow(wxID_CANCEL));
            EXPECT_EQ(stored().size(), 2u);
            EXPECT_EQ(profile->queued(), "");
            continue;
        }
        click(editor->okButton());
        ASSERT_EQ(stored().size(), 1u);
        // Row 1 was the one deleted, so the link left over is the first.
        EXPECT_EQ(block_t(stored()[0], false).name().string(), "Link 0");
        EXPECT_EQ(count_of(profile->queued(), "record\n"), 1u);
    }
    // Opened from the item editor and confirmed untouched: nothing either.
    clearQueue();
    editframe_t* editor = load(parent())->edit(wxDefaultPosition, nullptr);
    ASSERT_TRUE(editor);
    script_t s;
    s.then("OK", [&] { queueClick(modal<editattachments_t>()->FindWindow(wxID_OK)); });
    queueMenu(editor, 44);
    ASSERT_TRUE(s.run());
    // Confirming the dialog without a change must not make the editor count as edited, or its OK
    // would write the item again.
    EXPECT_FALSE(editor->object()->checkForChanges(editor));
    click(editor->okButton());
    EXPECT_EQ(profile->queued(), "");
}

// After a deletion the focus goes to the row now at the same index, or to the last row if that
// index is past the end. With three rows, deleting row 2 leaves two, so the focus lands on row 1.
TEST_F(GuiAttachments, DeletingMovesTheFocusAndAnEmptyListIsWrittenEmpty) {
    storeParent(R"({"text": "t", "attachments": )" + links(5) + "}");
    auto d = shown();
    EXPECT_EQ(titles(*d), (std::vector<std::string>{"Link 0", "Link 1", "Link 2", "Link 3", "Link 4"}));
    EXPECT_EQ(focusRow(*d), 0);
    struct step_t {
        int row;
        int answer;
        std::vector<std::string> left;
        int focus;
    };
    // Each step starts from the rows the one before it left, so the order of the table matters.
    std::vector<step_t> const steps = {
        {0, wxYES, {"Link 1", "Link 2", "Link 3", "Link 4"}, 0},  // the first: its follower takes its place
        {1, wxNO, {"Link 1", "Link 2", "Link 3", "Link 4"}, 0},   // declined: as it was
        {1, wxYES, {"Link 1", "Link 3", "Link 4"}, 1},            // a middle one
        {2, wxYES, {"Link 1", "Link 3"}, 1},                      // the last: the new last
        {1, wxYES, {"Link 1"}, 0},
        {0, wxYES, {}, -1},                                       // the only one: "&New..."
    };
    for (step_t const& st : steps) {
        SCOPED_TRACE("delete row " + std::to_string(st.row) + (st.answer == wxYES ? " yes" : " no"));
        prompt->expect("Confirm", st.answer, "Permanently delete this attachment?");
        click(d->rowsShown()[st.row].deleteButton);
        // The rows are rebuilt some time after the click, so the titles are read once no refill is
        // pending. The next step asks rowsShown() again for its button.
        testsupport::pumpUntil([&] { return !d->refillPending(); }, std::chrono::seconds(2));
        EXPECT_EQ(titles(*d), st.left);
        // The wait gives the focus time to arrive, and the check after it reports the actual row
        // if it does not.
        testsupport::pumpUntil([&] { return focusRow(*d) == st.focus; }, std::chrono::seconds(2));
        EXPECT_EQ(focusRow(*d), st.focus);
    }
    // One question for each step, the declined one included.
    EXPECT_EQ(prompt->boxes.size(), steps.size());
    for (auto const& b : prompt->boxes) EXPECT_EQ(b.icon, wxICON_EXCLAMATION);
    // fetch() writes the dialog's list into a block, and a list emptied by the user must come out
    // as an empty array, not as null or a missing property.
    block_t into(parent(), override::local);
    d->fetch(into);
    EXPECT_TRUE(into.prop("attachments").isArray());
    EXPECT_EQ(into.prop("attachments").size(), 0u);
}

TEST_F(GuiAttachments, KeysMoveTheFocusBetweenRowsKeepingItsColumn) {
    storeParent(R"({"text": "t", "attachments": )" + links(10) + "}");
    auto d = shown();
    auto const& rows = d->rowsShown();
    ASSERT_EQ(rows.size(), 10u);
    // Ten rows of 20 pixels in a list 100 pixels high: a page is five rows.
    auto place = [&] {
        for (auto const& r : rows) r.rowPanel->SetSize(r.rowPanel->GetSize().GetWidth(), 20);
        d->listPanelShown()->SetClientSize(d->listPanelShown()->GetClientSize().GetWidth(), 100);
    };
    struct case_t {
        int row;
        int column;  // 6 picture, 7 delete, 8 edit
        int key;
        int modifiers;
        int focusRow;  // -1: the key goes on and the focus stays
    };
    // Page Down from row 0 reaches 5, from row 7 it stops at the last row, 9, and Page Up from row
    // 7 reaches 2. Up on the first row and Down on the last count as handled although the focus
    // stays. With any of the modifiers listed, the same keys are left alone.
    std::vector<case_t> const cases = {
        {4, 7, WXK_HOME, 0, 0},       {4, 7, WXK_END, 0, 9},       {0, 7, WXK_UP, 0, 0},
        {3, 7, WXK_UP, 0, 2},         {9, 7, WXK_DOWN, 0, 9},      {2, 7, WXK_DOWN, 0, 3},
        {0, 8, WXK_PAGEDOWN, 0, 5},   {7, 8, WXK_PAGEDOWN, 0, 9},  {7, 6, WXK_PAGEUP, 0, 2},
        {2, 6, WXK_PAGEUP, 0, 0},     {1, 7, WXK_END, 0, 9},       {1, 6, WXK_DOWN, 0, 2},
        {4, 7, WXK_DOWN, wxMOD_SHIFT, -1}, {4, 7, WXK_HOME, wxMOD_CONTROL, -1},
        {4, 7, WXK_END, wxMOD_ALT, -1},    {4, 7, WXK_UP, wxMOD_META, -1},
        {4, 7, 'A', 0, -1},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.column) + " key " +
                     std::to_string(c.key) + " modifiers " + std::to_string(c.modifiers));
        rows[c.row].SetFocus(c.column);
        testsupport::pumpUntil([&] { return focusRow(*d) == c.row; }, std::chrono::seconds(2));
        // The sizes are set just before the key is sent, since it is then that the page is worked
        // out.
        place();
        wxWindow* button = wxWindow::FindFocus();
        ASSERT_TRUE(button);
        ASSERT_EQ(focusColumn(*d), c.column);
        wxKeyEvent key = guitest::keyEvent(button, wxEVT_KEY_DOWN, c.key, c.modifiers);
        bool const handled = button->GetEventHandler()->ProcessEvent(key);
        // For a key that is passed on, the awaited row is the one already focused, so the wait
        // ends at once and the checks below decide.
        testsupport::pumpUntil([&] { return focusRow(*d) == (c.focusRow < 0 ? c.row : c.focusRow); },
                               std::chrono::seconds(2));
        // ProcessEvent tells whether a handler consumed the key, which has to be the case exactly
        // when the table names a target row.
        EXPECT_EQ(handled, c.focusRow >= 0);
        EXPECT_EQ(focusRow(*d), c.focusRow < 0 ? c.row : c.focusRow);
        EXPECT_EQ(focusColumn(*d), c.column);
    }
    // Left and Right go through the tab order: the next control of the row.
    rows[3].SetFocus(7);
    testsupport::pumpUntil([&] { return focusColumn(*d) == 7; }, std::chrono::seconds(2));
    wxWindow* button = wxWindow::FindFocus();
    wxKeyEvent right = guitest::keyEvent(button, wxEVT_KEY_DOWN, WXK_RIGHT);
    button->GetEventHandler()->ProcessEvent(right);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return focusColumn(*d) == 8; }, std::chrono::seconds(2)));
    EXPECT_EQ(focusRow(*d), 3);
    // Row panel ids are no row button's: SetFocus with another column takes the panel.
    rows[6].SetFocus(0);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return focusRow(*d) == 6; }, std::chrono::seconds(2)));
}

// A row height of 0 gives no usable page size, as the list's height cannot be divided by it, so
// Page Down must still move on by one row.
TEST_F(GuiAttachments, APageIsOneRowWhileTheRowsHaveNoHeight) {
    storeParent(R"({"text": "t", "attachments": )" + links(3) + "}");
    auto d = shown();
    auto const& rows = d->rowsShown();
    // The first row is flattened, and it is also the row whose button receives the key.
    rows[0].rowPanel->SetSize(rows[0].rowPanel->GetSize().GetWidth(), 0);
    rows[0].SetFocus(7);
    testsupport::pumpUntil([&] { return focusRow(*d) == 0; }, std::chrono::seconds(2));
    wxKeyEvent key = guitest::keyEvent(rows[0].deleteButton, wxEVT_KEY_DOWN, WXK_PAGEDOWN);
    rows[0].deleteButton->GetEventHandler()->ProcessEvent(key);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return focusRow(*d) == 1; }, std::chrono::seconds(2)));
}

// The focused row is always in view: End, Down at the list's bottom edge,
// Home and Page Down with the simulated keyboard, a rebuild that focuses a
// new last row, and a focus given from outside the keys, all scroll the
// list to it.
TEST_F(GuiAttachments, TheFocusedRowIsAlwaysInView) {
    storeParent(R"({"text": "t", "attachments": )" + links(30) + "}");
    auto d = shown();
    auto const& rows = d->rowsShown();
    ASSERT_EQ(rows.size(), 30u);
    wxScrolledWindow* list = d->listPanelShown();
    // Fewer than ten of the thirty rows may fit, or rows would be in view without any scrolling
    // and the checks below would prove nothing.
    ASSERT_LT(list->GetClientSize().y, rows[0].rowPanel->GetSize().y * 10) << "the list must scroll";
    auto inView = [&](int row) {
        wxWindow const* panel = d->rowsShown()[static_cast<std::size_t>(row)].rowPanel;
        // A child's position in a scrolled window is relative to the visible area, so a row
        // scrolled off the top has a negative y. Both edges must lie within the client height for
        // the whole row to count as visible.
        int const top = panel->GetPosition().y;
        return top >= 0 && top + panel->GetSize().y <= list->GetClientSize().y;
    };
    // Sends a key, waits for the focus to reach the wanted row, and lets events settle before
    // looking at the position, as the scrolling may follow the focus.
    auto press = [&](int key, int wanted) {
        SCOPED_TRACE("key " + std::to_string(key) + " to row " + std::to_string(wanted));
        wxUIActionSimulator sim;
        sim.Char(key);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return focusRow(*d) == wanted; }, std::chrono::seconds(2)));
        settle();
        EXPECT_TRUE(inView(wanted));
    };
    // Simulated keys go to whatever window holds the keyboard focus, so a row button must have it
    // before the first press.
    keys::focus(rows[0].deleteButton);
    ASSERT_EQ(focusRow(*d), 0);
    press(WXK_END, 29);
    press(WXK_HOME, 0);
    // Down row by row past the bottom edge.
    for (int row = 1; row < 12; ++row) press(WXK_DOWN, row);
    // The loop above ends on row 11, so the target is 11 plus the whole rows that fit in the list,
    // held to the last index, 29. With five rows in view that is row 16.
    press(WXK_PAGEDOWN, std::min(29, 11 + list->GetClientSize().y / rows[0].rowPanel->GetSize().y));

    // A new attachment's rebuild focuses the new last row, scrolled to.
    list->Scroll(0, 0);
    settle();
    d->refill(29);
    settle();
    EXPECT_EQ(focusRow(*d), 29);
    EXPECT_TRUE(inView(29));

    // A focus given to a row's button some other way scrolls too.
    list->Scroll(0, 0);
    settle();
    // The rows are asked for again because refill() has rebuilt them since the start of the test.
    d->rowsShown()[20].SetFocus(7);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return focusRow(*d) == 20; }, std::chrono::seconds(2)));
    settle();
    EXPECT_TRUE(inView(20));
}
