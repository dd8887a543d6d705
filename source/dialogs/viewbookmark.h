// The bookmark's view panel: its URL as text above its description, shown in
// an HTML window that loads nothing (viewhtml_t). A double click in the
// description opens the item's editor, as the viewer's Edit button does.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class viewhtml_t;
class wxMouseEvent;
class wxStaticText;

namespace gui {
class wraptext_t;
}

class viewbookmark_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewbookmark_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10107, ID_BODY = 10109 };

    viewbookmark_t();
    viewbookmark_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void onLeftDoubleClick(wxMouseEvent& event);

    gui::wraptext_t* urlText;
    viewhtml_t* bodyHtml;

    // Tall enough for the whole text, up to what the viewer allows.
    wxSize wantedSize() override;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};
