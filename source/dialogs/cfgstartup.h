// cfgstartup_t: the options dialog's "Startup" page: whether the program
// starts offline. It changes the stored option only, never the running
// program's state. GUI thread only.
#pragma once

#include <wx/scrolwin.h>

class config_t;
class wxCheckBox;

class cfgstartup_t : public wxScrolledWindow {
    wxDECLARE_DYNAMIC_CLASS(cfgstartup_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10195, ID_OFFLINE = 10198 };

    cfgstartup_t() { Init(); }
    cfgstartup_t(wxWindow* parent, wxWindowID id = ID_PANEL, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxSize(100, 100), long style = wxBORDER_SIMPLE);
    bool Create(wxWindow* parent, wxWindowID id = ID_PANEL, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(100, 100), long style = wxBORDER_SIMPLE);

    void fill(const config_t& settings);
    // The setter saves only when the value changed.
    void fetch(config_t& settings);

    wxCheckBox* offlineBox() const { return mOffline; }

private:
    void Init();
    void CreateControls();

    wxCheckBox* mOffline;
};
