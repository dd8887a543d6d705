// editgenericlist_t: the pick-list editor for one list-valued field. The
// field's values (Current, a value held twice shows twice) beside the
// pick-list's remembered values the field does not hold (Other); a click
// moves one value across. A value typed into the New box joins Current and
// is remembered; the right-click menu (or Delete/Backspace in a list) takes
// the selected value out of the lists and out of the remembered values,
// after a question that names it. The remembered values are stored in the
// local database at once, as a whole, after every change; OK and Cancel
// store nothing. fetch gives the field back as fill was given it, less the
// values the user took out and followed by those put in; untouched, exactly
// as it was. ShowModal gives 1 for OK, 0 for Cancel.
// GUI thread only; uses the program's `db`; boxes go through gui::prompt().
#pragma once

#include <set>
#include <string>
#include <vector>

#include "gui/fitdialog.h"
#include "velmora/json.h"
#include "velmora/u8string.h"

namespace gui {
class clicklist_t;
}
class genericlist_t;
class wxMenu;
class wxTextCtrl;

class editgenericlist_t : public fitdialog_t {
public:
    enum { ID_OTHER = 10000, ID_DIALOG = 10015, ID_CURRENT = 10018, ID_NEW = 10019 };

    editgenericlist_t();
    editgenericlist_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                      long style);

    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size, long style);

    void fill(const std::vector<velmora::json_t>& values, const genericlist_t& list);
    std::vector<velmora::json_t> fetch() const;

    gui::clicklist_t* currentList() const { return current; }
    gui::clicklist_t* otherList() const { return other; }
    wxTextCtrl* newBox() const { return box; }
    const std::set<velmora::u8string>& remembered() const { return values; }

protected:
    // Shows the list's pop-up menu at the pointer; choosing its item sends
    // its command to the dialog.
    virtual void _showMenu(wxMenu& menu);

private:
    void Init();
    void CreateControls();
    void _store();

    void onNewItem(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onCurrentClick(wxCommandEvent& event);
    void onOtherClick(wxCommandEvent& event);
    void onItemRemove(wxCommandEvent& event);
    void onListRightClick(wxMouseEvent& event);

    gui::clicklist_t* current = nullptr;
    gui::clicklist_t* other = nullptr;
    wxTextCtrl* box = nullptr;
    // The list and row last right-clicked, while its menu is open.
    gui::clicklist_t* menuTarget = nullptr;
    int menuRow = -1;
    std::string listName;
    std::set<velmora::u8string> values;
    // The field's values as fill was given them.
    std::vector<velmora::json_t> given;

    wxDECLARE_DYNAMIC_CLASS(editgenericlist_t);
    wxDECLARE_EVENT_TABLE();
};
