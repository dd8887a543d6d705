// The edit panel of a file (type code FILE): the description editor
// (editdescription.h) over the file's record.
// GUI thread only.
#pragma once

#include "dialogs/editdescription.h"
#include "dialogs/panelkind.h"

class editfile_t : public panelofkind_t<editfile_t, editdescription_t> {
    wxDECLARE_DYNAMIC_CLASS(editfile_t);

public:
    enum { ID_PANEL = 10206 };

    using panelofkind_t::panelofkind_t;
    static kind_t const kind;
};
