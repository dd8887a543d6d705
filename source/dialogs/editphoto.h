// The edit panel of a photo (type code FOTO): the description editor
// (editdescription.h) over the photo's record.
// GUI thread only.
#pragma once

#include "dialogs/editdescription.h"
#include "dialogs/panelkind.h"

class editphoto_t : public panelofkind_t<editphoto_t, editdescription_t> {
    wxDECLARE_DYNAMIC_CLASS(editphoto_t);

public:
    enum { ID_PANEL = 10206 };

    using panelofkind_t::panelofkind_t;
    static kind_t const kind;
};
