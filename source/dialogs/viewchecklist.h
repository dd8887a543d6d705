// The checklist's view panel: one row per entry in a vertically scrolled
// two-column grid (a ticked or empty check picture, the entry's text wrapped
// to the visible width), and "&Hide Completed" below it. A double click on
// a row's picture or text closes the viewer and opens the editor at that
// entry (its position in the full list, and whether the picture was hit).
// The rows are the toolkit's generic static text and bitmap: real windows,
// so that they get their own double clicks. Each carries a pushed
// itemnotifier_t that lets its double click travel up to the panel, whose
// extra style stops it there.
// GUI thread only.
#pragma once

#include <vector>

#include <wx/event.h>
#include <wx/scrolwin.h>

#include "dialogs/viewpanel.h"
#include "zuzedozav/typedata/notes.h"

class wxFlexGridSizer;
class wxMouseEvent;
class wxSizeEvent;

// The scrolled area of the rows: it takes the keyboard focus for scrolling.
class wxScrolledWindowWithFocus : public wxScrolledWindow {
public:
    wxScrolledWindowWithFocus(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style,
                wxString const& name);
    bool AcceptsFocus() const override { return true; }
};

// Pushed onto a row control: lets its double click propagate to the panel.
class itemnotifier_t : public wxEvtHandler {
public:
    itemnotifier_t() = default;
    void onItemSelected(wxMouseEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

class viewchecklist_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewchecklist_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10051, ID_SCROLLER = 10052, ID_HIDE_COMPLETED = 10058 };

    using itemdata_t = zuzedozav::typedata::checklist_t::itemdata_t;

    viewchecklist_t();
    // The caption is not used.
    viewchecklist_t(wxWindow* parent, wxWindowID id, wxString const& caption, wxPoint const& pos, wxSize const& size,
                    long style);
    ~viewchecklist_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxString const& caption, wxPoint const& pos, wxSize const& size,
                long style);
    void Init();
    void CreateControls();

    // Rebuilds the rows from allItems, leaving completed entries out when asked.
    void refill(bool hideCompleted);
    // Wraps the row texts, from their full names, to the visible width.
    void rewrap();
    // The wrap width for a scrolled area of `clientWidth` pixels.
    int wrapWidth(int clientWidth) const;

    void onShowHideCompleted(wxCommandEvent& event);
    void onItemSelected(wxMouseEvent& event);
    void onSize(wxSizeEvent& event);

    wxScrolledWindowWithFocus* scroller;
    wxFlexGridSizer* rowGrid;
    int iconSize = 0;
    std::vector<itemdata_t> shownItems;
    std::vector<itemdata_t> allItems;
    std::vector<wxWindow*> notifiedWindows;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    void _popNotifiers();
};
