// repeat_t: the modal dialog in which the user picks how an alarm or an event
// repeats (never, daily, weekdays, weekly on chosen days, monthly by day of
// month or by week and weekday, yearly; every N units). It edits one
// zuzedozav::repeat_t and nothing else: `set` before ShowModal, `get` after
// OK (return code 1). Cancel, Escape and the close box end with 0.
// GUI thread only.
#pragma once

#include <array>

#include <wx/datetime.h>
#include <wx/dialog.h>

#include "zuzedozav/repeat.h"

class wxCheckBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

class repeat_t : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(repeat_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum {
        ID_DIALOG = 10024,
        ID_NEVER = 10025,
        ID_DAILY = 10026,
        ID_DAILY_EVERY = 10027,
        ID_WEEKDAYS = 10028,
        ID_WEEKLY = 10029,
        ID_WEEKLY_EVERY = 10030,
        ID_MONDAY = 10031,  // to Saturday 10036, Sunday 10037
        ID_SUNDAY = 10037,
        ID_MONTHLY = 10038,
        ID_MONTHLY_EVERY = 10039,
        ID_SAME_DAY_AND_WEEK = 10040,
        ID_SAME_DAY_OF_MONTH = 10041,
        ID_YEARLY = 10042,
        ID_YEARLY_EVERY = 10043,
    };

    repeat_t();
    repeat_t(wxWindow* parent, wxWindowID id, wxString const& caption, wxPoint const& pos, wxSize const& size,
             long style);
    ~repeat_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxString const& caption, wxPoint const& pos, wxSize const& size,
                long style);
    void CreateControls();

    void set(zuzedozav::repeat_t const& rule);
    // The item's date: Weekly, chosen with no day ticked, ticks its weekday
    // (in local time); without one, today's.
    void forDate(wxDateTime const& date) { mDate = date; }
    void get(zuzedozav::repeat_t& rule) const;
    // Makes the main choice whose radio button has `id`.
    void enableItems(int id);

    // The controls, for those who drive the dialog.
    wxRadioButton* mainButton(int id) const;
    wxTextCtrl* everyField(int id) const;
    wxCheckBox* dayBox(int weekday) const { return dayBoxes[weekday]; }
    wxToggleButton* sameDayAndWeekButton() const { return mSameDayAndWeek; }
    wxToggleButton* sameDayOfMonthButton() const { return mSameDayOfMonth; }

private:
    void Init();
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onMainButtonSelected(wxCommandEvent& event);
    void onMonthlyOptionSelected(wxCommandEvent& event);

    bool isNever, isDaily, isWeekdays, isWeekly, isMonthly, isYearly;
    bool sameDayAndWeek, sameDayOfMonth;
    wxString dailyEvery, weeklyEvery, monthlyEvery, yearlyEvery;
    // Indexed by weekday number, 0 Sunday to 6 Saturday.
    std::array<wxCheckBox*, 7> dayBoxes;
    zuzedozav::repeat_t rule;
    wxDateTime mDate;

    wxRadioButton* mNever;
    wxRadioButton* mDaily;
    wxRadioButton* mWeekdays;
    wxRadioButton* mWeekly;
    wxRadioButton* mMonthly;
    wxRadioButton* mYearly;
    wxTextCtrl* mDailyEvery;
    wxTextCtrl* mWeeklyEvery;
    wxTextCtrl* mMonthlyEvery;
    wxTextCtrl* mYearlyEvery;
    wxToggleButton* mSameDayAndWeek;
    wxToggleButton* mSameDayOfMonth;
    // The labels of each option group, enabled with it.
    std::array<wxStaticText*, 2> mDailyLabels, mWeeklyLabels, mMonthlyLabels, mYearlyLabels;
};
