// The movie's view panel: the title viewer (viewtitle.h) over the movie's
// record, its first row the release date.
// GUI thread only.
#pragma once

#include "dialogs/panelkind.h"
#include "dialogs/viewtitle.h"

class viewmovie_t : public panelofkind_t<viewmovie_t, viewtitle_t> {
    wxDECLARE_DYNAMIC_CLASS(viewmovie_t);

public:
    enum { ID_PANEL = 10160 };

    using panelofkind_t::panelofkind_t;
    static kind_t const kind;
};
