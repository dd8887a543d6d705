// The date-time picker: a compact keyboard editor for a local date, time or
// both. A calendar button (labelled with the weekday, it opens the calendar
// dialog), a strip of fixed-width digit fields edited field by field, and in
// 12-hour mode an am/pm button. The value is read and written as an optional
// wxDateTime in local time; only a picker made with `style::emptyAllowed`
// keeps an empty value. The picker sends no change notification.
// GUI thread only.
#pragma once

#include <vector>

#include <boost/optional.hpp>
#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/panel.h>

class wxDC;

namespace gui {

class datetimepicker_t : public wxPanel {
public:
    struct style {
        static constexpr long date = 1;
        static constexpr long time = 2;
        static constexpr long noSeconds = 4;
        static constexpr long hours24 = 8;
        static constexpr long emptyAllowed = 16;
    };
    struct field {
        enum type_t { year = 0, month = 1, day = 2, hour = 4, minute = 5, second = 6, dateSeparator = 7, timeSeparator = 8, gap = 9 };
    };
    struct field_t {
        field_t(field::type_t type, int position, int width, int min, int max, int value)
            : type(type), position(position), width(width), min(min), max(max), value(value)
        {
        }
        // The value as shown: a stored year of 0 to 999 reads 2000 more;
        // -1 is empty.
        int v() const;
        void v(int stored) { value = stored; }
        bool isInputField() const { return type != field::dateSeparator && type != field::timeSeparator && type != field::gap; }

        int type;
        int position;
        int width;
        int min;
        int max;
        int value;
    };
    class textarea_t;

    class button_t : public wxButton {
    public:
        button_t(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size, long style);
        void setCalendar(textarea_t* area);
        void setAmPm(textarea_t* area);

    private:
        void onKeyDown(wxKeyEvent& event);
        void onChar(wxKeyEvent& event);

        bool isCalendar = false;
        textarea_t* textarea = nullptr;
        wxDECLARE_EVENT_TABLE();
    };

    class textarea_t : public wxPanel {
    public:
        textarea_t(datetimepicker_t* picker, const wxSize& size);

        bool notInitialized() const { return firstPaintPending; }
        bool isValidDate() const;
        int currentField() const { return current; }
        // The strip as it is drawn, e.g. "2012-03-04 05:06:07", or the
        // no-date text while it is drawn alone.
        wxString shownText() const;
        void setFirstField();
        void setLastField();

    protected:
        wxSize DoGetBestSize() const override { return bestSize; }

    private:
        friend class datetimepicker_t;
        bool _showsNoDate() const;
        wxString _fieldText(const field_t& f) const;
        void onPaint(wxPaintEvent& event);
        wxRect draw(wxDC& dc, const wxString& text, wxRect rect, int width);
        void onKeyDown(wxKeyEvent& event);
        void onChar(wxKeyEvent& event);
        void onSetFocus(wxFocusEvent& event);
        void onKillFocus(wxFocusEvent& event);
        void onLeftClick(wxMouseEvent& event);
        void nextField(bool back);
        void prevField() { nextField(true); }
        void increment(int delta);
        void decrement() { increment(-1); }
        void correctDate(bool up);
        void _digit(int digit);
        void _clear();

        datetimepicker_t* picker;
        wxSize bestSize;
        int current = 0;
        bool hasFocus = false;
        unsigned long long digitsTyped = 0;
        bool firstPaintPending = true;
        bool typed = false;
        wxDECLARE_EVENT_TABLE();
    };

    datetimepicker_t(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
    ~datetimepicker_t() override;

    boost::optional<wxDateTime> value() const;
    void value(boost::optional<wxDateTime> v);

    textarea_t* textArea() const { return textarea; }
    button_t* calendar() const { return calendarButton; }
    button_t* amPm() const { return amPmButton; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void readValueFields(bool pm, int& year, int& month, int& day, int& hour, int& minute, int& second) const;
    void writeValueFields(boost::optional<wxDateTime> v, int parts);
    void writeValueFields(int year, int month, int day, int hour, int minute, int second, int parts);
    void coerce(int index);
    void setCalendarButton(const boost::optional<wxDateTime>& v);
    void setCalendarButton();
    void setCalendarButton(int year, int month, int day);
    void setAmPmButton(const boost::optional<wxDateTime>& v, bool noLabel);
    void setAmPmButton();
    void showCalendar();
    void onCalendarButton(wxCommandEvent& event);
    void onAmPmButton(wxCommandEvent& event);
    bool _pm() const { return pm && *pm; }

    bool showDate;
    bool showTime;
    bool hideSeconds;
    bool use24Hours;
    bool allowEmpty;
    std::vector<field_t> fields;
    boost::optional<bool> pm;
    button_t* calendarButton = nullptr;
    button_t* amPmButton = nullptr;
    textarea_t* textarea = nullptr;
    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
