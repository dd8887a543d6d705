// cfgzuzedozav_t: the options dialog's "AutoSync" page: no scheduled sync,
// or one every so many hours and minutes (at least ten minutes). The
// controls are the state; fill shows the settings' interval, fetch stores
// the one shown (saved at once; the sync thread reads it at its next wait).
// GUI thread only.
#pragma once

#include <wx/scrolwin.h>

class config_t;
class wxRadioButton;
class wxSpinCtrl;
class wxSpinEvent;

class cfgzuzedozav_t : public wxScrolledWindow {
    wxDECLARE_DYNAMIC_CLASS(cfgzuzedozav_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10213, ID_NEVER = 10194, ID_SCHEDULED = 10192, ID_HOURS = 10196, ID_MINUTES = 10193 };

    cfgzuzedozav_t() { Init(); }
    cfgzuzedozav_t(wxWindow* parent, wxWindowID id = ID_PANEL, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxSize(100, 100), long style = wxBORDER_SIMPLE);
    bool Create(wxWindow* parent, wxWindowID id = ID_PANEL, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(100, 100), long style = wxBORDER_SIMPLE);

    void fill(const config_t& settings);
    void fetch(config_t& settings);

    // Selects the never button for ID_NEVER, else the scheduled one.
    void set(int id);
    // Spin controls enabled with the scheduled button; the minutes' floor
    // follows the hours.
    void enableFields();

    wxRadioButton* neverButton() const { return mNever; }
    wxRadioButton* scheduledButton() const { return mScheduled; }
    wxSpinCtrl* hoursControl() const { return mHours; }
    wxSpinCtrl* minutesControl() const { return mMinutes; }

private:
    void Init();
    void CreateControls();
    void onSelection(wxCommandEvent& event);
    void onHoursChanged(wxSpinEvent& event);

    wxRadioButton* mNever;
    wxRadioButton* mScheduled;
    wxSpinCtrl* mHours;
    wxSpinCtrl* mMinutes;
};
