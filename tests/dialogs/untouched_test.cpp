// An editor stores only what the user changed: the stand-in's demo account
// synced into a real storage.sqlite, each item opened in its real editor and
// confirmed with OK. Untouched, nothing is queued ("changequeue", read by
// python3's sqlite3) and a sync round sends the service nothing; one field
// changed through its real control, the one change record sets that property
// alone (a date: only its sub-item's value, with the task's due flag).
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "dialogs/editalarm.h"
#include "dialogs/editbook.h"
#include "dialogs/editbookmark.h"
#include "dialogs/editbusiness.h"
#include "dialogs/editevent.h"
#include "dialogs/editfile.h"
#include "dialogs/editmovie.h"
#include "dialogs/editnote.h"
#include "dialogs/editperson.h"
#include "dialogs/editphoto.h"
#include "dialogs/editproduct.h"
#include "dialogs/editrecipe.h"
#include "dialogs/editrestaurant.h"
#include "dialogs/edittask.h"
#include "dialogs/edittvshow.h"
#include "dialogs/editvideo.h"
#include "dialogs/editwine.h"
#include "gui/datetimepicker.h"
#include "simulated_keys.h"
#include "keys.h"
#include "standin_frames_fixture.h"
#include "zuzedozav/block.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

// The problems with the queued records for one field changed alone: each
// command must set `prop` on the item (or, when the item holds the sub-item
// `sub`, its `subprop` there), or one of the `companions` on the item; a new
// tracking number may come as its own item. Prints nothing when right.
char const* const cOneField = R"(
import json, sqlite3, sys
db, item, prop, companions, sub, subprop, want = sys.argv[1:8]
companions = {c for c in companions.split(',') if c}
rows = [json.loads(v) for (v,) in sqlite3.connect(db).execute('select value from changequeue order by key')]
made, hit = set(), False
for c in (c for r in rows for c in r):
    if prop == 'trackingNumber' and not sub and c[0] == 'create' and c[1] == 'TrackingNumber':
        made.add(c[2])
    elif c[0] == 'set' and c[1] in made and c[2] == 'number':
        pass
    elif c[0] == 'set' and sub and c[1:3] == [sub, subprop]:
        hit = True
    elif c[0] == 'set' and not sub and c[1:3] == [item, prop]:
        hit = True
        if want and c[3] != json.loads(want):
            print('value', json.dumps(c[3]))
    elif c[0] == 'set' and c[1] == item and c[2] in companions:
        pass
    else:
        print('also', json.dumps(c))
if not hit:
    print('no set of', sub + '/' + subprop if sub else prop)
if len(rows) != (2 if made else 1):
    print(len(rows), 'records')
)";

class GuiUntouched : public standin_frames_test {
protected:
    std::vector<std::string> standinArguments() const override { return {"--demo", "--system-data"}; }

    // The stand-in's live items, one JSON text each.
    std::vector<std::string> served() {
        // json.dumps writes line breaks inside strings as escapes, so each live item takes exactly
        // one output line and the text can be cut at '\n' below.
        auto r = testsupport::run_python(
            "import json, sys\n"
            "for i in json.loads(sys.stdin.read())['items']:\n"
            "    if not i['deleted']:\n"
            "        print(json.dumps(i))\n",
            {}, service->control("GET", "account"));
        // A failed script is reported but does not stop the caller, which then gets whatever was
        // printed, possibly nothing.
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<std::string> items;
        // Cuts the output into lines without their '\n'. Python's print ends each line with one,
        // and the loop relies on that: after the last line `at` equals the size and the loop
        // stops. Empty output gives an empty list.
        for (std::size_t at = 0; at < r.out.size();) {
            std::size_t const end = r.out.find('\n', at);
            items.push_back(r.out.substr(at, end - at));
            at = end + 1;
        }
        return items;
    }
    // The uuid of the first served item of `kind` named `name`.
    std::string named(std::string const& kind, std::string const& name) {
        for (std::string const& i : served()) {
            velmora::json_t const j = parse(i);
            // Types travel in the form "/Type(Product)/", so the plain kind name has to be wrapped
            // before comparing. With several items of one name the first in the service's order
            // wins.
            if (j["type"].asString().native() == "/Type(" + kind + ")/" && j["name"].asString().native() == name)
                return j["uuid"].asString().native();
        }
        // ADD_FAILURE is not fatal: the test goes on with an empty uuid, and the caller has to
        // check what it loads with it.
        ADD_FAILURE() << "no " << kind << " named " << name;
        return {};
    }
    // The first served item of `kind` with (or without) `prop`: its uuid and,
    // when the property names a sub-item (held, or by its uuid), that one's.
    // Items holding `unless` do not count.
    std::pair<std::string, std::string> holding(std::string const& kind, std::string const& prop, bool present,
                                                std::string const& unless = {}) {
        // Null, a missing property and the empty string all count as absent, while false and 0
        // count as present. The name is read from the item itself because it is not among its
        // properties. With `unless` empty nothing is filtered out; otherwise only a truthy value
        // of that property excludes an item, so one holding false still counts.
        auto r = testsupport::run_python(
            "import json, sys\n"
            "kind, prop, present, unless = sys.argv[1], sys.argv[2], sys.argv[3] == '1', sys.argv[4]\n"
            "for i in json.loads(sys.stdin.read())['items']:\n"
            "    if i['deleted'] or i['type'] != '/Type(%s)/' % kind or (i['properties'] or {}).get(unless):\n"
            "        continue\n"
            "    v = i['name'] if prop == 'name' else (i['properties'] or {}).get(prop)\n"
            "    if (v not in (None, '')) == present:\n"
            "        sub = v['uuid'] if isinstance(v, dict) else v if prop == 'trackingNumber' and v else ''\n"
            "        print(i['uuid'], sub)\n"
            "        break\n",
            {kind, prop, present ? "1" : "0", unless}, service->control("GET", "account"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        // The script prints "uuid sub" and keeps the space even when sub is empty, so no space
        // means that no item matched, and both strings come back empty.
        std::size_t const space = r.out.find(' ');
        if (space == std::string::npos) return {};
        // For "U1 U2\n" this gives U1 and U2. For "U1 \n" the second length is 3 - 2 - 1 = 0, so
        // the sub-item's uuid is empty, which the caller reads as "no sub-item".
        return {r.out.substr(0, space), r.out.substr(space + 1, r.out.find('\n') - space - 1)};
    }
    // Gives nullptr when the item cannot be loaded, so callers test the result before using it.
    // Events are pumped once after the editor is made, before the caller touches its controls.
    editframe_t* openEditor(std::string const& wire) {
        object_t o = load(uuid_t(wire));
        if (!o) return nullptr;
        editframe_t* editor = o->edit(wxDefaultPosition, nullptr);
        testsupport::pump();
        return editor;
    }
    // Serves as a bookmark: a test takes the number of lines received so far, runs a round and
    // passes the number to sentSince() to see only what came after it.
    std::size_t receivedCount() { return count_of(received(), "\n"); }

    // Types `text` with the simulated keyboard over what the control held.
    void type(wxWindow* control, std::string const& text) { keys::typeOver(control, text); }
    // Pastes `text` over the field's content with the keyboard.
    void paste(wxWindow* control, std::string const& text) { keys::paste(dynamic_cast<wxTextCtrl*>(control), text, true); }
};

template <class panel_t>
panel_t* panelOf(editframe_t* editor) {
    // Null when the editor's content is another panel type. The field lambdas dereference the
    // result at once, so the panel type they name must fit the kind of their row.
    return dynamic_cast<panel_t*>(editor->getContent());
}

// Opens the editor of each served item that can be edited and presses OK without touching a
// control. The queue is checked after each item, to name the culprit, and the service's log once
// at the end.
TEST_F(GuiUntouched, EveryDemoItemConfirmedUntouchedStoresAndSendsNothing) {
    // The later checks compare the whole queue with the empty string, so a leftover record here
    // would be blamed on the first item opened.
    ASSERT_EQ(profile->queued(), "");
    // Taken once, before the loop, so the last check covers each round run in this test, including
    // those that clear up after a failing item.
    std::size_t const before = receivedCount();
    std::size_t opened = 0;
    for (std::string const& text : served()) {
        velmora::json_t const j = parse(text);
        std::string const wire = j["uuid"].asString().native();
        // Read through the local store, not from the served JSON: the item must have arrived here
        // before its editor can be judged.
        block_t const stored(uuid_t(wire), override::local);
        ASSERT_FALSE(stored.isNull()) << text;
        // Kinds without an editor are passed over. The count after the loop keeps this from
        // skipping so much that the test proves little.
        if (!canEdit(stored.type().code)) continue;
        std::string const what = j["type"].asString().native() + " \"" + j["name"].asString().native() + "\"";
        editframe_t* editor = openEditor(wire);
        // A missing editor is noted and the loop moves on, so one broken kind does not hide the
        // results of the items after it.
        if (!editor) {
            ADD_FAILURE() << what << ": no editor";
            continue;
        }
        ++opened;
        // The editor is confirmed straight after opening. A value that changes merely by being
        // loaded into a control and read back would show up as a queued record.
        click(editor->okButton());
        EXPECT_TRUE(open<editframe_t>().empty()) << what << ": the editor stays open";
        EXPECT_EQ(profile->queued(), "") << what;
        // The next item's record stands alone.
        if (profile->queued() != "") {
            // Reached only after the expectation above has failed. The round sends the stray
            // record off; if the round itself fails, the test stops, as later results would be
            // mixed up.
            ASSERT_TRUE(round());
        }
    }
    // A floor against passing on nothing: with an empty account or a canEdit() that refuses
    // everything, the loop would find no fault.
    EXPECT_GE(opened, 60u);
    // An empty queue does not by itself show that a round is silent, so one is run and the log
    // compared with an empty list.
    ASSERT_TRUE(round());
    EXPECT_EQ(sentSince(before), std::vector<std::string>{});
}

// The names serve three ends: they are matched against the service's types, they select the rows
// of the field table, and they become the suffix of each test's name, which GoogleTest limits to
// letters, digits and underscores. GeneralList has no rows of its own, so it is tested through the
// title and flag fields alone.
char const* const cKinds[] = {"Note", "GeneralList", "Task",       "Appointment", "Reminder", "Recipe",
                             "Movie", "TVShow",      "Book",       "Wine",        "Restaurant", "Business",
                             "Product", "Person",    "Bookmark",   "File",        "Photo",    "Video"};

// One field of an editor: its control, how the user changes it, and the
// property the change sets.
enum how_t { typed, pasted, toggled, chosen, dated, flag };
// One row of the table below. Rows are filled by position, so a new member belongs at the end with
// a default, as `unless` has; placed elsewhere it would shift the strings of the existing rows
// into the wrong members.
struct field_t {
    char const* kind;  // the stand-in's type name
    std::function<wxWindow*(editframe_t*)> control;
    how_t how;
    // Also holds the text to paste and, for a dated field, the eight digits keyed into the picker,
    // such as "20240310". Toggled, chosen and flag rows leave it empty.
    std::string text;        // typed
    std::string prop;        // the item's property
    std::string companions;  // properties that may go with it, comma-separated
    // Used only when the tested item already holds the sub-item; without one, the change must set
    // the item's own property instead.
    std::string subprop;     // the sub-item's property a held sub-item sets
    // Compared after parsing as JSON, so the quotes matter: 37 demands a number and "37" in quotes
    // a string. It is left empty where the result depends on the item's earlier state, as with a
    // toggled box.
    std::string value;       // JSON the item's property is set to; "" for any
    std::string unless = {};  // items holding this property keep the field locked
};

// Every field the editors show, by type.
std::vector<field_t> editorFields() {
    // Returns a lookup to be run later in whichever editor is open. The window id is copied into
    // it, so it outlives this call; an id the editor lacks gives a null control, which the test
    // asserts against.
    auto id = [](int id) { return [id](editframe_t* e) { return e->FindWindow(id); }; };
    // Adds quotes but escapes nothing, so texts in the table must not contain quotes or
    // backslashes.
    auto str = [](std::string const& s) { return "\"" + s + "\""; };
    // The expected values also pin down the stored type, which differs between kinds: a wine's
    // price must be the number 19.99, a book's the string "9.99". Companions list what may change
    // along with the field, such as a note's "rich" when its text is typed over; they are allowed,
    // not required.
    std::vector<field_t> fields = {
        {"Recipe", id(editrecipe_t::ID_SERVINGS), typed, "12 people", "servings", "", "", str("12 people")},
        {"Recipe", id(editrecipe_t::ID_CUISINE), typed, "Basque", "cuisine", "", "", str("Basque")},
        {"Recipe", id(editrecipe_t::ID_COURSE), typed, "Brunch", "course", "", "", str("Brunch")},
        {"Recipe", id(editrecipe_t::ID_PREP_TIME), typed, "37", "prepTime", "", "", "37"},
        {"Recipe", id(editrecipe_t::ID_PREP_PERIOD), chosen, "", "prepPeriod", "", "", ""},
        {"Recipe", id(editrecipe_t::ID_COOK_TIME), typed, "41", "cookTime", "", "", "41"},
        {"Recipe", id(editrecipe_t::ID_COOK_PERIOD), chosen, "", "cookPeriod", "", "", ""},
        {"Recipe", id(editrecipe_t::ID_TOTAL_TIME), typed, "43", "totalTime", "", "", "43"},
        {"Recipe", id(editrecipe_t::ID_TOTAL_PERIOD), chosen, "", "totalPeriod", "", "", ""},
        {"Recipe", id(editrecipe_t::ID_INGREDIENTS), typed, "a pinch of salt", "ingredientsText", "", "",
         str("a pinch of salt")},
        {"Recipe", id(editrecipe_t::ID_DIRECTIONS), typed, "stir well", "preparationText", "", "",
         str("stir well")},
        {"Recipe", id(editrecipe_t::ID_MAIN_INGREDIENT), typed, "Quince", "mainIngredient", "", "",
         str("Quince")},
        {"Recipe", id(editrecipe_t::ID_ADAPTED), toggled, "", "sourceAdapted", "", "", ""},
        {"Movie", id(editmovie_t::ID_FIRST), typed, "1999", "releaseDate", "", "", str("1999")},
        {"Movie", id(editmovie_t::ID_PLOT), typed, "A new plot", "plot", "", "", str("A new plot")},
        {"Movie", id(editmovie_t::ID_RATING), typed, "PG-13", "rating", "", "", str("PG-13")},
        {"TVShow", id(edittvshow_t::ID_FIRST), typed, "Season Nine", "season", "", "", str("Season Nine")},
        {"TVShow", id(edittvshow_t::ID_PLOT), typed, "A new plot", "plot", "", "", str("A new plot")},
        {"TVShow", id(edittvshow_t::ID_RATING), typed, "TV-14", "rating", "", "", str("TV-14")},
        {"Book", id(editbook_t::ID_DESCRIPTION), typed, "A new description", "description", "", "",
         str("A new description")},
        {"Book", id(editbook_t::ID_AUTHOR), typed, "Ann Author", "author", "", "", str("Ann Author")},
        {"Book", id(editbook_t::ID_PRICE), typed, "9.99", "price", "", "", str("9.99")},
        {"Book", id(editbook_t::ID_PUBLICATION_DATE), typed, "2001", "publicationDate", "", "", str("2001")},
        {"Book", id(editbook_t::ID_FORMAT), typed, "Ebook", "format", "", "", str("Ebook")},
        {"Book", id(editbook_t::ID_COVER), chosen, "", "cover", "", "", ""},
        {"Book", id(editbook_t::ID_PAGES), typed, "123", "pages", "", "", "123"},
        {"Book", id(editbook_t::ID_LEVEL), typed, "Grown-ups", "level", "", "", str("Grown-ups")},
        {"Wine", id(editwine_t::ID_VINEYARD), typed, "Quinta Nova", "vineyard", "", "", str("Quinta Nova")},
        {"Wine", id(editwine_t::ID_LABEL), typed, "Reserva", "label", "", "", str("Reserva")},
        {"Wine", id(editwine_t::ID_VARIETAL), typed, "Syrah", "varietal", "", "", str("Syrah")},
        {"Wine", id(editwine_t::ID_VINTAGE), typed, "2015", "vintage", "", "", str("2015")},
        {"Wine", id(editwine_t::ID_PRICE), pasted, "19.99", "price", "", "", "19.99"},
        {"Wine", id(editwine_t::ID_TYPE), typed, "Rose", "wineType", "", "", str("Rose")},
        {"Wine", id(editwine_t::ID_REGION), typed, "Alentejo", "region", "", "", str("Alentejo")},
        {"Product", id(editproduct_t::ID_CATEGORY), typed, "Garden", "category", "", "", str("Garden")},
        {"Product", id(editproduct_t::ID_PRICE), typed, "ten quid", "price", "", "", str("ten quid")},
        {"Product", id(editproduct_t::ID_DESCRIPTION), typed, "A new description", "description", "", "",
         str("A new description")},
        {"Product", id(editproduct_t::ID_BRAND), typed, "Acme", "manufacturer", "", "", str("Acme")},
        {"Product", id(editproduct_t::ID_MODEL), typed, "X-1", "model", "", "", str("X-1")},
        {"Product", id(editproduct_t::ID_TRACKING), typed, "1Z999AA10123456799", "trackingNumber", "",
         "number", ""},
        {"Restaurant", id(editrestaurant_t::ID_NEIGHBORHOOD), typed, "Old Town", "neighborhood", "", "",
         str("Old Town")},
        {"Restaurant", id(editrestaurant_t::ID_PRICE), chosen, "", "price", "", "", ""},
        {"Restaurant", id(editrestaurant_t::ID_MENU_URL), typed, "https://menu.example/new", "menuUrl", "",
         "", str("https://menu.example/new"), "hasNewMenuFile"},
        {"Business", id(editbusiness_t::ID_NEIGHBORHOOD), typed, "Old Town", "neighborhood", "", "",
         str("Old Town")},
        {"Person", id(editperson_t::ID_TITLE), typed, "Engineer", "title", "", "", str("Engineer")},
        {"Person", id(editperson_t::ID_COMPANY), typed, "Contoso", "company", "", "", str("Contoso")},
        {"Reminder", [](editframe_t* e) -> wxWindow* { return panelOf<editalarm_t>(e)->messageText(); },
         typed, "wake up", "notes", "", "", str("wake up")},
        {"Reminder", [](editframe_t* e) -> wxWindow* { return panelOf<editalarm_t>(e)->onOffBox(); }, toggled,
         "", "enabled", "", "", ""},
        {"Reminder", [](editframe_t* e) -> wxWindow* { return panelOf<editalarm_t>(e)->whenPicker(); }, dated,
         "20240310", "date", "", "date", ""},
        {"Appointment", [](editframe_t* e) -> wxWindow* { return panelOf<editevent_t>(e)->locationText(); },
         typed, "Town Hall", "where", "", "", str("Town Hall")},
        {"Appointment",
         [](editframe_t* e) -> wxWindow* { return panelOf<editevent_t>(e)->descriptionText(); }, typed,
         "bring cake", "note", "hasDescription", "", str("bring cake")},
        {"Appointment", [](editframe_t* e) -> wxWindow* { return panelOf<editevent_t>(e)->allDayBox(); },
         toggled, "", "allDay", "", "", ""},
        {"Appointment", [](editframe_t* e) -> wxWindow* { return panelOf<editevent_t>(e)->fromPicker(); },
         dated, "20240310", "date", "", "date", ""},
        {"Appointment", [](editframe_t* e) -> wxWindow* { return panelOf<editevent_t>(e)->toPicker(); },
         dated, "20350310", "toDate", "", "date", ""},
        {"Task", [](editframe_t* e) -> wxWindow* { return panelOf<edittask_t>(e)->descriptionText(); }, typed,
         "call back", "description", "", "", str("call back")},
        {"Task", [](editframe_t* e) -> wxWindow* { return panelOf<edittask_t>(e)->completeBox(); }, toggled,
         "", "complete", "", "", ""},
        {"Task", [](editframe_t* e) -> wxWindow* { return panelOf<edittask_t>(e)->duePicker(); }, dated,
         "20240310", "date", "hasDueDate", "date", ""},
        {"Note", id(editnote_t::ID_TEXT), typed, "Plain words", "text", "rich", "", ""},
        {"Bookmark", id(editbookmark_t::ID_URL), typed, "https://new.example/", "url", "", "",
         str("https://new.example/")},
        {"Bookmark", id(editbookmark_t::ID_TEXT), typed, "Plain words", "text", "rich,hasDescription", "",
         ""},
        {"File", id(editfile_t::ID_DESCRIPTION), typed, "A new description", "description", "", "",
         str("A new description")},
        {"Photo", id(editphoto_t::ID_DESCRIPTION), typed, "A new description", "description", "", "",
         str("A new description")},
        {"Video", id(editvideo_t::ID_DESCRIPTION), typed, "A new description", "description", "", "",
         str("A new description")},
        {"Video", id(editvideo_t::ID_URL), typed, "https://localhost:1/files/other.mp4", "url", "", "",
         str("https://localhost:1/files/other.mp4")},
    };
    // The frame's own fields, in every type's editor.
    for (char const* kind : cKinds) {
        // holding() treats "name" specially because it lies outside the properties. The absent
        // case runs only if the account serves an item of this kind without a name.
        fields.push_back({kind, [](editframe_t* e) -> wxWindow* { return e->titleBox(); }, typed, "Renamed item",
                          "name", "", "", str("Renamed item")});
        // The button is clicked like OK is, so it needs no event built by hand as the check boxes
        // and choices do.
        fields.push_back({kind, [](editframe_t* e) -> wxWindow* { return e->flagButton(); }, flag, "", "flagged",
                          "", "", ""});
    }

    return fields;
}

// Adds the kind as a parameter to the shared fixture. Each kind becomes a test of its own with a
// fresh fixture, so its edits start from a newly set up account and a failing kind does not stop
// the others.
class GuiUntouchedFields : public GuiUntouched, public ::testing::WithParamInterface<char const*> {};

// For each field of one kind this makes up to two passes, first on an item lacking the property,
// then on one holding it. A pass finds the item, opens its editor, changes the one control,
// presses OK, has the queue checked by the script and syncs. That last round is what lets the next
// lookup see the change.
TEST_P(GuiUntouchedFields, EachFieldChangedAloneSetsOnlyItsProperty) {
    for (field_t const& f : editorFields()) {
        // The std::string makes this a comparison of text; two char pointers would be compared by
        // address.
        if (f.kind != std::string(GetParam())) continue;
        // Without an item holding the property, the absent case's item
        // holds it once synced.
        std::string edited;
        for (bool const present : {false, true}) {
            // Asks the service anew on each pass, so an item that gained the property in the
            // absent pass can be picked again in the held one.
            auto const [wire, sub] = holding(f.kind, f.prop, present, f.unless);
            if (wire.empty()) continue;  // the account has no such item
            // The item changed just before is typed another value.
            bool const again = wire == edited && (f.how == typed || f.how == pasted);
            // Typing the value the item already has would change nothing and leave no record to
            // check, so a repeated item gets one more character: "Basque" becomes "Basque9".
            std::string const text = again ? f.text + "9" : f.text;
            // Keeps the expected JSON in step with the text: "Basque" in quotes turns into
            // "Basque9" in quotes, while the bare 37 turns into 379. An empty value stays empty
            // and so still accepts anything.
            std::string const value =
                !again || f.value.empty() ? f.value : f.value[0] == '"' ? "\"" + text + "\"" : text;
            edited = wire;
            // Built before the editor opens, so when the title is the field under test, messages
            // still show the item's old name.
            std::string const what = std::string(f.kind) + " \"" +
                                     block_t(uuid_t(wire), override::local).name().native() + "\" " + f.prop +
                                     (present ? " (held)" : " (absent)");
            SCOPED_TRACE(what);
            // The script counts the records of the whole queue, so it must hold nothing but this
            // edit.
            ASSERT_EQ(profile->queued(), "");
            editframe_t* editor = openEditor(wire);
            ASSERT_TRUE(editor);
            wxWindow* control = f.control(editor);
            ASSERT_TRUE(control);
            // A locked control would ignore the change and the failure would look like a storing
            // error. Rows whose control can be locked by another property name it in `unless`, as
            // the restaurant's menu address does.
            ASSERT_TRUE(control->IsEnabled());
            switch (f.how) {
            case typed: type(control, text); break;
            case pasted: paste(control, text); break;
            case toggled: {
                auto* box = dynamic_cast<wxCheckBox*>(control);
                ASSERT_TRUE(box);
                // wxCheckBox::SetValue changes the box but sends no event, so the dialog's handler
                // would not learn of it. The event a user's click would cause is therefore built
                // and sent here, carrying the new state.
                box->SetValue(!box->GetValue());
                wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
                event.SetEventObject(box);
                event.SetInt(box->GetValue());
                box->GetEventHandler()->ProcessEvent(event);
                break;
            }
            case chosen: {
                auto* choice = dynamic_cast<wxChoice*>(control);
                ASSERT_TRUE(choice);
                int const now = choice->GetSelection();
                // Always lands on another entry, given at least two. From 1 it goes to 2, or with
                // just two entries to 2 % 2 = 0; from anywhere else, or from no selection, it goes
                // to 1. SetSelection is as silent as SetValue, hence the event below.
                choice->SetSelection(now == 1 ? 2 % static_cast<int>(choice->GetCount()) : 1);
                wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
                event.SetEventObject(choice);
                event.SetInt(choice->GetSelection());
                event.SetString(choice->GetStringSelection());
                choice->GetEventHandler()->ProcessEvent(event);
                break;
            }
            case dated: {
                auto* picker = dynamic_cast<gui::datetimepicker_t*>(control);
                ASSERT_TRUE(picker);
                // The focus event is sent by hand so the picker's focus handling runs before the
                // digits arrive, without depending on the window really having the focus.
                wxFocusEvent in(wxEVT_SET_FOCUS);
                picker->textArea()->GetEventHandler()->ProcessEvent(in);
                guitest::typeText(picker->textArea(), f.text.c_str());
                break;
            }
            case flag: click(control); break;
            }
            testsupport::pump();
            click(editor->okButton());
            EXPECT_TRUE(open<editframe_t>().empty());
            // The order must match the script's sys.argv[1:8]. When the item holds a sub-item, its
            // uuid and property are passed and no value; otherwise the value is passed and no
            // sub-property. For a task holding date D, ["set", D, "date", ...] is the required
            // command, with "hasDueDate" on the task allowed beside it.
            auto const check = testsupport::run_process({"/usr/bin/python3", "-c", cOneField, profile->file(), wire,
                                                        f.prop, f.companions, sub, sub.empty() ? "" : f.subprop,
                                                        sub.empty() ? value : ""});
            // Checked apart from the output because a script that crashes may print nothing to
            // stdout, which by itself would look like success.
            EXPECT_EQ(check.exit_code, 0) << check.err;
            EXPECT_EQ(check.out, "") << what << " changed alone:\n" << profile->queued();
            // Delivers the change to the service and must leave the queue empty for the next pass.
            ASSERT_TRUE(round());
            ASSERT_EQ(profile->queued(), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(GuiEveryType, GuiUntouchedFields, ::testing::ValuesIn(cKinds),
                         [](::testing::TestParamInfo<char const*> const& info) { return std::string(info.param); });

// Properties the item lacks stay absent: an event without an end, a product
// without a tracking number, a file and a photo without a URL.
TEST_F(GuiUntouched, WhatAnItemLacksIsNotAddedByItsEditor) {
    // Made as a person's other client would, then served back.
    auto make = [&](type::type_t code, std::string const& name, std::string const& properties) {
        // Building a block as new stores it under a fresh uuid, which is handed back so the case
        // can find the item again.
        block_t fresh(code, true);
        std::string const wire = fresh.uuid().str();
        fresh.name(velmora::u8string(name));
        velmora::json_t const props = parse(properties);
        // Only these three keys are copied, and one missing from the JSON is not assigned at all,
        // so the property stays absent instead of being stored as null. A case needing another
        // property must have it added here.
        for (auto const& key : {"date", "where", "description"})
            if (!props[key].isNull()) fresh.prop(key) = props[key];
        return wire;
    };
    // Has a start but no "toDate", which is the gap under test. The date is a complete sub-item
    // with its own uuid, nested in the property.
    std::string const event = make(type::evnt, "Open-ended meeting",
                                   R"({"date": {"uuid": "/UUID(ab700000-0000-4000-8000-0000000000e1)/",
                                                "type": "/Type(DateObject)/",
                                                "properties": {"date": "/Date(1797935400000)/"}},
                                       "where": "Room 2"})");
    std::string const file = make(type::file, "Notes.txt", R"({"description": "No upload yet"})");
    std::string const photo = make(type::foto, "Holiday.jpg", R"({"description": "Still on the camera"})");
    // Sends the three new items off, so that what is queued or sent later comes from the editors
    // alone.
    ASSERT_TRUE(round());
    ASSERT_EQ(profile->queued(), "");

    // `control` and `prop` belong together: typing into the control must set exactly that
    // property, and never the one named in `absent`.
    struct case_t {
        std::string wire;
        std::string absent;  // the property the item lacks
        std::function<wxWindow*(editframe_t*)> control;
        std::string prop;  // the one the user changes
    };
    // The product comes from the demo account, the other three items are made above. Each is
    // checked for its missing property before use.
    std::vector<case_t> const cases = {
        {event, "toDate", [](editframe_t* e) -> wxWindow* { return panelOf<editevent_t>(e)->locationText(); },
         "where"},
        {named("Product", "Cast-iron pan"), "trackingNumber",
         [](editframe_t* e) { return e->FindWindow(editproduct_t::ID_MODEL); }, "model"},
        {file, "url", [](editframe_t* e) { return e->FindWindow(editfile_t::ID_DESCRIPTION); },
         "description"},
        {photo, "url", [](editframe_t* e) { return e->FindWindow(editphoto_t::ID_DESCRIPTION); },
         "description"},
    };
    for (case_t const& c : cases) {
        block_t const stored(uuid_t(c.wire), override::local);
        ASSERT_FALSE(stored.isNull()) << c.wire;
        SCOPED_TRACE(stored.type().rawstr() + " \"" + stored.name().native() + "\"");
        // The premise of the case: if the item did hold the property, the rest would pass without
        // proving anything.
        ASSERT_TRUE(stored.prop(c.absent).isNull()) << stored.str();

        // First half: OK without a change must queue and send nothing, even though the editor
        // shows a control for the missing property.
        std::size_t const before = receivedCount();
        editframe_t* editor = openEditor(c.wire);
        ASSERT_TRUE(editor);
        click(editor->okButton());
        EXPECT_EQ(profile->queued(), "");
        ASSERT_TRUE(round());
        EXPECT_EQ(sentSince(before), std::vector<std::string>{});

        // Second half: the item is opened again and a different field changed, since a real save
        // might write the missing property along with it.
        editor = openEditor(c.wire);
        ASSERT_TRUE(editor);
        wxWindow* control = c.control(editor);
        ASSERT_TRUE(control);
        type(control, "Changed by hand");
        click(editor->okButton());
        // Taken after OK and before the round, so the comparison sees just what this round
        // delivers.
        std::size_t const sent = receivedCount();
        ASSERT_TRUE(round());
        // The list must hold this one command and no other, so an added empty "toDate" or "url"
        // fails the test. It is compared as text, which makes the spaces after the commas count:
        // ["set", "<uuid>", "model", "Changed by hand"].
        EXPECT_EQ(sentSince(sent), std::vector<std::string>{R"(["set", ")" + c.wire + R"(", ")" + c.prop +
                                                            R"(", "Changed by hand"])"});
    }
}

}  // namespace
