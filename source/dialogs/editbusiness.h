// The edit panel of a business: its neighborhood above the contact
// information, which takes the rest of the height.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class epanel_contactinfo_t;
class wxTextCtrl;

class editbusiness_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editbusiness_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10124, ID_NEIGHBORHOOD = 10128, ID_CONTACT = 10129 };

    editbusiness_t();
    editbusiness_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editbusiness_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void fetch(zuzedozav::typedata::basedata_t& data) override;

    epanel_contactinfo_t* contacts() const { return contactPanel; }

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxTextCtrl* neighborhoodText;
    epanel_contactinfo_t* contactPanel;
};
