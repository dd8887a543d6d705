// Problem accelerators: menu shortcuts that are plain typing keys (Space,
// ",", Delete, ...). They are taken out of the menu bar's labels while a
// text box that takes typed keys is shown, and put back afterwards. The
// toolkit reads an item's accelerator from the label after its tab, so
// removing cuts the label at the tab and restoring writes it back.
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include <wx/accel.h>

class wxMenu;
class wxMenuBar;

namespace gui {

class accel_t {
public:
    struct accelitem_t {
        accelitem_t(int id, const wxAcceleratorEntry& entry) : id(id), entry(entry) {}
        int id;
        wxAcceleratorEntry entry;
    };

    accel_t() = default;
    accel_t(wxMenuBar* bar, const int* ids, int count);

    // Names the bar (not owned) and records its accelerators afresh. With
    // `ids` null: every problem accelerator of every menu, sub-menus
    // included. With `ids`: the accelerators of those items, whatever keys
    // they use; a negative `count` ends the list at the first -1.
    void reset(wxMenuBar* bar, const int* ids, int count);
    void noteProblemMenuItems(wxMenu* menu);
    static bool isProblemAccelerator(const wxAcceleratorEntry* entry);

    // Both only rewrite labels; an item no longer on the bar is skipped.
    void remove() const;
    void restore() const;

    wxMenuBar* bar = nullptr;
    std::vector<accelitem_t> items;
};

}  // namespace gui
