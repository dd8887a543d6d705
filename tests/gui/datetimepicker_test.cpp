// The date-time picker in a real window, driven by keys sent with
// ProcessEvent to its field strip: one table of rows (start value, style,
// keys, resulting value and shown fields), run under UTC and again under a
// zone west of UTC with daylight-saving changes.
#include "gui/datetimepicker.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "guisupport.h"
#include "keys.h"

namespace {

using gui::datetimepicker_t;
using testsupport::pump;
using style = datetimepicker_t::style;

// Reads a table's date text into a local time. A date alone gets midnight: "2020-05-06" fills
// three numbers and leaves the time at 0. Empty text gives no value.
boost::optional<wxDateTime> _parse(const std::string& text)
{
    int y, mo, d, h = 0, mi = 0, s = 0;
    // The result of sscanf is the number of fields filled; below three there is no whole date, and
    // y, mo or d could be unset.
    if (text.empty() || std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) < 3)
        return boost::none;
    // wxDateTime counts months from 0, so May, typed as 5, is passed as 4.
    return wxDateTime(wxDateTime::wxDateTime_t(d), wxDateTime::Month(mo - 1), y, wxDateTime::wxDateTime_t(h),
                      wxDateTime::wxDateTime_t(mi), wxDateTime::wxDateTime_t(s), 0);
}

// The way back from _parse, with the time always written out, so that values compare as plain
// text. No value becomes "none", the word the table uses.
std::string _show(const boost::optional<wxDateTime>& v)
{
    if (!v)
        return "none";
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", v->GetYear(), v->GetMonth() + 1, v->GetDay(),
                  v->GetHour(), v->GetMinute(), v->GetSecond());
    return text;
}

// A shown frame with one picker in it. There is no destructor: the toolkit owns the frame, the
// picker goes with it as its child, and leaving the scope does not close the window. Code that
// wants it gone calls Destroy on the frame.
struct pickerwindow_t {
    explicit pickerwindow_t(long st)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "picker");
        picker = new datetimepicker_t(frame, 5105, wxDefaultPosition, wxSize(100, 15), st);
        frame->Show();
        // The button labels are first set at the first paint, so the paint is brought about here,
        // before a test reads them.
        frame->Update();
        pump();
    }
    // Hands the strip a focus event directly, so the tests do not depend on which window the
    // display gives the focus. The handlers have run when this returns.
    void focus(bool in)
    {
        wxFocusEvent event(in ? wxEVT_SET_FOCUS : wxEVT_KILL_FOCUS);
        picker->textArea()->GetEventHandler()->ProcessEvent(event);
    }
    std::string text() const { return picker->textArea()->shownText().ToStdString(); }
    // The picker has no calendar button when it shows only a time, and no am/pm button in 24-hour
    // mode; such a null pointer reads as "(none)".
    std::string label(wxButton* b) const { return b ? b->GetLabel().ToStdString() : "(none)"; }

    wxFrame* frame;
    datetimepicker_t* picker;
};

// Short names keep the key lists of the table readable.
const int R = WXK_RIGHT, L = WXK_LEFT, U = WXK_UP, D = WXK_DOWN, DEL = WXK_DELETE;

// One case of the key table. The keys are typed in order into a new picker holding the start
// value, and value and shown are compared after the last one.
struct row_t {
    const char* what;
    long style;
    const char* start;  // "" for an empty value
    // Plain characters and WXK codes can be mixed, since both go through typeKey as an int.
    std::vector<int> keys;
    const char* value;  // "none" for empty
    const char* shown;  // the strip with the focus
    // Left at nullptr, a label is not compared, so a row names only the labels it is about.
    const char* calendarLabel = nullptr;  // checked when given
    const char* amPmLabel = nullptr;
};

// No flag at all means date and time with a 12-hour clock; the flags narrow that or change it.
const long cDate = style::date, cBoth = 0, cEmptyDate = style::date | style::emptyAllowed;
const long c24 = style::hours24, cNoSec = style::noSeconds;

// A short year ended by a separator counts from 2000, so 1, 2, dash gives 2012, while a fourth
// digit moves on by itself. Stepping a field wraps without touching the next one: December up is
// January of the same year. A day that no longer fits becomes 1 on the way up and the last valid
// day on the way down, so 29 February 2024 goes to 2025-02-01 or 2023-02-28. An empty year steps
// from 1999, to 2000 or 1998. A value of "none" can still show partly filled fields.
const std::vector<row_t> rows = {
    // Digit entry, field by field.
    {"short year then dash", cDate, "2020-05-06", {'1', '2', '-', '0', '7'}, "2012-07-06 00:00:00", "2012-07-06"},
    {"four digits move on", cDate, "2020-05-06", {'2', '0', '2', '1', '1', '1'}, "2021-11-06 00:00:00", "2021-11-06"},
    {"year below 1800", cDate, "2020-05-06", {'1', '7', '0', '0'}, "1800-05-06 00:00:00", "1800-05-06"},
    {"dash before typing stays", cDate, "2020-05-06", {'-', '3'}, "2003-05-06 00:00:00", "2003-05-06"},
    {"dot moves on untyped", cDate, "2020-05-06", {'.', '0', '9'}, "2020-09-06 00:00:00", "2020-09-06"},
    {"month 13 is 12", cDate, "2020-05-06", {R, '1', '3'}, "2020-12-06 00:00:00", "2020-12-06"},
    {"day 45 is 31", cDate, "2020-05-06", {R, R, '4', '5'}, "2020-05-31 00:00:00", "2020-05-31"},
    {"day 31 in April", cDate, "2020-04-06", {R, R, '3', '1'}, "2020-04-30 00:00:00", "2020-04-30"},
    {"short month brings the day down", cDate, "2021-03-31", {R, '0', '2'}, "2021-02-28 00:00:00", "2021-02-28"},
    {"leap February", cDate, "2020-03-31", {R, '2'}, "2020-02-29 00:00:00", "2020-02-29"},
    // Month 0 on the way to 02 is no month: the day comes down to 28 at once.
    {"leap February typed 0 2", cDate, "2020-03-31", {R, '0', '2'}, "2020-02-28 00:00:00", "2020-02-28"},
    {"right then left", cDate, "2020-05-06", {R, R, L, '0', '1'}, "2020-01-06 00:00:00", "2020-01-06"},
    // Up and Down.
    {"month up at 12", cDate, "2020-12-15", {R, U}, "2020-01-15 00:00:00", "2020-01-15"},
    {"month down at 1", cDate, "2020-01-15", {R, D}, "2020-12-15 00:00:00", "2020-12-15"},
    {"day up at 30 April", cDate, "2021-04-30", {R, R, U}, "2021-04-01 00:00:00", "2021-04-01"},
    {"day down at 1 April", cDate, "2021-04-01", {R, R, D}, "2021-04-30 00:00:00", "2021-04-30"},
    {"month up from 31 January", cDate, "2021-01-31", {R, U}, "2021-02-01 00:00:00", "2021-02-01"},
    {"month down from 31 March, leap", cDate, "2024-03-31", {R, D}, "2024-02-29 00:00:00", "2024-02-29"},
    {"month down from 31 March", cDate, "2023-03-31", {R, D}, "2023-02-28 00:00:00", "2023-02-28"},
    {"year up from 29 February", cDate, "2024-02-29", {U}, "2025-02-01 00:00:00", "2025-02-01"},
    {"year down from 29 February", cDate, "2024-02-29", {D}, "2023-02-28 00:00:00", "2023-02-28"},
    {"year wraps up", cDate, "9999-01-01", {U}, "1800-01-01 00:00:00", "1800-01-01"},
    {"year wraps down", cDate, "1800-01-01", {D}, "9999-01-01 00:00:00", "9999-01-01"},
    {"weekday label follows", cDate, "2026-12-15", {R, R, U}, "2026-12-16 00:00:00", "2026-12-16", "Wed"},
    // The empty value.
    {"empty shows placeholders", cEmptyDate, "", {}, "none", "0000-00-00", "---"},
    {"up on an empty year", cEmptyDate, "", {U}, "none", "2000-00-01", "---"},
    {"down on an empty year", cEmptyDate, "", {D}, "none", "1998-00-00"},
    {"up on an empty month", cEmptyDate, "", {R, U}, "none", "0000-12-01"},
    {"typed into empty", cEmptyDate, "", {'1', '2', '-', '3', '4'}, "none", "2012-12-00"},
    {"typed a whole date", cEmptyDate, "", {'2', '0', '2', '6', '1', '2', '1', '5'}, "2026-12-15 00:00:00", "2026-12-15", "Tue"},
    {"delete clears", cEmptyDate, "2020-05-06", {R, DEL}, "none", "0000-00-00", "---"},
    {"backspace clears, digit starts afresh", cEmptyDate, "2020-05-06", {R, WXK_BACK, '7'}, "none", "2007-00-00"},
    {"delete passed on when never empty", cDate, "2020-05-06", {DEL}, "2020-05-06 00:00:00", "2020-05-06"},
    {"delete clears every field", style::emptyAllowed, "2020-05-06 17:00:00", {DEL}, "none", "0000-00-00 00:00:00", "---", "---"},
    // 12-hour mode.
    {"half past midnight", cBoth, "2020-01-01 00:30:00", {}, "2020-01-01 00:30:00", "2020-01-01 12:30:00", nullptr, "am"},
    {"quarter past noon", cBoth, "2020-01-01 12:15:00", {}, "2020-01-01 12:15:00", "2020-01-01 12:15:00", nullptr, "pm"},
    {"last second", cBoth, "2020-01-01 23:59:59", {}, "2020-01-01 23:59:59", "2020-01-01 11:59:59", nullptr, "pm"},
    {"hour 00 is 1", cBoth, "2020-01-01 05:00:00", {R, R, R, '0', '0'}, "2020-01-01 01:00:00", "2020-01-01 01:00:00"},
    {"hour 12 am", cBoth, "2020-01-01 05:00:00", {R, R, R, '1', '2'}, "2020-01-01 00:00:00", "2020-01-01 12:00:00", nullptr, "am"},
    {"p key", cBoth, "2020-01-01 05:00:00", {'p'}, "2020-01-01 17:00:00", "2020-01-01 05:00:00", nullptr, "pm"},
    {"a key", cBoth, "2020-01-01 17:00:00", {'A'}, "2020-01-01 05:00:00", "2020-01-01 05:00:00", nullptr, "am"},
    {"hour up wraps at 12", cBoth, "2020-01-01 11:00:00", {R, R, R, U, U}, "2020-01-01 01:00:00", "2020-01-01 01:00:00"},
    {"minute down wraps", cBoth, "2020-01-01 11:00:00", {R, R, R, R, D}, "2020-01-01 11:59:00", "2020-01-01 11:59:00"},
    {"colon after typed hour", cBoth, "2020-01-01 11:00:00", {R, R, R, '3', ':', '7'}, "2020-01-01 03:07:00", "2020-01-01 03:07:00"},
    {"no seconds", cNoSec, "2020-01-01 10:20:30", {}, "2020-01-01 10:20:00", "2020-01-01 10:20"},
    {"right past the last field stays", cNoSec, "2020-01-01 10:20:30", {R, R, R, R, R, R, '4', '5'}, "2020-01-01 10:45:00", "2020-01-01 10:45"},
    // 24-hour mode.
    {"24-hour", c24, "2020-01-01 13:05:00", {}, "2020-01-01 13:05:00", "2020-01-01 13:05:00", nullptr, "(none)"},
    {"24-hour a passed on", c24, "2020-01-01 13:05:00", {'a', 'p'}, "2020-01-01 13:05:00", "2020-01-01 13:05:00"},
    {"24-hour typed", c24, "2020-01-01 13:05:00", {R, R, R, '2', '9'}, "2020-01-01 23:05:00", "2020-01-01 23:05:00"},
    {"24-hour down at 0", c24, "2020-01-01 00:05:00", {R, R, R, D}, "2020-01-01 23:05:00", "2020-01-01 23:05:00"},
    // Written values out of range.
    {"year 1650 shows 1800", cDate, "1650-06-01", {}, "1800-06-01 00:00:00", "1800-06-01"},
    {"year 12000 shows 9999", cDate, "12000-06-01", {}, "9999-06-01 00:00:00", "9999-06-01"},
    {"29 February 12000", style::emptyAllowed, "12000-02-29 15:00:00", {}, "none", "0000-00-00 00:00:00", "---", "---"},
};

// Runs each row in a window of its own, so no field, focus or half-typed digit carries over to the
// next. It uses only non-fatal checks, so one failing row does not hide the others and the caller
// goes on to its own last steps.
void _runTable()
{
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        pickerwindow_t w(row.style);
        w.picker->value(_parse(row.start));
        // The focus comes before the keys and stays until the text is read, because without it an
        // empty value shows as "no date" and not as its fields.
        w.focus(true);
        for (int key : row.keys)
            guitest::typeKey(w.picker->textArea(), key);
        // Lets events still queued by the keys be handled before the result is read.
        pump();
        EXPECT_EQ(_show(w.picker->value()), row.value);
        EXPECT_EQ(w.text(), row.shown);
        if (row.calendarLabel) {
            EXPECT_EQ(w.label(w.picker->calendar()), row.calendarLabel);
        }
        if (row.amPmLabel) {
            EXPECT_EQ(w.label(w.picker->amPm()), row.amPmLabel);
        }
        // A frame is not deleted inside Destroy but later from the event loop, so the pump is what
        // really removes it before the next row.
        w.frame->Destroy();
        pump();
    }
}

// Adds nothing to the shared GUI fixture and only gives these tests their suite name.
class GuiDateTimePicker : public testsupport::gui_test {};

TEST_F(GuiDateTimePicker, KeyTable) { _runTable(); }

// The zone belongs to the whole process, so it is set back to UTC at the end for the tests that
// follow. The checks in between are non-fatal, which lets a failing run reach that step too.
TEST_F(GuiDateTimePicker, KeyTableWestOfUtcWithDaylightSaving)
{
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    // A day that begins at local midnight must not show the day before.
    const wxDateTime summer(1, wxDateTime::Jul, 2024, 0, 0, 0);
    EXPECT_EQ(summer.GetDay(), 1);
    // Midnight in New York in July is 04:00 UTC, a remainder of 14400 seconds. Under UTC it would
    // be 0, and the second run of the table would prove nothing new.
    EXPECT_NE(summer.GetTicks() % 86400, 0) << "the zone took effect";
    _runTable();
    {
        pickerwindow_t w(cBoth);
        w.picker->value(_parse("2024-03-10 12:00:00"));  // the spring change
        // On this day 02:00 jumps to 03:00, so noon is only 11 hours after midnight. Adding 12
        // hours to the start of the day would show 13:00.
        EXPECT_EQ(_show(w.picker->value()), "2024-03-10 12:00:00");
        w.picker->value(_parse("2024-11-03 00:00:00"));
        // Midnight here still has the summer offset, though most of the day has the winter one;
        // using the wrong offset would move the value by an hour.
        EXPECT_EQ(_show(w.picker->value()), "2024-11-03 00:00:00");
    }
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

// An empty picker reads "no date" only while it lacks the focus. The second half covers the time
// before the first paint, when a value can already be written.
TEST_F(GuiDateTimePicker, NoDateWithoutFocusAndLabelsFromTheFirstPaint)
{
    pickerwindow_t w(cEmptyDate);
    EXPECT_EQ(w.text(), "no date");
    EXPECT_EQ(w.label(w.picker->calendar()), "---");
    EXPECT_EQ(_show(w.picker->value()), "none");
    w.focus(true);
    EXPECT_EQ(w.text(), "0000-00-00");
    w.focus(false);
    EXPECT_EQ(w.text(), "no date");

    // Before the first paint a written value changes the fields, not the labels.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "unpainted");
    // This frame is not shown yet, so nothing has painted the picker, unlike the one in
    // pickerwindow_t.
    auto* unpainted = new datetimepicker_t(frame, -1, wxDefaultPosition, wxDefaultSize, cBoth);
    // The label from construction is kept to show that writing a value leaves it alone.
    const wxString widest = unpainted->calendar()->GetLabel();
    unpainted->value(_parse("2026-12-15 15:00:00"));
    EXPECT_EQ(unpainted->calendar()->GetLabel(), widest);
    EXPECT_TRUE(unpainted->textArea()->notInitialized());
    frame->Show();
    frame->Update();
    // The paint comes from the display in its own time, so the test waits up to five seconds for
    // it. Without it the label checks below would have no meaning, hence the fatal check.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !unpainted->textArea()->notInitialized(); }, std::chrono::seconds(5)));
    // The value written before the paint was kept: 15 December 2026 is a Tuesday, and 15:00 is pm.
    EXPECT_EQ(unpainted->calendar()->GetLabel(), "Tue");
    EXPECT_EQ(unpainted->amPm()->GetLabel(), "pm");
}

// A field may be out of range while it is being typed, as month 0 is on the way to 02. The picker
// then has no value, and losing the focus raises the month to 1, which makes the date whole again.
TEST_F(GuiDateTimePicker, LosingTheFocusBringsFieldsIntoRange)
{
    pickerwindow_t w(cDate);
    w.picker->value(_parse("2020-05-06"));
    w.focus(true);
    guitest::typeKey(w.picker->textArea(), R);
    guitest::typeKey(w.picker->textArea(), '0');  // month 0, still being typed
    EXPECT_EQ(_show(w.picker->value()), "none");
    EXPECT_EQ(w.label(w.picker->calendar()), "---");
    w.focus(false);
    EXPECT_EQ(_show(w.picker->value()), "2020-01-06 00:00:00");
    w.focus(true);
    // The month is field 2 and the year field 0, as the click test shows too.
    EXPECT_EQ(w.picker->textArea()->currentField(), 2) << "the current field is kept";
}

// The n key replaces only the time and the t key only the date, in either half leaving the other
// part of the value as it was.
TEST_F(GuiDateTimePicker, NowAndTodayKeys)
{
    pickerwindow_t w(cBoth);
    w.picker->value(_parse("2001-02-03 04:05:06"));
    w.focus(true);
    guitest::typeKey(w.picker->textArea(), 'n');
    // Read after the key was handled, so the clock may have moved on a little; the comparison
    // below allows two seconds for that.
    const wxDateTime now = wxDateTime::Now();
    auto v = w.picker->value();
    // Reading an empty optional is not allowed, so the test must stop here if the key left no
    // value.
    ASSERT_TRUE(v);
    EXPECT_EQ(v->GetYear(), 2001) << "the date stays";
    // The current time is put on the old date, so that the difference is one of time of day alone
    // and not of years.
    EXPECT_LE(std::abs((wxDateTime(3, wxDateTime::Feb, 2001, now.GetHour(), now.GetMinute(), now.GetSecond()) - *v).GetSeconds().ToLong()), 2);
    EXPECT_EQ(w.label(w.picker->amPm()), now.GetHour() >= 12 ? "pm" : "am");

    w.picker->value(_parse("2001-02-03 04:05:06"));
    guitest::typeKey(w.picker->textArea(), 'T');
    v = w.picker->value();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->IsSameDate(wxDateTime::Today()));
    EXPECT_EQ(v->GetHour(), 4) << "the time stays";
}

// Sends mouse presses at places worked out from the strip's own font, so the test does not depend
// on one font size. The sums take the text to begin 7 pixels from the left edge.
TEST_F(GuiDateTimePicker, ClicksPickFields)
{
    pickerwindow_t w(cBoth);
    w.picker->value(_parse("2020-05-06 07:08:09"));
    w.focus(true);
    auto* area = w.picker->textArea();
    const int four = area->GetTextExtent("0000").x, dash = area->GetTextExtent("-").x;
    // If four digits take 32 pixels and a dash 5, this is x = 41, inside the first dash.
    testsupport::sendMouse(area, wxEVT_LEFT_DOWN, wxPoint(7 + four + dash / 2, 5));
    EXPECT_EQ(area->currentField(), 0) << "a separator selects the field before it";
    // With the same widths this is x = 45, one pixel past the dash and so in the month.
    testsupport::sendMouse(area, wxEVT_LEFT_DOWN, wxPoint(7 + four + dash + 1, 5));
    EXPECT_EQ(area->currentField(), 2);
    // Field 2 is current from the click before, so a press that wrongly chose another field would
    // show.
    testsupport::sendMouse(area, wxEVT_LEFT_DOWN, wxPoint(area->GetClientSize().x - 2, 5));
    EXPECT_EQ(area->currentField(), 2) << "right of the last field changes nothing";
}

// Keys typed on either button act on the fields: the calendar button serves the first field and
// the am/pm button the last. The steps build on each other, each starting from the value the one
// before left.
TEST_F(GuiDateTimePicker, ButtonsHandKeysToTheFields)
{
    // Delete clears the fields only where an empty value is allowed, and the last part of the test
    // needs that.
    pickerwindow_t w(style::emptyAllowed);
    w.picker->value(_parse("2020-05-06 07:08:09"));
    // A digit typed on the calendar button starts the first field.
    guitest::typeKey(w.picker->calendar(), '5');
    pump();
    // A single 5 counts as the year 2005 at once, with the rest of the value kept.
    EXPECT_EQ(_show(w.picker->value()), "2005-05-06 07:08:09");
    // Up on the calendar button steps the first field; Down on am/pm the last.
    guitest::typeKey(w.picker->calendar(), U);
    pump();
    guitest::typeKey(w.picker->amPm(), D);
    pump();
    // Up made the year 2006 and Down took the seconds from 09 to 08.
    EXPECT_EQ(_show(w.picker->value()), "2006-05-06 07:08:08");
    // p on the am/pm button; Delete there clears everything.
    guitest::typeKey(w.picker->amPm(), 'p');
    pump();
    // Only the half of the day changes: 07 becomes 19.
    EXPECT_EQ(_show(w.picker->value()), "2006-05-06 19:08:08");
    guitest::typeKey(w.picker->amPm(), DEL);
    pump();
    EXPECT_EQ(_show(w.picker->value()), "none");
    EXPECT_EQ(w.label(w.picker->amPm()), "---");
    // Clicking the am/pm button with no state gives am.
    wxCommandEvent click(wxEVT_BUTTON, 1);
    // An event built by hand has no source, so the button is named as the one that sent it, as in
    // a real click.
    click.SetEventObject(w.picker->amPm());
    w.picker->amPm()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(w.label(w.picker->amPm()), "am");
    // A second click on the same event switches from am to pm.
    w.picker->amPm()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(w.label(w.picker->amPm()), "pm");
}

// Without date fields the picker still gives a whole date-time: the date written to it is dropped
// and today's takes its place.
TEST_F(GuiDateTimePicker, TimeOnlyGivesTodayWithTheTimeEntered)
{
    pickerwindow_t w(style::time | style::hours24);
    // There is no calendar button in this style, so callers must expect a null pointer.
    EXPECT_FALSE(w.picker->calendar());
    w.picker->value(_parse("2001-02-03 04:05:06"));
    const auto v = w.picker->value();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->IsSameDate(wxDateTime::Today()));
    // The date and the space after it take 11 characters, so what is left is the time.
    EXPECT_EQ(_show(v).substr(11), "04:05:06");
    EXPECT_TRUE(w.picker->textArea()->isValidDate());
    // The strip lacks the focus here, yet shows the time, because the value is not empty.
    EXPECT_EQ(w.text(), "04:05:06");
}

}  // namespace
