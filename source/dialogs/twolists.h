// The layout and the moves the tag editor and the pick-list editor share:
// two click lists side by side, Current with a New box below it. Not a
// public facility of the component.
// GUI thread only.
#pragma once

#include <wx/string.h>

#include "velmora/u8string.h"

class wxDialog;
class wxSizer;
class wxTextCtrl;
namespace gui {
class clicklist_t;
}

namespace twolists {

struct controls_t {
    gui::clicklist_t* current = nullptr;
    gui::clicklist_t* other = nullptr;
    wxTextCtrl* box = nullptr;
};

// Builds the columns, the New box and the OK/Cancel row on `dialog`.
controls_t build(wxDialog* dialog, int currentId, int otherId, int boxId, const wxString& currentTitle,
                 const wxString& otherTitle, const wxString& hint);
// Moves the entry shown in `row` of `from` into `to`, sorted; a row that
// shows no entry moves nothing.
void move(gui::clicklist_t* from, gui::clicklist_t* to, int row);
// The typed text joins Current (taken out of Other when it stands there).
void add(const controls_t& lists, const velmora::u8string& text);

}  // namespace twolists
