/*
 * Collects the makers of the note and bookmark panels in one constant table and hands it out in
 * two ways: through an exported C function for a program that loads the panels as a module, and
 * through richnotes::parts for one that links them in.
 */
#include "dialogs/richnotes.h"

#include <wx/intl.h>

#include "dialogs/editbookmark.h"
#include "dialogs/editframe.h"
#include "dialogs/editnote.h"
#include "dialogs/viewbookmark.h"
#include "dialogs/viewframe.h"
#include "dialogs/viewnote.h"

namespace {

editpanel_t* _editNote(editframe_t* frame) {
    return new editnote_t(frame, editnote_t::ID_PANEL, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

editpanel_t* _editBookmark(editframe_t* frame) {
    return new editbookmark_t(frame, editbookmark_t::ID_PANEL, wxDefaultPosition, wxSize(400, 300),
                              wxTAB_TRAVERSAL);
}

viewpanel_t* _viewNote(viewframe_t* frame) {
    return new viewnote_t(frame, viewnote_t::ID_PANEL, wxGetTranslation("View Note"), wxDefaultPosition,
                          wxDefaultSize, 0);
}

viewpanel_t* _viewBookmark(viewframe_t* frame) {
    return new viewbookmark_t(frame, viewbookmark_t::ID_PANEL, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL);
}

// Filled by position, so the order must follow parts_t. The two edit makers share a type, as do
// the two view makers; swapped, they would still compile and open the wrong panel.
const richnotes::parts_t cParts = {_editNote, _editBookmark, _viewNote, _viewBookmark};

}  // namespace

// C linkage keeps the symbol's name equal to cRichnotesEntry, and default visibility exports it
// even when the build hides symbols.
extern "C" __attribute__((visibility("default"))) richnotes::parts_t const* brindle_richnotes_parts() {
    return &cParts;
}

// Linked in: the makers are at hand. The windowed program defines its own
// parts(), which loads them.
richnotes::parts_t const* richnotes::parts() { return &cParts; }
void richnotes::unload() {}
