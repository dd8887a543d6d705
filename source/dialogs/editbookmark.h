// The edit panel of bookmarks: the address above a rich-text description
// with the formatting buttons. The description is always note HTML; an
// untouched description, and an untouched address, go back exactly as
// stored, and the record's "rich" is left as it was.
// GUI thread only.
#pragma once

#include "dialogs/editnote_toolbar.h"
#include "velmora/u8string.h"

class wxBoxSizer;
class wxTextCtrl;

class editbookmark_t : public editnote_toolbar_t {
    wxDECLARE_DYNAMIC_CLASS(editbookmark_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_TEXT = 10009, ID_PANEL = 10108, ID_URL = 10110 };

    editbookmark_t();
    editbookmark_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editbookmark_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    wxTextCtrl* urlField() const { return urlText; }

    // Throws std::bad_cast for a record that is not a bookmark's.
    void fetch(zuzedozav::typedata::basedata_t& data) override;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxTextCtrl* urlText;
    wxBoxSizer* toolbarRow;
    wxRichTextCtrl* textCtrl;
    // The stored address and the field's text right after the fill: an
    // address the field shows differently goes back as stored while the
    // user leaves it alone.
    velmora::u8string storedUrl;
    velmora::u8string shownUrl;
};
