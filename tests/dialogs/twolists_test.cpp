// The tag editor and the pick-list editor in real windows over a real
// storage.sqlite, driven with row clicks, typed filters, Enter in the New
// box and right-clicks, against a python3 model (byte order, exact
// comparison, "(more...)" under a filter, duplicates in the field). After
// every step both lists and the remembered values (read with python3's
// sqlite3) are compared. OK writes the field, Cancel keeps it, an untouched
// OK records no change.
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/textctrl.h>

#include "dialogs/editgenericlist.h"
#include "dialogs/edittags.h"
#include "dialogs_fixture.h"
#include "gui/clicklist.h"
#include "gui/quicksearch.h"
#include "keys.h"
#include "lists.h"
#include "scripted_prompt.h"

namespace dialogstest {
namespace {

using velmora::json_t;
using velmora::u8string;

const long cStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;
// Both scripts are read as text at run time: model() passes the source of this one to python3, and
// storedList() has python3 execute the first part of the other. A moved or renamed script
// therefore shows up when a test runs, not when it is built.
const char* const cModel = BRINDLE_SOURCE_DIR "/tests/dialogs/twolists_model.py";
const char* const cOracle = BRINDLE_SOURCE_DIR "/tests/core/localdb_oracle.py";

// Reads the list row by row as it is shown, so a filter and the row order both count. A row
// without a value of its own becomes "(more...)", the text that the model's lists are compared
// with.
std::vector<std::string> rows(const gui::clicklist_t* list)
{
    std::vector<std::string> shown;
    for (int row = 0; row < int(list->GetItemCount()); ++row) {
        auto text = list->getVisible(row);
        shown.push_back(text ? text->string() : "(more...)");
    }
    return shown;
}

// Goes the opposite way to texts() below. Both keep order and duplicates, so a comparison after
// the trip through python3 also catches a wrong order or a lost copy.
json_t strings(const std::vector<std::string>& texts)
{
    json_t out(velmora::json::EmptyArray);
    for (const std::string& t : texts)
        out.push_back(json_t(t));
    return out;
}

std::vector<std::string> texts(const json_t& array)
{
    std::vector<std::string> out;
    for (const json_t& e : array)
        out.push_back(e.asString().string());
    return out;
}

// Types `text` into a list as a person does: the first character on the
// list opens its search box (replacing the filter), the rest go into the
// box; an empty text is Escape, which clears the search.
void typeFilter(gui::clicklist_t* list, const std::string& text)
{
    if (text.empty()) {
        guitest::typeKey(list, WXK_ESCAPE);
        return;
    }
    // A new filter starts in a closed box (as after the focus went
    // elsewhere): typed into an open one, the characters would add to it.
    if (list->quickSearch()->isActive())
        list->quickSearch()->deactivate();
    const wxString typed = wxString::FromUTF8(text);
    // The event is built for 'x' and then overwritten with the wanted character. A character below
    // 128 is its own key code; \xc3\xa9 is U+00E9, 233, so its key code is WXK_NONE and the
    // receiver has to take it from the Unicode field.
    auto key = [](wxWindow* to, wxEventType type, wxUniChar c) {
        wxKeyEvent event = guitest::keyEvent(to, type, 'x');
        event.m_uniChar = c.GetValue();
        event.m_keyCode = c.GetValue() < 128 ? int(c.GetValue()) : int(WXK_NONE);
        return to->GetEventHandler()->ProcessEvent(event);
    };
    // Follows the toolkit's order for a real key: the character event comes only when nothing
    // handled the key-down. Sending both regardless could enter the first character twice.
    if (!key(list, wxEVT_KEY_DOWN, typed[0]))
        key(list, wxEVT_CHAR, typed[0]);
    // The box takes the keys itself (it has no child text control).
    wxWindow* box = list->quickSearch();
    for (std::size_t i = 1; i < typed.size(); ++i)
        key(box, wxEVT_CHAR, typed[i]);
}

// Types into the New box and presses Enter there.
void typeNew(wxTextCtrl* box, const std::string& text)
{
    box->SetFocus();
    // ChangeValue sets the text without sending a text event, so the dialog hears about the new
    // value through the Enter event below. That event is processed before typeNew returns.
    box->ChangeValue(wxString::FromUTF8(text));
    wxCommandEvent enter(wxEVT_TEXT_ENTER, box->GetId());
    enter.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(enter);
}

// The pick-list editor whose pop-up menu is answered by choosing its one
// item, as a person would (the toolkit's menu runs its own loop).
class menudriven_t : public editgenericlist_t {
public:
    using editgenericlist_t::editgenericlist_t;
    // The label of the first item of each menu shown, in order. The pick-list test compares the
    // count with the number of questions it expected.
    std::vector<wxString> menus;

protected:
    // Takes the place of popping the menu up: the first item's command goes straight to the
    // dialog's own handler, so whatever it starts, such as the confirming question, runs before
    // this returns. The menu must have at least one item.
    void _showMenu(wxMenu& menu) override
    {
        menus.push_back(menu.FindItemByPosition(0)->GetItemLabel());
        wxCommandEvent choose(wxEVT_MENU, menu.FindItemByPosition(0)->GetId());
        GetEventHandler()->ProcessEvent(choose);
    }
};

// Near-twins that a loose comparison would merge: they differ in case, in a leading or trailing
// space, in an inner space, or in the case of an accented letter. "10" and "9" tell byte order,
// where "10" comes first, from numeric order.
const std::vector<std::string> cPool = {
    "Work", "work", "Zoo", "zoo", "apple", "\xc3\x84pfel", "drama", "Drama", " drama", "drama ", "a b", "ab",
    "caf\xc3\xa9", "CAF\xc3\x89", "x", "Order", "border", "10", "9"};
// Upper-case filters such as "OR" and "B" exercise matching across case, "q" occurs in no value of
// the pool, and the empty one makes typeFilter send Escape.
const std::vector<std::string> cFilters = {"a", "OR", "dr", "z", "x", "q", "", "\xc3\xa9", "B"};

// One step, in a form that both the dialog's script and the model can follow. `text` serves "type"
// and "filter", `answer` serves "remove", and `row` serves "click" and "remove"; the other fields
// are ignored for a given step.
struct op_t {
    std::string op, list, text, answer;
    int row = 0;
};

// The same seed gives the same steps, because std::mt19937 has a fixed sequence and each draw
// happens in a fixed order. To repeat a failure, put the traced seed in place of the random one.
// Adding or reordering a draw changes the steps that a seed stands for.
std::vector<op_t> randomSteps(std::mt19937& rng, bool removes, int count)
{
    std::vector<op_t> steps;
    auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
    for (int i = 0; i < count; ++i) {
        op_t s;
        // Of nine kinds, three click, two type, two filter and two remove. Without removal only
        // kinds 0 to 6 are drawn, so the last branch is not reached; the tag test, whose script
        // has no "remove", depends on that.
        const int kind = int(rng() % (removes ? 9 : 7));
        s.list = rng() % 2 ? "current" : "other";
        // Rows run from 0 to 6 whatever the list holds at that moment. The scripts skip a row past
        // the end, and the model has to treat such a step as doing nothing too.
        s.row = int(rng() % 7);
        if (kind < 3) {
            s.op = "click";
        } else if (kind < 5) {
            s.op = "type";
            // One typed text in eight is empty, to cover Enter in an empty New box.
            s.text = rng() % 8 == 0 ? std::string() : pick(cPool);
        } else if (kind < 7) {
            s.op = "filter";
            s.text = pick(cFilters);
        } else {
            s.op = "remove";
            s.answer = rng() % 3 ? "ok" : "cancel";
        }
        steps.push_back(s);
    }
    return steps;
}

class GuiTwoLists : public dialogstest::profile_test {
protected:
    // Stores one item with these tags; returns its identifier.
    zuzedozav::uuid_t storeItem(int n, const std::vector<std::string>& tags)
    {
        // The number fills the last twelve digits: 1 gives 00000000-0000-4000-8000-000000000001.
        // That is 36 characters and the terminator, within the 40 here. Two items of one test need
        // different numbers to be separate items.
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
        json_t item = parse("{\"uuid\":\"/UUID(" + std::string(id) +
                            ")/\",\"type\":\"/Type(Note)/\",\"name\":\"n\",\"created\":\"/Date(1000)/\","
                            "\"modified\":\"/Date(2000)/\",\"deleted\":false,\"properties\":{}}");
        // The tags are set as JSON values rather than pasted into the text above, so no tag needs
        // escaping.
        item["properties"]["tags"] = strings(tags);
        EXPECT_TRUE(db->addOrUpdate(zuzedozav::block_t(item), zuzedozav::override::server));
        return zuzedozav::uuid_t(id);
    }
    // The stored values of a pick-list, read with python3; none when
    // nothing is stored under the name.
    boost::optional<std::vector<std::string>> storedList(const std::string& name)
    {
        // A separate process with its own connection sees only what has been committed, so a value
        // found here has really reached the database. The oracle's source is cut at its last
        // "main(sys.argv[1])"; if that call were spelled differently, nothing would be cut and the
        // oracle's own run would start as well.
        const auto r = testsupport::run_python(
            "import json, sqlite3, sys\n"
            "# The binary form's decoder of the local database's oracle, without its run.\n"
            "oracle = {}\n"
            "exec(open(sys.argv[3]).read().rsplit('main(sys.argv[1])', 1)[0], oracle)\n"
            "row = sqlite3.connect(sys.argv[1]).execute('SELECT value FROM binarysettings WHERE name=?',"
            " (sys.argv[2],)).fetchone()\n"
            "print(json.dumps(None if row is None else oracle['decode'](row[0])))\n",
            {storage().string(), name, cOracle});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        const json_t v = parse(r.out);
        // A missing row prints null, which is not an array and gives none. A list stored with no
        // values gives an empty vector instead, so callers can tell the two apart.
        if (!v.isArray())
            return boost::none;
        return texts(v);
    }
    // Counts every row of the queue, whatever put it there. Callers take the count before and
    // after an action and compare the difference, so rows left by the setup don't matter.
    long changeRows()
    {
        const auto r = testsupport::run_python(
            "import sqlite3, sys\n"
            "print(sqlite3.connect(sys.argv[1]).execute('SELECT count(*) FROM changequeue').fetchone()[0])\n",
            {storage().string()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return std::stol(r.out);
    }
    // Runs the whole case in one go and returns one entry for each step, holding the lists as they
    // should be after it. The case file is overwritten by the next call, which is fine because
    // python3 has finished with it by then.
    json_t model(const json_t& input)
    {
        const std::filesystem::path file = dir.path() / "case.json";
        std::ostringstream text;
        text << input;
        testsupport::write_file(file, text.str());
        const auto r = testsupport::run_python(testsupport::read_file(cModel), {file.string()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return parse(r.out);
    }
    static json_t describe(const std::vector<op_t>& steps)
    {
        json_t out(velmora::json::EmptyArray);
        for (const op_t& s : steps) {
            json_t step(velmora::json::EmptyObject);
            step["op"] = json_t(s.op);
            step["list"] = json_t(s.list);
            step["text"] = json_t(s.text);
            step["answer"] = json_t(s.answer);
            step["row"] = json_t(static_cast<long long>(s.row));
            out.push_back(step);
        }
        return out;
    }
};

// Plays forty random steps on the editor and compares both lists with the model after each one,
// then checks what OK hands to the item. The model's answers are worked out before the window
// opens.
TEST_F(GuiTwoLists, TagEditorFollowsTheModelAndWritesTheCurrentTags)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const std::vector<std::string> field = {"work", "Zoo", "work", "\xc3\x84pfel"};
    const zuzedozav::uuid_t item = storeItem(1, field);
    storeItem(2, {"apple", "Work", "drama", "x"});
    storeItem(3, {"a b", "Order", "zoo"});

    const std::vector<op_t> steps = randomSteps(rng, false, 40);
    json_t input(velmora::json::EmptyObject);
    input["kind"] = json_t(std::string("tags"));
    input["field"] = strings(field);
    std::vector<std::string> known;
    for (const u8string& t : db->getTags())
        known.push_back(t.string());
    input["known"] = strings(known);
    input["steps"] = describe(steps);
    const json_t expected = model(input);
    // The script indexes `expected` by step number, so a model that returned fewer entries must
    // stop the test here.
    ASSERT_EQ(expected.size(), steps.size());

    zuzedozav::block_t block(item, zuzedozav::override::local);
    edittags_t dialog(nullptr, edittags_t::ID_DIALOG, "Edit Tags", wxDefaultPosition, wxSize(400, 300),
                      cStyle);
    dialog.fill(block);
    // Byte order puts 'Z' (0x5A) before 'w' (0x77) before the accented letter (0xC3), and the
    // field's second "work" is folded into one row. Other holds the remaining known tags; "Work"
    // and "zoo" stay there because "work" and "Zoo" are different tags.
    EXPECT_EQ(rows(dialog.currentList()), (std::vector<std::string>{"Zoo", "work", "\xc3\x84pfel"}));
    EXPECT_EQ(rows(dialog.otherList()),
              (std::vector<std::string>{"Order", "Work", "a b", "apple", "drama", "x", "zoo"}));

    std::vector<modalscript_t::step_t> script;
    // One callback more than there are steps: callback i first checks the result of step i - 1 and
    // then performs step i, and the last one only checks and presses OK. Forty steps make
    // forty-one callbacks.
    for (std::size_t i = 0; i <= steps.size(); ++i) {
        script.push_back([&, i] {
            if (i > 0) {
                SCOPED_TRACE("after step " + std::to_string(i - 1) + " " + steps[i - 1].op + " " +
                             steps[i - 1].list + " " + steps[i - 1].text + " " + std::to_string(steps[i - 1].row));
                EXPECT_EQ(rows(dialog.currentList()), texts(expected[i - 1]["current"]));
                EXPECT_EQ(rows(dialog.otherList()), texts(expected[i - 1]["other"]));
            }
            if (i == steps.size()) {
                shot(&dialog, "tag-editor");
                press(&dialog, wxID_OK);
                return;
            }
            const op_t& s = steps[i];
            gui::clicklist_t* list = s.list == "current" ? dialog.currentList() : dialog.otherList();
            // The count includes a "(more...)" row, so a random click can land on that one too,
            // and the model has to know what it does.
            if (s.op == "click" && s.row < int(list->GetItemCount()))
                clickRow(list, s.row);
            else if (s.op == "type")
                typeNew(dialog.newBox(), s.text);
            else if (s.op == "filter")
                typeFilter(list, s.text);
        });
    }
    modalscript_t run(&dialog, script);
    // As the tests here use it, run() gives 1 for a dialog ended with OK and 0 for one ended with
    // Cancel.
    ASSERT_EQ(run.run(), 1);

    // OK writes every Current tag, those a filter hides included.
    const std::vector<std::string> chosen = [&] {
        std::vector<std::string> all;
        for (const u8string& t : dialog.currentList()->get())
            all.push_back(t.string());
        return all;
    }();
    block.startTracking();
    dialog.fetch(block);
    // Compared as sets, because the editor shows each tag once while the field holds "work" twice.
    // With the same set the block must keep its stored order and its duplicate; otherwise it gets
    // the tags in Current's order, each once.
    const std::set<std::string> before(field.begin(), field.end());
    if (std::set<std::string>(chosen.begin(), chosen.end()) == before)
        EXPECT_EQ(texts(block.tags()), field) << "the same tags: left as stored";
    else
        EXPECT_EQ(texts(block.tags()), chosen);
}

// Each case opens the editor on the same stored item, so their order matters: the one case that
// changes the item comes last, and the cases before it expect the original tags.
TEST_F(GuiTwoLists, TagEditorCancelKeepsAndAnUntouchedOkRecordsNoChange)
{
    const zuzedozav::uuid_t item = storeItem(1, {"work", "Zoo", "work"});
    storeItem(2, {"later"});
    struct case_t {
        const char* name;
        std::function<void(edittags_t&)> edit;
        int end;
        long records;
    };
    const std::vector<case_t> cases = {
        {"untouched OK", [](edittags_t&) {}, wxID_OK, 0},
        {"moved there and back, OK", [](edittags_t& d) { clickRow(d.currentList(), 0); }, wxID_OK, 0},
        {"edited, Cancel", [](edittags_t& d) { typeNew(d.newBox(), "new"); }, wxID_CANCEL, 0},
        {"edited, OK", [](edittags_t& d) { typeNew(d.newBox(), " new "); }, wxID_OK, 1},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = changeRows();
        {
            // The block and the dialog live in this inner scope, so both are gone before the
            // change rows are counted and the item is read again.
            zuzedozav::block_t block(item, zuzedozav::override::local);
            edittags_t dialog(nullptr, edittags_t::ID_DIALOG, "Edit Tags", wxDefaultPosition,
                              wxSize(400, 300), cStyle);
            dialog.fill(block);
            std::vector<modalscript_t::step_t> script = {[&] { c.edit(dialog); }};
            // Row 0 of Current is "Zoo", which the first click moves to Other; this second click
            // brings it back. It is a step of its own so that the row is looked up after the first
            // move. The case is picked by its name, so renaming it means changing this line too.
            if (std::string(c.name) == "moved there and back, OK")
                script.push_back([&] { clickRow(dialog.otherList(), dialog.otherList()->findVisible(u8string("Zoo"))); });
            script.push_back([&] { press(&dialog, c.end); });
            modalscript_t run(&dialog, script);
            // Plays the caller's part: the item is tracked and fetched into only after OK. Cancel
            // leaves the block untouched.
            if (run.run() != 0) {
                block.startTracking();
                dialog.fetch(block);
            }
        }
        EXPECT_EQ(changeRows() - before, c.records);
        const zuzedozav::block_t stored(item, zuzedozav::override::local);
        // The typed spaces are part of the tag, and a space (0x20) sorts " new " first. Because
        // the set of tags changed, the list is written anew and the doubled "work" shrinks to one.
        if (c.records)
            EXPECT_EQ(texts(stored.tags()), (std::vector<std::string>{" new ", "Zoo", "work"}));
        else
            EXPECT_EQ(texts(stored.tags()), (std::vector<std::string>{"work", "Zoo", "work"}));
    }
}

// Besides both lists, this checks the remembered values in the database after each step, while the
// dialog is still open, so a version that waited for OK to store them would fail.
TEST_F(GuiTwoLists, PickListEditorFollowsTheModelAndStoresRememberedValuesAtOnce)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const genericlist_t& list = lists::genres();
    // Stored before: the editor offers these, not the built-in defaults.
    const std::vector<std::string> remembered = {"Drama", "drama", "Order", "zoo", "caf\xc3\xa9", "x"};
    db->setList(list.name(), std::set<u8string>(remembered.begin(), remembered.end()));
    const std::vector<std::string> field = {"Drama", "Drama", "work", " drama"};

    const std::vector<op_t> steps = randomSteps(rng, true, 40);
    json_t input(velmora::json::EmptyObject);
    input["kind"] = json_t(std::string("list"));
    input["field"] = strings(field);
    input["known"] = strings(remembered);
    input["steps"] = describe(steps);
    const json_t expected = model(input);
    ASSERT_EQ(expected.size(), steps.size());

    std::vector<json_t> values;
    for (const std::string& v : field)
        values.push_back(json_t(v));
    menudriven_t dialog(nullptr, editgenericlist_t::ID_DIALOG, "Edit List", wxDefaultPosition,
                        wxSize(400, 300), cStyle);
    dialog.fill(values, list);
    // Unlike the tag editor, Current keeps both copies of "Drama". Other holds the remembered
    // values that are not in the field, so "Drama" is missing there while "drama", another value,
    // is listed.
    EXPECT_EQ(rows(dialog.currentList()), (std::vector<std::string>{" drama", "Drama", "Drama", "work"}));
    EXPECT_EQ(rows(dialog.otherList()), (std::vector<std::string>{"Order", "caf\xc3\xa9", "drama", "x", "zoo"}));

    testsupport::scripted_prompt_t prompt;
    std::vector<std::string> asked;
    std::vector<modalscript_t::step_t> script;
    for (std::size_t i = 0; i <= steps.size(); ++i) {
        script.push_back([&, i] {
            if (i > 0) {
                const op_t& was = steps[i - 1];
                SCOPED_TRACE("after step " + std::to_string(i - 1) + " " + was.op + " " + was.list + " " + was.text +
                             " " + std::to_string(was.row) + " " + was.answer);
                EXPECT_EQ(rows(dialog.currentList()), texts(expected[i - 1]["current"]));
                EXPECT_EQ(rows(dialog.otherList()), texts(expected[i - 1]["other"]));
                const auto stored = storedList(list.name());
                ASSERT_TRUE(stored);
                EXPECT_EQ(*stored, texts(expected[i - 1]["remembered"]));
            }
            if (i == steps.size()) {
                shot(&dialog, "pick-list-editor");
                press(&dialog, wxID_OK);
                return;
            }
            const op_t& s = steps[i];
            gui::clicklist_t* target = s.list == "current" ? dialog.currentList() : dialog.otherList();
            if (s.op == "click" && s.row < int(target->GetItemCount())) {
                clickRow(target, s.row);
            } else if (s.op == "type") {
                typeNew(dialog.newBox(), s.text);
            } else if (s.op == "filter") {
                typeFilter(target, s.text);
            } else if (s.op == "remove" && s.row < int(target->GetItemCount())) {
                // A "(more...)" row has no value to remove. It is still right-clicked, but no
                // question is expected for it.
                const auto value = target->getVisible(s.row);
                if (value) {
                    // The answer must be queued before the click, since the click brings up the
                    // menu, and choosing its item leads to the question.
                    prompt.expect("Confirm", s.answer == "ok" ? wxOK : wxCANCEL);
                    asked.push_back(value->string());
                }
                clickRow(target, s.row, wxEVT_RIGHT_UP);
            }
        });
    }
    modalscript_t run(&dialog, script);
    ASSERT_EQ(run.run(), 1);

    // Each question named the value pointed at on its first line, then the
    // explanation, with OK and Cancel.
    ASSERT_EQ(prompt.boxes.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(prompt.boxes[i].text.BeforeFirst('\n').utf8_string(), asked[i]);
        EXPECT_TRUE(prompt.boxes[i].text.Contains("It will not remove it from other items"));
        EXPECT_EQ(prompt.boxes[i].buttons, wxOK | wxCANCEL);
        EXPECT_EQ(prompt.boxes[i].icon, wxICON_QUESTION);
    }
    // One menu for each question also means that a right-click on "(more...)" opened no menu.
    EXPECT_EQ(dialog.menus.size(), asked.size());
    std::vector<std::string> fetched;
    for (const json_t& v : dialog.fetch())
        fetched.push_back(v.asString().string());
    // Every Current value, hidden ones included: the field's own values in
    // the field's order, as often as Current still holds them, then the
    // values put in, in Current's order.
    std::multiset<std::string> left;
    for (const u8string& v : dialog.currentList()->get())
        left.insert(v.string());
    std::vector<std::string> expectedBack;
    // Uses up one copy for each value it hands back, so duplicates come out as often as Current
    // holds them. If Current ended as Drama, Order, work, the field's pass would give Drama and
    // work, finding no second Drama and no " drama", and the second pass would add Order: Drama,
    // work, Order.
    auto take = [&](const std::string& v) {
        if (const auto found = left.find(v); found != left.end()) {
            left.erase(found);
            expectedBack.push_back(v);
        }
    };
    for (const std::string& v : field)
        take(v);
    for (const u8string& v : dialog.currentList()->get())
        take(v.string());
    EXPECT_EQ(fetched, expectedBack);
}

TEST_F(GuiTwoLists, PickListDefaultsAreStoredByTheFirstTypedValueAndCancelKeepsTheField)
{
    const genericlist_t& list = lists::genres();
    // The test needs a profile where this list was never stored; getList then supplies the
    // built-in defaults.
    ASSERT_FALSE(storedList(list.name()));
    std::set<u8string> defaults = db->getList(list);
    ASSERT_FALSE(defaults.empty());
    const std::vector<json_t> field = {json_t(std::string("Zydeco"))};
    editgenericlist_t dialog(nullptr, editgenericlist_t::ID_DIALOG, "Edit List", wxDefaultPosition,
                             wxSize(400, 300), cStyle);
    dialog.fill(field, list);
    // The sizes agree only while "Zydeco" is not itself a default, since a value in the field is
    // left out of Other.
    EXPECT_EQ(int(dialog.otherList()->get().size()), int(defaults.size()));
    // Delete in a list asks about that list's selected row (the first
    // here); Cancel keeps it.
    testsupport::scripted_prompt_t prompt;
    prompt.expect("Confirm", wxCANCEL);
    const std::string first = dialog.otherList()->getVisible(0)->string();
    // The second step checks that Enter emptied the New box. The third presses Enter in the empty
    // box, which must store nothing: an empty value would show up in the comparison of stored
    // values below.
    modalscript_t run(&dialog, {[&] { typeNew(dialog.newBox(), "drama"); },
                                [&] { EXPECT_TRUE(dialog.newBox()->GetValue().empty()); },
                                [&] { typeNew(dialog.newBox(), ""); },
                                [&] { guitest::typeKey(dialog.otherList(), WXK_DELETE); },
                                [&] { press(&dialog, wxID_CANCEL); }});
    EXPECT_EQ(run.run(), 0);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].text.BeforeFirst('\n').utf8_string(), first);
    EXPECT_GE(dialog.otherList()->findAnywhere(u8string(first)), 0);
    // The first typed value stores the whole list, the defaults with "drama" added, not "drama"
    // alone. Otherwise the defaults would be lost once a stored list takes their place.
    defaults.insert(u8string("drama"));
    const auto stored = storedList(list.name());
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::set<std::string>(stored->begin(), stored->end()),
              [&] {
                  std::set<std::string> s;
                  for (const u8string& d : defaults)
                      s.insert(d.string());
                  return s;
              }());
    // Cancel: the caller does not fetch, the field is as it was. The value
    // typed stays remembered and shows in Other next time.
    editgenericlist_t again(nullptr, editgenericlist_t::ID_DIALOG, "Edit List", wxDefaultPosition,
                            wxSize(400, 300), cStyle);
    again.fill(field, list);
    EXPECT_GE(again.otherList()->findAnywhere(u8string("drama")), 0);
    EXPECT_EQ(rows(again.currentList()), (std::vector<std::string>{"Zydeco"}));
}

// The lists show the field's values in the byte order of their texts, as
// the remembered values are; OK hands the field back in its own order (a
// cast in billing order stays so, an untouched OK changes nothing), less
// the values taken out and followed by those put in.
TEST_F(GuiTwoLists, PickListEditorHandsTheFieldBackInItsOwnOrder)
{
    const std::vector<std::string> billing = {"Zoe Star", "Adam Lead", "mia support", "Bob Cameo", "Adam Lead"};
    std::vector<json_t> values;
    for (const std::string& v : billing)
        values.push_back(json_t(v));
    using step_t = std::function<void(editgenericlist_t&)>;
    // A click on the row that shows `text`, scrolled into view a step before.
    auto click = [](gui::clicklist_t* (editgenericlist_t::*list)() const, const char* text) {
        // The steps take the dialog as an argument because each case opens a new one, and the
        // member pointer lets the same helper serve Current and Other. The row is looked up again
        // in each step, as earlier moves shift the rows.
        return std::vector<step_t>{
            [=](editgenericlist_t& d) { (d.*list)()->ScrollToRow((d.*list)()->findVisible(u8string(text))); },
            [=](editgenericlist_t& d) { clickRow((d.*list)(), (d.*list)()->findVisible(u8string(text))); }};
    };
    auto joined = [](std::initializer_list<std::vector<step_t>> parts) {
        std::vector<step_t> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // "Cy New" would sort after "Bob Cameo" in Current, yet it comes back last because it is not
    // one of the field's own values. In the third case one copy of "Adam Lead" leaves and returns,
    // so Current holds two again and both regain their old places.
    struct {
        const char* what;
        std::vector<step_t> steps;
        std::vector<std::string> back;
    } const cases[] = {
        {"untouched", {}, billing},
        {"one out, one in",
         joined({click(&editgenericlist_t::currentList, "mia support"),
                 {[](editgenericlist_t& d) { typeNew(d.newBox(), "Cy New"); }}}),
         {"Zoe Star", "Adam Lead", "Bob Cameo", "Adam Lead", "Cy New"}},
        {"one of two copies out, then in again",
         joined({click(&editgenericlist_t::currentList, "Adam Lead"), click(&editgenericlist_t::otherList, "Adam Lead")}),
         billing},
    };
    // The cases share one profile, so "Cy New" may still be remembered when the third one runs.
    // That does no harm: rows are found by their text, and only Current is compared as a whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editgenericlist_t dialog(nullptr, editgenericlist_t::ID_DIALOG, "Edit List", wxDefaultPosition,
                                 wxSize(400, 300), cStyle);
        dialog.fill(values, lists::actors());
        EXPECT_EQ(rows(dialog.currentList()),
                  (std::vector<std::string>{"Adam Lead", "Adam Lead", "Bob Cameo", "Zoe Star", "mia support"}));
        std::vector<modalscript_t::step_t> script;
        for (const step_t& step : c.steps)
            script.push_back([&, step] { step(dialog); });
        script.push_back([&] { press(&dialog, wxID_OK); });
        modalscript_t run(&dialog, script);
        ASSERT_EQ(run.run(), 1);
        std::vector<std::string> fetched;
        for (const json_t& v : dialog.fetch())
            fetched.push_back(v.asString().string());
        EXPECT_EQ(fetched, c.back);
    }
}

}  // namespace
}  // namespace dialogstest
