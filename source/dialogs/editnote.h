// The edit panel of notes and of note attachments: the formatting buttons
// above one rich-text body. At fetch it decides whether the note is stored
// as plain text or as note HTML, and it leaves an untouched body exactly as
// it was stored.
// GUI thread only.
#pragma once

#include <string>

#include "dialogs/editnote_toolbar.h"

class wxBoxSizer;

class editnote_t : public editnote_toolbar_t {
    wxDECLARE_DYNAMIC_CLASS(editnote_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10007, ID_TEXT = 10009 };

    editnote_t();
    editnote_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editnote_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    // Stores the body into the record (its note part): untouched, the
    // record stays as it is; changed, as plain text when the body's note
    // HTML is exactly its lines each followed by "<br>", else as the HTML.
    // Throws std::bad_cast for a record without a note part.
    void fetch(zuzedozav::typedata::basedata_t& data) override;

protected:
    // Loads the body (note HTML when the record is rich, else plain lines)
    // and sets the record's comparison text to what the body gives back.
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxBoxSizer* toolbarRow;
    wxRichTextCtrl* textCtrl;
    bool rich;
    // For a body loaded as plain text: its note HTML right after loading,
    // so that formatting alone counts as a change.
    std::string loadedHtml;
};
