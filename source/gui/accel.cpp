/*
 * Takes keyboard accelerators off menu items and later puts them back by rewriting the item
 * labels. A reset records ids with their accelerators, from a given list or by scanning the whole
 * bar; remove and restore look each item up again by id. Record while the labels still carry their
 * accelerators: a reset between remove and restore forgets the removed ones.
 */
#include "gui/accel.h"

#include <memory>

#include <wx/menu.h>

namespace gui {

namespace {

wxString _beforeTab(const wxString& label) { return label.BeforeFirst('\t'); }

wxString _accelText(const wxAcceleratorEntry& entry)
{
    wxString text = entry.ToString();
    if (!text.empty())
        return text;
    // With no text from ToString, the key code becomes the text: 78 gives "N", or "Shift-N" with
    // wxACCEL_SHIFT.
    const wxString key(wxUniChar(entry.GetKeyCode()));
    return entry.GetFlags() == wxACCEL_SHIFT ? "Shift-" + key : key;
}

}  // namespace

accel_t::accel_t(wxMenuBar* bar, const int* ids, int count) { reset(bar, ids, count); }

void accel_t::reset(wxMenuBar* bar, const int* ids, int count)
{
    this->bar = bar;
    items.clear();
    if (!bar)
        return;
    if (!ids) {
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            noteProblemMenuItems(bar->GetMenu(i));
        return;
    }
    // A negative count means the list ends at -1.
    for (int i = 0; count < 0 || i < count; ++i) {
        const int id = ids[i];
        if (count < 0 && id == -1)
            break;
        wxMenuItem* item = bar->FindItem(id);
        if (!item)
            continue;
        // GetAccel returns a new object that the caller must delete, or null without an
        // accelerator.
        std::unique_ptr<wxAcceleratorEntry> entry(item->GetAccel());
        if (entry)
            items.emplace_back(id, *entry);
    }
}

void accel_t::noteProblemMenuItems(wxMenu* menu)
{
    if (!menu)
        return;
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        if (item->IsSubMenu()) {
            noteProblemMenuItems(item->GetSubMenu());
            continue;
        }
        if (item->IsSeparator())
            continue;
        std::unique_ptr<wxAcceleratorEntry> entry(item->GetAccel());
        if (isProblemAccelerator(entry.get()))
            items.emplace_back(item->GetId(), *entry);
    }
}

bool accel_t::isProblemAccelerator(const wxAcceleratorEntry* entry)
{
    if (!entry)
        return false;
    const int flags = entry->GetFlags();
    const int key = entry->GetKeyCode();
    // Printable ASCII, plain or with Shift: N (78) matches, Ctrl+N does not.
    if ((flags == wxACCEL_NORMAL || flags == wxACCEL_SHIFT) && key >= 32 && key <= 126)
        return true;
    if (flags != wxACCEL_NORMAL)
        return false;
    return key == WXK_BACK || key == WXK_RETURN || key == WXK_DELETE;
}

void accel_t::remove() const
{
    if (!bar)
        return;
    for (const accelitem_t& recorded : items)
        if (wxMenuItem* item = bar->FindItem(recorded.id))
            item->SetItemLabel(_beforeTab(item->GetItemLabel()));
}

void accel_t::restore() const
{
    if (!bar)
        return;
    // Cutting at the tab first keeps a repeated restore from appending the accelerator twice.
    for (const accelitem_t& recorded : items)
        if (wxMenuItem* item = bar->FindItem(recorded.id))
            item->SetItemLabel(_beforeTab(item->GetItemLabel()) + '\t' + _accelText(recorded.entry));
}

}  // namespace gui
