// The edit panel of a TV show: the title editor (edittitle.h) over the
// show's record, its first field the season.
// GUI thread only.
#pragma once

#include "dialogs/edittitle.h"
#include "dialogs/panelkind.h"

class edittvshow_t : public panelofkind_t<edittvshow_t, edittitle_t> {
    wxDECLARE_DYNAMIC_CLASS(edittvshow_t);

public:
    enum { ID_PANEL = 10162 };

    using panelofkind_t::panelofkind_t;
    static kind_t const kind;
};
