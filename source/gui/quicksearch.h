// The quick-search box: the small one-line type-to-filter box of every list.
// Its target (the list) opens it with the first character typed; the box
// then stands in the target's bottom-right corner, holds the focus and edits
// its text itself, painting the text and its own caret. Every change of the
// text is posted to the target as message 7 (quick-search text changed); the
// target filters and answers with setSearchFailed. Tab, Escape or a loss of
// focus hide the box (message 6 to every top-level window) and give the focus
// back to the target; the text stays the target's filter until clear().
// Opening posts message 5 to every top-level window. All messages are posted,
// never sent, so the target handles 7 after the key handler has returned.
// GUI thread only.
#pragma once

#include <wx/panel.h>

#include "velmora/u16string.h"
#include "velmora/u8string.h"

namespace gui {

class quicksearch_t : public wxPanel {
public:
    // Created hidden as a child of `parent` (never null); `target` is the
    // window whose search it is (not owned; it must outlive the box's posts
    // and take message 7). Callers pass -1 as id.
    quicksearch_t(wxWindow* parent, wxWindow* target, int id);
    // The parent is the target.
    quicksearch_t(wxWindow* parent, int id);
    ~quicksearch_t() override;

    // Text `first` (none for 0) with the cursor after it, the box 20 "X" wide
    // (at most the target's client width) at the bottom-right of the target's
    // client area; posts 5 to every top-level window, shows the box with the
    // focus, and posts 7 when the text is not empty.
    void activate(wchar_t first, bool failed);
    // Focus back to the target (a panel target ignoring its children); when
    // shown, posts 6 to every top-level window and hides the box. The text
    // stays.
    void deactivate();
    bool isActive() const;
    // Empties a non-empty text, cursor to 0, green, posts 7; an empty text:
    // nothing at all.
    void clear();

    velmora::u8string content() const;
    // A different text replaces the current one, cursor at its end, and posts
    // 7; the colour follows `failed` in every case.
    void content(const velmora::u32string& text, bool failed);
    bool empty() const;
    // Code points before the insertion point, 0 to the text's length.
    std::size_t cursor() const { return _cursor; }

    // Pink (250, 218, 221) when failed, pale green (152, 251, 152) otherwise;
    // the box never judges this itself.
    void setSearchFailed(bool failed);
    // Repaints at once.
    void updateNow();
    // Posts 7 to the target.
    void changed();

    // The one rule by which a window turns typing into a search, for its
    // character events: a printable character without Ctrl, Alt or Meta
    // (Shift allowed) opens the box or goes into the open one; true when
    // the character was taken. While the box is hidden a space is left to
    // the menus, and a menu's shortcut (",", "*" ...) runs its entry. False:
    // the caller skips the event on, so that the menus see it.
    bool takeChar(wxKeyEvent& event);
    // For the target's key-down events while the box is shown: the box's
    // editing keys (Left, Right, Backspace, Delete, Home, End), Tab (hides,
    // the text stays the filter) and Escape (empties the text and hides);
    // true when taken. Return hides the box and is left to the target.
    bool takeKey(wxKeyEvent& event);
    // Whether activate() gives the box the focus (the default). A target
    // that keeps it hands the box its characters and keys through takeChar
    // and takeKey itself.
    void takesFocus(bool takes) { _takesFocus = takes; }
    // Width of `s` in pixels in the box's font.
    int measure(const wxString& s) const;

private:
    wxString _prefix(std::size_t count) const;
    void _insert(wchar_t c);
    // Runs the frame's menu entry whose shortcut is `c`, if enabled; true
    // when there is one.
    bool _menuShortcut(wxChar c) const;

    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onPaint(wxPaintEvent& event);
    void onChar(wxKeyEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onLeftDown(wxMouseEvent& event);

    wxWindow* _target;
    velmora::u32string _text;
    std::size_t _cursor = 0;
    bool _takesFocus = true;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
