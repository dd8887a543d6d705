/*
 * Edits the title, URL and description of an attachment. CreateControls builds the fields and
 * three hidden hints, and _fill then hides, shows or disables them according to the attachment's
 * type and its missing values. That state is more than display: fetch reads it to decide which
 * fields to write back. _fill doesn't undo what an earlier call hid or disabled, so it expects a
 * newly created panel.
 */
#include "dialogs/editattachment.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "dialogs/editframe.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/attachment.h"

using zuzedozav::typedata::attachment_t;

wxIMPLEMENT_DYNAMIC_CLASS(editattachment_t, wxPanel);

wxBEGIN_EVENT_TABLE(editattachment_t, wxPanel)
wxEND_EVENT_TABLE()

editattachment_t::editattachment_t() { Init(); }

editattachment_t::editattachment_t(editframe_t* frame, wxWindowID id, wxPoint const& pos, wxSize const& size,
                                   long style) {
    Init();
    Create(frame, id, pos, size, style);
}

editattachment_t::~editattachment_t() = default;

bool editattachment_t::Create(editframe_t* editor, wxWindowID id, wxPoint const& pos, wxSize const& size,
                              long style) {
    frame = editor;
    wxPanel::Create(editor, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void editattachment_t::Init() {
    urlText = nullptr;
    titleLabel = nullptr;
    titleText = nullptr;
    descriptionLabel = nullptr;
    descriptionText = nullptr;
    hostedHintText = nullptr;
    uploadHintText = nullptr;
    photoHintText = nullptr;
    frame = nullptr;
}

// Makes a wrapped text that starts hidden and so takes no space in the sizer until _fill shows it
// and calls Layout.
wxStaticText* editattachment_t::_hint(wxSizer* sizer, char const* text) {
    auto* hint = new wxStaticText(this, wxID_STATIC, wxGetTranslation(text), wxDefaultPosition, wxSize(400, -1), 0,
                                  "staticText");
    hint->Wrap(400);
    sizer->Add(hint, 0, wxALIGN_CENTER_HORIZONTAL | wxFIXED_MINSIZE | wxALL, 5);
    hint->Hide();
    return hint;
}

void editattachment_t::CreateControls() {
    auto* box = new wxBoxSizer(wxVERTICAL);
    SetSizer(box);
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    box->Add(grid, 1, wxGROW | wxFIXED_MINSIZE | wxALL, 5);

    editfamily::label(this, grid, "&URL:");
    urlText = new wxTextCtrl(this, ID_URL, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "text");
    gui::limitText(urlText, 255);
    grid->Add(urlText, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    titleLabel = editfamily::label(this, grid, "&Title:");
    titleText = new wxTextCtrl(this, ID_TITLE, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "text");
    gui::limitText(titleText, 255);
    grid->Add(titleText, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    descriptionLabel = editfamily::label(this, grid, "&Description:", true);
    descriptionText = editfamily::multiline(this, grid, ID_DESCRIPTION, wxSize(200, 50));
    // Row 2 is the third row, after URL and title: the multi-line description takes the spare
    // height.
    grid->AddGrowableRow(2, 0);
    grid->AddGrowableCol(1, 0);

    hostedHintText = _hint(box, "The URLs of files and photos hosted by Zuzedozav cannot be changed.");
    uploadHintText = _hint(box,
                           "This version of Brindle doesn't yet support uploads to Zuzedozav. To upload file "
                           "attachments, please use the Zuzedozav website for now.");
    photoHintText = _hint(box,
                          "This version of Brindle doesn't yet support uploads to Zuzedozav. If your photo is "
                          "already on a website, you can enter the URL here. To upload photos from your system, "
                          "please use the Zuzedozav website.");
}

// Data of a type other than attachment_t::data_t makes the cast throw std::bad_cast.
void editattachment_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<attachment_t::data_t const&>(data);
    // A missing name is not the same as an empty one: an empty name still shows the title box,
    // ready to be filled in.
    if (d.name) {
        editfamily::setLimited(titleText, gui::wx(*d.name));
    } else {
        titleLabel->Hide();
        titleText->Hide();
    }
    // With a URL present the box stays editable, whatever the type. Without one, the branches
    // below choose by type, and a type they don't name keeps its empty, editable URL box.
    if (d.url) {
        editfamily::setLimited(urlText, gui::wx(*d.url));
        if (d.type == zuzedozav::type::foto) photoHintText->Show();
        if (d.type == zuzedozav::type::link) {
            descriptionLabel->Hide();
            descriptionText->Hide();
        }
    } else if (d.type == zuzedozav::type::file && d.metadataIsNull) {
        // This case has to be tested before the plain file case below, which would match it as
        // well.
        uploadHintText->Show();
        urlText->Disable();
        descriptionText->Disable();
        if (frame && frame->okButton()) frame->okButton()->Disable();
    } else if (d.type == zuzedozav::type::file) {
        urlText->Disable();
    } else if (d.type == zuzedozav::type::foto) {
        hostedHintText->Show();
        urlText->Disable();
    }
    // Showing and hiding doesn't move the other controls; the sizer has to be run again.
    Layout();
    // Set even when the box is hidden, as for a link: fetch reads the description in every case,
    // and an unfilled box would wipe the stored text.
    descriptionText->SetValue(gui::wx(d.description));
}

void editattachment_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<attachment_t::data_t&>(data);
    // A hidden title box leaves d.name alone, so a missing name stays missing and doesn't become
    // an empty string. IsShown asks for the control's own flag, not whether it can be seen on the
    // screen.
    if (titleText->IsShown()) d.name = gui::utf(titleText->GetValue());
    // IsEnabled is also false while a parent window is disabled, so fetch has to run with the
    // panel enabled, or an edited URL isn't written.
    if (urlText->IsShown() && urlText->IsEnabled()) d.url = gui::utf(urlText->GetValue()).native();
    d.description = gui::utf(descriptionText->GetValue());
}
