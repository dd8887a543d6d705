// The restaurant's view panel: its own rows, then one row per contact entry
// that has a value, labelled with the entry's own label.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class viewrestaurant_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewrestaurant_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10121 };

    viewrestaurant_t();
    viewrestaurant_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

};
