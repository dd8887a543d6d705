// gui::contentlistholder_t: the panel that stacks the "Sort:" choice above a
// content list and passes the home window's and the summary pane's requests
// on to the list. While the choice has the focus the holder marks it with a
// bar in the selection colour below it. GUI thread only.
#pragma once

#include <wx/panel.h>

#include "gui/menuid.h"
#include "gui/sortby.h"
#include "velmora/u8string.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

class wxBoxSizer;
class wxChoice;

namespace gui {

class contentlistwindow_t;
class summarywindow_t;

class contentlistholder_t : public wxPanel {
public:
    enum { cSortBoxID = 1 };

    contentlistholder_t(wxWindow* parent, int width);

    bool setNotebook(const zuzedozav::uuid_t& notebook, zuzedozav::type::type_t type);
    bool setView(zuzedozav::type::type_t type);
    bool setView(const velmora::u8string& tag);
    void setSummaryWindow(summarywindow_t* summary);
    // The list is hidden with the holder: it holds no subscription until the
    // next setNotebook.
    void suspend();
    void onMenuCommand(menuid::type_t id);
    // Shows the order in the choice; raises no event.
    void changeSortSelection(sortby::type_t sort);

    // The holder's focus is its list's: the panel's own rule would give it to
    // the child focused last, or to the "Sort:" choice, the first.
    void SetFocus() override;

    contentlistwindow_t* list() const { return _list; }
    wxChoice* sortChoice() const { return _choice; }

    void onSortChanged(wxCommandEvent& event);

private:
    void onIdle(wxIdleEvent& event);
    void onPaint(wxPaintEvent& event);

    wxBoxSizer* _sizer = nullptr;
    wxChoice* _choice = nullptr;
    contentlistwindow_t* _list = nullptr;
    bool _choiceFocused = false;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
