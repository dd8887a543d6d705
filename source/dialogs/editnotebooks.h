// editnotebooks_t: the notebook picker. Two notebook lists side by side, the
// notebooks an item is filed in (Current) and all the others (Other); a
// click moves a notebook across at once. Create New makes a notebook at once
// (through notebooksettings_t and the service client), filed in Current.
// It reads and writes only a block's "workbooks". Identifiers there that
// name no notebook of the notebook list (one not synced yet, say) are kept
// and written back after the Current ones; an unchanged set of notebooks
// leaves "workbooks" as it was. ShowModal gives 1 for OK, 0 for Cancel.
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "gui/fitdialog.h"

namespace zuzedozav {
class block_t;
}
class editnotebookitem_t;

class editnotebooks_t : public fitdialog_t {
public:
    enum { ID_DIALOG = 10013, ID_CURRENT = 10014, ID_OTHER = 10016, ID_CREATE_NEW = 10017 };

    editnotebooks_t();
    editnotebooks_t(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxSize(400, 300),
                    long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    bool Create(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    void fill(const zuzedozav::block_t& block);
    void fetch(zuzedozav::block_t& block) const;

    editnotebookitem_t* currentList() const { return current; }
    editnotebookitem_t* otherList() const { return other; }

private:
    void Init();
    void CreateControls();

    void onCreateNew(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    void onCurrentClick(wxCommandEvent& event);
    void onOtherClick(wxCommandEvent& event);
    void _move(editnotebookitem_t* from, editnotebookitem_t* to, int row);

    editnotebookitem_t* current = nullptr;
    editnotebookitem_t* other = nullptr;
    // "workbooks" as read by fill: its identifiers' values, and those that
    // name no notebook of the notebook list, in their order.
    std::vector<std::string> stored;
    std::vector<std::string> unknown;

    wxDECLARE_DYNAMIC_CLASS(editnotebooks_t);
    wxDECLARE_EVENT_TABLE();
};
