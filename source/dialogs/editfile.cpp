#include "dialogs/editfile.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/media.h"

using zuzedozav::typedata::file_t;

wxIMPLEMENT_DYNAMIC_CLASS(editfile_t, wxPanel);

wxBEGIN_EVENT_TABLE(editfile_t, wxPanel)
wxEND_EVENT_TABLE()

editfile_t::editfile_t() { Init(); }

editfile_t::editfile_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

editfile_t::~editfile_t() = default;

bool editfile_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editfile_t::Init() { descriptionText = nullptr; }

void editfile_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid, true);
    editfamily::label(this, grid, "Description:", true);
    descriptionText = editfamily::multiline(this, grid, 10210, wxSize(300, 150));
    grid->AddGrowableRow(0, 0);
    grid->AddGrowableCol(1, 0);
}

wxBitmap editfile_t::GetBitmapResource(wxString const&) { return wxNullBitmap; }

wxIcon editfile_t::GetIconResource(wxString const&) { return wxNullIcon; }

void editfile_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<file_t::data_t const&>(data);
    descriptionText->SetValue(gui::wx(d.description));
}

void editfile_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<file_t::data_t&>(data);
    d.description = gui::utf(descriptionText->GetValue());
}
