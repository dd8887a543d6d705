#include "dialogs/editattachments.h"

#include "zuzedozav/block.h"

editattachments_t::editattachments_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

void editattachments_t::fill(const zuzedozav::block_t& block) {
    mParent = block.uuid();
    mAttachments = block.prop("attachments");
}

int editattachments_t::ShowModal() {
    return 0;
}

void editattachments_t::fetch(zuzedozav::block_t& block) {
    block.prop("attachments") = mAttachments;
}
