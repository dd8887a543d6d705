/*
 * Shows a book as label and value rows that are built anew on each fill. Create() only sets up the
 * empty grid; _fill() clears it and adds the rows in their display order. The panel keeps no
 * pointers to its rows, which is why Init() has nothing to reset.
 */
#include "dialogs/viewbook.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "dialogs/viewrows.h"
#include "gui/wxstring.h"
#include "velmora/number.h"
#include "zuzedozav/typedata/titles.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewbook_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewbook_t, wxPanel)
wxEND_EVENT_TABLE()

viewbook_t::viewbook_t() { Init(); }

viewbook_t::viewbook_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewbook_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewbook_t::Init() {}

void viewbook_t::CreateControls() { viewrows::makeGrid(this); }

void viewbook_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::book_t::data_t const&>(data);
    // Passing true destroys the old row windows as well, so a second fill does not leave them
    // behind on the panel.
    GetSizer()->Clear(true);
    _add(gui::utf(_("Description")), d.description);
    _add(gui::utf(_("Author")), d.author);
    _add(gui::utf(_("Price")), d.price);
    _add(gui::utf(_("Publication Date")), d.publicationDate);
    _add(gui::utf(_("Cover")), d.cover);
    _add(gui::utf(_("Level")), d.level);
    // Zero pages means no count is known, and tested as text it would be "0" rather than empty.
    if (d.pages != 0) _add(gui::utf(_("Pages")), velmora::str<velmora::u8string>(d.pages));
    _add(gui::utf(_("Genres")), d.genres, velmora::u8string(", "));
    _add(gui::utf(_("Format")), d.format);
}
