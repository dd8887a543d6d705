/*
 * Shows a business as rows that come mostly from the item itself. Create() sets up the grid, and
 * _fill() empties it and adds the neighborhood followed by the item's entries in stored order.
 * Those entries bring their own labels, so only the neighborhood's label is translated here.
 */
#include "dialogs/viewbusiness.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "dialogs/viewrows.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/contacts.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewbusiness_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewbusiness_t, wxPanel)
wxEND_EVENT_TABLE()

viewbusiness_t::viewbusiness_t() { Init(); }

viewbusiness_t::viewbusiness_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewbusiness_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewbusiness_t::Init() {}

void viewbusiness_t::CreateControls() { viewrows::makeGrid(this); }

void viewbusiness_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::business_t::data_t const&>(data);
    GetSizer()->Clear(true);
    if (!d.neighborhood.empty()) _add(gui::utf(_("Neighborhood")), d.neighborhood);
    for (auto const& entry : d.items) {
        // Entries of a kind this program does not know carry nothing to show.
        if (entry.isKnownKind()) _add(entry.label, entry.value);
    }
}

// Tests nothing itself: _fill() checks the neighborhood for empty and the entries for their kind,
// while an entry's value is passed on as it is.
void viewbusiness_t::_add(velmora::u8string const& label, velmora::u8string const& value) {
    viewrows::addRow(this, label, value);
}
