// The edit panel of a person: title and company above the contact
// information, which takes the rest of the height.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class epanel_contactinfo_t;
class wxTextCtrl;

class editperson_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editperson_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10123, ID_TITLE = 10125, ID_COMPANY = 10126, ID_CONTACT = 10127 };

    editperson_t();
    editperson_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editperson_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void fetch(zuzedozav::typedata::basedata_t& data) override;

    epanel_contactinfo_t* contacts() const { return contactPanel; }

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxTextCtrl* titleText;
    wxTextCtrl* companyText;
    epanel_contactinfo_t* contactPanel;
};
