/*
 * Edits a date, a time or both through numeric fields that share one state: the field vector and
 * an optional pm flag. writeValueFields splits a value into the fields; readValueFields joins them
 * again, with hour and pm in 24-hour form, and value() yields nothing if a field is empty or the
 * date does not exist. Keys and clicks act on the strip's current field, after which the weekday
 * label and the day are brought into line. A number may be too small while it is typed and is put
 * into range when the field is left. The buttons hand some of their keys to the strip.
 */
#include "gui/datetimepicker.h"

#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "gui/calendar.h"
#include "gui/daterules.h"

namespace gui {

namespace {

using detail::isValidGregorianDate;

// The labels, looked up once; the invalid mark is never translated.
const wxString& cInvalidString()
{
    static const wxString text("---");
    return text;
}
const wxString& cNoDateString()
{
    // The translation in force at the first call stays for the whole run, so the language has to
    // be set before that.
    static const wxString text(_("no date"));
    return text;
}
const wxString& cAmPm(int index)
{
    static const wxString labels[3] = {_("am"), _("pm"), cInvalidString()};
    return labels[index];
}
const wxString& cWeekdays(int index)
{
    static const wxString labels[8] = {_("Sun"), _("Mon"), _("Tue"), _("Wed"), _("Thu"), _("Fri"), _("Sat"), cInvalidString()};
    return labels[index];
}

constexpr int cCalendarButtonId = 0;
constexpr int cAmPmButtonId = 1;
// Fields are drawn this far in from the text area's left edge.
constexpr int cStripLeft = 7;

// The first of the widest labels, measured in `window`'s font.
wxString _widest(wxWindow* window, const wxString& (*label)(int), int count)
{
    wxString best = label(0);
    int width = window->GetTextExtent(best).x;
    for (int i = 1; i < count; ++i)
        if (const int w = window->GetTextExtent(label(i)).x; w > width)
            best = label(i), width = w;
    return best;
}

int _digits(int type) { return type == datetimepicker_t::field::year ? 4 : 2; }

// Takes the month as 1 to 12 and shifts it, because wxDateTime counts January as 0.
wxDateTime _local(int year, int month, int day, int hour, int minute, int second)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second), 0);
}

}  // namespace

int datetimepicker_t::field_t::v() const
{
    // Stored 12 reads 2012 and 999 reads 2999, while 1000 stands for itself. Without the test for
    // -1 an empty year would read 1999.
    if (type == field::year && value <= 999 && value != -1)
        return value + 2000;
    return value;
}

// ---------------------------------------------------------------- picker

wxBEGIN_EVENT_TABLE(datetimepicker_t, wxPanel)
    EVT_BUTTON(cCalendarButtonId, datetimepicker_t::onCalendarButton)
    EVT_BUTTON(cAmPmButtonId, datetimepicker_t::onAmPmButton)
wxEND_EVENT_TABLE()

datetimepicker_t::datetimepicker_t(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long st)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    const bool neither = (st & (style::date | style::time)) == 0;
    showDate = (st & style::date) || neither;
    showTime = (st & style::time) || neither;
    hideSeconds = (st & style::noSeconds) != 0;
    use24Hours = (st & style::hours24) != 0;
    allowEmpty = (st & style::emptyAllowed) != 0;
    pm = false;

    // Measured in the text area's own font.
    auto* measure = new textarea_t(this, wxDefaultSize);
    const wxSize four = measure->GetTextExtent("0000");
    const int two = measure->GetTextExtent("00").x;
    const int dash = measure->GetTextExtent("-").x;
    const int colon = measure->GetTextExtent(":").x;
    const int zero = measure->GetTextExtent("0").x;
    // With characters 8 pixels wide, the year covers 0 to 32, the dash 32 to 40 and the month 40
    // to 56. onLeftClick relies on onPaint drawing at these places.
    int position = 0;
    auto add = [&](field::type_t type, int width, int min, int max) {
        fields.emplace_back(type, position, width, min, max, 0);
        position += width;
    };
    if (showDate) {
        add(field::year, four.x, 1800, 9999);
        add(field::dateSeparator, dash, 0, 0);
        add(field::month, two, 1, 12);
        add(field::dateSeparator, dash, 0, 0);
        add(field::day, two, 1, 31);
    }
    if (showDate && showTime)
        add(field::gap, zero + zero / 2, 0, 0);
    if (showTime) {
        add(field::hour, two, use24Hours ? 0 : 1, use24Hours ? 23 : 12);
        add(field::timeSeparator, colon, 0, 0);
        add(field::minute, two, 0, 59);
        if (!hideSeconds) {
            add(field::timeSeparator, colon, 0, 0);
            add(field::second, two, 0, 59);
        }
    }

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    if (showDate) {
        calendarButton = new button_t(this, cCalendarButtonId, _widest(this, cWeekdays, 8), wxDefaultPosition,
                                      wxDefaultSize, wxBU_EXACTFIT);
        sizer->Add(calendarButton, 0, wxFIXED_MINSIZE | wxALIGN_CENTER_VERTICAL, 0);
    }
    // Has to exist before value() is called below, since writeValueFields asks it whether the
    // first paint is still to come.
    textarea = new textarea_t(this, wxSize(position + 2 * cStripLeft, four.y + 8));
    sizer->Add(textarea, 0, wxFIXED_MINSIZE | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    measure->Destroy();
    if (showTime && !use24Hours) {
        amPmButton = new button_t(this, cAmPmButtonId, _widest(this, cAmPm, 3), wxDefaultPosition, wxDefaultSize,
                                  wxBU_EXACTFIT);
        sizer->Add(amPmButton, 0, wxFIXED_MINSIZE | wxALIGN_CENTER_VERTICAL, 0);
    }
    SetSizerAndFit(sizer);
    if (calendarButton)
        calendarButton->setCalendar(textarea);
    if (amPmButton)
        amPmButton->setAmPm(textarea);
    value(boost::none);
    Refresh();
}

datetimepicker_t::~datetimepicker_t() = default;

wxSize datetimepicker_t::DoGetBestSize() const
{
    return GetSizer() ? GetSizer()->GetMinSize() : wxPanel::DoGetBestSize();
}

// Sets only the outputs whose field is in the strip and leaves the others alone, so callers start
// them at 0: a part that is not shown then counts as 0, not as empty.
void datetimepicker_t::readValueFields(bool isPm, int& year, int& month, int& day, int& hour, int& minute,
                                       int& second) const
{
    for (const field_t& f : fields) {
        const int v = f.v();
        switch (f.type) {
        case field::year: year = v; break;
        case field::month: month = v; break;
        case field::day: day = v; break;
        case field::hour:
            // An empty hour stays -1, as adding 12 would make it look like 11. Otherwise 12 counts
            // as 0 first: 12 am gives 0, 12 pm gives 12 and 5 pm gives 17.
            if (v == -1 || use24Hours)
                hour = v;
            else
                hour = (v == 12 ? 0 : v) + (isPm ? 12 : 0);
            break;
        case field::minute: minute = v; break;
        case field::second: second = v; break;
        default: break;
        }
    }
}

// Returns none if a shown field is empty or the date does not exist. Hidden seconds count as 0,
// and a date-only picker gives midnight.
boost::optional<wxDateTime> datetimepicker_t::value() const
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    readValueFields(_pm(), year, month, day, hour, minute, second);
    for (int part : {year, month, day, hour, minute, second})
        if (part == -1)
            return boost::none;
    if (showDate) {
        if (!isValidGregorianDate(year, month, day))
            return boost::none;
        return _local(year, month, day, hour, minute, second);
    }
    // Time only: today's local date with the time entered.
    const wxDateTime today = wxDateTime::Today();
    return _local(today.GetYear(), today.GetMonth() + 1, today.GetDay(), hour, minute, second);
}

// An empty value becomes the current time unless allowEmpty is set.
void datetimepicker_t::value(boost::optional<wxDateTime> v)
{
    if (!v && !allowEmpty)
        v = wxDateTime::Now();
    writeValueFields(v, 0);
}

void datetimepicker_t::writeValueFields(boost::optional<wxDateTime> v, int parts)
{
    // In parts, 1 selects the date fields, 2 the time fields and 3 both; 0 is shorthand for 3.
    if (parts == 0)
        parts = 3;
    int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    if (v && v->IsValid()) {
        year = v->GetYear();
        // The year is held to the field's range before the date is checked, because the change can
        // undo a leap day: 29 February 1796 would become 29 February 1800, which does not exist,
        // and is written as empty instead.
        year = year < 1800 ? 1800 : year > 9999 ? 9999 : year;
        month = v->GetMonth() + 1;
        day = v->GetDay();
        if (!isValidGregorianDate(year, month, day))
            v = boost::none, year = month = day = -1;
    } else {
        v = boost::none;
    }
    if (v) {
        hour = v->GetHour();
        minute = v->GetMinute();
        second = v->GetSecond();
    }
    writeValueFields(year, month, day, hour, minute, second, parts);
    // The flag is taken from the 24-hour time in v, as a 12-hour field cannot tell morning from
    // afternoon; its label waits for the first paint.
    if (parts & 2)
        setAmPmButton(v, textarea->notInitialized());
}

void datetimepicker_t::writeValueFields(int year, int month, int day, int hour, int minute, int second, int parts)
{
    if (parts == 0)
        parts = 3;
    // Turns 0 into 12, leaves 12 alone and makes 13 into 1; a negative hour means empty and passes
    // through.
    if (!use24Hours && hour >= 0) {
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    for (field_t& f : fields) {
        const bool date = (parts & 1) != 0, time = (parts & 2) != 0;
        switch (f.type) {
        case field::year: if (date) f.v(year); break;
        case field::month: if (date) f.v(month); break;
        case field::day: if (date) f.v(day); break;
        case field::hour: if (time) f.v(hour); break;
        case field::minute: if (time) f.v(minute); break;
        case field::second: if (time) f.v(second); break;
        default: break;
        }
    }
    if ((parts & 1) && !textarea->notInitialized())
        setCalendarButton(year, month, day);
    Refresh();
}

// Brings one field, or with a negative index all of them, into range. An empty field is left alone
// only if allowEmpty is set; otherwise -1 lies below the minimum and is replaced by it, so an
// empty month becomes 1.
void datetimepicker_t::coerce(int index)
{
    auto one = [this](field_t& f) {
        if (!f.isInputField() || (f.v() == -1 && allowEmpty))
            return;
        if (f.v() < f.min)
            f.v(f.min);
        else if (f.v() > f.max)
            f.v(f.max);
    };
    if (index < 0) {
        for (field_t& f : fields)
            one(f);
    } else if (index < int(fields.size())) {
        one(fields[index]);
    }
}

void datetimepicker_t::setCalendarButton(const boost::optional<wxDateTime>& v)
{
    if (!calendarButton)
        return;
    calendarButton->SetLabel(v && v->IsValid() ? cWeekdays(v->GetWeekDay()) : cInvalidString());
}

// Goes through value(), so an empty time field is enough to show the invalid mark, whereas the
// overload with three numbers looks at the date alone.
void datetimepicker_t::setCalendarButton() { setCalendarButton(value()); }

void datetimepicker_t::setCalendarButton(int year, int month, int day)
{
    if (!calendarButton)
        return;
    if (!isValidGregorianDate(year, month, day))
        calendarButton->SetLabel(cInvalidString());
    else
        setCalendarButton(_local(year, month, day, 0, 0, 0));
}

// Noon and later count as pm. The flag is stored even when noLabel holds the label back, because
// value() reads the flag and not the button.
void datetimepicker_t::setAmPmButton(const boost::optional<wxDateTime>& v, bool noLabel)
{
    pm = v ? boost::optional<bool>(v->GetHour() >= 12) : boost::none;
    if (!noLabel)
        setAmPmButton();
}

void datetimepicker_t::setAmPmButton()
{
    if (amPmButton)
        amPmButton->SetLabel(cAmPm(!pm ? 2 : *pm ? 1 : 0));
}

// Blocks until the dialog is closed. It opens on the entered date, or on today if value() has
// none, and a non-zero result replaces the date fields only; the time stays as entered.
void datetimepicker_t::showCalendar()
{
    const boost::optional<wxDateTime> shown = value();
    calendar_t dialog(this, shown ? *shown : wxDateTime::Now());
    if (dialog.ShowModal() != 0) {
        writeValueFields(dialog.GetDate(), 1);
        Refresh();
    }
}

void datetimepicker_t::onCalendarButton(wxCommandEvent&) { showCalendar(); }

void datetimepicker_t::onAmPmButton(wxCommandEvent&)
{
    // An unset flag becomes am, and from then on each press swaps the two. The hour field is not
    // touched: a shown 05 changes from 5 to 17 hours in value().
    pm = pm && !*pm;
    setAmPmButton();
}

// ---------------------------------------------------------------- text area

wxBEGIN_EVENT_TABLE(datetimepicker_t::textarea_t, wxPanel)
    EVT_PAINT(datetimepicker_t::textarea_t::onPaint)
    EVT_KEY_DOWN(datetimepicker_t::textarea_t::onKeyDown)
    EVT_CHAR(datetimepicker_t::textarea_t::onChar)
    EVT_SET_FOCUS(datetimepicker_t::textarea_t::onSetFocus)
    EVT_KILL_FOCUS(datetimepicker_t::textarea_t::onKillFocus)
    EVT_LEFT_DOWN(datetimepicker_t::textarea_t::onLeftClick)
wxEND_EVENT_TABLE()

datetimepicker_t::textarea_t::textarea_t(datetimepicker_t* picker, const wxSize& size)
    : wxPanel(picker, wxID_ANY, wxDefaultPosition, size, wxWANTS_CHARS, "panel"), picker(picker), bestSize(size)
{
    SetFont(wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT));
}

// Looks only for empty fields, time included, and does not ask the calendar: 31 April passes. A
// picker without a date counts as valid whatever its fields hold.
bool datetimepicker_t::textarea_t::isValidDate() const
{
    if (!picker->showDate)
        return true;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    picker->readValueFields(picker->_pm(), year, month, day, hour, minute, second);
    for (int part : {year, month, day, hour, minute, second})
        if (part == -1)
            return false;
    return true;
}

bool datetimepicker_t::textarea_t::_showsNoDate() const { return !hasFocus && !isValidDate(); }

wxString datetimepicker_t::textarea_t::_fieldText(const field_t& f) const
{
    switch (f.type) {
    case field::dateSeparator: return "-";
    case field::timeSeparator: return ":";
    case field::gap: return wxString();
    default: break;
    }
    if (f.v() < 0)
        return wxString('0', _digits(f.type));
    return wxString::Format(_digits(f.type) == 4 ? "%04d" : "%02d", f.v());
}

wxString datetimepicker_t::textarea_t::shownText() const
{
    if (_showsNoDate())
        return cNoDateString();
    wxString text;
    for (const field_t& f : picker->fields)
        text += f.type == field::gap ? wxString(" ") : _fieldText(f);
    return text;
}

void datetimepicker_t::textarea_t::onPaint(wxPaintEvent&)
{
    // Until this first paint writeValueFields leaves both button labels alone, so the buttons keep
    // the widest labels they were sized with; the state gathered so far is shown here.
    if (firstPaintPending) {
        if (picker->calendarButton || picker->amPmButton) {
            picker->setCalendarButton(picker->value());
            picker->setAmPmButton();
        }
        firstPaintPending = false;
    }
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    const wxSize client = GetClientSize();
    dc.DrawRectangle(wxPoint(0, 0), client);
    wxRect inner(cStripLeft, 2, client.x - 2 * cStripLeft, client.y - 4);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    if (_showsNoDate()) {
        dc.SetTextForeground(*wxLIGHT_GREY);
        dc.SetTextBackground(window);
        draw(dc, cNoDateString(), inner, -inner.width);
        return;
    }
    for (int i = 0; i < int(picker->fields.size()); ++i) {
        const field_t& f = picker->fields[i];
        const bool highlighted = hasFocus && i == current;
        dc.SetTextForeground(wxSystemSettings::GetColour(highlighted ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
        dc.SetTextBackground(highlighted ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : window);
        if (f.isInputField() && f.v() < 0 && i != current)
            dc.SetTextForeground(*wxLIGHT_GREY);
        inner = draw(dc, _fieldText(f), inner, f.width);
    }
}

// Draws text at the left of rect and returns the rest. A positive width aligns it right within
// that many pixels, a negative one centres it: text 16 wide moves by 4 for width 20 and by 2 for
// -20. Wider text takes the room it needs, and an empty text still uses up the width, which makes
// the gap.
wxRect datetimepicker_t::textarea_t::draw(wxDC& dc, const wxString& text, wxRect rect, int width)
{
    int taken = std::abs(width);
    if (!text.empty()) {
        const wxSize extent = dc.GetTextExtent(text);
        const int top = rect.y + (rect.height - extent.y) / 2;
        int x = rect.x;
        if (width == 0 || extent.x > std::abs(width))
            taken = extent.x;
        else if (width > 0)
            x += width - extent.x;
        else
            x += (-width - extent.x) / 2;
        dc.DrawText(text, x, top);
    }
    rect.x += taken;
    rect.width -= taken;
    return rect;
}

void datetimepicker_t::textarea_t::onKeyDown(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // wxWANTS_CHARS brings Tab here instead of letting it change the focus, so the move is made by
    // hand.
    if (code == WXK_TAB) {
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    // Skipped keys go on to become character events, which is how capitals and digits reach
    // onChar.
    if (event.GetModifiers() != wxMOD_NONE) {
        event.Skip();
        return;
    }
    switch (code) {
    case WXK_RIGHT: nextField(false); break;
    case WXK_LEFT: prevField(); break;
    case WXK_UP:
        // The day wraps within 1 to 31 whatever the month, and correctDate then fits it: in April,
        // Up on 30 gives 31 and then 1, and Down on 1 gives 31 and then 30.
        increment(1);
        correctDate(true);
        break;
    case WXK_DOWN:
        decrement();
        correctDate(false);
        break;
    case WXK_DELETE:
    case WXK_BACK:
        if (!picker->allowEmpty) {
            event.Skip();
            break;
        }
        _clear();
        break;
    default: event.Skip(); break;
    }
}

void datetimepicker_t::textarea_t::_clear()
{
    for (field_t& f : picker->fields)
        if (f.isInputField())
            f.v(-1);
    if (picker->calendarButton)
        picker->calendarButton->SetLabel(cInvalidString());
    picker->pm = boost::none;
    picker->setAmPmButton();
    current = 0;
    digitsTyped = 0;
    Refresh();
}

void datetimepicker_t::textarea_t::onChar(wxKeyEvent& event)
{
    const wxChar c = event.GetUnicodeKey();
    const bool twelve = picker->showTime && !picker->use24Hours;
    switch (c) {
    case 't':
    case 'T': {
        const wxDateTime today = wxDateTime::Today();
        // Only the date part is selected, so the three -1 values are ignored and the time stays;
        // without date fields nothing is written.
        picker->writeValueFields(today.GetYear(), today.GetMonth() + 1, today.GetDay(), -1, -1, -1, 1);
        picker->setCalendarButton();
        Refresh();
        return;
    }
    case 'n':
    case 'N': {
        const wxDateTime now = wxDateTime::Now();
        int hour = now.GetHour();
        if (twelve) {
            picker->pm = hour >= 12;
            picker->setAmPmButton();
        }
        // writeValueFields maps the hour to 12-hour form where needed.
        for (field_t& f : picker->fields) {
            if (f.type == field::hour)
                f.v(picker->use24Hours ? hour : (hour % 12 == 0 ? 12 : hour % 12));
            else if (f.type == field::minute)
                f.v(now.GetMinute());
            else if (f.type == field::second)
                f.v(now.GetSecond());
        }
        Refresh();
        return;
    }
    case 'a':
    case 'A':
    case 'p':
    case 'P':
        if (!twelve)
            break;
        picker->pm = c == 'p' || c == 'P';
        picker->setAmPmButton();
        return;
    case ' ':
        if (!picker->showDate)
            break;
        picker->showCalendar();
        return;
    case '-':
    case '/':
    case ':':
    case ';':
        // A separator moves on only after an edit in this field. Typing 2012 already leads to the
        // month, so the dash of 2012-03 is swallowed there, while after a lone 3 it leads on to
        // the day.
        if (typed)
            nextField(false);
        return;
    case '.':
    case ',':
        nextField(false);
        return;
    default:
        if (c >= '0' && c <= '9') {
            _digit(c - '0');
            return;
        }
        break;
    }
    event.Skip();
}

void datetimepicker_t::textarea_t::_digit(int digit)
{
    field_t& f = picker->fields[current];
    if (digitsTyped == 0)
        f.v(0);
    typed = true;
    ++digitsTyped;
    // The stored number is extended, not the shown one: with 1 stored the year reads 2001, yet a 9
    // makes it 19 and not 20019.
    f.v(f.value * 10 + digit);
    if (f.v() > f.max)
        f.v(f.max);
    // The minimum is applied only when the field is full, because a first digit may well lie below
    // it: 0 in the month can still become 05, while 00 turns into 1.
    if (digitsTyped >= static_cast<unsigned>(_digits(f.type))) {
        if (f.v() < f.min)
            f.v(f.min);
        else if (f.v() > f.max)
            f.v(f.max);
        nextField(false);
    }
    picker->setCalendarButton();
    correctDate(false);
    Refresh();
}

void datetimepicker_t::textarea_t::onSetFocus(wxFocusEvent&)
{
    hasFocus = true;
    // A digit typed after coming back starts the field over instead of adding to the earlier ones.
    digitsTyped = 0;
    Refresh();
}

void datetimepicker_t::textarea_t::onKillFocus(wxFocusEvent& event)
{
    picker->coerce(-1);
    hasFocus = false;
    Refresh();
    event.Skip();
}

void datetimepicker_t::textarea_t::onLeftClick(wxMouseEvent& event)
{
    const auto& fields = picker->fields;
    const int x = event.GetX() - cStripLeft;
    int hit = -1;
    // Finds the first field whose right edge lies beyond the click, so the left margin selects the
    // first one; a click past the last field changes nothing.
    for (int i = 0; i < int(fields.size()) && hit < 0; ++i)
        if (fields[i].position + fields[i].width > x)
            hit = i;
    if (hit >= 0) {
        if (!fields[hit].isInputField()) {
            // A separator belongs to the field before it: a click on the first dash selects the
            // year.
            int input = hit - 1;
            while (input >= 0 && !fields[input].isInputField())
                --input;
            if (input < 0)
                for (input = hit + 1; !fields[input].isInputField(); ++input) {
                }
            hit = input;
        }
        current = hit;
        digitsTyped = 0;
        Refresh();
    }
    event.Skip();
}

void datetimepicker_t::textarea_t::nextField(bool back)
{
    picker->coerce(current);
    const auto& fields = picker->fields;
    int next = current;
    // Steps over separators and the gap, as from the year at 0 past the dash at 1 to the month at
    // 2. Running off either end hands the focus to the neighbouring control and keeps current.
    do
        next += back ? -1 : 1;
    while (next >= 0 && next < int(fields.size()) && !fields[next].isInputField());
    if (next < 0) {
        Navigate(wxNavigationKeyEvent::IsBackward);
        return;
    }
    if (next >= int(fields.size())) {
        Navigate(wxNavigationKeyEvent::IsForward);
        return;
    }
    if (next != current) {
        current = next;
        Refresh();
        typed = false;
        digitsTyped = 0;
    }
}

void datetimepicker_t::textarea_t::setFirstField()
{
    current = 0;
    digitsTyped = 0;
    SetFocus();
    Refresh();
}

void datetimepicker_t::textarea_t::setLastField()
{
    // The strip ends with the day, the minute or the second, so the last index is always a field
    // that can be edited.
    current = int(picker->fields.size()) - 1;
    digitsTyped = 0;
    SetFocus();
    Refresh();
}

void datetimepicker_t::textarea_t::increment(int delta)
{
    field_t& f = picker->fields[current];
    // Works on the shown number, so a stored year of 12 becomes 2013. Past either end it wraps:
    // month 12 goes up to 1, minute 0 goes down to 59.
    f.v(f.v() + delta);
    if (f.v() > f.max)
        f.v(f.min);
    else if (f.v() < f.min)
        f.v(f.max);
    typed = true;
    picker->setCalendarButton();
    Refresh();
}

void datetimepicker_t::textarea_t::correctDate(bool up)
{
    if (!picker->showDate)
        return;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    picker->readValueFields(picker->_pm(), year, month, day, hour, minute, second);
    const int corrected = detail::correctedDay(year, month, day, up);
    // Writes the date part only, so the 24-hour value read above does not reach the hour field.
    if (corrected != day)
        picker->writeValueFields(year, month, corrected, hour, minute, second, 1);
}

// ---------------------------------------------------------------- buttons

wxBEGIN_EVENT_TABLE(datetimepicker_t::button_t, wxButton)
    EVT_KEY_DOWN(datetimepicker_t::button_t::onKeyDown)
    EVT_CHAR(datetimepicker_t::button_t::onChar)
wxEND_EVENT_TABLE()

datetimepicker_t::button_t::button_t(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxButton(parent, id, label, pos, size, style, wxDefaultValidator, "button")
{
}

void datetimepicker_t::button_t::setCalendar(textarea_t* area)
{
    isCalendar = true;
    textarea = area;
}

void datetimepicker_t::button_t::setAmPm(textarea_t* area)
{
    isCalendar = false;
    textarea = area;
}

// The calendar button stands left of the strip and the am/pm button right of it, so Right leads
// from the one and Left from the other into the nearest field.
void datetimepicker_t::button_t::onKeyDown(wxKeyEvent& event)
{
    if (!textarea || event.GetModifiers() != wxMOD_NONE) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_RIGHT:
        if (!isCalendar)
            break;
        textarea->setFirstField();
        return;
    case WXK_LEFT:
        if (isCalendar)
            break;
        textarea->setLastField();
        return;
    case WXK_BACK:
    case WXK_DELETE:
    case WXK_UP:
    case WXK_DOWN:
        // The key is then repeated in the strip: Up on the calendar button selects the year and
        // steps it.
        if (isCalendar)
            textarea->setFirstField();
        else
            textarea->setLastField();
        // Handled after this handler returns, on the field just chosen.
        textarea->GetEventHandler()->QueueEvent(event.Clone());
        return;
    default: break;
    }
    event.Skip();
}

void datetimepicker_t::button_t::onChar(wxKeyEvent& event)
{
    if (textarea) {
        const wxChar c = event.GetUnicodeKey();
        // A digit typed on the calendar button starts the year; the space is kept for pressing the
        // button. The am/pm button passes on only its own four letters and keeps the focus.
        if (isCalendar && c != ' ') {
            textarea->setFirstField();
            textarea->GetEventHandler()->QueueEvent(event.Clone());
        } else if (!isCalendar && (c == 'a' || c == 'A' || c == 'p' || c == 'P')) {
            textarea->GetEventHandler()->QueueEvent(event.Clone());
        }
    }
    event.Skip();
}

}  // namespace gui
