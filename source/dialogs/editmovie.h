// The edit panel of a movie: the title editor (edittitle.h) over the movie's
// record, its first field the release date.
// GUI thread only.
#pragma once

#include "dialogs/edittitle.h"
#include "dialogs/panelkind.h"

class editmovie_t : public panelofkind_t<editmovie_t, edittitle_t> {
    wxDECLARE_DYNAMIC_CLASS(editmovie_t);

public:
    enum { ID_PANEL = 10161 };

    using panelofkind_t::panelofkind_t;
    static kind_t const kind;
};
