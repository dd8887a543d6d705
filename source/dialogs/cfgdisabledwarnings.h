// cfgdisabledwarnings_t: the options dialog's "Disabled Warnings" page:
// lists the disableable warnings the user turned off, by title in
// alphabetical order, and turns back on those ticked at OK. The items point
// at the tokens of warning::all(), which live until the program ends; the
// page owns none. fetch saves the settings when it re-enabled any, so the
// change survives a crash. GUI thread only.
#pragma once

#include <wx/scrolwin.h>

class config_t;
class wxCheckListBox;

class cfgdisabledwarnings_t : public wxScrolledWindow {
    wxDECLARE_DYNAMIC_CLASS(cfgdisabledwarnings_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10215, ID_LIST = 10204 };

    cfgdisabledwarnings_t() { Init(); }
    cfgdisabledwarnings_t(wxWindow* parent, wxWindowID id = ID_PANEL, const wxPoint& pos = wxDefaultPosition,
                          const wxSize& size = wxSize(100, 100), long style = wxBORDER_SIMPLE);
    bool Create(wxWindow* parent, wxWindowID id = ID_PANEL, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(100, 100), long style = wxBORDER_SIMPLE);

    void fill(const config_t& settings);
    void fetch(config_t& settings);

    wxCheckListBox* list() const { return mList; }

private:
    void Init();
    void CreateControls();

    wxCheckListBox* mList;
};
