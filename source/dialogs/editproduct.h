// The edit panel of a product: category, price, description, brand, model
// and tracking number, each free text.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class wxTextCtrl;

class editproduct_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editproduct_t);
    wxDECLARE_EVENT_TABLE();

public:
    editproduct_t();
    editproduct_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editproduct_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void fetch(zuzedozav::typedata::basedata_t& data) override;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxTextCtrl* categoryText;
    wxTextCtrl* priceText;
    wxTextCtrl* descriptionText;
    wxTextCtrl* brandText;
    wxTextCtrl* modelText;
    wxTextCtrl* trackingText;
};
