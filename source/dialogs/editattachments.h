// editattachments_t: the attachments editor of an item. So far only its
// interface over an empty dialog: ShowModal gives 0 at once (as Cancel
// does), and fetch writes back the attachments it was filled with; the rows
// and the modal attachment editors come with the item-property dialogs.
// GUI thread only.
#pragma once

#include <wx/dialog.h>

#include "velmora/json.h"
#include "zuzedozav/uuid.h"

namespace zuzedozav {
class block_t;
}

class editattachments_t : public wxDialog {
public:
    editattachments_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                      long style);

    // The block's identifier (the parent of new attachments) and a copy of
    // its "attachments".
    void fill(const zuzedozav::block_t& block);
    int ShowModal() override;
    // Writes the attachments into the block's "attachments".
    void fetch(zuzedozav::block_t& block);

private:
    zuzedozav::uuid_t mParent;
    velmora::json_t mAttachments{velmora::json::Null};
};
