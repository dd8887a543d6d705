// The calendar dialog run modally from the picker. Each run is driven from
// inside by a posted call that sends the dialog its clicks or keys and so
// ends it; nothing waits on a person.
#include "gui/calendar.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/frame.h>
#include <wx/generic/calctrlg.h>

#include "gui/datetimepicker.h"
#include "guisupport.h"
#include "keys.h"

namespace {

using gui::datetimepicker_t;
using testsupport::pump;

// A calendar window that exists but has not yet entered its modal loop is passed over, so the
// caller looks again later instead of trying to end a run that has not begun.
gui::calendar_t* _openCalendar()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<gui::calendar_t*>(w); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Runs `drive` on the modal dialog once it is open (a bounded number of
// re-posts); `drive` must end the modal run.
void _whenOpen(std::function<void(gui::calendar_t*)> drive, int tries = 500)
{
    // The call is queued, so _whenOpen has to come before the click or key that opens the dialog:
    // that event returns only after the modal run ends. `drive` and `tries` are captured by value
    // because this function has returned by then. With 500 tries the dialog is looked for at most
    // 501 times.
    wxTheApp->CallAfter([drive, tries] {
        if (auto* dialog = _openCalendar())
            drive(dialog);
        else if (tries > 0)
            _whenOpen(drive, tries - 1);
    });
}

// A point inside `day` of the shown month, found with the control's hit test.
wxPoint _dayPoint(wxGenericCalendarCtrl* control, int day)
{
    const wxSize size = control->GetClientSize();
    // Steps of 6 pixels cannot jump over a day cell that is at least 6 pixels wide and high. The
    // scan runs row by row, and the extra pixel in the result moves the point off the cell's edge.
    for (int y = 0; y < size.y; y += 6)
        for (int x = 0; x < size.x; x += 6) {
            wxDateTime date;
            if (control->HitTest(wxPoint(x, y), &date) == wxCAL_HITTEST_DAY &&
                date.GetMonth() == control->GetDate().GetMonth() && date.GetDay() == day)
                return wxPoint(x + 1, y + 1);
        }
    // The failure is not fatal and a point still comes back, so the driver goes on to the step
    // that ends the modal run.
    ADD_FAILURE() << "no point for day " << day;
    return wxPoint(0, 0);
}

void _clickDay(gui::calendar_t* dialog, int day)
{
    testsupport::sendMouse(dialog->control(), wxEVT_LEFT_DOWN, _dayPoint(dialog->control(), day));
}

void _pressButton(gui::calendar_t* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    // ASSERT_TRUE needs a function returning void, and it leaves only this helper, not the test
    // that called it.
    ASSERT_TRUE(button);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// The frame is the picker's parent and deletes it; the struct only points to both.
struct pickerwindow_t {
    explicit pickerwindow_t(long style)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "picker");
        picker = new datetimepicker_t(frame, -1, wxDefaultPosition, wxDefaultSize, style);
        frame->Show();
        pump();
    }
    // Blocks until the calendar it opens is closed, since the event is processed on the spot and
    // the dialog runs modally inside it.
    void clickCalendarButton()
    {
        wxCommandEvent click(wxEVT_BUTTON, 0);
        click.SetEventObject(picker->calendar());
        picker->calendar()->GetEventHandler()->ProcessEvent(click);
    }
    wxFrame* frame;
    datetimepicker_t* picker;
};

// An evening hour with odd minutes and seconds, so a time that was reset or moved to am would show
// in the formatted value.
const wxDateTime cStart(6, wxDateTime::May, 2020, 19, 8, 9);

class GuiCalendar : public testsupport::gui_test {};

TEST_F(GuiCalendar, DoubleClickAndOkTakeTheDayOnly)
{
    pickerwindow_t w(0);
    w.picker->value(cStart);
    _whenOpen([](gui::calendar_t* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Select Date");
        EXPECT_TRUE(dialog->GetDate().IsSameDate(cStart));
        // No button is pressed in this run: the double click alone has to end it.
        _clickDay(dialog, 20);
        testsupport::sendMouse(dialog->control(), wxEVT_LEFT_DCLICK, _dayPoint(dialog->control(), 20));
    });
    w.clickCalendarButton();
    auto v = w.picker->value();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Format("%Y-%m-%d %H:%M:%S"), "2020-05-20 19:08:09") << "time and pm stay";
    EXPECT_EQ(w.picker->amPm()->GetLabel(), "pm");

    // OK after a click, opened with the space key on the fields.
    _whenOpen([](gui::calendar_t* dialog) {
        _clickDay(dialog, 3);
        _pressButton(dialog, wxID_OK);
    });
    guitest::typeKey(w.picker->textArea(), ' ');
    v = w.picker->value();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Format("%Y-%m-%d %H:%M:%S"), "2020-05-03 19:08:09");
    EXPECT_EQ(w.picker->calendar()->GetLabel(), "Sun");
}

TEST_F(GuiCalendar, CancelEscapeAndTheCloseBoxChangeNothing)
{
    pickerwindow_t w(0);
    const std::vector<std::pair<const char*, std::function<void(gui::calendar_t*)>>> endings = {
        {"cancel", [](gui::calendar_t* d) { _pressButton(d, wxID_CANCEL); }},
        {"escape", [](gui::calendar_t* d) {
             wxKeyEvent escape = guitest::keyEvent(d->control(), wxEVT_CHAR_HOOK, WXK_ESCAPE);
             d->control()->GetEventHandler()->ProcessEvent(escape);
         }},
        {"close box", [](gui::calendar_t* d) { d->Close(); }},
    };
    for (const auto& [what, end] : endings) {
        SCOPED_TRACE(what);
        // Set again for each ending, so one round's result cannot carry over into the next.
        w.picker->value(cStart);
        bool ran = false;
        // C++17 lambdas cannot capture a structured binding, hence the copy `end = end`. `ran` may
        // go by reference because the click below returns only after the run.
        _whenOpen([&, end = end](gui::calendar_t* dialog) {
            ran = true;
            _clickDay(dialog, 25);
            end(dialog);
        });
        w.clickCalendarButton();
        // Without this, a button that opened nothing would also leave the value unchanged and
        // pass.
        EXPECT_TRUE(ran);
        EXPECT_EQ(w.picker->value()->Format("%Y-%m-%d %H:%M:%S"), "2020-05-06 19:08:09");
    }
}

TEST_F(GuiCalendar, AnEmptyPickerOpensOnToday)
{
    pickerwindow_t w(datetimepicker_t::style::date | datetimepicker_t::style::emptyAllowed);
    ASSERT_FALSE(w.picker->value());
    _whenOpen([](gui::calendar_t* dialog) {
        EXPECT_TRUE(dialog->GetDate().IsSameDate(wxDateTime::Today()));
        // No day is clicked, so OK has to turn the date the dialog opened on into the picker's
        // value.
        _pressButton(dialog, wxID_OK);
    });
    w.clickCalendarButton();
    ASSERT_TRUE(w.picker->value());
    EXPECT_TRUE(w.picker->value()->IsSameDate(wxDateTime::Today()));
}

}  // namespace
