// The product's view panel: six rows, always shown, empty values included.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class wxStaticText;

namespace gui {
class wraptext_t;
}

class viewproduct_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewproduct_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10008 };

    viewproduct_t();
    viewproduct_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    gui::wraptext_t* categoryText;
    gui::wraptext_t* priceText;
    gui::wraptext_t* descriptionText;
    gui::wraptext_t* brandText;
    gui::wraptext_t* modelText;
    gui::wraptext_t* trackingNumberText;
};
