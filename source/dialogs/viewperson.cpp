#include "dialogs/viewperson.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "dialogs/viewrows.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/contacts.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewperson_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewperson_t, wxPanel)
wxEND_EVENT_TABLE()

viewperson_t::viewperson_t() { Init(); }

viewperson_t::viewperson_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewperson_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewperson_t::Init() {}

void viewperson_t::CreateControls() { viewrows::makeGrid(this); }

void viewperson_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::person_t::data_t const&>(data);
    GetSizer()->Clear(true);
    if (!d.title.empty()) _add(gui::utf(_("Title")), d.title);
    if (!d.company.empty()) _add(gui::utf(_("Company")), d.company);
    for (auto const& entry : d.items) {
        // Entries of a kind this program does not know carry nothing to show.
        if (entry.isKnownKind()) _add(entry.label, entry.value);
    }
}

void viewperson_t::_add(velmora::u8string const& label, velmora::u8string const& value) {
    viewrows::addRow(this, label, value);
}
