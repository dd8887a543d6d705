#include "dialogs/viewtvshow.h"

#include "zuzedozav/typedata/titles.h"

using zuzedozav::typedata::tvshow_t;

wxIMPLEMENT_DYNAMIC_CLASS(viewtvshow_t, wxPanel);

viewtvshow_t::kind_t const viewtvshow_t::kind = {
    "Season", titlefields_t::accessOf<tvshow_t::data_t, &tvshow_t::data_t::season>()};
