// The alarm's view panel: when it goes off, how it repeats, its message (the
// row hidden when there is none) and whether it is on.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class wxBoxSizer;
class wxStaticText;

namespace gui {
class wraptext_t;
}

class viewalarm_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewalarm_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10044 };

    viewalarm_t();
    viewalarm_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxStaticText* whenText;
    wxStaticText* repeatText;
    wxBoxSizer* messageSizer;
    gui::wraptext_t* messageText;
    wxStaticText* onOffText;
};
