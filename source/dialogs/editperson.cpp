/*
 * Moves a person record between the data and the screen. The panel handles title and company
 * itself and passes the same record on to an embedded contact panel for the rest, in _fill as well
 * as in fetch. Both use the controls without checking them, so a default-constructed panel needs
 * Create first.
 */
#include "dialogs/editperson.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "dialogs/epanel_contactinfo.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/contacts.h"

using zuzedozav::typedata::person_t;
using namespace editfamily;

wxIMPLEMENT_DYNAMIC_CLASS(editperson_t, wxPanel);

wxBEGIN_EVENT_TABLE(editperson_t, wxPanel)
wxEND_EVENT_TABLE()

editperson_t::editperson_t() { Init(); }

editperson_t::editperson_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    // Has to precede Create, which stores the control pointers that Init sets to null.
    Init();
    Create(parent, id, pos, size, style);
}

editperson_t::~editperson_t() = default;

bool editperson_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editperson_t::Init() {
    titleText = nullptr;
    companyText = nullptr;
    contactPanel = nullptr;
}

void editperson_t::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    top->Add(grid, 0, wxGROW, 0);
    // Taken as they are: mnemonics, no colons.
    label(this, grid, "&Title");
    titleText = text(this, grid, ID_TITLE);
    label(this, grid, "Co&mpany");
    companyText = text(this, grid, ID_COMPANY);
    // Column 1 holds the text boxes and takes the spare width, while the labels in column 0 keep
    // theirs.
    grid->AddGrowableCol(1, 0);
    contactPanel = new epanel_contactinfo_t(this, ID_CONTACT, wxDefaultPosition, wxSize(100, 100),
                                            wxTAB_TRAVERSAL | wxNO_BORDER);
    top->Add(contactPanel, 1, wxGROW, 0);
}

void editperson_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const* extra) {
    // A cast to a reference throws std::bad_cast when the record is not a person's.
    auto const& d = dynamic_cast<person_t::data_t const&>(data);
    setLimited(titleText, gui::wx(d.title));
    setLimited(companyText, gui::wx(d.company));
    // extra is not read here, only handed on.
    contactPanel->_fill(data, extra);
}

void editperson_t::fetch(zuzedozav::typedata::basedata_t& data) {
    // The record is updated in place, so fields that neither panel writes keep their values.
    auto& d = dynamic_cast<person_t::data_t&>(data);
    d.title = gui::utf(titleText->GetValue());
    d.company = gui::utf(companyText->GetValue());
    contactPanel->fetch(data);
}
