/*
 * Keeps one process-wide pair of focused kind and command flags. Changes from set, clear and
 * enable all go through _reset, which derives the flags from the kind and posts the message last,
 * so a receiver that reads get or allows finds the new pair.
 */
#include "gui/focusitem.h"

#include <cstdint>
#include <stdexcept>

#include "gui/message.h"

namespace gui {
namespace focusitem {

namespace {

constexpr int msgFocusItemChanged = 8;

struct state_t {
    itemtype_t kind = nothing;
    allows_t flags;
    bool enabled = true;
};

state_t& _state()
{
    static state_t state;
    return state;
}

// Replaces kind and flags together; the flags always match the kind.
void _reset(itemtype_t t)
{
    // Looked up before the state is touched: an unknown kind throws here, leaving the old pair in
    // place and posting nothing.
    allows_t flags = allows(t);
    state_t& s = _state();
    s.kind = t;
    s.flags = flags;
    postMessage(nullptr, msgFocusItemChanged);
}

}  // namespace

void set(itemtype_t t)
{
    if (t == _state().kind)
        return;
    _reset(t);
}

void clear() { set(nothing); }

itemtype_t get() { return _state().kind; }

const allows_t& allows() { return _state().flags; }

allows_t allows(itemtype_t t)
{
    // The cast turns a negative kind into a huge number, so one comparison rejects both ends.
    if (static_cast<std::uint32_t>(t) > 8u)
        throw std::logic_error("focusitem::allows is missing a type");
    allows_t a;
    notebook_allows_t& n = a.notebook;
    item_allows_t& i = a.item;
    switch (t) {
    case nothing:
        break;
    case home:
    case specialTile:
        n.newNotebook = n.tagsToNotebook = n.restore = true;
        i.newItem = true;
        break;
    case notebookTile:
        n.settings = n.newNotebook = n.deleteNotebook = n.tagsToNotebook = true;
        n.notebookToTags = n.importFromTags = n.archive = n.restore = true;
        i.newItem = true;
        break;
    case noItem:
        i.newItem = true;
        break;
    case notebookItem:
    case notebookTask:
    case specialItem:
    case specialTask:
        i.newItem = i.view = i.edit = i.shred = i.flag = i.notebooks = i.tags = i.attachments = true;
        // Only a real notebook's list can remove from it; only a task completes.
        i.remove = (t == notebookItem || t == notebookTask);
        i.toggleComplete = (t == notebookTask || t == specialTask);
        break;
    }
    return a;
}

void enable(bool on)
{
    state_t& s = _state();
    if (on == s.enabled)
        return;
    s.enabled = on;
    // Calls _reset rather than set, so the message goes out even when the kind stays the same.
    // Switching off overwrites the kind; switching on does not bring the earlier one back.
    _reset(on ? s.kind : nothing);
}

void disable() { enable(false); }

}  // namespace focusitem
}  // namespace gui
