/*
 * Shows a video's description and URL in two text controls and copies them to and from the video
 * record. Create must have built the controls before _fill loads them or fetch reads them. No copy
 * of the record is held, so fetch takes both values from the controls alone.
 */
#include "dialogs/editvideo.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/media.h"

using zuzedozav::typedata::video_t;

wxIMPLEMENT_DYNAMIC_CLASS(editvideo_t, wxPanel);

wxBEGIN_EVENT_TABLE(editvideo_t, wxPanel)
wxEND_EVENT_TABLE()

editvideo_t::editvideo_t() { Init(); }

editvideo_t::editvideo_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

editvideo_t::~editvideo_t() = default;

bool editvideo_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// Runs before Create, as the header leaves both pointers without a value.
void editvideo_t::Init() {
    descriptionText = nullptr;
    urlText = nullptr;
}

void editvideo_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid, true);
    editfamily::label(this, grid, "&Description:", true);
    descriptionText = editfamily::multiline(this, grid, ID_DESCRIPTION, wxSize(300, 150));
    editfamily::label(this, grid, "&URL:");
    urlText = editfamily::text(this, grid, ID_URL);
    // Row 0 is the description, so extra height goes to it and the URL stays one line high.
    grid->AddGrowableRow(0, 0);
    grid->AddGrowableCol(1, 0);
    descriptionText->SetFocus();
}

void editvideo_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    // Throws std::bad_cast if the record is not a video's.
    auto const& d = dynamic_cast<video_t::data_t const&>(data);
    descriptionText->SetValue(gui::wx(d.description));
    // A stored URL longer than the typing limit is shown whole and kept.
    editfamily::setLimited(urlText, gui::wx(d.url));
}

void editvideo_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<video_t::data_t&>(data);
    // Both fields are overwritten even when unchanged, and an emptied control stores an empty
    // text.
    d.description = gui::utf(descriptionText->GetValue());
    d.url = gui::utf(urlText->GetValue()).native();
}
