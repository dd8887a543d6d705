// One edit per type end to end: a real storage.sqlite synced from the
// stand-in service's generated account, the item edited through its real
// panel in the real editor frame with the toolkit's simulated keyboard,
// confirmed, uploaded by a sync round (the stand-in records the POSTed
// commands and applies them), and the item the next download brings back
// compared with the stand-in's copy by python3's json.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "simulated_keys.h"
#include "config.h"
#include "constants.h"
#include "dialogs/editalarm.h"
#include "dialogs/editbook.h"
#include "dialogs/editevent.h"
#include "dialogs/editmovie.h"
#include "dialogs/editproduct.h"
#include "dialogs/editrecipe.h"
#include "dialogs/edittask.h"
#include "dialogs/edittvshow.h"
#include "dialogs/editwine.h"
#include "gui/datetimepicker.h"
#include "standin_frames_fixture.h"
#include "keys.h"
#include "standin.h"
#include "taskmanager.h"
#include "testca.h"
#include "velmora/comms/connector.h"
#include "zuzedozav/block.h"
#include "zuzedozav/status.h"
#include "zuzedozav/service/zuzedozav.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

class GuiEditRoundTrip : public standin_frames_test {
protected:
    // The stored item in a new editor, filled.
    editframe_t* open(std::string const& wire) {
        object_t o = load(uuid_t(wire));
        EXPECT_TRUE(o);
        if (!o) return nullptr;
        editframe_t* editor = o->edit(wxDefaultPosition, nullptr);
        testsupport::pump();
        return editor;
    }
    using frames_test::open;
    // Opens the stand-in's generated item (JSON text), confirms it untouched
    // and syncs: though the item lacks most of its type's properties, nothing
    // goes up.
    void confirmUntouched(std::string const& generated) {
        std::string const wire = parse(generated)["uuid"].asString().native();
        editframe_t* editor = open(wire);
        ASSERT_TRUE(editor);
        std::size_t const sentBefore = count_of(received(), "\n");
        click(editor->okButton());
        ASSERT_TRUE(round()) << received();
        EXPECT_EQ(sentSince(sentBefore), std::vector<std::string>{});
    }
    // The keys whose values differ between two items by python3's json
    // (top-level, or "properties/" + key); empty when equal.
    std::string differences(std::string const& a, std::string const& b) {
        auto r = testsupport::run_python(
            "import json, sys\n"
            "a, b = (json.loads(l) for l in sys.stdin.read().split('\\n')[:2])\n"
            "keys = sorted(k for k in set(a) | set(b) if k != 'properties' and a.get(k) != b.get(k))\n"
            "pa, pb = a.get('properties') or {}, b.get('properties') or {}\n"
            "keys += sorted('properties/' + k for k in set(pa) | set(pb) if pa.get(k, ()) != pb.get(k, ()))\n"
            "print(' '.join(keys), end='')\n",
            {}, a + "\n" + b + "\n");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    // Types `text` into the control with the simulated keyboard, replacing
    // what it held.
    void type(wxWindow* control, std::string const& text) { keys::typeOver(control, text); }
    // Pastes `text` at the end of the field with the keyboard: one change.
    void paste(wxWindow* control, std::string const& text) {
        keys::paste(dynamic_cast<wxTextCtrl*>(control), text, false);
    }

};

template <class panel_t>
panel_t* panelOf(editframe_t* editor) {
    return dynamic_cast<panel_t*>(editor->getContent());
}

TEST_F(GuiEditRoundTrip, OneEditPerTypeGoesUpAndComesBackEqual) {
    struct case_t {
        char const* kind;  // the stand-in's type name
        std::function<wxWindow*(editframe_t*)> control;
        bool pasted;
        std::string typed;
        std::string property;
        std::string value;  // the uploaded and returned value, as JSON text
    };
    auto byId = [](int id) { return [id](editframe_t* e) { return e->FindWindow(id); }; };
    std::vector<case_t> const cases = {
        {"Recipe", byId(editrecipe_t::ID_INGREDIENTS), false, "salt & pepper", "ingredientsText",
         R"("salt & pepper")"},
        {"Movie", byId(editmovie_t::ID_RATING), false, "PG-13", "rating", R"("PG-13")"},
        {"TVShow", byId(edittvshow_t::ID_FIRST), false, "Season Two", "season", R"("Season Two")"},
        {"Book", byId(editbook_t::ID_PAGES), false, "300", "pages", "300"},
        {"Wine", byId(editwine_t::ID_PRICE), true, "19.99", "price", "19.99"},
        {"Product", byId(editproduct_t::ID_PRICE), false, "ten quid", "price", R"("ten quid")"},
        {"Reminder", [](editframe_t* e) -> wxWindow* { return panelOf<editalarm_t>(e)->messageText(); },
         false, "wake up", "notes", R"("wake up")"},
        {"Appointment", [](editframe_t* e) -> wxWindow* { return panelOf<editevent_t>(e)->locationText(); },
         false, "Town Hall", "where", R"("Town Hall")"},
        {"Task", [](editframe_t* e) -> wxWindow* { return panelOf<edittask_t>(e)->descriptionText(); }, false,
         "call back", "description", R"("call back")"},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string const generated = standinItem(c.kind);
        ASSERT_FALSE(generated.empty());
        std::string const wire = parse(generated)["uuid"].asString().native();

        confirmUntouched(generated);
        std::string const before = standinItem(c.kind, wire);

        // The edit: one command up, and the item the next download brings
        // back equal to the stand-in's copy.
        editframe_t* editor = open(wire);
        ASSERT_TRUE(editor);
        wxWindow* control = c.control(editor);
        ASSERT_TRUE(control);
        if (c.pasted)
            paste(control, c.typed);
        else
            type(control, c.typed);
        std::size_t const sentBefore = count_of(received(), "\n");
        click(editor->okButton());
        EXPECT_TRUE(open<editframe_t>().empty());
        ASSERT_TRUE(round());
        std::string const expected = R"(["set", ")" + wire + R"(", ")" + c.property + R"(", )" + c.value + "]";
        EXPECT_EQ(sentSince(sentBefore), std::vector<std::string>{expected});

        std::string const after = standinItem(c.kind, wire);
        block_t const local(uuid_t(wire), override::local);
        ASSERT_FALSE(local.isNull());
        EXPECT_EQ(differences(local.str(), after), "");
        EXPECT_EQ(differences(before, after), "modified properties/" + c.property);
        auto const value = testsupport::run_python(
            "import json, sys\nprint(json.loads(sys.argv[1])['properties'][sys.argv[2]] == json.loads(sys.argv[3]))\n",
            {after, c.property, c.value});
        EXPECT_EQ(value.out, "True\n") << after;
    }
}

// A typed date goes up as a command on the item's date sub-item, and the
// next download brings back what the stand-in made of it.
TEST_F(GuiEditRoundTrip, ATypedDateGoesUpToItsSubitem) {
    struct case_t {
        char const* kind;
        std::function<gui::datetimepicker_t*(editframe_t*)> picker;
    };
    std::vector<case_t> const cases = {
        {"Reminder", [](editframe_t* e) { return panelOf<editalarm_t>(e)->whenPicker(); }},
        {"Appointment", [](editframe_t* e) { return panelOf<editevent_t>(e)->fromPicker(); }},
        {"Task", [](editframe_t* e) { return panelOf<edittask_t>(e)->duePicker(); }},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string const generated = standinItem(c.kind);
        ASSERT_FALSE(generated.empty());
        std::string const wire = parse(generated)["uuid"].asString().native();
        confirmUntouched(generated);
        std::string const before = standinItem(c.kind, wire);
        std::string const dateId = parse(before)["properties"]["date"]["uuid"].asString().native();
        ASSERT_FALSE(dateId.empty()) << before;

        editframe_t* editor = open(wire);
        ASSERT_TRUE(editor);
        gui::datetimepicker_t* picker = c.picker(editor);
        ASSERT_TRUE(picker);
        wxFocusEvent in(wxEVT_SET_FOCUS);
        picker->textArea()->GetEventHandler()->ProcessEvent(in);
        guitest::typeText(picker->textArea(), "20240310");
        std::size_t const sentBefore = count_of(received(), "\n");
        click(editor->okButton());
        ASSERT_TRUE(round());
        std::vector<std::string> const sent = sentSince(sentBefore);
        ASSERT_FALSE(sent.empty());
        std::string lines;
        for (std::string const& command : sent) lines += command + "\n";
        // Only the sub-item's date is set (a task's due flag may go with it).
        auto const check = testsupport::run_python(
            "import json, sys\n"
            "item, sub = sys.argv[1], sys.argv[2]\n"
            "for line in sys.stdin.read().splitlines():\n"
            "    c = json.loads(line)\n"
            "    if not (c[0] == 'set' and (c[1:3] == [sub, 'date'] or c[1:3] == [item, 'hasDueDate'])):\n"
            "        print(line)\n",
            {wire, dateId}, lines);
        EXPECT_EQ(check.out, "") << lines;
        EXPECT_NE(lines.find(R"(["set", ")" + dateId + R"(", "date", "/Date()"), std::string::npos) << lines;

        std::string const after = standinItem(c.kind, wire);
        block_t const local(uuid_t(wire), override::local);
        ASSERT_FALSE(local.isNull());
        EXPECT_EQ(differences(local.str(), after), "");
        EXPECT_NE(differences(before, after).find("properties/date"), std::string::npos);
    }
}

}  // namespace
