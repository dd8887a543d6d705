// The product's view panel: six rows, always shown, empty values included.
// GUI thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

#include "dialogs/viewpanel.h"

class wxStaticText;

class viewproduct_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewproduct_t);
    wxDECLARE_EVENT_TABLE();

public:
    viewproduct_t();
    viewproduct_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(wxString const& name);
    wxIcon GetIconResource(wxString const& name);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxStaticText* categoryText;
    wxStaticText* priceText;
    wxStaticText* descriptionText;
    wxStaticText* brandText;
    wxStaticText* modelText;
    wxStaticText* trackingNumberText;
};
