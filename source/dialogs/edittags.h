// edittags_t: the tag editor of an item. So far only its interface over a
// dialog with OK and Cancel: fetch writes back the "tags" it was filled
// with; its lists come with the item-property dialogs. ShowModal gives 1 for
// OK, 0 for Cancel.
// GUI thread only.
#pragma once

#include <wx/dialog.h>

#include "velmora/json.h"

namespace zuzedozav {
class block_t;
}

class edittags_t : public wxDialog {
public:
    edittags_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size, long style);

    void fill(const zuzedozav::block_t& block);
    void fetch(zuzedozav::block_t& block) const;

private:
    void OnOKClick(wxCommandEvent& event);
    void OnCANCELClick(wxCommandEvent& event);

    velmora::json_t mValue{velmora::json::NoValue};

    wxDECLARE_EVENT_TABLE();
};
