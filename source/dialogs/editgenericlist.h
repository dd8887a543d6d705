// editgenericlist_t: the pick-list editor for one list-valued field. So far
// only its interface over a dialog with OK and Cancel: it hands back the
// values it was filled with; the Current and Other lists come with the
// item-property dialogs. ShowModal gives 1 for OK, 0 for Cancel.
// GUI thread only.
#pragma once

#include <vector>

#include <wx/dialog.h>

#include "velmora/json.h"

class genericlist_t;

class editgenericlist_t : public wxDialog {
public:
    editgenericlist_t();
    editgenericlist_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                      long style);

    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    void fill(const std::vector<velmora::json_t>& values, const genericlist_t& list);
    std::vector<velmora::json_t> fetch() const;

private:
    void OnOKClick(wxCommandEvent& event);
    void OnCANCELClick(wxCommandEvent& event);

    std::vector<velmora::json_t> mValues;

    wxDECLARE_DYNAMIC_CLASS(editgenericlist_t);
    wxDECLARE_EVENT_TABLE();
};
