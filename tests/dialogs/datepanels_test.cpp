// The alarm, event and task edit panels in the real editor on a real
// storage.sqlite, and the recurrence dialog they open: untouched dates come
// back exactly (nothing reaches "changequeue", read by python3), typed dates
// store what the pickers show against python3's zoneinfo, under UTC and
// under a zone with daylight-saving changes; the dialog's rule table, its
// fields and buttons; screenshots of each, every state from a process of its
// own.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ctime>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "dialogs/editalarm.h"
#include "dialogs/editevent.h"
#include "dialogs/edittask.h"
#include "dialogs/repeat.h"
#include "itemframes_fixture.h"
#include "keys.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/typedata/alarm.h"
#include "zuzedozav/typedata/dated.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;
using rule_t = zuzedozav::repeat_t;

namespace {

namespace f = repeat::frequency;

// The process's zone for one test; UTC again afterwards.
class zone_t {
public:
    // tzset() makes the C library read the new TZ; without it, local-time conversions may go on
    // using the zone loaded before. TZ belongs to the whole process, so the object must outlive
    // everything that depends on the zone.
    explicit zone_t(char const* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // Sets UTC rather than the zone found on entry. Two of these nested would leave the outer
    // scope in UTC once the inner one ends.
    ~zone_t() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};

// The expected values come from a script's standard output, read as JSON. No zone is passed as an
// argument, and the callers construct zone_t before calling this; keep that order. A failing
// script is recorded without stopping, so a parse error after it is a consequence, not the cause.
velmora::json_t model() {
    auto r = testsupport::run_process(
        {"/usr/bin/python3", (testsupport::source_dir() / "tests/dialogs/datepanels_model.py").string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return parse(r.out);
}

// Each raw string ends at its first )" pair, which is why the brackets look unbalanced: the type
// and the number go between "(" and ")". dateSub(5) gives {"type": "/Type(DateTimeObject)/",
// "properties": {"date": "/Date(5)/"}}.
std::string dateSub(long long ms, char const* type = "DateTimeObject") {
    return R"({"type": "/Type()" + std::string(type) + R"()/", "properties": {"date": "/Date()" +
           std::to_string(ms) + R"()/"}})";
}

// A rule with its kind alone, with no interval and no days.
std::string const neverRule = R"({"type": "/Type(Frequency)/", "properties": {"repeat": "Never"}})";

// Zero-padding to twelve digits fills the last UUID group, so 101 ends in 000000000101. Different
// numbers give different items; a number used twice in one test would address the same item again.
std::string idFor(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "ab490000-0000-4000-8000-%012d", n);
    return text;
}

// A character into a text field as the toolkit delivers it: the field's
// validator may refuse it; what passes is inserted.
void typeInto(wxTextCtrl* field, char const* text) {
    // Typing appends: "5" into a field holding "3" gives "35". Callers that want to replace the
    // text clear the field first.
    field->SetInsertionPointEnd();
    for (; *text; ++text) {
        // The cast keeps a character above 127 from becoming a negative key code where char is
        // signed.
        wxKeyEvent down = guitest::keyEvent(field, wxEVT_CHAR, static_cast<unsigned char>(*text));
        // A handler that consumes the event has refused the key, and the character is dropped.
        // Otherwise the text is written here, since an event made by hand does not reach the
        // native control that would insert it. "1.5" in a digits field thus leaves "15".
        if (!field->GetEventHandler()->ProcessEvent(down)) field->WriteText(wxString(*text));
    }
}

// SetValue changes the button without sending an event, so the event is sent by hand; the dialog's
// reaction to a change of option depends on it.
void choose(wxRadioButton* radio) {
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(event);
}

// The state flips before the event goes out, as with a real click, so a handler that reads the
// button sees the new value.
void toggle(wxToggleButton* button) {
    button->SetValue(!button->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// The event starts at the button and, being a command event, travels up to the dialog if the
// button does not handle it. The assertion leaves this function only: with a wrong id the caller
// goes on, and a modal dialog would stay open.
void press(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_TRUE(button);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Turns a weekday counted from Sunday as 0 into its bit in daysOfWeek, where Monday is the lowest
// bit and Sunday the highest of the seven. Index 0 gives 0x40, index 1 gives 0x01, and 0x41 is
// therefore Monday and Sunday.
unsigned char const todayBit[7] = {0x40, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20};


// Drives the recurrence dialog alone, without an editor. The dialog class is ::repeat_t and the
// rule it edits is zuzedozav::repeat_t, here rule_t; with the namespace opened above, the bare
// name would be ambiguous, so the dialog keeps its leading colons.
class GuiRepeatDialog : public frames_test {
protected:
    // Shows the dialog modally for `rule`, runs `step` inside its loop and
    // then `end` (OK by default); returns ShowModal's result and the rule.
    std::pair<int, rule_t> run(rule_t const& rule, std::function<void(::repeat_t*)> const& step,
                                 std::function<void(::repeat_t*)> const& end = {}, char const* shotName = nullptr) {
        ::repeat_t dialog(nullptr, ::repeat_t::ID_DIALOG, "Repeat Frequency", wxDefaultPosition, wxSize(400, 300),
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
        // The rule goes in before the dialog shows. It is also what get() must give back when the
        // dialog is cancelled.
        dialog.set(rule);
        // Queued now and run by the event loop inside ShowModal, which blocks until the dialog
        // ends. Capturing by reference works because this function is still waiting in ShowModal
        // when the lambda runs.
        dialog.CallAfter([&] {
            if (step) step(&dialog);
            if (shotName) shot(&dialog, shotName);
            // Comes after the picture, which therefore shows the state that `step` left. One of
            // the two branches has to close the dialog, or ShowModal does not return.
            if (end)
                end(&dialog);
            else
                press(&dialog, wxID_OK);
        });
        int const result = dialog.ShowModal();
        // Filled with values chosen to be noticed: no test expects an interval of 77 or all seven
        // days, so a field that get() failed to write would show in the comparison.
        rule_t out(f::yearly, 77, 0x7F);
        dialog.get(out);
        return {result, out};
    }
};

// The text itself rather than its number, so that "007" and "7" stay different.
std::string shown(::repeat_t* d, int id) { return d->everyField(id)->GetValue().ToStdString(); }

// Each row is opened, checked and closed with OK without an edit, so `out` shows what the dialog
// alone makes of `in`. Some rules change on the way: daily 0 becomes daily 1, weekdays loses its
// interval of 4, and the unknown kind 7 becomes never with interval and days cleared.
TEST_F(GuiRepeatDialog, SetOkGetOverEveryKind) {
    // Counted from Sunday as 0, the order in which todayBit is indexed.
    int const today = wxDateTime::Now().GetWeekDay();
    struct row_t {
        char const* what;
        rule_t in;
        // Ids of the interval fields that must be enabled; the four are all checked, so one
        // missing from this list must be disabled.
        std::vector<int> enabled;  // fields enabled
        std::string daily, weekly, monthly, yearly;
        rule_t out;
        int radio;
    };
    // The four strings are the interval fields as they first show: the chosen kind has its number
    // and the others are empty. For weekly 2 with 0x41, the weekly field reads "2" and the rest
    // "".
    std::vector<row_t> const rows = {
        {"never", {f::never, 0, 0}, {}, "", "", "", "", {f::never, 0, 0}, ::repeat_t::ID_NEVER},
        {"daily 3", {f::daily, 3, 0}, {::repeat_t::ID_DAILY_EVERY}, "3", "", "", "", {f::daily, 3, 0},
         ::repeat_t::ID_DAILY},
        {"daily 0 shows 1", {f::daily, 0, 0}, {::repeat_t::ID_DAILY_EVERY}, "1", "", "", "", {f::daily, 1, 0},
         ::repeat_t::ID_DAILY},
        {"weekdays", {f::weekdays, 4, 0}, {}, "", "", "", "", {f::weekdays, 0, 0}, ::repeat_t::ID_WEEKDAYS},
        {"weekly Mon and Sun", {f::weekly, 2, 0x41}, {::repeat_t::ID_WEEKLY_EVERY}, "", "2", "", "",
         {f::weekly, 2, 0x41}, ::repeat_t::ID_WEEKLY},
        {"weekly without days ticks today", {f::weekly, 1, 0}, {::repeat_t::ID_WEEKLY_EVERY}, "", "1", "", "",
         {f::weekly, 1, todayBit[today]}, ::repeat_t::ID_WEEKLY},
        {"monthly day of month", {f::monthlyDayOfMonth, 6, 0}, {::repeat_t::ID_MONTHLY_EVERY}, "", "", "6", "",
         {f::monthlyDayOfMonth, 6, 0}, ::repeat_t::ID_MONTHLY},
        {"monthly day of week", {f::monthlyDayOfWeek, 2, 0}, {::repeat_t::ID_MONTHLY_EVERY}, "", "", "2", "",
         {f::monthlyDayOfWeek, 2, 0}, ::repeat_t::ID_MONTHLY},
        {"yearly 99999", {f::yearly, 99999, 0}, {::repeat_t::ID_YEARLY_EVERY}, "", "", "", "99999",
         {f::yearly, 99999, 0}, ::repeat_t::ID_YEARLY},
        {"kind 7 is never", {static_cast<f::type_t>(7), 5, 0x01}, {}, "", "", "", "", {f::never, 0, 0},
         ::repeat_t::ID_NEVER},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        // The checks run while the dialog is open and before OK is pressed, so they see what set()
        // produced.
        auto [result, out] = run(row.in, [&](::repeat_t* d) {
            EXPECT_TRUE(d->mainButton(row.radio)->GetValue());
            for (int id : {::repeat_t::ID_NEVER, ::repeat_t::ID_DAILY, ::repeat_t::ID_WEEKDAYS, ::repeat_t::ID_WEEKLY,
                           ::repeat_t::ID_MONTHLY, ::repeat_t::ID_YEARLY})
                EXPECT_EQ(d->mainButton(id)->GetValue(), id == row.radio) << id;
            EXPECT_EQ(shown(d, ::repeat_t::ID_DAILY_EVERY), row.daily);
            EXPECT_EQ(shown(d, ::repeat_t::ID_WEEKLY_EVERY), row.weekly);
            EXPECT_EQ(shown(d, ::repeat_t::ID_MONTHLY_EVERY), row.monthly);
            EXPECT_EQ(shown(d, ::repeat_t::ID_YEARLY_EVERY), row.yearly);
            for (int id : {::repeat_t::ID_DAILY_EVERY, ::repeat_t::ID_WEEKLY_EVERY, ::repeat_t::ID_MONTHLY_EVERY,
                           ::repeat_t::ID_YEARLY_EVERY})
                EXPECT_EQ(d->everyField(id)->IsEnabled(),
                          std::find(row.enabled.begin(), row.enabled.end(), id) != row.enabled.end())
                    << id;
            // Monday's box stands for the row of seven: day boxes can be used under Weekly and not
            // under the other kinds.
            EXPECT_EQ(d->dayBox(1)->IsEnabled(), row.radio == ::repeat_t::ID_WEEKLY);
            // Both monthly kinds share one radio button, so the pair of toggles is what tells them
            // apart. The test looks at the rule's kind because row.radio cannot.
            if (row.in.frequency == f::monthlyDayOfWeek || row.in.frequency == f::monthlyDayOfMonth) {
                bool const week = row.in.frequency == f::monthlyDayOfWeek;
                EXPECT_EQ(d->sameDayAndWeekButton()->GetValue(), week);
                EXPECT_EQ(d->sameDayOfMonthButton()->GetValue(), !week);
            }
        });
        // The dialog ends with 1 for OK and 0 for the ways of cancelling, not with wxID_OK or
        // wxID_CANCEL.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(out.frequency, row.out.frequency);
        EXPECT_EQ(out.every, row.out.every);
        // For the row without days, today's bit is expected: on a Wednesday, index 3, that is
        // 0x04.
        EXPECT_EQ(out.daysOfWeek, row.out.daysOfWeek);
    }
    // Mon and Sun of 0x41, the other five not.
    run({f::weekly, 1, 0x41}, [](::repeat_t* d) {
        // Boxes count from Sunday while the bits count from Monday: 0x40 ticks box 0 and 0x01
        // ticks box 1.
        for (int w = 0; w < 7; ++w) EXPECT_EQ(d->dayBox(w)->GetValue(), w == 0 || w == 1) << w;
    });
}

// Three ways text gets into a field: keys, which are filtered one by one; text set whole, which is
// checked on OK; and text left behind while another option is chosen.
TEST_F(GuiRepeatDialog, FieldsTakeDigitsOnlyAndKeepTypedText) {
    struct row_t {
        char const* typed;
        std::string field;
        // The interval read back after OK. An empty field gives 0, although a rule with 0 is shown
        // as 1 when the dialog opens.
        unsigned int every;
    };
    // Refused keys leave the digits around them.
    for (row_t const& row : std::vector<row_t>{{"", "", 0},
                                               {"007", "007", 7},
                                               {"1.5", "15", 15},
                                               {"-2", "2", 2},
                                               {"+3", "3", 3},
                                               {"1e3", "13", 13},
                                               {"1,2", "12", 12},
                                               {"99999", "99999", 99999}}) {
        SCOPED_TRACE(row.typed);
        auto [result, out] = run({f::daily, 3, 0}, [&](::repeat_t* d) {
            // The field opens with "3", and typeInto would append to it.
            d->everyField(::repeat_t::ID_DAILY_EVERY)->Clear();
            // Refusal works per key and does not end the input: in "1e3" the e is dropped and the
            // 3 still arrives, so the field reads "13".
            typeInto(d->everyField(::repeat_t::ID_DAILY_EVERY), row.typed);
            EXPECT_EQ(shown(d, ::repeat_t::ID_DAILY_EVERY), row.field);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(out.frequency, f::daily);
        EXPECT_EQ(out.every, row.every);
    }

    // Pasted text that is not digits: reported, the dialog stays open.
    prompt->expect("Validation conflict", wxOK);
    // SetValue goes past the key filter, so "1.5" is first judged on OK. The OK inside the step
    // brings the box and leaves the dialog open; the one that run() presses afterwards finds "8"
    // and closes it.
    auto [pasted, kept] = run({f::daily, 3, 0}, [](::repeat_t* d) {
        d->everyField(::repeat_t::ID_DAILY_EVERY)->SetValue("1.5");
        press(d, wxID_OK);
        EXPECT_TRUE(d->IsShown());
        d->everyField(::repeat_t::ID_DAILY_EVERY)->SetValue("8");
    });
    // OK was pressed twice and reported once: the second press, with "8" in the field, raised
    // nothing.
    EXPECT_EQ(prompt->boxes.size(), 1u);
    EXPECT_EQ(pasted, 1);
    EXPECT_EQ(kept.every, 8u);

    // Text typed in one option survives a change of option and back.
    auto [result, out] = run({f::daily, 3, 0}, [](::repeat_t* d) {
        // Appended to the 3 from the rule, hence the 35 below.
        typeInto(d->everyField(::repeat_t::ID_DAILY_EVERY), "5");
        choose(d->mainButton(::repeat_t::ID_WEEKLY));
        EXPECT_EQ(shown(d, ::repeat_t::ID_DAILY_EVERY), "35");
        EXPECT_FALSE(d->everyField(::repeat_t::ID_DAILY_EVERY)->IsEnabled());
        // The weekly field was empty while Daily was chosen; choosing Weekly for the first time
        // fills in 1 and does not carry over the daily number.
        EXPECT_EQ(shown(d, ::repeat_t::ID_WEEKLY_EVERY), "1");
        d->everyField(::repeat_t::ID_WEEKLY_EVERY)->Clear();
        typeInto(d->everyField(::repeat_t::ID_WEEKLY_EVERY), "4");
        choose(d->mainButton(::repeat_t::ID_DAILY));
        EXPECT_EQ(shown(d, ::repeat_t::ID_DAILY_EVERY), "35");
        EXPECT_EQ(shown(d, ::repeat_t::ID_WEEKLY_EVERY), "4");
    });
    EXPECT_EQ(out.frequency, f::daily);
    // 35 comes from the daily field; the 4 left in the weekly one has no effect on a daily rule.
    EXPECT_EQ(out.every, 35u);

    // Never ignores the fields and boxes.
    std::tie(result, out) =
        run({f::weekly, 2, 0x7F}, [](::repeat_t* d) { choose(d->mainButton(::repeat_t::ID_NEVER)); });
    // The rule went in as every 2 weeks on all seven days; choosing Never must bring back zeros
    // and not those leftovers.
    EXPECT_EQ(out.frequency, f::never);
    EXPECT_EQ(out.every, 0u);
    EXPECT_EQ(out.daysOfWeek, 0);
}

// OK on Weekly with no day ticked says so and stays; a day ticked, OK keeps it.
TEST_F(GuiRepeatDialog, WeeklyWithoutADayIsRefusedNotStoredAsNever) {
    // The scripted answer has to be registered before the dialog runs, because the box comes up
    // inside the OK press.
    prompt->expect("Repeat", wxOK, "Choose at least one day of the week for a weekly repeat.");
    auto [result, out] = run({f::weekly, 2, 0x41}, [](::repeat_t* d) {
        // Clears the Monday and Sunday that 0x41 had ticked, so the next OK meets a weekly rule
        // with no day.
        for (int w = 0; w < 7; ++w) d->dayBox(w)->SetValue(false);
        press(d, wxID_OK);
        EXPECT_TRUE(d->IsModal()) << "the dialog stays";
        // Box 2 is Tuesday. The dialog is still running, and the OK from run() then succeeds.
        d->dayBox(2)->SetValue(true);
    });
    EXPECT_EQ(prompt->boxes.size(), 1u);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out.frequency, f::weekly);
    EXPECT_EQ(out.every, 2u);
    // Tuesday's bit, 0x02, alone: nothing of the original 0x41 comes back after the refusal.
    EXPECT_EQ(out.daysOfWeek, todayBit[2]);
}

// Starts from a daily rule so that the monthly pair shows its default, the day of the month, and
// not a state taken from the rule.
TEST_F(GuiRepeatDialog, MonthlyTogglesActAsAPair) {
    auto [result, out] = run({f::daily, 2, 0}, [](::repeat_t* d) {
        choose(d->mainButton(::repeat_t::ID_MONTHLY));
        EXPECT_FALSE(d->sameDayAndWeekButton()->GetValue());
        EXPECT_TRUE(d->sameDayOfMonthButton()->GetValue());
        // Clicking the pressed one leaves it pressed.
        toggle(d->sameDayOfMonthButton());
        // toggle() had just released this pressed button, so for it to read pressed the dialog's
        // handler must have put it back. One of the pair is down at any time, as with radio
        // buttons.
        EXPECT_FALSE(d->sameDayAndWeekButton()->GetValue());
        EXPECT_TRUE(d->sameDayOfMonthButton()->GetValue());
        toggle(d->sameDayAndWeekButton());
        EXPECT_TRUE(d->sameDayAndWeekButton()->GetValue());
        EXPECT_FALSE(d->sameDayOfMonthButton()->GetValue());
    }, {}, "repeat-monthly");
    EXPECT_EQ(out.frequency, f::monthlyDayOfWeek);
    // The monthly field's own starting value; the 2 of the daily rule stays with the daily field.
    EXPECT_EQ(out.every, 1u);
}

// The edits are real ones, a different kind and a typed 9, so a dialog that stored changes as they
// were made would fail here.
TEST_F(GuiRepeatDialog, CancelEscapeAndCloseBoxLeaveTheRule) {
    auto change = [](::repeat_t* d) {
        choose(d->mainButton(::repeat_t::ID_YEARLY));
        d->everyField(::repeat_t::ID_YEARLY_EVERY)->Clear();
        typeInto(d->everyField(::repeat_t::ID_YEARLY_EVERY), "9");
    };
    // Three ways out that must behave alike: result 0, and get() returning the rule given to
    // set().
    std::vector<std::pair<char const*, std::function<void(::repeat_t*)>>> const ends = {
        {"cancel", [](::repeat_t* d) { press(d, wxID_CANCEL); }},
        {"escape",
         [](::repeat_t* d) {
             // wxWidgets dialogs see Escape through the char hook event, so that is the event sent
             // instead of an ordinary key press.
             wxKeyEvent key = guitest::keyEvent(d, wxEVT_CHAR_HOOK, WXK_ESCAPE);
             d->GetEventHandler()->ProcessEvent(key);
         }},
        {"close box", [](::repeat_t* d) { d->Close(); }},
    };
    for (auto const& [what, end] : ends) {
        SCOPED_TRACE(what);
        // 0x11 is Monday (0x01) and Friday (0x10). Neither the yearly choice nor the 9 may show in
        // the result.
        auto [result, out] = run({f::weekly, 2, 0x11}, change, end);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(out.frequency, f::weekly);
        EXPECT_EQ(out.every, 2u);
        EXPECT_EQ(out.daysOfWeek, 0x11);
    }
}

// --- the panels in the editor

class GuiDatePanels : public frames_test {
protected:
    // Repainting and pumping come before the picture, so that pending layout and paint events are
    // handled by the time it is taken.
    void shotOf(editframe_t* editor, std::string const& name) {
        editor->Show();
        editor->Update();
        testsupport::pump();
        shot(editor, name);
    }
    // Puts an item into the database as if the server had sent it, then loads it again, so the
    // editor works on what the database returns. The server override matters: these writes must
    // not appear in the change queue, which untouched() expects to be empty at the end. Use a new
    // `n` for each item within a test.
    object_t stored(type::type_t code, int n, std::string const& props) {
        std::string const id = idFor(n);
        EXPECT_TRUE(db->addOrUpdate(block_t(item(code, id, "Item " + std::to_string(n), props), false),
                                    override::server));
        return load(uuid_t("/UUID(" + id + ")/"));
    }
    std::string alarm(long long when) {
        return R"({"date": )" + dateSub(when) + R"(, "frequency": )" + neverRule +
               R"(, "notes": "wake", "enabled": true, "flagged": false})";
    }
    // The two times are written as given, with no check of their order, so an event may end when
    // it starts.
    std::string event(long long from, long long to) {
        return R"({"date": )" + dateSub(from) + R"(, "toDate": )" + dateSub(to) + R"(, "frequency": )" +
               neverRule + R"(, "where": "Hall", "note": "n", "allDay": false, "hasDescription": true, "flagged": false})";
    }
    // A task's date has the type DateObject, where alarms and events use DateTimeObject.
    std::string task(long long due) {
        return R"({"date": )" + dateSub(due, "DateObject") +
               R"(, "hasDueDate": true, "description": "d", "complete": false, "flagged": false})";
    }
    // Gives null, with a failure recorded, when the editor holds another kind of panel. The
    // failure does not stop the test, so callers assert the pointer before using it.
    template <class panel_t>
    panel_t* panelOf(editframe_t* editor) {
        auto* p = dynamic_cast<panel_t*>(editor->getContent());
        EXPECT_TRUE(p);
        return p;
    }

    // Opens every item and confirms it without touching anything. Pickers show less than a date
    // holds, so a panel that wrote back what it shows would alter the date and queue a change. The
    // zone object comes first and lasts for the whole function.
    void untouched(char const* tz) {
        zone_t zone(tz);
        velmora::json_t const m = model();
        int n = 0;
        for (auto i = velmora::makeiter(m["untouched"]); i; ++i) {
            long long const when = std::stoll(i->asString().native());
            SCOPED_TRACE(std::string(tz) + " " + std::to_string(when));
            // Elements of a braced list are evaluated in order, so the three ++n are well defined:
            // the first round uses ids 1, 2 and 3. The event lasts 3723456 ms, that is 1 h 2 min
            // 3.456 s, so its end differs from its start in minutes, seconds and milliseconds.
            std::vector<object_t> const items = {stored(type::alrm, ++n, alarm(when)),
                                                 stored(type::evnt, ++n, event(when, when + 3723456)),
                                                 stored(type::task, ++n, task(when))};
            for (object_t const& o : items) {
                ASSERT_TRUE(o);
                editframe_t* editor = o->edit(wxDefaultPosition, nullptr);
                ASSERT_TRUE(editor);
                // Asked before OK: merely opening the editor must not count as a change.
                EXPECT_FALSE(editor->object()->checkForChanges(editor));
                click(editor->okButton());
                // OK must have closed the editor, or the next item would open beside it.
                EXPECT_TRUE(open<editframe_t>().empty());
            }
        }
        // Read once after all dates and item kinds, so a single altered date anywhere above makes
        // it fail.
        EXPECT_EQ(profile->queued(), "");
    }

    // Types `digits` into the picker's fields from the first; confirms.
    void typeDate(gui::datetimepicker_t* picker, char const* digits) {
        // The focus event is sent by hand so that typing starts at the picker's first field
        // whether or not the window really has the keyboard. The digits run year, month, day:
        // "20240310" is 10 March 2024.
        wxFocusEvent in(wxEVT_SET_FOCUS);
        picker->textArea()->GetEventHandler()->ProcessEvent(in);
        guitest::typeText(picker->textArea(), digits);
    }

    // Stores one item of each kind, types a new day into its picker and looks for the expected
    // instant in the change queue. The time of day comes from the stored value as the picker shows
    // it: whole minutes, whole seconds or, for a task, local midnight.
    void typed(char const* tz) {
        zone_t zone(tz);
        velmora::json_t const m = model();
        // The model gives the milliseconds as strings; they are too large for 32 bits, hence
        // stoll.
        auto number = [&](char const* key) { return std::stoll(m[key].asString().native()); };
        struct row_t {
            char const* what;
            object_t item;
            // A function and not a pointer, because the rows are built before any editor, and so
            // any picker, exists.
            std::function<gui::datetimepicker_t*(editframe_t*)> picker;
            long long expected;
        };
        std::vector<row_t> const rows = {
            {"alarm: whole minutes", stored(type::alrm, 101, alarm(number("alarmStored"))),
             [this](editframe_t* e) { return panelOf<editalarm_t>(e)->whenPicker(); }, number("alarmTyped")},
            {"event: whole seconds", stored(type::evnt, 102, event(number("eventStored"), number("eventStored"))),
             [this](editframe_t* e) { return panelOf<editevent_t>(e)->fromPicker(); }, number("eventTyped")},
            {"task: local midnight", stored(type::task, 103, task(number("taskStored"))),
             [this](editframe_t* e) { return panelOf<edittask_t>(e)->duePicker(); }, number("taskTyped")},
        };
        // In New York, daylight saving begins on 10 March 2024 and ends on 3 November 2024, so the
        // typed days have 23 and 25 hours. An offset taken from the wrong side of the change would
        // put the result an hour off.
        char const* const digits[] = {"20240310", "20241103", "20240310"};
        int k = 0;
        for (auto const& row : rows) {
            SCOPED_TRACE(std::string(tz) + " " + row.what);
            ASSERT_TRUE(row.item);
            editframe_t* editor = row.item->edit(wxDefaultPosition, nullptr);
            ASSERT_TRUE(editor);
            typeDate(row.picker(editor), digits[k++]);
            click(editor->okButton());
            std::string const out = profile->queued();
            // The closing bracket is part of the search, so a longer number that begins with the
            // same digits does not match. A search is used because the queued text holds more than
            // the date.
            EXPECT_NE(out.find("/Date(" + std::to_string(row.expected) + ")/"), std::string::npos)
                << row.expected << "\n" << out;
        }
    }
};

// Goes through a new alarm, then a stored one that is switched off, and last the repeat rule set
// through the dialog.
TEST_F(GuiDatePanels, AlarmPanel) {
    object_t const fresh = create(type_t(type::alrm));
    editframe_t* editor = fresh->edit(wxDefaultPosition, nullptr);
    ASSERT_TRUE(editor);
    auto* p = panelOf<editalarm_t>(editor);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->repeatText()->GetLabel(), "never");
    EXPECT_EQ(p->messageText()->GetValue(), "");
    EXPECT_TRUE(p->onOffBox()->GetValue());
    EXPECT_EQ(p->onOffBox()->GetLabel(), "On");
    // Asserted because the next line dereferences it.
    ASSERT_TRUE(p->whenPicker()->value());
    // A new alarm starts on a whole minute, so the time shown and the time held agree.
    EXPECT_EQ(p->whenPicker()->value()->GetSecond(), 0);
    // The shown minute is the baseline: Cancel asks nothing.
    EXPECT_FALSE(editor->object()->checkForChanges(editor));
    // Destroy() on a frame is carried out later by the event loop; pumping finishes it before the
    // next editor opens.
    editor->Destroy();
    testsupport::pump();

    object_t const off = stored(type::alrm, 201, R"({"date": )" + dateSub(1700000000000) +
                                                     R"(, "frequency": )" + neverRule +
                                                     R"(, "notes": "x", "enabled": false})");
    editor = off->edit(wxDefaultPosition, nullptr);
    p = panelOf<editalarm_t>(editor);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->onOffBox()->GetValue());
    EXPECT_EQ(p->onOffBox()->GetLabel(), "Off");
    // A click ticks it and relabels it.
    p->onOffBox()->SetValue(true);
    // The label changes in the handler of this event; SetValue alone would tick the box and leave
    // "Off".
    wxCommandEvent tick(wxEVT_CHECKBOX, editalarm_t::ID_ON_OFF);
    tick.SetEventObject(p->onOffBox());
    tick.SetInt(1);
    p->onOffBox()->GetEventHandler()->ProcessEvent(tick);
    EXPECT_EQ(p->onOffBox()->GetLabel(), "On");
    // The rule through the dialog: daily every 3 days.
    wxWindow* more = p->FindWindow(editalarm_t::ID_REPEAT);
    ASSERT_TRUE(more);
    // Queued before the click, because the click does not return until the dialog closes. The
    // panel creates the dialog itself, so the lambda has to find it among the top-level windows.
    p->CallAfter([] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<::repeat_t*>(w)) {
                choose(d->mainButton(::repeat_t::ID_DAILY));
                d->everyField(::repeat_t::ID_DAILY_EVERY)->Clear();
                typeInto(d->everyField(::repeat_t::ID_DAILY_EVERY), "3");
                press(d, wxID_OK);
            }
    });
    click(more);
    // Built by the rule's own display(), so this checks that the label follows the new rule, not
    // how the rule is worded.
    EXPECT_EQ(p->repeatText()->GetLabel(), gui::wx(rule_t(f::daily, 3, 0).display()));
    alarm_t::data_t record;
    p->fetch(record);
    EXPECT_EQ(record.frequency.frequency, f::daily);
    EXPECT_EQ(record.frequency.every, 3u);
    EXPECT_TRUE(record.enabled);
    // The instant is 22:13:20 UTC. A date rebuilt from the whole minutes shown would lose the 20
    // seconds and give 1699999980000.
    EXPECT_EQ(record.date.value(), 1700000000000);
}

// The rows mostly cover the description, whose flag follows the text on fetch: any character sets
// it, even a blank, and an empty field clears it. The rest checks the repeat rule and a new event.
TEST_F(GuiDatePanels, EventPanel) {
    struct row_t {
        char const* what;
        bool hasDescription;
        char const* note;
        // Empty when the panel is to be fetched as it opened.
        std::function<void(editevent_t*)> step;
        bool allDay;
        char const* fetchedNote;
        bool fetchedHas;
    };
    std::vector<row_t> const rows = {
        {"untouched", true, "n", {}, false, "n", true},
        {"hidden note shows empty", false, "secret", {}, false, "", false},
        {"typed description", false, "secret", [](editevent_t* p) { p->descriptionText()->SetValue("typed"); },
         false, "typed", true},
        {"cleared description", true, "n", [](editevent_t* p) { p->descriptionText()->Clear(); }, false, "",
         false},
        {"a blank counts", true, "n", [](editevent_t* p) { p->descriptionText()->SetValue(" "); }, false, " ",
         true},
        {"all day keeps the times", true, "n", [](editevent_t* p) { p->allDayBox()->SetValue(true); }, true, "n",
         true},
    };
    int n = 300;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        // The start has 123 ms, which a picker of whole seconds cannot show, and the end lies
        // before the start. Both must come back unchanged, so the panel may neither round the
        // times nor put them in order.
        std::string props = R"({"date": )" + dateSub(1700000000123) + R"(, "toDate": )" + dateSub(1600000000000) +
                            R"(, "frequency": )" + neverRule + R"(, "where": "Hall", "note": ")" + row.note +
                            R"(", "allDay": false, "hasDescription": )" + (row.hasDescription ? "true" : "false") +
                            "}";
        object_t const o = stored(type::evnt, ++n, props);
        editframe_t* editor = o->edit(wxDefaultPosition, nullptr);
        auto* p = panelOf<editevent_t>(editor);
        ASSERT_TRUE(p);
        // Without the flag the stored note is not shown: "secret" gives an empty field and, if
        // left alone, is fetched as an empty note.
        EXPECT_EQ(p->descriptionText()->GetValue(), row.hasDescription ? row.note : "");
        if (row.step) row.step(p);
        event_t::data_t record;
        p->fetch(record);
        EXPECT_EQ(record.allDay, row.allDay);
        EXPECT_EQ(record.note, velmora::u8string(row.fetchedNote));
        EXPECT_EQ(record.hasDescription, row.fetchedHas);
        // Untouched dates exactly, an end before the start as stored.
        EXPECT_EQ(record.date.value(), 1700000000123);
        EXPECT_EQ(record.toDate.value(), 1600000000000);
        EXPECT_EQ(record.where, velmora::u8string("Hall"));
        editor->Destroy();
        testsupport::pump();
    }
    // The rule through the dialog: weekly on Monday and Friday, every 2
    // weeks; then a Cancel that keeps it.
    object_t const ruled = stored(type::evnt, 399, event(1700000000000, 1700003600000));
    editframe_t* ruledEditor = ruled->edit(wxDefaultPosition, nullptr);
    auto* rp = panelOf<editevent_t>(ruledEditor);
    ASSERT_TRUE(rp);
    // The order matters: the OK pass sets the weekly rule, and the Cancel pass, having chosen
    // Yearly, must leave that rule in place. Hence one expected label for both.
    for (bool ok : {true, false}) {
        rp->CallAfter([ok] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<::repeat_t*>(w)) {
                    choose(d->mainButton(ok ? ::repeat_t::ID_WEEKLY : ::repeat_t::ID_YEARLY));
                    // Days 1 and 5 are Monday and Friday: 0x01 plus 0x10 is the 17 expected below.
                    for (int day = 0; day < 7; ++day) d->dayBox(day)->SetValue(day == 1 || day == 5);
                    d->everyField(::repeat_t::ID_WEEKLY_EVERY)->Clear();
                    typeInto(d->everyField(::repeat_t::ID_WEEKLY_EVERY), "2");
                    press(d, ok ? wxID_OK : wxID_CANCEL);
                }
        });
        click(rp->FindWindow(editevent_t::ID_REPEAT));
        EXPECT_EQ(rp->repeatText()->GetLabel(), gui::wx(rule_t(f::weekly, 2, 17).display()));
    }
    event_t::data_t ruledRecord;
    rp->fetch(ruledRecord);
    EXPECT_EQ(ruledRecord.frequency.frequency, f::weekly);
    EXPECT_EQ(ruledRecord.frequency.every, 2u);
    EXPECT_EQ(ruledRecord.frequency.daysOfWeek, 17);
    ruledEditor->Destroy();
    testsupport::pump();

    // Weekly on an event of a Tuesday ticks Tuesday alone, whatever today is.
    object_t const tuesday = stored(type::evnt, 398, event(1700000000000, 1700003600000));
    editframe_t* tuesdayEditor = tuesday->edit(wxDefaultPosition, nullptr);
    auto* tp = panelOf<editevent_t>(tuesdayEditor);
    ASSERT_TRUE(tp);
    // Filled while the dialog is open and compared after it has closed, when the boxes can no
    // longer be asked.
    std::vector<bool> ticked;
    tp->CallAfter([&ticked] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<::repeat_t*>(w)) {
                choose(d->mainButton(::repeat_t::ID_WEEKLY));
                // Collected from Sunday on, so the single true in third place is Tuesday. The
                // event falls on Tuesday 14 November 2023, which makes the result independent of
                // the day the test runs.
                for (int day = 0; day < 7; ++day) ticked.push_back(d->dayBox(day)->GetValue());
                press(d, wxID_CANCEL);
            }
    });
    click(tp->FindWindow(editevent_t::ID_REPEAT));
    EXPECT_EQ(ticked, std::vector<bool>({false, false, true, false, false, false, false}));
    tuesdayEditor->Destroy();
    testsupport::pump();

    object_t const fresh = create(type_t(type::evnt));
    editframe_t* editor = fresh->edit(wxDefaultPosition, nullptr);
    auto* p = panelOf<editevent_t>(editor);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->repeatText()->GetLabel(), "never");
    EXPECT_FALSE(p->allDayBox()->GetValue());
    event_t::data_t record;
    p->fetch(record);
    EXPECT_NE(record.date.value(), 0);
    // A new event starts on a whole second, the precision its picker shows.
    EXPECT_EQ(record.date.value() % 1000, 0);
    EXPECT_FALSE(record.hasDescription);
}

// Runs in New York because a task's date is a local midnight; one worked out in UTC would differ
// from the model by the zone's offset.
TEST_F(GuiDatePanels, TaskPanel) {
    zone_t zone("America/New_York");
    velmora::json_t const m = model();
    long long const stored18 = std::stoll(m["taskStored"].asString().native());
    struct row_t {
        char const* what;
        std::string props;
        std::function<void(edittask_t*)> step;
        bool has;
        long long date;
        // The three values after fetch. `has` depends on the picker holding a date and not on the
        // stored flag: a task marked as due but without a date is fetched as not due.
        bool complete;
    };
    std::vector<row_t> const rows = {
        {"kept", task(stored18), {}, true, stored18, false},
        // The record keeps what it held (a fresh one here: 0).
        {"cleared leaves the date", task(stored18),
         [](edittask_t* p) { guitest::typeKey(p->duePicker()->textArea(), WXK_DELETE); }, false, 0, false},
        {"due without a date", R"({"hasDueDate": true, "description": "", "complete": false})", {}, false, 0,
         false},
        {"complete", task(stored18), [](edittask_t* p) { p->completeBox()->SetValue(true); }, true, stored18, true},
        {"typed into a blank", R"({"hasDueDate": false, "description": "", "complete": false})",
         [](edittask_t* p) { guitest::typeText(p->duePicker()->textArea(), "20240310"); }, true,
         std::stoll(m["taskTyped"].asString().native()), false},
    };
    int n = 400;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        object_t const o = stored(type::task, ++n, row.props);
        editframe_t* editor = o->edit(wxDefaultPosition, nullptr);
        auto* p = panelOf<edittask_t>(editor);
        ASSERT_TRUE(p);
        if (row.step) row.step(p);
        // A new record for each row, so a date of 0 shows that fetch() wrote none.
        task_t::data_t record;
        p->fetch(record);
        EXPECT_EQ(record.hasDueDate, row.has);
        EXPECT_EQ(record.date.value(), row.date);
        EXPECT_EQ(record.complete, row.complete);
        editor->Destroy();
        testsupport::pump();
    }
    object_t const fresh = create(type_t(type::task));
    editframe_t* editor = fresh->edit(wxDefaultPosition, nullptr);
    auto* p = panelOf<edittask_t>(editor);
    ASSERT_TRUE(p);
    // A new task has no due date, whereas new alarms and events start with a time filled in.
    EXPECT_FALSE(p->duePicker()->value());
    EXPECT_FALSE(editor->object()->checkForChanges(editor));
}

TEST_F(GuiDatePanels, UntouchedDatesComeBackExactlyUtc) { untouched("UTC"); }
// UTC has no clock changes; a failure here but not in the UTC run points to the handling of the
// zone.
TEST_F(GuiDatePanels, UntouchedDatesComeBackExactlyNewYork) { untouched("America/New_York"); }
TEST_F(GuiDatePanels, TypedDatesStoreWhatIsShownUtc) { typed("UTC"); }
TEST_F(GuiDatePanels, TypedDatesStoreWhatIsShownNewYork) { typed("America/New_York"); }

// Pictures of the panels and the dialog, each state in a process of its own
// (ctest runs each test alone): without a window manager the toolkit draws
// a process's first window whole, while later ones may keep what the screen
// showed before them. The window pictured is the first each run shows.
class GuiDatePanelPictures : public GuiDatePanels, public ::testing::WithParamInterface<char const*> {};

TEST_P(GuiDatePanelPictures, EachState) {
    // Other tests' windows on the shared display would cover the picture:
    // taken on a screen of its own (see CMakeLists.txt).
    if (!std::getenv("BRINDLE_DIALOG_SHOTS")) GTEST_SKIP() << "pictures are taken on a screen of their own";
    std::string const state = GetParam();
    if (state == "repeat-daily") {
        ::repeat_t dialog(nullptr, ::repeat_t::ID_DIALOG, "Repeat Frequency", wxDefaultPosition, wxSize(400, 300),
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
        // Written out here because run() belongs to GuiRepeatDialog, which this fixture does not
        // derive from.
        dialog.set(rule_t(f::daily, 3, 0));
        dialog.CallAfter([&] {
            shot(&dialog, state);
            press(&dialog, wxID_OK);
        });
        EXPECT_EQ(dialog.ShowModal(), 1);
        return;
    }
    // Stays null unless one of the names below matches, so a state added to the list without a
    // branch here stops at the assertion, which prints its name.
    object_t o;
    if (state == "alarm-new") o = create(type_t(type::alrm));
    if (state == "event-new") o = create(type_t(type::evnt));
    if (state == "task-new") o = create(type_t(type::task));
    if (state == "alarm-stored")
        o = stored(type::alrm, 501, R"({"date": )" + dateSub(1700000000000) + R"(, "frequency": )" + neverRule +
                                        R"(, "notes": "Wake up", "enabled": false})");
    if (state == "event-stored") o = stored(type::evnt, 502, event(1700000000123, 1700003600000));
    if (state == "task-stored") o = stored(type::task, 503, task(1700000000000));
    ASSERT_TRUE(o) << state;
    editframe_t* editor = o->edit(wxDefaultPosition, nullptr);
    ASSERT_TRUE(editor);
    // Confirms that the editor about to be pictured is the only one open.
    EXPECT_EQ(open<editframe_t>().size(), 1u);
    shotOf(editor, state);
}

INSTANTIATE_TEST_SUITE_P(GuiShots, GuiDatePanelPictures,
                         ::testing::Values("alarm-new", "alarm-stored", "event-new", "event-stored", "task-new",
                                           "task-stored", "repeat-daily"),
                         [](::testing::TestParamInfo<char const*> const& info) {
                             std::string name = info.param;
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so "alarm-new" runs as alarm_new. The picture keeps the name with
                             // the dash.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
