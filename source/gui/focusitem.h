// Focus-item state: what kind of thing has the keyboard focus in the windows
// that show notebooks and items, and which Notebook and Items commands that
// kind allows. Each change is announced to every top-level window with
// message 8 (focus item changed).
// Thread-safety: GUI thread only; nothing is locked.
#pragma once

#include <cstdint>

namespace gui {
namespace focusitem {

enum itemtype_t : std::int32_t {
    nothing = 0,       // nothing of interest has the focus
    home = 1,          // home window, no tile selected
    notebookTile = 2,  // home window, a real notebook's tile selected
    specialTile = 3,   // home window, a pseudo-notebook's tile selected
    noItem = 4,        // a content list without a selection, or the summary pane
    notebookItem = 5,  // a real notebook's list, an item that is not a task
    notebookTask = 6,  // a real notebook's list, a task
    specialItem = 7,   // a pseudo-notebook's list, an item that is not a task
    specialTask = 8,   // a pseudo-notebook's list, a task
};

struct notebook_allows_t {
    bool settings = false;
    bool newNotebook = false;
    bool deleteNotebook = false;
    bool tagsToNotebook = false;
    bool notebookToTags = false;
    bool importFromTags = false;
    bool archive = false;
    bool restore = false;
};

struct item_allows_t {
    bool newItem = false;
    bool view = false;
    bool edit = false;
    bool remove = false;
    bool shred = false;
    bool toggleComplete = false;
    bool flag = false;
    bool notebooks = false;
    bool tags = false;
    bool attachments = false;
};

struct allows_t {
    notebook_allows_t notebook;
    item_allows_t item;
};

// Records kind `t`; when it differs from the current kind the flags follow it
// and message 8 is posted to every top-level window. A kind outside 0..8
// throws std::logic_error and changes nothing.
void set(itemtype_t t);
void clear();  // set(nothing)
itemtype_t get();
// The current kind's flags (the module's own copy).
const allows_t& allows();
// The flags kind `t` allows; throws std::logic_error
// ("focusitem::allows is missing a type") outside 0..8.
allows_t allows(itemtype_t t);
// Switching off resets to kind 0, switching on to the current kind; either
// change posts message 8. The switch does not gate set or allows.
void enable(bool on);
void disable();

}  // namespace focusitem
}  // namespace gui

// The state's callers name it without the component namespace.
namespace focusitem = gui::focusitem;
