// edittags_t: the tag editor. The item's tags (Current) beside every other
// tag the stored items use (Other); a click moves a tag across, a tag typed
// into the New box joins Current. Tags are compared exactly and sorted by
// their UTF-8 bytes. fetch writes Current into "tags" unless it holds the
// same tags as stored, which leaves "tags" as it was (no change recorded).
// The dialog stores nothing. ShowModal gives 1 for OK, 0 for Cancel.
// GUI thread only; fill reads the program's `db`.
#pragma once

#include <set>

#include "gui/fitdialog.h"
#include "velmora/u8string.h"

namespace gui {
class clicklist_t;
}
namespace zuzedozav {
class block_t;
}
class wxTextCtrl;

class edittags_t : public fitdialog_t {
public:
    enum { ID_OTHER = 10000, ID_DIALOG = 10015, ID_CURRENT = 10018, ID_NEW = 10019 };

    edittags_t();
    edittags_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size, long style);

    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size, long style);

    void fill(const zuzedozav::block_t& item);
    void fetch(zuzedozav::block_t& item) const;

    gui::clicklist_t* currentList() const { return current; }
    gui::clicklist_t* otherList() const { return other; }
    wxTextCtrl* newBox() const { return box; }

private:
    void Init();
    void CreateControls();

    void onNewTag(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onCurrentClick(wxCommandEvent& event);
    void onOtherClick(wxCommandEvent& event);

    gui::clicklist_t* current = nullptr;
    gui::clicklist_t* other = nullptr;
    wxTextCtrl* box = nullptr;
    std::set<velmora::u8string> stored;  // the item's tags as fill read them

    wxDECLARE_DYNAMIC_CLASS(edittags_t);
    wxDECLARE_EVENT_TABLE();
};
