// The task's view panel: its due date (or "no date"), a disabled Complete
// mark shown only for a completed task, and its description.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class wxCheckBox;
class wxStaticText;

namespace gui {
class wraptext_t;
}

class viewtask_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewtask_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10046, ID_COMPLETE = 10048 };

    viewtask_t();
    viewtask_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxStaticText* dueLabel;
    wxStaticText* dueText;
    wxCheckBox* completeCheck;
    wxStaticText* descriptionLabel;
    gui::wraptext_t* descriptionText;
};
