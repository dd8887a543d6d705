// The edit panel of movies and TV shows (editmovie.h, edittvshow.h): the
// release date or season, plot and rating as text, and the cast, directors,
// producers, writers and awards lists, each edited in the list editor over
// its pick list. A kind says what the two types differ in: the record, its
// first field and the labels whose mnemonics follow from it.
// GUI thread only.
#pragma once

#include <array>

#include "dialogs/titlefields.h"
#include "dialogs/viewpanel.h"

class wxStaticText;
class wxTextCtrl;

class edittitle_t : public editpanel_t {
public:
    enum {
        ID_FIRST = 10164,
        ID_CAST = 10165,
        ID_DIRECTORS = 10166,
        ID_PRODUCERS = 10167,
        ID_WRITERS = 10168,
        ID_PLOT = 10169,
        ID_RATING = 10170,
        ID_AWARDS = 10171,
    };

    // The labels are the rows' whose mnemonics differ between the types.
    struct kind_t {
        char const* firstLabel;
        char const* ratingLabel;
        char const* awardsLabel;
        titlefields_t::access_t record;
    };

    ~edittitle_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void fetch(zuzedozav::typedata::basedata_t& data) override;

    // A list row's "..." button: the list editor over that row's list.
    void onEditList(wxCommandEvent& event);

protected:
    explicit edittitle_t(kind_t const& kind);

    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    // A labelled list row; `row` indexes the list table.
    void _listrow(wxSizer* grid, char const* caption, size_t row);

    kind_t mKind;
    wxTextCtrl* firstText;
    wxTextCtrl* plotText;
    wxTextCtrl* ratingText;
    // The list rows' texts, in the order of the list table in edittitle.cpp.
    std::array<wxStaticText*, 5> listLabels;
    // The lists as edited; the texts are read from their controls.
    titlefields_t fields;
};
