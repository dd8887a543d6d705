// The TV show's view panel: the title viewer (viewtitle.h) over the show's
// record, its first row the season.
// GUI thread only.
#pragma once

#include "dialogs/panelkind.h"
#include "dialogs/viewtitle.h"

class viewtvshow_t : public panelofkind_t<viewtvshow_t, viewtitle_t> {
    wxDECLARE_DYNAMIC_CLASS(viewtvshow_t);

public:
    enum { ID_PANEL = 10160 };

    using panelofkind_t::panelofkind_t;
    static kind_t const kind;
};
