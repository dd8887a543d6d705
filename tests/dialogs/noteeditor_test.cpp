// The note and bookmark edit panels in the real editor frame on a real
// storage.sqlite: what they store for typed contents (the toolkit's
// simulated keyboard), untouched notes and bookmarks of the stand-in's
// generated account recording nothing, the formatting buttons following the
// caret, lists ended by Return and renumbered, and links asked through the
// scripted prompt with their targets checked.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "deepnotes.h"
#include "dialogs/editbookmark.h"
#include "dialogs/editnote.h"
#include "dialogs/notehtml.h"
#include "gui/menuid.h"
#include "itemframes_fixture.h"
#include "keys.h"
#include "zuzedozav/block.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {


std::string shown(velmora::json_t const& j) {
    std::ostringstream out;
    out << j;
    return out.str();
}

std::string jsonText(std::string const& text) {
    velmora::json_t j{velmora::u8string(text)};
    std::ostringstream out;
    out << j;
    return out.str();
}

class GuiNoteEditor : public frames_test {
public:
    // Each item opened under an identifier of its own: an edited one has a
    // local copy that loading prefers.
    editframe_t* openItem(type::type_t code, std::string const& props) {
        char id[40];
        std::snprintf(id, sizeof id, "ab460000-0000-4000-8000-%012d", ++serial);
        wire = std::string("/UUID(") + id + ")/";
        EXPECT_TRUE(db->addOrUpdate(block_t(item(code, id, "Item", props), false), override::server));
        object_t o = load(uuid_t(wire));
        EXPECT_TRUE(o);
        if (!o) return nullptr;
        editframe_t* editor = o->edit(wxDefaultPosition, nullptr);
        testsupport::pump();
        return editor;
    }
    editframe_t* openNote(std::string const& text, bool rich) {
        return openItem(type::note, "{\"rich\": " + std::string(rich ? "true" : "false") + ", \"text\": " + jsonText(text) +
                                    "}");
    }
    static editnote_toolbar_t* panel(editframe_t* editor) {
        return dynamic_cast<editnote_toolbar_t*>(editor->getContent());
    }
    static wxRichTextCtrl* body(editframe_t* editor) { return panel(editor)->body(); }

    // Real keys at the caret: text, "\n" as Return.
    void typeText(wxRichTextCtrl* into, std::string const& text) {
        into->SetFocus();
        testsupport::pumpUntil([&] { return wxWindow::FindFocus() == into; }, std::chrono::seconds(2));
        wxUIActionSimulator sim;
        std::string run;
        auto flush = [&] {
            if (!run.empty()) sim.Text(run.c_str());
            run.clear();
        };
        for (char c : text) {
            if (c == '\n') {
                flush();
                sim.Char(WXK_RETURN);
            } else {
                run += c;
            }
        }
        flush();
        settle();
    }
    void keyChord(wxRichTextCtrl* into, int key, int modifiers) {
        into->SetFocus();
        testsupport::pumpUntil([&] { return wxWindow::FindFocus() == into; }, std::chrono::seconds(2));
        wxUIActionSimulator sim;
        sim.Char(key, modifiers);
        settle();
    }
    static void settle() { testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(200)); }

    std::string storedText() {
        block_t const b(uuid_t(wire), override::local);
        return b.prop("text").asString().string();
    }
    bool storedRich() {
        block_t const b(uuid_t(wire), override::local);
        return b.prop("rich").asBool(false);
    }
    void clearQueue() {
        profile->python("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                        "c.execute('delete from changequeue')\nc.commit()\n");
    }
    // The button's active look after the update that the last action queued.
    bool on(editframe_t* editor, int id) {
        testsupport::pump();
        return panel(editor)->button(id)->isHighlighted();
    }
    bool enabled(editframe_t* editor, int id) {
        testsupport::pump();
        return panel(editor)->button(id)->inner()->IsEnabled();
    }

    int serial = 0;
    std::string wire;
};

// What a note is stored as after real typing: plain text exactly when the
// note HTML is its lines each followed by "<br>"; formatting on a note loaded
// as plain text counts as a change.
TEST_F(GuiNoteEditor, PlainOrRichFollowsWhatWasTyped) {
    struct case_t {
        char const* what;
        std::string stored;
        bool storedRich;
        std::function<void(GuiNoteEditor&, wxRichTextCtrl*)> act;
        std::string text;  // expected "text"
        bool rich;         // expected "rich"
    };
    auto typed = [](std::string t) { return [t](GuiNoteEditor& s, wxRichTextCtrl* b) { s.typeText(b, t); }; };
    std::vector<case_t> const cases = {
        {"plain lines", "", false, typed("one\ntwo"), "one\ntwo", false},
        {"a trailing empty line", "", false, typed("one\n"), "one\n", false},
        {"typed on an html note", "x &amp; y<br>", true,
         [](GuiNoteEditor& s, wxRichTextCtrl* b) {
             b->SetInsertionPointEnd();
             s.typeText(b, "\nplain");
         },
         "x &amp; y<br>plain<br>", true},
        {"formatting only, on a plain note", "word", false,
         [](GuiNoteEditor& s, wxRichTextCtrl* b) {
             b->SelectAll();
             s.keyChord(b, 'b', wxMOD_CONTROL);
         },
         "<b>word</b><br>", true},
        // Ctrl+C of the simulated keyboard never reaches the control here:
        // sent straight to it.
        {"centred only, on a plain note", "word", false,
         [](GuiNoteEditor&, wxRichTextCtrl* b) {
             guitest::typeKey(b, 'C', wxMOD_CONTROL);
             settle();
         },
         "<div style=\"text-align: center;\">word<br></div>", true},
        {"an ampersand", "", false, typed("a & b"), "a &amp; b<br>", true},
        {"angle brackets", "", false, typed("<br>"), "&lt;br&gt;<br>", true},
        {"a letter outside ASCII", "", false,
         [](GuiNoteEditor& s, wxRichTextCtrl* b) {
             s.typeText(b, "caf");
             wxKeyEvent c = guitest::keyEvent(b, wxEVT_CHAR, WXK_NONE);
             c.m_uniChar = 0xE9;
             b->GetEventHandler()->ProcessEvent(c);
             settle();
         },
         "caf&eacute;<br>", true},
        {"an html note edited down to plain", "x &amp; y<br>", true,
         [](GuiNoteEditor& s, wxRichTextCtrl* b) {
             b->SetInsertionPointEnd();
             b->SetFocus();
             for (int i = 0; i < 4; ++i) s.keyChord(b, WXK_BACK, wxMOD_NONE);
         },
         "x", false},
        {"emptied", "<i>gone</i><br>", true,
         [](GuiNoteEditor& s, wxRichTextCtrl* b) {
             b->SelectAll();
             s.keyChord(b, WXK_DELETE, wxMOD_NONE);
         },
         "", false},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        clearQueue();
        editframe_t* editor = openNote(c.stored, c.storedRich);
        ASSERT_TRUE(editor);
        c.act(*this, body(editor));
        click(editor->okButton());
        EXPECT_EQ(storedText(), c.text);
        EXPECT_EQ(storedRich(), c.rich);
        std::string const queued = profile->queued();
        EXPECT_EQ(count_of(queued, "record"), 1u) << queued;
        EXPECT_EQ(queued.find(" rich ") != std::string::npos, c.rich != c.storedRich) << queued;
        testsupport::pump();
    }
}

// Opened and confirmed (or cancelled) without an edit, every note and
// bookmark of the generated account, and forms the control does not write,
// record nothing, and Cancel asks nothing.
TEST_F(GuiNoteEditor, UntouchedNotesAndBookmarksRecordNothing) {
    auto r = testsupport::run_process(
        {"/usr/bin/python3", "-c",
         "import json, sys\nsys.path.insert(0, sys.argv[1])\nimport account\n"
         "a = account.account_t(180, 46)\n"
         "print(json.dumps([i for i in a.items.values() if i['type'] in ('/Type(Note)/', '/Type(Bookmark)/')]))\n",
         BRINDLE_SOURCE_DIR "/tools/standin"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    velmora::json_t const generated = parse(r.out);
    std::vector<velmora::json_t> items;
    for (auto i = velmora::makeiter(generated); i; ++i) items.push_back(*i);
    ASSERT_GE(items.size(), 10u);
    struct extra_t {
        type::type_t code;
        std::string props;
    };
    std::string const longUrl = "https://example.org/" + std::string(600, 'p');
    std::vector<extra_t> const extras = {
        {type::note, R"({"rich": true, "text": "<p>para</p><DIV ALIGN=center>mid</DIV><B>caps</B>&nbsp;&#41;"})"},
        {type::note, R"({"rich": true, "text": "<ol><li>one</li><li>two</li></ol><a href=\"http://x.org/a b\">l</a>"})"},
        {type::note, R"({"rich": false, "text": "a\r\nb\tc & <br> caf\u00e9"})"},
        {type::note, R"({"text": "no rich flag"})"},
        {type::note, R"({})"},
        {type::bmrk, R"({"url": ")" + longUrl + R"(", "rich": true, "hasDescription": false,
                        "text": "<ul><li>one</li></ul><u>u</u>"})"},
        {type::bmrk, R"({"url": "ftp://old.example/ x", "text": "plain description, stored as text"})"},
    };
    int n = 0;
    for (extra_t const& e : extras) {
        char id[40];
        std::snprintf(id, sizeof id, "ab46e000-0000-4000-8000-%012d", ++n);
        items.push_back(item(e.code, id, "Extra", e.props));
    }
    for (velmora::json_t const& stored : items) {
        block_t const b(stored, false);
        SCOPED_TRACE(shown(stored));
        ASSERT_TRUE(db->addOrUpdate(b, override::server));
        for (bool ok : {false, true}) {
            object_t o = load(b.uuid());
            ASSERT_TRUE(o);
            editframe_t* editor = o->edit(wxDefaultPosition, nullptr);
            ASSERT_TRUE(editor);
            testsupport::pump();
            click(ok ? static_cast<wxWindow*>(editor->okButton()) : editor->FindWindow(5101));
            testsupport::pump();
            EXPECT_TRUE(open<editframe_t>().empty());
        }
        EXPECT_EQ(profile->queued(), "");
        EXPECT_TRUE(prompt->boxes.empty());
        clearQueue();
    }
}

// Notes nested 20,000 deep, and a list closed 5,000 times, open in the
// editor with every word in its place, and confirmed untouched they
// record nothing.
TEST_F(GuiNoteEditor, DeepAndOftenClosedNotesOpenWhole) {
    std::vector<deepnotes::note_t> notes = deepnotes::deep();
    notes.push_back(deepnotes::closings());
    for (deepnotes::note_t const& note : notes) {
        SCOPED_TRACE(note.what);
        editframe_t* editor = openNote(note.html, true);
        ASSERT_TRUE(editor);
        EXPECT_EQ(deepnotes::missing(gui::utf(body(editor)->GetValue()).string(), note.words), "");
        click(editor->okButton());
        testsupport::pump();
        EXPECT_TRUE(open<editframe_t>().empty());
        EXPECT_EQ(profile->queued(), "");
        clearQueue();
    }
}

// The buttons show the style at the caret, or the selection's combined
// style; unlink only on a link, insert-image never.
// A named note starts in its body; a new one in its title, and a title typed
// before the editor's first idle moment keeps the focus there.
TEST_F(GuiNoteEditor, TheFirstFocusNeverTakesKeysAlreadyTyped) {
    editframe_t* named = openNote("milk", false);
    ASSERT_TRUE(named);
    settle();
    EXPECT_EQ(wxWindow::FindFocus(), body(named));
    named->Destroy();
    settle();
    for (type::type_t code : {type::note, type::bmrk}) {
        SCOPED_TRACE(code == type::note ? "note" : "bookmark");
        object_t fresh = create(type_t(code));
        editframe_t* editor = fresh->edit(wxDefaultPosition, nullptr);
        ASSERT_TRUE(editor);
        // As keys typed at once land: the first idle moment comes after them.
        editor->titleBox()->SetFocus();
        editor->titleBox()->ChangeValue("Ty");
        editor->titleBox()->MarkDirty();
        settle();
        EXPECT_NE(wxWindow::FindFocus(), body(editor));
        EXPECT_EQ(editor->titleBox()->GetValue(), "Ty");
        editor->Destroy();
        settle();
    }
}

TEST_F(GuiNoteEditor, ButtonsFollowTheCaretAndTheSelection) {
    editframe_t* editor = openNote(
        "<b>bold</b>plain<br><div style=\"text-align: center;\">mid<br></div><a href=\"https://x.org/\">link</a><br>"
        "<div style=\"text-align: right;\">rr<br></div><i>it</i><u>un</u><br>",
        true);
    ASSERT_TRUE(editor);
    wxRichTextCtrl* b = body(editor);
    using namespace menuid;
    auto at = [&](long position) {
        b->SetInsertionPoint(position);
        guitest::typeKey(b, WXK_LEFT);
        guitest::typeKey(b, WXK_RIGHT);
    };
    EXPECT_TRUE(enabled(editor, noteLink));
    EXPECT_FALSE(enabled(editor, noteImage));

    at(2);  // inside "bold"
    EXPECT_TRUE(on(editor, noteBold));
    EXPECT_FALSE(on(editor, noteItalic));
    EXPECT_TRUE(on(editor, noteAlignLeft));
    EXPECT_FALSE(enabled(editor, noteUnlink));
    at(6);  // inside "plain"
    EXPECT_FALSE(on(editor, noteBold));
    at(11);  // "mid"
    EXPECT_TRUE(on(editor, noteAlignCenter));
    EXPECT_FALSE(on(editor, noteAlignLeft));
    at(16);  // "link"
    EXPECT_TRUE(enabled(editor, noteUnlink));
    at(20);  // "rr"
    EXPECT_TRUE(on(editor, noteAlignRight));
    at(23);  // "it"
    EXPECT_TRUE(on(editor, noteItalic));
    at(25);  // "un"
    EXPECT_TRUE(on(editor, noteUnderline));

    // A selection partly bold: off; the click makes it all bold.
    b->SetSelection(0, 9);
    panel(editor)->postUpdateEvent();
    EXPECT_FALSE(on(editor, noteBold));
    click(panel(editor)->button(noteBold)->inner());
    EXPECT_TRUE(on(editor, noteBold));
    b->SetSelection(0, 9);
    panel(editor)->postUpdateEvent();
    EXPECT_TRUE(on(editor, noteBold));
    // Mixed alignment shows left.
    b->SetSelection(0, 14);
    panel(editor)->postUpdateEvent();
    EXPECT_TRUE(on(editor, noteAlignLeft));
    EXPECT_FALSE(on(editor, noteAlignCenter));
    prompt->expect("Confirm?", wxYES);
    click(editor->FindWindow(5101));
}

// The button kinds: a toggle flips and the parent reads the new value, a
// radio stays on when clicked again, disabling clears the look.
TEST_F(GuiNoteEditor, ButtonKindsKeepTheirStates) {
    editframe_t* editor = openNote("", false);
    ASSERT_TRUE(editor);
    using namespace menuid;
    auto* bold = dynamic_cast<toolbar::toggle_t*>(panel(editor)->button(noteBold));
    auto* centre = dynamic_cast<toolbar::radio_t*>(panel(editor)->button(noteAlignCenter));
    auto* left = panel(editor)->button(noteAlignLeft);
    ASSERT_TRUE(bold && centre);
    testsupport::pump();
    click(bold->inner());
    EXPECT_TRUE(bold->GetValue());
    EXPECT_EQ(wxWindow::FindFocus(), body(editor)) << "a click leaves the focus in the text";
    click(bold->inner());
    EXPECT_FALSE(bold->GetValue());
    click(centre->inner());
    EXPECT_TRUE(centre->isHighlighted());
    EXPECT_FALSE(left->isHighlighted());
    click(centre->inner());
    EXPECT_TRUE(centre->isHighlighted());
    centre->SetValue(false);
    EXPECT_FALSE(centre->isHighlighted());
    EXPECT_FALSE(left->isHighlighted()) << "a group may end with no active member";
    centre->SetValue(true);
    centre->Enable(false);
    EXPECT_FALSE(centre->isHighlighted());
    centre->Enable(true);
    EXPECT_FALSE(centre->isHighlighted());
    for (int id = noteBold; id <= noteImage; ++id) {
        EXPECT_FALSE(panel(editor)->button(id)->AcceptsFocusFromKeyboard()) << id;
        EXPECT_FALSE(panel(editor)->button(id)->inner()->AcceptsFocus()) << id;
    }
    // Tab leaves the text without typing a tab.
    body(editor)->SetFocus();
    guitest::typeKey(body(editor), WXK_TAB);
    testsupport::pump();
    EXPECT_NE(wxWindow::FindFocus(), body(editor));
    EXPECT_EQ(body(editor)->GetValue(), "");
}

// Lists: toggled by the shortcuts and the buttons, ended by Return on an
// empty list line, renumbered 1, 2, 3 around the caret.
TEST_F(GuiNoteEditor, ListsToggleEndAndRenumber) {
    editframe_t* editor = openNote("", false);
    ASSERT_TRUE(editor);
    using namespace menuid;
    editnote_toolbar_t* p = panel(editor);
    wxRichTextCtrl* b = body(editor);
    auto numbers = [&] {
        testsupport::pump();
        std::string out;
        for (auto node = b->GetBuffer().GetChildren().GetFirst(); node; node = node->GetNext()) {
            wxRichTextAttr const& a = wxDynamicCast(node->GetData(), wxRichTextParagraph)->GetAttributes();
            int const kind = editnote_toolbar_t::getListStyle(a);
            out += kind == 1 ? std::to_string(a.GetBulletNumber()) : kind == 0 ? "*" : "-";
        }
        return out;
    };
    typeText(b, "one");
    keyChord(b, '3', wxMOD_CONTROL);
    EXPECT_TRUE(on(editor, noteNumberedList));
    typeText(b, "\ntwo\nthree");
    EXPECT_EQ(numbers(), "123");
    // Return on an empty list line ends the list there, with no new line.
    typeText(b, "\n");
    EXPECT_EQ(b->GetNumberOfLines(), 4);
    typeText(b, "\n");
    EXPECT_EQ(b->GetNumberOfLines(), 4);
    EXPECT_EQ(numbers(), "123-");
    EXPECT_FALSE(on(editor, noteNumberedList));
    typeText(b, "after");
    // Bullets on the last line turn the numbered button off.
    keyChord(b, '8', wxMOD_CONTROL);
    EXPECT_TRUE(on(editor, noteBulletList));
    EXPECT_FALSE(on(editor, noteNumberedList));
    EXPECT_EQ(numbers(), "123*");
    keyChord(b, '8', wxMOD_CONTROL);
    EXPECT_EQ(numbers(), "123-");
    // The middle line out of the list: the lines below count from 1 again.
    // (The caret moved by a key, so the buttons follow it.)
    b->SetInsertionPoint(b->XYToPosition(0, 1));
    guitest::typeKey(b, WXK_RIGHT);
    keyChord(b, '3', wxMOD_CONTROL);
    EXPECT_EQ(numbers(), "1-1-");
    // The button does the same through its new value.
    click(p->button(noteNumberedList)->inner());
    EXPECT_EQ(numbers(), "123-");
    // Numbers wrong as loaded are put right once the caret is in the list.
    click(editor->okButton());
    clearQueue();
    editor = openNote("<ol><li>a</li><li>b</li></ol>x<br><ol><li>c</li></ol>", true);
    ASSERT_TRUE(editor);
    b = body(editor);
    auto* second = wxDynamicCast(b->GetBuffer().GetChildren().Item(1)->GetData(), wxRichTextParagraph);
    ASSERT_TRUE(second);
    second->GetAttributes().SetBulletNumber(7);
    ASSERT_EQ(numbers(), "17-1");
    b->SetInsertionPoint(b->XYToPosition(0, 2));
    guitest::typeKey(b, WXK_RIGHT);
    EXPECT_EQ(numbers(), "12-1");
}

// A list begun on an empty line, as a new note's first line or after
// Return, keeps the text typed into it.
TEST_F(GuiNoteEditor, AListBegunOnAnEmptyLineKeepsWhatIsTyped) {
    editframe_t* editor = openNote("", false);
    ASSERT_TRUE(editor);
    using namespace menuid;
    wxRichTextCtrl* b = body(editor);
    auto kinds = [&] {
        testsupport::pump();
        std::string out;
        for (auto node = b->GetBuffer().GetChildren().GetFirst(); node; node = node->GetNext()) {
            wxRichTextAttr const& a = wxDynamicCast(node->GetData(), wxRichTextParagraph)->GetAttributes();
            int const kind = editnote_toolbar_t::getListStyle(a);
            out += kind == 1 ? std::to_string(a.GetBulletNumber()) : kind == 0 ? "*" : "-";
        }
        return out;
    };
    keyChord(b, '3', wxMOD_CONTROL);
    EXPECT_TRUE(on(editor, noteNumberedList));
    typeText(b, "one\ntwo");
    EXPECT_EQ(kinds(), "12");
    EXPECT_TRUE(on(editor, noteNumberedList));
    // Ended by Return on its empty line, the next line is plain; a bullet
    // list begun there keeps its text too.
    typeText(b, "\n\n");
    EXPECT_EQ(kinds(), "12-");
    keyChord(b, '8', wxMOD_CONTROL);
    typeText(b, "dot");
    EXPECT_EQ(kinds(), "12*");
    EXPECT_EQ(b->GetLineText(2).ToStdString(), "dot");
    // Below a plain line.
    keyChord(b, '8', wxMOD_CONTROL);
    typeText(b, "\n");
    EXPECT_EQ(kinds(), "12--");
    keyChord(b, '3', wxMOD_CONTROL);
    typeText(b, "first");
    EXPECT_EQ(kinds(), "12-1");
}

// Links: made at the caret, edited whole from inside, removed; refused for
// other schemes or none, with an error box and nothing changed.
TEST_F(GuiNoteEditor, LinksAreAskedForAndCheckedForTheirScheme) {
    editframe_t* editor = openNote("see <a href=\"https://old.example/\">here</a> now<br>", true);
    ASSERT_TRUE(editor);
    editnote_toolbar_t* p = panel(editor);
    wxRichTextCtrl* b = body(editor);
    // The caret inside the link: its whole text and address are proposed.
    b->SetInsertionPoint(6);
    prompt->expectText("Edit Link Label", wxString("there"));
    prompt->expectText("Edit Link URL", wxString("https://new.example/"));
    keyChord(b, '[', wxMOD_CONTROL);
    ASSERT_EQ(prompt->entries.size(), 2u);
    EXPECT_EQ(prompt->entries[0].proposed, "here");
    EXPECT_EQ(prompt->entries[1].proposed, "https://old.example/");
    EXPECT_EQ(fetch(b), "see <a href=\"https://new.example/\">there</a> now<br>");

    // Refused targets change nothing.
    for (char const* bad : {"javascript:alert(1)", "JavaScript:x", "file:///etc/passwd", "example.org",
                            "data:text/html,x", " https://x.org", "http://"}) {
        SCOPED_TRACE(bad);
        b->SetInsertionPoint(1);
        prompt->expectText("Edit Link Label", wxString("label"));
        prompt->expectText("Edit Link URL", wxString(bad));
        prompt->expect("Error", wxOK);
        click(p->button(menuid::noteLink)->inner());
        EXPECT_EQ(fetch(b), "see <a href=\"https://new.example/\">there</a> now<br>");
    }
    // Cancel or an empty answer at either step changes nothing.
    prompt->expectText("Edit Link Label", std::nullopt);
    click(p->button(menuid::noteLink)->inner());
    prompt->expectText("Edit Link Label", wxString("label"));
    prompt->expectText("Edit Link URL", std::nullopt);
    click(p->button(menuid::noteLink)->inner());
    EXPECT_EQ(fetch(b), "see <a href=\"https://new.example/\">there</a> now<br>");

    // A new link at the caret, a mailto one; then the first link removed.
    b->SetInsertionPointEnd();
    prompt->expectText("Edit Link Label", wxString("mail"));
    prompt->expectText("Edit Link URL", wxString("MAILTO:me@example.org"));
    keyChord(b, '[', wxMOD_CONTROL);
    b->SetInsertionPoint(0);
    prompt->expectText("Edit Link Label", wxString("S"));
    prompt->expectText("Edit Link URL", wxString("http://start.example/"));
    click(p->button(menuid::noteLink)->inner());
    EXPECT_EQ(fetch(b),
              "<a href=\"http://start.example/\">S</a>see <a href=\"https://new.example/\">there</a> "
              "now<a href=\"MAILTO:me@example.org\">mail</a><br>");
    // From position 0, the link found whole and removed.
    b->SetInsertionPoint(0);
    keyChord(b, ']', wxMOD_CONTROL);
    b->SetInsertionPoint(7);
    click(p->button(menuid::noteUnlink)->inner());
    EXPECT_EQ(fetch(b), "Ssee there now<a href=\"MAILTO:me@example.org\">mail</a><br>");
    click(editor->okButton());
    EXPECT_EQ(storedText(), "Ssee there now<a href=\"MAILTO:me@example.org\">mail</a><br>");
}

// The bookmark's description is note HTML; "rich" stays as stored, the
// address and the description flag follow the fields.
TEST_F(GuiNoteEditor, BookmarkStoresItsDescriptionAsHtml) {
    editframe_t* editor = openItem(type::bmrk, R"({"url": "https://a.example/", "text": "plain", "rich": false})");
    ASSERT_TRUE(editor);
    auto* panelBm = dynamic_cast<editbookmark_t*>(editor->getContent());
    ASSERT_TRUE(panelBm);
    wxRichTextCtrl* b = panelBm->body();
    b->SetInsertionPointEnd();
    typeText(b, " text");
    panelBm->urlField()->SetValue("https://b.example/");
    click(editor->okButton());
    block_t const stored(uuid_t(wire), override::local);
    EXPECT_EQ(stored.prop("text").asString().string(), "plain text<br>");
    EXPECT_FALSE(stored.prop("rich").asBool(true));
    EXPECT_TRUE(stored.prop("hasDescription").asBool(false));
    EXPECT_EQ(stored.prop("url").asString().string(), "https://b.example/");

    clearQueue();
    editor = openItem(type::bmrk, R"({"url": "https://a.example/", "text": "x", "rich": true, "hasDescription": true})");
    b = dynamic_cast<editbookmark_t*>(editor->getContent())->body();
    b->SelectAll();
    keyChord(b, WXK_DELETE, wxMOD_NONE);
    click(editor->okButton());
    block_t const emptied(uuid_t(wire), override::local);
    EXPECT_EQ(emptied.prop("text").asString().string(), "<br>");
    EXPECT_TRUE(emptied.prop("rich").asBool(false));
    EXPECT_FALSE(emptied.prop("hasDescription").asBool(true));
}

TEST(NoteLinks, OnlyWebAndMailAddresses) {
    struct case_t {
        char const* url;
        bool allowed;
    };
    for (case_t const& c : std::vector<case_t>{{"http://x.org", true},
                                               {"HTTPS://x.org/a?b#c", true},
                                               {"mailto:a@b.org", true},
                                               {"MailTo:a@b.org", true},
                                               {"https://", false},
                                               {"mailto:", false},
                                               {"javascript:alert(1)", false},
                                               {"file:///etc/passwd", false},
                                               {"ftp://x.org", false},
                                               {"x.org", false},
                                               {"//x.org", false},
                                               {"", false},
                                               {" http://x.org", false},
                                               {"http://x.org/\n", false},
                                               {"http:x.org", false},
                                               {"java\tscript:x", false}}) {
        EXPECT_EQ(isAllowedLink(wxString::FromUTF8(c.url)), c.allowed) << c.url;
    }
}

// One picture per process (see the CMake list): each editor with
// formatted text, the first window this process shows.
class GuiNoteEditorShots : public GuiNoteEditor {};

TEST_F(GuiNoteEditorShots, Note) {
    if (!getenv("BRINDLE_DIALOG_SHOTS")) GTEST_SKIP() << "pictures come from the run on a screen of its own";
    editframe_t* editor =
        openNote("Plain line, <b>bold</b>, <i>italic</i>, <u>underlined</u>.<br><ol><li>first</li><li>second</li>"
                 "</ol><div style=\"text-align: center;\">centred <a href=\"https://example.org/\">link</a></div>",
                 true);
    ASSERT_TRUE(editor);
    body(editor)->SetInsertionPoint(13);
    guitest::typeKey(body(editor), WXK_RIGHT);
    testsupport::pump();
    shot(editor, "note-editor-formatted");
}

TEST_F(GuiNoteEditorShots, Bookmark) {
    if (!getenv("BRINDLE_DIALOG_SHOTS")) GTEST_SKIP() << "pictures come from the run on a screen of its own";
    editframe_t* editor = openItem(type::bmrk, R"({"url": "https://example.org/recipes", "hasDescription": true,
        "text": "<b>Recipes</b> worth keeping:<br><ul><li>soups</li><li>breads</li></ul>"})");
    ASSERT_TRUE(editor);
    body(editor)->SetInsertionPoint(2);
    guitest::typeKey(body(editor), WXK_RIGHT);
    testsupport::pump();
    shot(editor, "bookmark-editor-formatted");
}

}  // namespace
