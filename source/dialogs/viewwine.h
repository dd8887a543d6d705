// The wine's view panel: one label/value row per field that has a value;
// the price is always shown, with two decimals.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class viewwine_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewwine_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10160 };

    viewwine_t();
    viewwine_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

};
