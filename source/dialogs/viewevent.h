// The event's view panel: its start and, where the event has them, its end,
// repeat rule, location and description.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class wxStaticText;

namespace gui {
class wraptext_t;
}

class viewevent_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewevent_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10098 };

    viewevent_t();
    viewevent_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxStaticText* startsLabel;
    wxStaticText* startsText;
    wxStaticText* endsLabel;
    wxStaticText* endsText;
    wxStaticText* repeatLabel;
    gui::wraptext_t* repeatText;
    wxStaticText* locationLabel;
    gui::wraptext_t* locationText;
    wxStaticText* descriptionLabel;
    gui::wraptext_t* descriptionText;
};
