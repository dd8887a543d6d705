// The note's view panel: the body of a note (or of a note attachment) in an
// HTML window that loads nothing (viewhtml_t). A double click in it opens
// the item's editor, as the viewer's Edit button does.
// GUI thread only.
#pragma once

#include <string>

#include "dialogs/viewpanel.h"

class viewhtml_t;
class wxMouseEvent;

class viewnote_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewnote_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10002, ID_BODY = 10004 };

    viewnote_t();
    // The caption is not used.
    viewnote_t(wxWindow* parent, wxWindowID id, wxString const& caption, wxPoint const& pos, wxSize const& size,
               long style);

    bool Create(wxWindow* parent, wxWindowID id, wxString const& caption, wxPoint const& pos, wxSize const& size,
                long style);
    void Init();
    void CreateControls();

    void onDoubleClick(wxMouseEvent& event);

    viewhtml_t* bodyHtml;

    // Tall enough for the whole text, up to what the viewer allows.
    wxSize wantedSize() override;

    // The page for a note body: simplified note HTML, or plain text with the
    // markup characters escaped and each "\n" a "<br>".
    static std::string page(bool rich, std::string const& text);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
};

namespace viewnote {
// Posts the viewer's Edit button (viewframe_t::ID_EDIT) to `panel`; it travels up to the
// frame after the double click's handler has returned.
void postEdit(wxWindow* panel);
}  // namespace viewnote
