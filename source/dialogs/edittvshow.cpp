#include "dialogs/edittvshow.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "gui/wxstring.h"
#include "lists.h"
#include "zuzedozav/typedata/titles.h"

using zuzedozav::typedata::tvshow_t;
using namespace editfamily;

wxIMPLEMENT_DYNAMIC_CLASS(edittvshow_t, wxPanel);

wxBEGIN_EVENT_TABLE(edittvshow_t, wxPanel)
    EVT_BUTTON(10171, edittvshow_t::onEditAwards)
    EVT_BUTTON(10165, edittvshow_t::onEditCast)
    EVT_BUTTON(10166, edittvshow_t::onEditDirectors)
    EVT_BUTTON(10167, edittvshow_t::onEditProducers)
    EVT_BUTTON(10168, edittvshow_t::onEditWriters)
wxEND_EVENT_TABLE()

edittvshow_t::edittvshow_t() { Init(); }

edittvshow_t::edittvshow_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

edittvshow_t::~edittvshow_t() = default;

bool edittvshow_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void edittvshow_t::Init() {
    seasonText = nullptr;
    castLabel = nullptr;
    directorsLabel = nullptr;
    producersLabel = nullptr;
    writersLabel = nullptr;
    plotText = nullptr;
    ratingText = nullptr;
    awardsLabel = nullptr;
}

void edittvshow_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid, true);
    label(this, grid, "&Season:");
    seasonText = text(this, grid, 10164);
    label(this, grid, "&Cast:", true);
    castLabel = listrow(this, grid, wxID_STATIC, 10165, false);
    label(this, grid, "&Directors:", true);
    directorsLabel = listrow(this, grid, wxID_STATIC, 10166);
    label(this, grid, "&Producers:", true);
    producersLabel = listrow(this, grid, wxID_STATIC, 10167);
    label(this, grid, "&Writers:", true);
    writersLabel = listrow(this, grid, wxID_STATIC, 10168);
    label(this, grid, "P&lot:", true);
    plotText = multiline(this, grid, 10169, wxSize(300, 150));
    label(this, grid, "&Rating:");
    ratingText = text(this, grid, 10170);
    label(this, grid, "&Awards:", true);
    awardsLabel = listrow(this, grid, wxID_STATIC, 10171);
    grid->AddGrowableRow(5, 0);
    grid->AddGrowableCol(1, 0);
}

wxBitmap edittvshow_t::GetBitmapResource(wxString const&) { return wxNullBitmap; }

wxIcon edittvshow_t::GetIconResource(wxString const&) { return wxNullIcon; }

void edittvshow_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<tvshow_t::data_t const&>(data);
    plotText->SetValue(gui::wx(d.plot));
    setLimited(ratingText, gui::wx(d.rating));
    setLimited(seasonText, gui::wx(d.season));
    awards = d.awards;
    _update(awardsLabel, awards);
    cast = d.cast;
    _update(castLabel, cast);
    directors = d.directors;
    _update(directorsLabel, directors);
    producers = d.producers;
    _update(producersLabel, producers);
    writers = d.writers;
    _update(writersLabel, writers);
}

void edittvshow_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<tvshow_t::data_t&>(data);
    d.plot = gui::utf(plotText->GetValue());
    d.rating = gui::utf(ratingText->GetValue());
    d.season = gui::utf(seasonText->GetValue());
    d.awards = awards;
    d.cast = cast;
    d.directors = directors;
    d.producers = producers;
    d.writers = writers;
}

void edittvshow_t::onEditAwards(wxCommandEvent&) { _editlist(awardsLabel, awards, lists::awards()); }
void edittvshow_t::onEditCast(wxCommandEvent&) { _editlist(castLabel, cast, lists::actors()); }
void edittvshow_t::onEditDirectors(wxCommandEvent&) { _editlist(directorsLabel, directors, lists::directors()); }
void edittvshow_t::onEditProducers(wxCommandEvent&) { _editlist(producersLabel, producers, lists::producers()); }
void edittvshow_t::onEditWriters(wxCommandEvent&) { _editlist(writersLabel, writers, lists::writers()); }
