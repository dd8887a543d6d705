#include "dialogs/edittvshow.h"

#include "zuzedozav/typedata/titles.h"

using zuzedozav::typedata::tvshow_t;

wxIMPLEMENT_DYNAMIC_CLASS(edittvshow_t, wxPanel);

// Its labels' mnemonics are not the movie's: "S" is the season's here.
edittvshow_t::kind_t const edittvshow_t::kind = {
    "&Season:", "&Rating:", "&Awards:",
    titlefields_t::accessOf<tvshow_t::data_t, &tvshow_t::data_t::season>()};
