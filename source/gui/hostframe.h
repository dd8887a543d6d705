// hostframe_t: the main frame as the windows inside it see it: the home
// window and the content list pop up its menus and have it fit its minimum
// to theirs. The shell's frame implements it, so they reach it without
// knowing the shell. GUI thread only.
#pragma once

class wxMenu;

namespace gui {

class hostframe_t {
public:
    // The pop-up menus: owned by the frame, attached to no window.
    virtual wxMenu* itemMenu() const = 0;
    virtual wxMenu* notebookMenu() const = 0;
    // The frame's minimum: its child's, with the bars and the border the
    // frame adds around its client area.
    virtual void fitMinSize() = 0;

protected:
    // Not owned through this: the frame is a window, which the toolkit ends.
    ~hostframe_t() = default;
};

}  // namespace gui
