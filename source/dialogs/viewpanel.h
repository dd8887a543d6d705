// viewpanel_t and editpanel_t: the bases of every per-type view and edit
// panel. The item-type object makes the panel as a child of its frame
// (_makeView, _makeEdit); the frame fills it from the item's record and, for
// an editor, fetches the controls back into a record.
// GUI thread only.
#pragma once

#include <wx/panel.h>

#include "zuzedozav/uuid.h"

class wxCommandEvent;
class wxNavigationKeyEvent;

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
};
