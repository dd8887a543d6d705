/*
 * Edits a bookmark's address and its rich-text description under a formatting toolbar. _fill loads
 * both and records what the controls give back straight afterwards: the address in shownUrl, the
 * description's HTML in the record's compareText. fetch compares the controls with these baselines
 * and keeps the stored values where nothing differs. It therefore relies on an earlier _fill, and
 * on being handed data that still carries that compareText.
 */
#include "dialogs/editbookmark.h"

#include <wx/intl.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "dialogs/notehtml.h"
#include "dialogs/richtextctrl.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/notes.h"

using zuzedozav::typedata::bookmark_t;

wxIMPLEMENT_DYNAMIC_CLASS(editbookmark_t, wxPanel);

wxBEGIN_EVENT_TABLE(editbookmark_t, editnote_toolbar_t)
wxEND_EVENT_TABLE()

editbookmark_t::editbookmark_t() { Init(); }

editbookmark_t::editbookmark_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size,
                               long style) {
    Init();
    Create(parent, id, pos, size, style);
}

editbookmark_t::~editbookmark_t() = default;

bool editbookmark_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    editnote_toolbar_t::Create(parent, id, pos, size, style);
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editbookmark_t::Init() {
    urlText = nullptr;
    toolbarRow = nullptr;
    textCtrl = nullptr;
}

void editbookmark_t::CreateControls() {
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    auto* urlRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(urlRow, 0, wxGROW, 0);
    urlRow->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("&URL:"), wxDefaultPosition, wxDefaultSize, 0,
                                 "staticText"),
                0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    urlText = new wxTextCtrl(this, ID_URL, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "text");
    gui::limitText(urlText, 512);
    urlRow->Add(urlText, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("&Description:"), wxDefaultPosition,
                                 wxDefaultSize, 0, "staticText"),
                0, wxALL, 5);
    toolbarRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(toolbarRow, 0, wxGROW | wxALL, 5);
    textCtrl = new richtextctrl_t(this, ID_TEXT, wxString(), wxDefaultPosition, wxSize(300, 200),
                                  wxWANTS_CHARS, wxDefaultValidator, "text");
    column->Add(textCtrl, 1, wxGROW | wxALL, 5);
    // The toolbar's row was added above the text control, but its buttons are made last because
    // createToolbar needs the finished control.
    createToolbar(toolbarRow, textCtrl);
}

void editbookmark_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<bookmark_t::data_t const&>(data);
    // The frame fills from the item's own record, which keeps the
    // comparison text beside what it stores.
    auto& record = const_cast<bookmark_t::data_t&>(d);
    storedUrl = d.url;
    // A stored address longer than the limit is shown whole; the limit
    // binds typing only.
    editfamily::setLimited(urlText, gui::wx(d.url), 512);
    // Read back from the control rather than copied from the record, so a change made by the
    // control or the conversion does not pass for an edit.
    shownUrl = gui::utf(urlText->GetValue());
    ::fill(textCtrl, d.text.native());
    // The baseline is the control's own output, not d.text, since loading and writing HTML can
    // alter markup that the user never touched.
    record.compareText = velmora::u8string(::fetch(textCtrl));
    postUpdateEvent();
}

void editbookmark_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<bookmark_t::data_t&>(data);
    velmora::u8string const url = gui::utf(urlText->GetValue());
    d.url = url == shownUrl ? storedUrl : url;
    std::string const html = ::fetch(textCtrl);
    // The address is already written here, so editing it alone still saves while the description
    // and its flag stay as stored.
    if (d.compareText && d.compareText->native() == html) return;
    // Tests the plain text, because an empty description can still produce HTML markup.
    d.hasDescription = !textCtrl->GetValue().empty();
    d.text = velmora::u8string(html);
    // The baseline described the old text; once cleared, another fetch before the next _fill
    // writes the description again.
    d.compareText.reset();
}
