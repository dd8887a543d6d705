// viewpanel_t and editpanel_t: the bases of every per-type view and edit
// panel. The item-type object makes the panel as a child of its frame
// (_makeView, _makeEdit); the frame fills it from the item's record and, for
// an editor, fetches the controls back into a record. The bases also hold
// the field helpers the panels share: label/value rows for viewers, pick-list
// combo boxes and list-valued fields for editors. Stored text reaches labels
// as text: an "&" in it is shown, never taken for a mnemonic.
// GUI thread only; the pick-list helpers use the program's `db`.
#pragma once

#include <vector>

#include <wx/panel.h>

#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/uuid.h"

class genericlist_t;
class wxComboBox;
class wxCommandEvent;
class wxNavigationKeyEvent;
class wxStaticText;

namespace zuzedozav::typedata {
class basedata_t;
class extradata_t;
}  // namespace zuzedozav::typedata

class viewpanel_t : public wxPanel {
public:
    // The window is created by the concrete panel.
    viewpanel_t() = default;

    // Stores the identifier, then fills the controls. May throw
    // std::bad_cast when the record is not the panel's type's.
    void fill(zuzedozav::uuid_t uuid, zuzedozav::typedata::basedata_t const& data,
              zuzedozav::typedata::extradata_t const* extra);
    zuzedozav::uuid_t uuid() const { return mUuid; }

    // The size the panel asks its viewer for: its best size, or more where
    // a part of it scrolls by itself (a note's text) and would show whole.
    // The viewer scrolls the panel only beyond its best size.
    virtual wxSize wantedSize() { return GetBestSize(); }

    // One label/value row (label right-aligned, value left-aligned, both
    // wrapping at 300 pixels, the value at its column's width) appended to the panel's sizer, a two-column
    // grid made here when the panel has none. An empty value adds nothing.
    void _add(velmora::u8string const& label, velmora::u8string const& value);
    // The same with the values' texts joined by `separator`.
    void _add(velmora::u8string const& label, std::vector<velmora::json_t> const& values,
              velmora::u8string const& separator);

protected:
    virtual void _fill(zuzedozav::typedata::basedata_t const& data,
                       zuzedozav::typedata::extradata_t const* extra) = 0;

private:
    zuzedozav::uuid_t mUuid;
};

class editpanel_t : public viewpanel_t {
public:
    editpanel_t() = default;

    // Around a keyboard navigation in the editor; nothing by default.
    virtual void onNavigate(wxNavigationKeyEvent& event);
    virtual void onPostNavigate(wxCommandEvent& event);
    // Writes the controls into the record; may throw std::bad_cast.
    virtual void fetch(zuzedozav::typedata::basedata_t& data) = 0;
    // The control a named item's editor starts in; null: the panel's first.
    virtual wxWindow* firstFocus() const { return nullptr; }

    // Whether `_fetch` remembers new pick-list values. The editor turns it
    // off for the fetches it only compares (its baseline and Cancel's).
    void rememberEntries(bool on) { mRemember = on; }
    bool remembersEntries() const { return mRemember; }

    // Fills the combo's choices with the list's remembered values plus
    // `value` (in memory only), sorted by their bytes, and shows `value`.
    void _update(wxComboBox* combo, velmora::u8string const& value, genericlist_t const& list);
    // The combo's text. A new, non-empty text joins the list's remembered
    // values at once while entries are remembered; nothing is ever removed.
    velmora::u8string _fetch(wxComboBox* combo, genericlist_t const& list);
    // A list-valued field on a label: "(none specified)" when empty, else
    // the values' texts joined with "; ".
    void _update(wxStaticText* label, std::vector<velmora::json_t> const& values);
    // Runs the list editor on the field; on its OK the values become the
    // editor's and the label follows. The editor is destroyed in every case.
    void _editlist(wxStaticText* label, std::vector<velmora::json_t>& values, genericlist_t const& list);

private:
    bool mRemember = true;
};
