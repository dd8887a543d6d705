// The edit panel of a book: description, author, price, publication date,
// format, cover, page count, genres (joined with ", ") and reading level.
// The cover and a built-in reading level are stored in English and shown
// translated.
// GUI thread only.
#pragma once

#include <vector>

#include "dialogs/viewpanel.h"
#include "gui/wraptext.h"

class wxChoice;
class wxComboBox;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

class editbook_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editbook_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum {
        ID_PANEL = 10136,
        ID_DESCRIPTION = 10150,
        ID_AUTHOR = 10151,
        ID_PRICE = 10152,
        ID_PUBLICATION_DATE = 10153,
        ID_FORMAT = 10154,
        ID_COVER = 10155,
        ID_PAGES = 10156,
        ID_GENRES = 10157,
        ID_LEVEL = 10158,
        ID_EDIT_GENRES = 10159,
    };

    editbook_t();
    editbook_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editbook_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void fetch(zuzedozav::typedata::basedata_t& data) override;

    void onEditGenres(wxCommandEvent& event);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    void _fillGenres(std::vector<velmora::json_t> const& list);
    void _fillReadingLevel(wxString const& level);

    wxTextCtrl* descriptionText;
    wxTextCtrl* authorText;
    wxTextCtrl* priceText;
    wxTextCtrl* publicationDateText;
    wxTextCtrl* formatText;
    wxChoice* coverChoice;
    wxSpinCtrl* pagesSpin;
    gui::wraptext_t* genreLabel;
    wxComboBox* levelCombo;
    std::vector<velmora::json_t> genres;

    // What the fill showed, given back while the user leaves the control
    // alone: a cover matched without regard to case, a level stored in
    // another language's form. (The pages box keeps its own count.)
    velmora::u8string storedCover, storedLevel;
    bool coverTouched = false, levelTouched = false;
    bool filling = false;
};
