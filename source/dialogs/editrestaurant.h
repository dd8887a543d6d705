// The edit panel of a restaurant: neighborhood, price, cuisines and menu
// URL above the contact information, which takes the rest of the height.
// Prices are stored as "" or one to four "$" and shown translated; another
// stored price is offered as it is. While the item has a new menu file the
// Menu URL is locked and written back as it was read.
// GUI thread only.
#pragma once

#include <vector>

#include "dialogs/viewpanel.h"
#include "velmora/json.h"
#include "velmora/u8string.h"

class epanel_contactinfo_t;
class wxButton;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

class editrestaurant_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editrestaurant_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum {
        ID_PANEL = 10124,
        ID_NEIGHBORHOOD = 10128,
        ID_CONTACT = 10129,
        ID_EDIT_CUISINES = 10130,
        ID_PRICE = 10131,
        ID_MENU_URL = 10132,
    };

    editrestaurant_t();
    editrestaurant_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editrestaurant_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void fetch(zuzedozav::typedata::basedata_t& data) override;
    void onEditCuisines(wxCommandEvent& event);

    epanel_contactinfo_t* contacts() const { return contactPanel; }

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    void _updateCuisines();

    wxTextCtrl* neighborhoodText;
    wxChoice* priceChoice;
    wxStaticText* cuisineLabel;
    wxButton* cuisineButton;
    wxTextCtrl* menuUrlText;
    epanel_contactinfo_t* contactPanel;
    bool hasNewMenuFile;
    velmora::u8string lockedMenuUrl;
    std::vector<velmora::json_t> cuisines;
};
