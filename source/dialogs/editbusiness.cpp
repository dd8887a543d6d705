/*
 * Builds one text field and a nested contact panel, and moves a business record into and out of
 * them. The constructors run Init, so both pointers are null until Create makes the controls;
 * _fill and fetch use them unchecked and therefore need Create first. Each handles the
 * neighborhood itself and then hands the same record on to the contact panel.
 */
#include "dialogs/editbusiness.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "dialogs/epanel_contactinfo.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/contacts.h"

using zuzedozav::typedata::business_t;

wxIMPLEMENT_DYNAMIC_CLASS(editbusiness_t, wxPanel);

wxBEGIN_EVENT_TABLE(editbusiness_t, wxPanel)
wxEND_EVENT_TABLE()

editbusiness_t::editbusiness_t() { Init(); }

editbusiness_t::editbusiness_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size,
                               long style) {
    // Init must come first: run after Create, it would set the pointers to the new controls back
    // to null.
    Init();
    Create(parent, id, pos, size, style);
}

editbusiness_t::~editbusiness_t() = default;

bool editbusiness_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    // The sizer is set by CreateControls, so its minimum size can only be taken afterwards.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editbusiness_t::Init() {
    neighborhoodText = nullptr;
    contactPanel = nullptr;
}

void editbusiness_t::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxGROW | wxALL, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Neighborhood:"), wxDefaultPosition,
                              wxDefaultSize, 0, "staticText"),
             0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    neighborhoodText = new wxTextCtrl(this, ID_NEIGHBORHOOD, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                      wxDefaultValidator, "text");
    gui::limitText(neighborhoodText, 255);
    row->Add(neighborhoodText, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    contactPanel = new epanel_contactinfo_t(this, ID_CONTACT, wxDefaultPosition, wxSize(100, 100),
                                            wxTAB_TRAVERSAL | wxNO_BORDER);
    top->Add(contactPanel, 1, wxGROW, 0);
}

void editbusiness_t::_fill(zuzedozav::typedata::basedata_t const& data,
                           zuzedozav::typedata::extradata_t const* extra) {
    // The reference cast throws std::bad_cast for a record of another type, before either control
    // is touched.
    auto const& d = dynamic_cast<business_t::data_t const&>(data);
    editfamily::setLimited(neighborhoodText, gui::wx(d.neighborhood));
    contactPanel->_fill(data, extra);
}

void editbusiness_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<business_t::data_t&>(data);
    d.neighborhood = gui::utf(neighborhoodText->GetValue());
    contactPanel->fetch(data);
}
