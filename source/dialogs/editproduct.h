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
    enum {
        ID_PANEL = 10111,
        ID_CATEGORY = 10112,
        ID_PRICE = 10113,
        ID_DESCRIPTION = 10114,
        ID_BRAND = 10115,
        ID_MODEL = 10116,
        ID_TRACKING = 10117,
    };

    // Leaves the panel without window or controls; Create has to follow before _fill or fetch,
    // which use the pointers unchecked.
    editproduct_t();
    editproduct_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editproduct_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    // Only clears the pointers. Calling it after CreateControls would lose the controls.
    void Init();
    void CreateControls();

    // data must be a product's record, or the cast throws std::bad_cast.
    void fetch(zuzedozav::typedata::basedata_t& data) override;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    // Child windows of the panel, destroyed by wxWidgets along with it, so the destructor deletes
    // none.
    wxTextCtrl* categoryText;
    wxTextCtrl* priceText;
    wxTextCtrl* descriptionText;
    wxTextCtrl* brandText;
    wxTextCtrl* modelText;
    wxTextCtrl* trackingText;
};
