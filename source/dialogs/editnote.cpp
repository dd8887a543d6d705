/*
 * Moves a note body between its record and the rich-text control and detects whether it was
 * edited. _fill loads the control, reads it back and leaves the result in the record as
 * compareText. fetch compares the control with the compareText of the record it is handed, so an
 * untouched body is recognised only if that record carries the text _fill left. The way the body
 * was loaded, kept in rich and loadedHtml, picks the comparison.
 */
#include "dialogs/editnote.h"

#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>

#include "dialogs/notehtml.h"
#include "dialogs/richtextctrl.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/parts.h"

using note_part_t = zuzedozav::typedata::parts::note_t::data_t;

wxIMPLEMENT_DYNAMIC_CLASS(editnote_t, wxPanel);

wxBEGIN_EVENT_TABLE(editnote_t, editnote_toolbar_t)
wxEND_EVENT_TABLE()

editnote_t::editnote_t() { Init(); }

editnote_t::editnote_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

editnote_t::~editnote_t() = default;

bool editnote_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    editnote_toolbar_t::Create(parent, id, pos, size, style);
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    return true;
}

// These members have no initialisers of their own, so both constructors call this, and before
// Create sets the pointers.
void editnote_t::Init() {
    toolbarRow = nullptr;
    textCtrl = nullptr;
    rich = true;
}

void editnote_t::CreateControls() {
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    toolbarRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(toolbarRow, 0, wxGROW | wxALL, 5);
    textCtrl = new richtextctrl_t(this, ID_TEXT, wxString(), wxDefaultPosition, wxSize(300, 200),
                                  wxWANTS_CHARS, wxDefaultValidator, "text");
    column->Add(textCtrl, 1, wxGROW | wxALL, 5);
    // The row was added first to sit above the body, but is filled last because createToolbar
    // takes the finished text control.
    createToolbar(toolbarRow, textCtrl);
}

void editnote_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<note_part_t const&>(data);
    // The frame fills from the item's own record, which keeps the
    // comparison text beside what it stores.
    auto& record = const_cast<note_part_t&>(d);
    rich = d.rich;
    if (rich) {
        ::fill(textCtrl, d.text.native());
        // The control's own HTML, not the stored one: the two may be written differently without
        // any edit.
        record.compareText = velmora::u8string(::fetch(textCtrl));
        loadedHtml.clear();
    } else {
        // The style sheet first, so that links made later look like links.
        ::fill(textCtrl, std::string());
        textCtrl->SetValue(gui::wx(d.text));
        textCtrl->SetInsertionPoint(0);
        // What the control gives back, not the stored text: a character the
        // control does not keep must not count as the user's edit.
        record.compareText = gui::utf(textCtrl->GetValue());
        loadedHtml = ::fetch(textCtrl);
    }
    postUpdateEvent();
}

void editnote_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<note_part_t&>(data);
    velmora::u8string const plain = gui::utf(textCtrl->GetValue());
    std::string const html = ::fetch(textCtrl);
    bool changed = true;
    // A record without a comparison text counts as changed and is written in full.
    if (d.compareText) {
        changed = rich ? d.compareText->native() != html : (*d.compareText != plain || html != loadedHtml);
    }
    if (!changed) return;
    // Builds the HTML an unformatted body would have: "a\nb" gives "a<br>b<br>". Nothing is
    // escaped, so a body whose HTML writes a character in another form does not match and is kept
    // as HTML.
    std::string candidate;
    for (char c : plain.native()) {
        if (c == '\n') {
            candidate += "<br>";
        } else {
            candidate += c;
        }
    }
    candidate += "<br>";
    if (candidate == html) {
        d.text = plain;
        d.rich = false;
    } else {
        d.text = velmora::u8string(html);
        d.rich = true;
    }
    // The comparison text belonged to the replaced body; with it gone, another fetch into this
    // record writes again.
    d.compareText.reset();
}
