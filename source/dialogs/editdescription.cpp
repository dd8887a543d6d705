/*
 * Builds a one-field panel whose text comes in through the kind's read function and goes out
 * through its write function, so the class itself never names a record type. Create has to run
 * before _fill or fetch, since both use the text box it makes.
 */
#include "dialogs/editdescription.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "gui/wxstring.h"

editdescription_t::editdescription_t(kind_t const& kind) : mKind(kind) { Init(); }

editdescription_t::~editdescription_t() = default;

bool editdescription_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size,
                               long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editdescription_t::Init() { descriptionText = nullptr; }

void editdescription_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid, true);
    editfamily::label(this, grid, "Description:", true);
    descriptionText = editfamily::multiline(this, grid, ID_DESCRIPTION, wxSize(300, 150));
    // Row 0 and column 1 meet at the text box, so it takes the extra space when the panel grows.
    grid->AddGrowableRow(0, 0);
    grid->AddGrowableCol(1, 0);
}

void editdescription_t::_fill(zuzedozav::typedata::basedata_t const& data,
                              zuzedozav::typedata::extradata_t const*) {
    descriptionText->SetValue(gui::wx(mKind.read(data)));
}

void editdescription_t::fetch(zuzedozav::typedata::basedata_t& data) {
    mKind.write(gui::utf(descriptionText->GetValue()), data);
}
