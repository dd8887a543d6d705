// The person's view panel: its own rows that have a value, then one row per
// contact entry, with or without a value, labelled with the entry's own label.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class viewperson_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewperson_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10122 };

    viewperson_t();
    viewperson_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    // A row even for an empty value.
    void _add(velmora::u8string const& label, velmora::u8string const& value);
};
