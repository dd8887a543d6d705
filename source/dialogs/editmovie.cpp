/*
 * Gives the title editor its three captions for movies and ties its first field to releaseDate.
 */
#include "dialogs/editmovie.h"

#include "zuzedozav/typedata/titles.h"

using zuzedozav::typedata::movie_t;

wxIMPLEMENT_DYNAMIC_CLASS(editmovie_t, wxPanel);

editmovie_t::kind_t const editmovie_t::kind = {
    "&Release Date:", "R&ating:", "Award&s:",
    titlefields_t::accessOf<movie_t::data_t, &movie_t::data_t::releaseDate>()};
