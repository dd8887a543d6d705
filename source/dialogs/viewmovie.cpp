#include "dialogs/viewmovie.h"

#include "zuzedozav/typedata/titles.h"

using zuzedozav::typedata::movie_t;

wxIMPLEMENT_DYNAMIC_CLASS(viewmovie_t, wxPanel);

viewmovie_t::kind_t const viewmovie_t::kind = {
    "Release Date", titlefields_t::accessOf<movie_t::data_t, &movie_t::data_t::releaseDate>()};
