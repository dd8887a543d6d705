// The panel bases' field helpers inside a real editor and viewer: pick-list
// combo boxes (remembered at OK only), list-valued fields on labels and
// their list editor, label/value rows that show stored text as text, and
// the navigation hooks around Tab.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include "dialogs/editgenericlist.h"
#include "itemframes_fixture.h"
#include "zuzedozav/block.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

std::string const noteId = "ab300000-0000-4000-8000-000000000300";

// Keeps the combo box's own order, so comparing the result with a literal vector checks sorting
// and duplicates as well as content.
std::vector<std::string> choices(wxComboBox* combo) {
    std::vector<std::string> all;
    for (unsigned i = 0; i < combo->GetCount(); ++i) all.push_back(combo->GetString(i).utf8_string());
    return all;
}

// Asks the database's list rather than a combo box, because a combo box can offer a value the list
// does not hold, as "Martian" below.
bool remembered(std::string const& value) {
    return db->getList(lists::cuisines()).count(velmora::u8string(value)) != 0;
}

class GuiItemFields : public frames_test {
protected:
    // The cuisine is spliced into the JSON unescaped, so it must hold no quote or backslash. The
    // probe is built from the item read back by its identifier, not from the block made here.
    boost::shared_ptr<probe_t> stored(std::string const& cuisine) {
        block_t b(item(type::note, noteId, "Fields", R"({"cuisine": ")" + cuisine + R"("})"), false);
        EXPECT_TRUE(db->addOrUpdate(b, override::server));
        return probe_t::make(block_t(uuid_t("/UUID(" + noteId + ")/"), override::local));
    }
    // Only for editors opened from a probe with a panel: for other content the cast gives null,
    // and the callers dereference the result at once.
    probeedit_t* panel(editframe_t* e) { return dynamic_cast<probeedit_t*>(e->getContent()); }
};

}  // namespace

TEST_F(GuiItemFields, ComboChoicesAndRememberingAtOkOnly) {
    // Read before setList replaces the list: a fresh profile must already offer some choices.
    std::set<velmora::u8string> const defaults = db->getList(lists::cuisines());
    ASSERT_FALSE(defaults.empty());
    // Byte order: upper case first; a value differing in case is its own.
    db->setList(lists::cuisines().name(), {velmora::u8string("thai"), velmora::u8string("Thai"),
                                           velmora::u8string("Basque")});

    // "Martian" is not among the three values just set, so the combo box has to add it, and in its
    // sorted place: B, M, T, then lower-case t.
    boost::shared_ptr<probe_t> p = stored("Martian");
    editframe_t* editor = p->edit(wxDefaultPosition, nullptr);
    wxComboBox* combo = panel(editor)->combo;
    EXPECT_EQ(choices(combo), (std::vector<std::string>{"Basque", "Martian", "Thai", "thai"}));
    EXPECT_EQ(combo->GetValue(), "Martian");
    // Shown and fetched for the baseline, but not remembered.
    EXPECT_FALSE(remembered("Martian"));

    // Cancel fetches too: still nothing remembered.
    combo->SetValue("Zanzibari");
    // The changed combo text makes Cancel ask. The answer is scripted before the click because the
    // box comes up while the click is handled.
    prompt->expect("Confirm?", wxYES);
    click(editor->FindWindow(wxID_CANCEL));
    EXPECT_FALSE(remembered("Zanzibari"));
    EXPECT_FALSE(remembered("Martian"));

    // The cancelled editor is gone, so the pointer is set anew; the probe outlives its editors and
    // can open another.
    editor = p->edit(wxDefaultPosition, nullptr);
    panel(editor)->combo->SetValue("Zanzibari");
    click(editor->okButton());
    EXPECT_TRUE(remembered("Zanzibari"));
    EXPECT_TRUE(remembered("Thai"));
    // The three values set above and "Zanzibari" make four; had "Martian" been remembered along
    // the way, there would be five.
    EXPECT_EQ(db->getList(lists::cuisines()).size(), 4u);
    EXPECT_EQ(block_t(p->uuid(), override::local).prop("cuisine").asString(), velmora::u8string("Zanzibari"));

    // An empty text is never remembered.
    editor = p->edit(wxDefaultPosition, nullptr);
    panel(editor)->combo->SetValue("");
    click(editor->okButton());
    EXPECT_EQ(db->getList(lists::cuisines()).size(), 4u);
}

TEST_F(GuiItemFields, ListFieldsOnLabelsAndTheirEditor) {
    boost::shared_ptr<probe_t> p = stored("");
    editframe_t* editor = p->edit(wxDefaultPosition, nullptr);
    probeedit_t* edit = panel(editor);
    // The panel is the label's parent and deletes it, so the test must not.
    auto* label = new wxStaticText(edit, wxID_ANY, "before");
    std::vector<velmora::json_t> values;
    edit->_update(label, values);
    EXPECT_EQ(label->GetLabelText(), "(none specified)");
    values = {velmora::json_t("a"), velmora::json_t("Salt & Pepper")};
    edit->_update(label, values);
    // GetLabelText strips mnemonic marks, so the ampersand comes back only if _update escaped it
    // when setting the label.
    EXPECT_EQ(label->GetLabelText(), "a; Salt & Pepper");

    struct run_t {
        char const* what;
        int button;
        char const* after;
    };
    for (run_t const r : {run_t{"cancel", wxID_CANCEL, "kept"}, run_t{"ok", wxID_OK, "x; y"}}) {
        SCOPED_TRACE(r.what);
        // A text that _update would not produce here: if it is still there after Cancel, the label
        // was not rewritten, while OK must replace it with the joined values.
        label->SetLabelText("kept");
        std::vector<velmora::json_t> field = {velmora::json_t("x"), velmora::json_t("y")};
        bool seen = false;
        wxTimer driver;
        // _editlist does not return until its dialog is closed, so the button has to be pressed
        // from a timer started beforehand.
        driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* d = dynamic_cast<editgenericlist_t*>(w);
                if (!d || !d->IsModal()) continue;
                // Stopped before the press, so that no later tick can press a second time.
                driver.Stop();
                // Recorded instead of asserted here: the dialog is closed whatever the outcome,
                // and a mismatch fails after the call rather than leaving the dialog open.
                seen = d->GetId() == editgenericlist_t::ID_DIALOG && d->GetTitle() == "Edit List" &&
                       d->GetParent() == edit;
                wxCommandEvent click(wxEVT_BUTTON, r.button);
                d->GetEventHandler()->ProcessEvent(click);
                return;
            }
        });
        driver.Start(20);
        edit->_editlist(label, field, lists::cuisines());
        driver.Stop();
        EXPECT_TRUE(seen);
        EXPECT_EQ(label->GetLabelText(), r.after);
        EXPECT_EQ(field.size(), 2u);
    }
    // The editor is gone with the helper.
    for (wxWindow* w : wxTopLevelWindows) EXPECT_FALSE(dynamic_cast<editgenericlist_t*>(w));
}

TEST_F(GuiItemFields, RowsShowStoredTextAsText) {
    // Stored with two ampersands on purpose: set as a raw label, the text would read back as "Fish
    // & Chips".
    block_t b(item(type::note, noteId, "Salt & Pepper", R"({"text": "Fish && Chips", "cuisine": ""})"), false);
    ASSERT_TRUE(db->addOrUpdate(b, override::server));
    boost::shared_ptr<probe_t> p = probe_t::make(block_t(uuid_t("/UUID(" + noteId + ")/"), override::local));
    viewframe_t* viewer = p->view(wxDefaultPosition, nullptr);
    EXPECT_EQ(viewer->titleLabel()->GetLabelText(), "Salt & Pepper");
    viewpanel_t* panel = viewer->getContent();
    // One row (label and value) for the text; the empty cuisine adds none.
    std::vector<wxStaticText*> texts;
    // Children are listed in the order they were created, so a row's label comes before its value.
    for (wxWindow* w : panel->GetChildren())
        if (auto* t = dynamic_cast<wxStaticText*>(w)) texts.push_back(t);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->GetLabelText(), "Value");
    EXPECT_EQ(texts[1]->GetLabelText(), "Fish && Chips");
    EXPECT_TRUE(texts[0]->HasFlag(wxALIGN_RIGHT));
    shot(viewer, "viewer-rows");
}

TEST_F(GuiItemFields, TheNavigationHooksRunAroundTab) {
    boost::shared_ptr<probe_t> p = stored("");
    editframe_t* editor = p->edit(wxDefaultPosition, nullptr);
    // Opening the editor has already written its build, fill and fetch lines; only the calls
    // caused by Tab are to be compared.
    journal().clear();
    wxNavigationKeyEvent tab;
    tab.SetDirection(true);
    tab.SetEventObject(panel(editor)->text);
    editor->GetEventHandler()->ProcessEvent(tab);
    // Before any pumping only the first hook may have run. The second arrives as a later event, so
    // calling it directly from the Tab handling would fail this line.
    EXPECT_EQ(journal(), std::vector<std::string>{"navigate"});
    testsupport::pump();
    EXPECT_EQ(journal(), (std::vector<std::string>{"navigate", "post navigate"}));
}
