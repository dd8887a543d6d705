// The recipe, movie, TV show, book, wine and product edit panels in the real
// editor frame on a real storage.sqlite: stored items with odd values opened
// and confirmed untouched record no change; typed edits (the toolkit's
// simulated keyboard) record the fields the panels' rules give, read back
// from "changequeue" by python3; screenshots of every panel filled and empty,
// each from a process of its own.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "dialogs/editbook.h"
#include "dialogs/editbookmark.h"
#include "dialogs/editbusiness.h"
#include "dialogs/editgenericlist.h"
#include "dialogs/editmovie.h"
#include "dialogs/editproduct.h"
#include "dialogs/editrecipe.h"
#include "dialogs/editrestaurant.h"
#include "dialogs/edittvshow.h"
#include "dialogs/editvideo.h"
#include "dialogs/editwine.h"
#include "simulated_keys.h"
#include "itemframes_fixture.h"
#include "zuzedozav/block.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

// Every test stores its item under this one id, so storing the next case replaces the one before
// it. `wire` is the same id in the form that load() takes and that queued change lines carry.
std::string const itemId = "ab470000-0000-4000-8000-000000000001";
std::string const tnumId = "ab470000-0000-4000-8000-000000000002";
std::string const wire = "/UUID(" + itemId + ")/";
// At 300 characters this is 45 more than the 255 the paste test below gives for servings, rating
// and author, so those fields cannot show the stored value whole.
std::string const longText(300, 'x');

// A test stores an item and opens it with openStored(), reaches controls by id with find(), edits
// them with type(), paste() or choose(), clicks OK and compares changes() with the lines it
// expects. The queue keeps its lines until clearQueue(), so a test that goes through several
// editors has to empty it between them.
class GuiEditPanels : public frames_test {
protected:
    // The item stored with `props`, once confirmed untouched so that it holds
    // every property its type writes, then opened in an editor.
    editframe_t* openStored(type::type_t code, std::string const& props) {
        // The checks in here are EXPECT with an explicit return of null, because the ASSERT macros
        // return void and cannot stand in a function that returns a pointer. Callers assert the
        // editor themselves.
        EXPECT_TRUE(db->addOrUpdate(block_t(item(code, itemId, "Item", props), false), override::server));
        // The first round opens the item, clicks OK and drops what that recorded; the second loads
        // the item again and hands its editor over still open. Without the first round, properties
        // that the type adds at its first OK would turn up among the changes a test reads.
        for (int round = 0; round < 2; ++round) {
            object_t o = load(uuid_t(wire));
            EXPECT_TRUE(o);
            if (!o) return nullptr;
            editframe_t* editor = o->edit(wxDefaultPosition, nullptr);
            testsupport::pump();
            if (round == 1 || !editor) return editor;
            click(editor->okButton());
            clearQueue();
        }
        return nullptr;
    }
    // Gives null both when no window has the id and when the window is of another class. The
    // failure is recorded with the id, but the test goes on, so a caller that must stop asserts
    // the result.
    template <class control_t>
    control_t* find(editframe_t* editor, int id) {
        auto* c = dynamic_cast<control_t*>(editor->FindWindow(id));
        EXPECT_TRUE(c) << id;
        return c;
    }
    // Types `text` into the control through the toolkit's simulated
    // keyboard, replacing what it held.
    void type(wxWindow* control, std::string const& text) { keys::typeOver(control, text); }
    // Pastes `text` at the end of the field with the keyboard: one change.
    void paste(wxTextCtrl* field, std::string const& text) { keys::paste(field, text, false); }
    // SetSelection() changes the entry without sending an event, so the event a user's choice
    // would cause is built and processed by hand. Without it the panel's handlers would not hear
    // of the new entry.
    void choose(wxChoice* choice, int entry) {
        choice->SetSelection(entry);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(entry);
        choice->GetEventHandler()->ProcessEvent(event);
        testsupport::pump();
    }
    // The delete runs in a python process with its own connection to the database, so it needs the
    // commit: sqlite3 rolls an open transaction back when the connection closes.
    void clearQueue() {
        profile->python("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                        "c.execute('delete from changequeue')\nc.commit()\n");
    }
    // The queued change lines of the item, without the "record" markers.
    std::string changes() {
        std::string out, all = profile->queued();
        std::size_t at = 0;
        while (at < all.size()) {
            std::size_t end = all.find('\n', at);
            std::string line = all.substr(at, end - at);
            // On a last line without a newline `end` is npos, and npos + 1 would wrap to 0 and
            // start the loop over; the end of the text is taken instead.
            at = end == std::string::npos ? all.size() : end + 1;
            if (line == "record") continue;
            // Cuts "set ", the wire id and the space after it: 4 + 44 + 1 = 49 characters, so "set
            // /UUID(...)/ price 0" becomes "price 0". Lines about another item do not match and
            // keep their whole text, which is how TextsAreStoredAsTyped sees a change to the
            // tracking number's own item.
            if (line.rfind("set " + wire + " ", 0) == 0) line = line.substr(5 + wire.size());
            out += line + "\n";
        }
        return out;
    }
};

// Stored items whose values a control cannot hold, one of each panel at
// least; `what` names the picture too.
struct stored_case_t {
    // Also becomes part of a test name, where only '-' is replaced, so it must be unique and
    // otherwise made of letters, digits and underscores.
    char const* what;
    type::type_t code;
    // The item's properties as the text of a JSON object; "{}" is a stored item with none given.
    std::string props;
};

// Shared by the untouched test and by pictures(), and built once, so the reference stays valid.
// Examples of values that do not fit: 5000000000 pages is over the 2147483647 of a 32-bit int, a
// price of 0.004 is 0.00 at two decimals, and "Young adult" differs in case from the listed "Young
// Adult".
std::vector<stored_case_t> const& storedCases() {
    static std::vector<stored_case_t> const cases = {
        {"recipe-empty", type::rcpe, "{}"},
        {"recipe-filled", type::rcpe,
         R"({"servings": ")" + longText + R"(", "cuisine": "Thai", "course": "Lunch", "prepTime": 5000,
             "prepPeriod": "min", "cookTime": 0, "cookPeriod": "hour", "totalTime": 5000000000,
             "totalPeriod": "hour", "ingredientsText": "salt\npepper", "preparationText": "stir",
             "mainIngredient": "Tofu", "sourceAdapted": true})"},
        {"movie-filled", type::movi,
         R"({"releaseDate": "Spring 1999", "rating": ")" + longText + R"(", "plot": "long\nplot",
             "cast": ["Ann", "Bob"], "directors": ["Cooking, Food & Wine"], "producers": [], "writers": ["W"],
             "awards": ["Best & Brightest"]})"},
        {"tvshow-filled", type::show,
         R"({"season": ")" + longText + R"(", "rating": "PG", "plot": "p", "cast": ["A & B"], "awards": []})"},
        {"book-filled", type::book,
         R"({"description": "d", "author": ")" + longText + R"(", "price": "$5", "cover": "hard cover",
             "pages": 200000, "genres": ["Cooking, Food & Wine", "Travel"], "level": "Young adult"})"},
        {"book-odd", type::book, R"({"cover": "Spiral", "pages": 5000000000, "level": "Young Adult"})"},
        {"wine-tiny", type::wine, R"({"vineyard": ")" + longText + R"(", "price": 0.004, "region": "Chile"})"},
        {"wine-filled", type::wine,
         R"({"vineyard": "V", "label": "L", "varietal": "Merlot", "vintage": "NV", "price": 19.999,
             "wineType": "Red", "region": "Rioja"})"},
        {"product-filled", type::prod,
         R"({"category": "c", "price": "ten pounds", "description": "d", "manufacturer": "Acme",
             "model": ")" + longText + R"(", "trackingNumber": "/UUID()" + tnumId + R"()/"})"},
    };
    return cases;
}

// Stored values a control cannot hold: each goes back as it came.
TEST_F(GuiEditPanels, UntouchedEditorsRecordNothing) {
    // The product case refers to this item, so it has to be stored first. In that case's text the
    // `)"` after "/UUID(" ends the raw string, so the pieces join to "/UUID(", the id and ")/".
    EXPECT_TRUE(db->addOrUpdate(block_t(item(type::tnum, tnumId, "", R"({"number": "1Z 999"})"), false),
                                override::server));
    std::vector<stored_case_t> const& cases = storedCases();
    for (stored_case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        // Confirmed untouched, the given properties stay as they were.
        editframe_t* editor = openStored(c.code, c.props);
        ASSERT_TRUE(editor);
        click(editor->okButton());
        velmora::json_t const given = parse(c.props);
        block_t const stored(uuid_t(wire), override::local);
        // Goes through the given properties only, since the stored item may hold more that its
        // type wrote at OK. The comparison is with the stored value itself, not with what a
        // control showed.
        for (auto i = velmora::makeiter(given); i; ++i) {
            if (i.key().native() == "trackingNumber") continue;
            EXPECT_TRUE(stored.prop(i.key().native()) == *i) << i.key().native();
        }
        // Emptied here so that the check for an empty queue below speaks only of the next opening.
        clearQueue();
        // Filled from the stored item and confirmed untouched: nothing.
        object_t o = load(uuid_t(wire));
        ASSERT_TRUE(o);
        editor = o->edit(wxDefaultPosition, nullptr);
        // The test lets go of its own handle while the editor is open; editor->object() below must
        // still give the object, so the editor has to hold it by itself.
        o.reset();
        ASSERT_TRUE(editor);
        // Checked before OK as well as through the queue after it: filling the controls must not
        // by itself make the item look changed.
        EXPECT_FALSE(editor->object()->checkForChanges(editor));
        click(editor->okButton());
        EXPECT_TRUE(open<editframe_t>().empty());
        EXPECT_EQ(profile->queued(), "");
        clearQueue();
    }
    // New items of each type: every panel empty.
    for (auto const& [name, code] : std::vector<std::pair<char const*, type::type_t>>{
             {"recipe", type::rcpe}, {"movie", type::movi}, {"tvshow", type::show},
             {"book", type::book}, {"wine", type::wine}, {"product", type::prod}}) {
        SCOPED_TRACE(name);
        object_t fresh = create(code);
        editframe_t* editor = fresh->edit(wxDefaultPosition, nullptr);
        ASSERT_TRUE(editor);
        fresh.reset();
        EXPECT_FALSE(editor->object()->checkForChanges(editor));
        // No question is announced to the prompt here, unlike in CancelRemembersNothing, because
        // an unchanged editor is to close without asking.
        click(editor->FindWindow(wxID_CANCEL));
        EXPECT_TRUE(open<editframe_t>().empty());
    }
}

// Changing the unit leaves the count alone: 90 minutes becomes 90 hours, so the expected lines
// hold cookPeriod and no cookTime. A stored time of 0 shows as an empty field, and the typed
// cuisine joins the remembered list at OK.
TEST_F(GuiEditPanels, RecipeEditsKeepCountsAndRememberAtOk) {
    editframe_t* editor = openStored(type::rcpe, R"({"cookTime": 90, "cookPeriod": "min", "prepTime": 0,
                                                     "totalTime": 0, "totalPeriod": "hour"})");
    ASSERT_TRUE(editor);
    auto* cook = find<wxSpinCtrl>(editor, editrecipe_t::ID_COOK_TIME);
    auto* prep = find<wxSpinCtrl>(editor, editrecipe_t::ID_PREP_TIME);
    EXPECT_EQ(cook->GetValue(), 90);
    EXPECT_EQ(prep->GetTextValue(), "");
    EXPECT_EQ(find<wxChoice>(editor, editrecipe_t::ID_TOTAL_PERIOD)->GetSelection(), 1);
    choose(find<wxChoice>(editor, editrecipe_t::ID_COOK_PERIOD), 1);
    type(find<wxComboBox>(editor, editrecipe_t::ID_CUISINE), "Thai");
    type(find<wxTextCtrl>(editor, editrecipe_t::ID_INGREDIENTS), "salt");
    // Nothing is remembered before OK.
    EXPECT_EQ(db->getList(lists::cuisines()).count(velmora::u8string("Thai")), 0u);
    click(editor->okButton());
    EXPECT_EQ(changes(), "cookPeriod hour\ncuisine Thai\ningredientsText salt\n");
    EXPECT_EQ(db->getList(lists::cuisines()).count(velmora::u8string("Thai")), 1u);

    // The next editor lists it in byte order: after "Tex-Mex".
    editor = openStored(type::rcpe, "{}");
    ASSERT_TRUE(editor);
    auto* cuisine = find<wxComboBox>(editor, editrecipe_t::ID_CUISINE);
    // Guards the GetCount() - 2 below: the count is unsigned, so with a single entry it would wrap
    // to a huge index.
    ASSERT_GT(cuisine->GetCount(), 1u);
    // "Thai" comes after "Tex-Mex" because the first byte that differs is 'h' against 'e', and 'h'
    // is the larger.
    EXPECT_EQ(cuisine->GetString(cuisine->GetCount() - 1), "Thai");
    EXPECT_EQ(cuisine->GetString(cuisine->GetCount() - 2), "Tex-Mex");
}

TEST_F(GuiEditPanels, CancelRemembersNothing) {
    editframe_t* editor = openStored(type::wine, "{}");
    ASSERT_TRUE(editor);
    type(find<wxComboBox>(editor, editwine_t::ID_REGION), "Mosel");
    // The answer has to be registered before the click, since the question comes up while Cancel
    // is being handled.
    prompt->expect("Confirm?", wxYES, "You've made changes to this item. Discard them?");
    click(editor->FindWindow(wxID_CANCEL));
    EXPECT_EQ(db->getList(lists::wineregions()).count(velmora::u8string("Mosel")), 0u);
    EXPECT_EQ(profile->queued(), "");
}

// Python's '%.2f' serves as the model for the text shown once the field is left, for example "1e3"
// gives 1000.00 and ".5" gives 0.50. Values such as 12.345 hang on the nearest double, so the
// expected texts are computed and not written by hand.
TEST_F(GuiEditPanels, WinePricesFollowTheirModel) {
    std::vector<std::string> const typed = {"12.5", "1e3", ".5", "5.", "12.345", "99.995", "0.005", "123456789",
                                            "19.99", "-3"};
    std::string script = "import sys\nfor t in sys.argv[2:]: print('%.2f' % float(t))\n";
    // With -c, python's argv[0] is "-c" and the "-" here fills argv[1], so the prices begin at
    // argv[2], where the script starts reading. Arguments after the script are not taken as python
    // options, so "-3" arrives as text.
    std::vector<std::string> args = {"/usr/bin/python3", "-c", script, "-"};
    args.insert(args.end(), typed.begin(), typed.end());
    auto model = testsupport::run_process(args);
    ASSERT_EQ(model.exit_code, 0) << model.err;
    std::vector<std::string> expected;
    // Relies on print ending each line with a newline: find() then succeeds every time and `at`
    // lands exactly on the size after the last line.
    for (std::size_t at = 0; at < model.out.size();) {
        std::size_t end = model.out.find('\n', at);
        expected.push_back(model.out.substr(at, end - at));
        at = end + 1;
    }
    // The loop below indexes `expected` with the positions of `typed`, so a missing line has to
    // stop the test here.
    ASSERT_EQ(expected.size(), typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        SCOPED_TRACE(typed[i]);
        // A stored price of 0 shows as an empty field, so the text pasted at its end is the whole
        // value.
        editframe_t* editor = openStored(type::wine, R"({"price": 0})");
        ASSERT_TRUE(editor);
        auto* price = find<wxTextCtrl>(editor, editwine_t::ID_PRICE);
        EXPECT_EQ(price->GetValue(), "");
        paste(price, typed[i]);
        // As typed while the field has the focus; two decimals once left.
        EXPECT_EQ(price->GetValue().ToStdString(), typed[i]);
        // Leaving the field is what brings the two decimals, so the focus moves to the title and
        // the test waits up to two seconds for that to take effect before it reads the price
        // again.
        editor->titleBox()->SetFocus();
        testsupport::pumpUntil([&] { return wxWindow::FindFocus() != price; }, std::chrono::seconds(2));
        EXPECT_EQ(price->GetValue().ToStdString(), expected[i]);
        click(editor->okButton());
        // The double of the two-decimal text, as python reads that text.
        std::string const stored =
            profile->python("import sqlite3, sys, json\n"
                            "for (v,) in sqlite3.connect(sys.argv[1]).execute('select value from changequeue'):\n"
                            "    print(' '.join(repr(float(c[3])) for c in json.loads(v) if c[2] == 'price'))\n");
        // repr gives a text that reads back to the same double, so equal lines mean equal doubles
        // and not merely prices that look alike. Both sides end in print's newline.
        auto const back = testsupport::run_process(
            {"/usr/bin/python3", "-c", "import sys; print(repr(float(sys.argv[1])))", expected[i]});
        EXPECT_EQ(stored, back.out);
        clearQueue();
    }
    // Refused texts: the previous text back, an empty field staying empty;
    // a start of a number ("-", ".") stays as typed and is no price yet.
    for (std::string const stored : {"7", "0"}) {
        // Each text is pasted at the end of what the field shows: for a stored 7 that makes
        // "7.00-" or "7.00abc", for a stored 0 the bad text stands alone. The last entry is an
        // accented letter in UTF-8.
        for (std::string const bad : {"abc", "1,5", " 5", "-", ".", "\xc3\xa9"}) {
            SCOPED_TRACE(stored + " " + bad);
            editframe_t* editor = openStored(type::wine, R"({"price": )" + stored + "}");
            ASSERT_TRUE(editor);
            auto* price = find<wxTextCtrl>(editor, editwine_t::ID_PRICE);
            paste(price, bad);
            // "-" and "." can begin a number only in an empty field, so they stay just for the
            // stored 0; behind "7.00" they are refused like the rest. In either case OK records
            // nothing.
            bool const started = stored == "0" && (bad == "-" || bad == ".");
            EXPECT_EQ(price->GetValue(), stored == "7" ? "7.00" : started ? bad : "");
            click(editor->okButton());
            EXPECT_EQ(profile->queued(), "");
        }
    }
    // Left as no number, whatever a number might have come of it: the
    // price shown before is back, and OK changes nothing; one typed after
    // it counts.
    for (std::string const bad : {"1e", "-", "+", ".", "1e-", "-."}) {
        SCOPED_TRACE("left as " + bad);
        editframe_t* editor = openStored(type::wine, R"({"price": 12.9})");
        ASSERT_TRUE(editor);
        auto* price = find<wxTextCtrl>(editor, editwine_t::ID_PRICE);
        // Replaces the whole "12.90", so nothing of the old price is left in the field and the
        // text that returns must come from the panel.
        type(price, bad);
        EXPECT_EQ(price->GetValue().ToStdString(), bad);
        editor->titleBox()->SetFocus();
        testsupport::pumpUntil([&] { return wxWindow::FindFocus() != price; }, std::chrono::seconds(2));
        EXPECT_EQ(price->GetValue(), "12.90");
        click(editor->okButton());
        // The stored 12.9 and the shown 12.90 are the same price, so putting the text back and
        // confirming it is no change.
        EXPECT_EQ(profile->queued(), "");
    }
    {
        // Not left: OK stores the price shown before too.
        editframe_t* editor = openStored(type::wine, R"({"price": 12.9})");
        ASSERT_TRUE(editor);
        type(find<wxTextCtrl>(editor, editwine_t::ID_PRICE), "1e");
        click(editor->okButton());
        EXPECT_EQ(profile->queued(), "");
    }
    // Emptied, the price stores 0.
    editframe_t* editor = openStored(type::wine, R"({"price": 7})");
    ASSERT_TRUE(editor);
    type(find<wxTextCtrl>(editor, editwine_t::ID_PRICE), "");
    // An empty field is a valid entry, unlike "1e" or "-" above: the old price does not come back,
    // and OK records 0.
    EXPECT_EQ(find<wxTextCtrl>(editor, editwine_t::ID_PRICE)->GetValue(), "");
    click(editor->okButton());
    EXPECT_EQ(changes(), "price 0\n");
}

TEST_F(GuiEditPanels, BookStoresEnglishCoverAndJoinsGenres) {
    editframe_t* editor = openStored(type::book, R"({"cover": "Soft Cover", "pages": 12,
                                                     "genres": ["Science", "Cooking, Food & Wine"]})");
    ASSERT_TRUE(editor);
    // Genres are joined with ", " and no quoting, so a genre with a comma of its own cannot be
    // told apart in this text. GetLabelText() strips mnemonic markers, so the "&" shows up here
    // only if the panel escaped it in the label.
    EXPECT_EQ(find<wxStaticText>(editor, editbook_t::ID_GENRES)->GetLabelText(),
              "Science, Cooking, Food & Wine");
    auto* level = find<wxComboBox>(editor, editbook_t::ID_LEVEL);
    ASSERT_EQ(level->GetCount(), 5u);
    EXPECT_EQ(level->GetString(0), "Ages 4-8");
    EXPECT_EQ(level->GetString(4), "Young Adult");
    choose(find<wxChoice>(editor, editbook_t::ID_COVER), 1);
    type(find<wxSpinCtrl>(editor, editbook_t::ID_PAGES), "300");
    // "Teen" is not among the five listed levels; the box takes free text and stores it as typed.
    type(level, "Teen");
    click(editor->okButton());
    // The lines come in the order of the property names and not of the edits: pages was typed
    // before level but stands after it.
    EXPECT_EQ(changes(), "cover Hard Cover\nlevel Teen\npages 300\n");
}

TEST_F(GuiEditPanels, ListFieldsGoThroughTheListEditor) {
    editframe_t* editor = openStored(type::movi, R"({"cast": ["Ann & Bob"], "rating": "R"})");
    ASSERT_TRUE(editor);
    auto* castButton = editor->FindWindow(editmovie_t::ID_CAST);
    ASSERT_TRUE(castButton);
    // "&" is shown, never a mnemonic.
    auto* castRow = dynamic_cast<wxStaticText*>(castButton->GetPrevSibling());
    ASSERT_TRUE(castRow);
    EXPECT_EQ(castRow->GetLabelText(), "Ann & Bob");
    // Cancel goes first, while the row still shows the stored cast, so that an answer wrongly
    // taken over would show. The OK round then replaces the list.
    for (int answer : {wxID_CANCEL, wxID_OK}) {
        bool seen = false;
        wxTimer driver;
        // Clicking the button opens a modal dialog and does not return until it closes. The timer
        // fires inside the dialog's own event loop, finds the dialog among the top-level windows
        // and answers it from there.
        driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* d = dynamic_cast<editgenericlist_t*>(w);
                // A dialog that exists but is not yet running modally is left for the next tick,
                // 20 ms later, since it has no modal loop to end.
                if (!d || !d->IsModal()) continue;
                // Stopped before the answer is sent, so that no further tick can answer the same
                // dialog again while it closes.
                driver.Stop();
                seen = true;
                if (answer == wxID_OK) d->fill({velmora::json_t("Cy & Di")}, lists::actors());
                wxCommandEvent press(wxEVT_BUTTON, answer);
                d->GetEventHandler()->ProcessEvent(press);
                // Leaves the walk at once, because closing the dialog may change the list of
                // top-level windows being walked.
                return;
            }
        });
        // Must start before the click; afterwards would be too late, as the click waits for the
        // dialog.
        driver.Start(20);
        click(castButton);
        driver.Stop();
        EXPECT_TRUE(seen);
        EXPECT_EQ(castRow->GetLabelText(), answer == wxID_OK ? "Cy & Di" : "Ann & Bob");
    }
    type(find<wxTextCtrl>(editor, editmovie_t::ID_RATING), "PG-13");
    click(editor->okButton());
    EXPECT_EQ(changes(), "cast ['Cy & Di']\nrating PG-13\n");
}

TEST_F(GuiEditPanels, TextsAreStoredAsTyped) {
    EXPECT_TRUE(db->addOrUpdate(block_t(item(type::tnum, tnumId, "", R"({"number": "1Z"})"), false),
                                override::server));
    editframe_t* editor = openStored(type::prod, R"({"manufacturer": "Acme", "trackingNumber": "/UUID()" + tnumId +
                                                         R"()/"})");
    ASSERT_TRUE(editor);
    EXPECT_EQ(find<wxTextCtrl>(editor, editproduct_t::ID_BRAND)->GetValue(), "Acme");
    type(find<wxTextCtrl>(editor, editproduct_t::ID_PRICE), "ten quid");
    // The field shows the number of the item the product refers to, so emptying it is recorded on
    // that item and the product's own reference stays as it was.
    type(find<wxTextCtrl>(editor, editproduct_t::ID_TRACKING), "");
    click(editor->okButton());
    std::string const tnum = "/UUID(" + tnumId + ")/";
    // The tracking item's line keeps its "set" and id because changes() strips only the edited
    // item's prefix. The space before the newline is followed by the empty new value.
    EXPECT_EQ(changes(), "set " + tnum + " number \nprice ten quid\n");

    editor = openStored(type::show, R"({"season": "1"})");
    ASSERT_TRUE(editor);
    type(find<wxTextCtrl>(editor, edittvshow_t::ID_FIRST), "Season Two");
    // Emptied after typing and before OK, so the line expected below must have been recorded by OK
    // itself.
    clearQueue();
    click(editor->okButton());
    EXPECT_EQ(changes(), "season Season Two\n");
}

// A paste longer than a limited field's room, through Ctrl+V: over the
// whole text (GTK removes the selection first) or at its end, the field
// keeps what fits and OK stores that, never an empty field.
TEST_F(GuiEditPanels, PastesOverTheLimitAreCutNeverEmptyTheField) {
    struct field_t {
        type::type_t code;
        char const* property;
        int id;
        // Counted in characters; the pasted text is plain ASCII, so cutting it by bytes with
        // substr gives the same place.
        std::size_t limit;
    };
    std::vector<field_t> const fields = {
        {type::book, "author", editbook_t::ID_AUTHOR, 255},
        {type::book, "price", editbook_t::ID_PRICE, 255},
        {type::rcpe, "servings", editrecipe_t::ID_SERVINGS, 255},
        {type::movi, "releaseDate", editmovie_t::ID_FIRST, 255},
        {type::movi, "rating", editmovie_t::ID_RATING, 255},
        {type::prod, "price", editproduct_t::ID_PRICE, 255},
        {type::rest, "neighborhood", editrestaurant_t::ID_NEIGHBORHOOD, 255},
        {type::rest, "menuUrl", editrestaurant_t::ID_MENU_URL, 255},
        {type::bizn, "neighborhood", editbusiness_t::ID_NEIGHBORHOOD, 255},
        {type::bmrk, "url", editbookmark_t::ID_URL, 512},
        {type::vdeo, "url", editvideo_t::ID_URL, 255},
    };
    std::string pasted;
    // Numbered pieces, "p0-p1-p2-" and so on, make each stretch of the text different, so a cut at
    // the wrong place or the wrong end cannot pass. 600 characters go beyond the largest limit,
    // 512.
    for (int i = 0; pasted.size() < 600; ++i) pasted += "p" + std::to_string(i) + "-";
    std::string const old = "Old";
    for (field_t const& f : fields) {
        for (bool over : {true, false}) {
            SCOPED_TRACE(std::string(f.property) + (over ? " over the text" : " at the end"));
            editframe_t* editor = openStored(f.code, std::string(R"({")") + f.property + R"(": ")" + old + R"("})");
            ASSERT_TRUE(editor);
            auto* field = find<wxTextCtrl>(editor, f.id);
            ASSERT_TRUE(field);
            ASSERT_EQ(field->GetValue(), old);
            keys::paste(field, pasted, over);
            // Over the text, the first `limit` characters remain. At the end, "Old" takes 3 of
            // them, so a limit of 255 leaves room for 252 pasted characters and one of 512 for
            // 509.
            std::string const kept = over ? pasted.substr(0, f.limit) : old + pasted.substr(0, f.limit - old.size());
            EXPECT_EQ(field->GetValue().utf8_string(), kept);
            // A key typed into the full field is refused; the text stays.
            wxUIActionSimulator().Char('z');
            // Lets the simulated key reach the field; without it the comparison below could run
            // before the key was handled at all.
            testsupport::pump();
            EXPECT_EQ(field->GetValue().utf8_string(), kept);
            clearQueue();
            click(editor->okButton());
            EXPECT_EQ(changes(), std::string(f.property) + " " + kept + "\n");
        }
    }
}

// Made by class name, a panel has no window until Create.
TEST_F(GuiEditPanels, PanelsAreMadeByName) {
    for (char const* name : {"editrecipe_t", "editmovie_t", "edittvshow_t", "editbook_t", "editwine_t",
                             "editproduct_t"}) {
        SCOPED_TRACE(name);
        wxObject* made = wxCreateDynamicObject(name);
        // A name the toolkit does not know gives null, and the cast of null is null too, so the
        // one assertion below covers both an unregistered class and one of the wrong kind.
        auto* panel = dynamic_cast<editpanel_t*>(made);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->GetHandle(), nullptr);
        EXPECT_TRUE(panel->GetClassInfo()->IsKindOf(wxCLASSINFO(wxPanel)));
        // The toolkit's class information is to name wxPanel as the direct base, although the C++
        // cast above goes through editpanel_t.
        EXPECT_STREQ(panel->GetClassInfo()->GetBaseClassName1(), L"wxPanel");
        // No parent window owns an object that was never given a window, so the test deletes it.
        delete made;
    }
}

// Pictures of every panel, each state in a process of its own (ctest runs
// each test alone): without a window manager the toolkit draws a process's
// first frame whole, while later ones may keep what the screen showed
// before them. The editor is the first window each run shows.
struct picture_t {
    std::string name;
    type::type_t code;
    std::string props;  // empty: a new item
    // Makes the test change controls by the recipe panel's ids before the picture, so it is only
    // for recipes.
    bool edited = false;
};

// Nine stored cases, six new items and one edited recipe make 16 pictures. "recipe-empty" and
// "recipe-new" are different states: the first is stored with no properties given, the second was
// never stored.
std::vector<picture_t> pictures() {
    std::vector<picture_t> all;
    for (stored_case_t const& c : storedCases()) all.push_back({c.what, c.code, c.props});
    for (auto const& [name, code] : std::vector<std::pair<char const*, type::type_t>>{
             {"recipe", type::rcpe}, {"movie", type::movi}, {"tvshow", type::show},
             {"book", type::book}, {"wine", type::wine}, {"product", type::prod}})
        all.push_back({std::string(name) + "-new", code, ""});
    all.push_back({"recipe-edited", type::rcpe, R"({"cookTime": 90, "cookPeriod": "min"})", true});
    return all;
}

class GuiEditPanelPictures : public GuiEditPanels, public ::testing::WithParamInterface<picture_t> {};

TEST_P(GuiEditPanelPictures, EachPanel) {
    picture_t const& p = GetParam();
    // The product case refers to this tracking item, so it is stored before any editor opens.
    EXPECT_TRUE(db->addOrUpdate(block_t(item(type::tnum, tnumId, "", R"({"number": "1Z 999"})"), false),
                                override::server));
    object_t o;
    if (p.props.empty()) {
        o = create(p.code);
    } else {
        // Stored and opened directly and not with openStored(), which would show and close another
        // editor first and so make this one the process's second frame.
        ASSERT_TRUE(db->addOrUpdate(block_t(item(p.code, itemId, "Item", p.props), false), override::server));
        o = load(uuid_t(wire));
    }
    ASSERT_TRUE(o);
    editframe_t* editor = o->edit(wxDefaultPosition, nullptr);
    o.reset();
    ASSERT_TRUE(editor);
    testsupport::pump();
    // Confirms that the frame to be pictured is the only editor open.
    EXPECT_EQ(open<editframe_t>().size(), 1u);
    if (p.edited) {
        choose(find<wxChoice>(editor, editrecipe_t::ID_COOK_PERIOD), 1);
        type(find<wxComboBox>(editor, editrecipe_t::ID_CUISINE), "Thai");
        type(find<wxTextCtrl>(editor, editrecipe_t::ID_INGREDIENTS), "salt");
    }
    shot(editor, "editpanel-" + p.name);
}

INSTANTIATE_TEST_SUITE_P(GuiShots, GuiEditPanelPictures, ::testing::ValuesIn(pictures()),
                         [](::testing::TestParamInfo<picture_t> const& info) {
                             // A parameter's test name may hold only letters, digits and
                             // underscores, so "recipe-empty" becomes "recipe_empty". The picture
                             // itself keeps the name with the '-'.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
