// The recipe's view panel: one label/value row per field that has a value,
// the times as a count and its unit.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class viewrecipe_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewrecipe_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10133 };

    viewrecipe_t();
    viewrecipe_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    // No row for a count of 0; the count is shown as stored, in its unit.
    void _addTime(velmora::u8string const& label, long long count, bool inHours);
};
