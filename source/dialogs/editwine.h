// The edit panel of a wine: vineyard, label, vintage as text; varietal, type
// and region over their pick lists; the price as a number kept in its
// two-decimal form while the user types, refusing other text with the bell.
// GUI thread only.
#pragma once

#include <wx/string.h>

#include "dialogs/viewpanel.h"

class wxComboBox;
class wxTextCtrl;

class editwine_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editwine_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum {
        ID_PANEL = 10163,
        ID_VINEYARD = 10172,
        ID_LABEL = 10173,
        ID_VINTAGE = 10174,
        ID_VARIETAL = 10175,
        ID_PRICE = 10176,
        ID_TYPE = 10177,
        ID_REGION = 10178,
    };

    editwine_t();
    editwine_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editwine_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void fetch(zuzedozav::typedata::basedata_t& data) override;

    void onUpdatePrice(wxCommandEvent& event);
    void onLeavePrice(wxFocusEvent& event);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxTextCtrl* vineyardText;
    wxTextCtrl* labelText;
    wxComboBox* varietalCombo;
    wxTextCtrl* vintageText;
    wxTextCtrl* priceText;
    wxComboBox* typeCombo;
    wxComboBox* regionCombo;
    // The price as the field last showed it when left or filled: empty, or
    // a number's two-decimal text. A text left that is no number gives way
    // to it again.
    wxString lastPrice;
    // The last text of the field that is a number, on the way to one or
    // empty: a key that makes it none of these is taken back at once.
    wxString typedPrice;
    // The price filled in, given back exactly until the user changes the field.
    double storedPrice = 0.0;
    bool priceTouched = false;
};
