// The quick-search box: a small text box, hidden until a list starts a
// search, that tells its target of every change of its text by posting
// message 7 (quick-search text changed). This is the plain form the keyboard
// widgets build on; the home window's search keeps the same interface.
// GUI thread only.
#pragma once

#include <wx/panel.h>

#include "velmora/u8string.h"

class wxTextCtrl;

namespace gui {

class quicksearch_t : public wxPanel {
public:
    // Created hidden as a child of `parent`; `target` is the window whose
    // search it is (not owned; it must outlive the box's posts).
    quicksearch_t(wxWindow* parent, wxWindow* target, int id);

    velmora::u8string content() const;
    // Empties a non-empty text, shows the box as not failed and posts 7.
    void clear();
    // Text `first` (none for 0), placed at the bottom-right of the target's
    // client area, 20 "X" wide; posts 5 to every top-level window, shows the
    // box with the focus, and posts 7 when the text is not empty.
    void activate(wchar_t first, bool failed);
    // Focus back to the target; when shown, posts 6 to every top-level
    // window and hides the box.
    void deactivate();
    bool isActive() const;
    // Pink when failed, pale green otherwise.
    void setSearchFailed(bool failed);

private:
    void _changed();
    void _onChar(wxKeyEvent& event);

    wxWindow* _target;
    wxTextCtrl* _text;
};

}  // namespace gui
