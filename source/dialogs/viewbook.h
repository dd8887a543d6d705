// The book's view panel: one label/value row per field that has a value.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class viewbook_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewbook_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10134 };

    viewbook_t();
    viewbook_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

};
