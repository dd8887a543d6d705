// appdialog_t: the frame that the options and update-available dialogs
// share. Create makes the dialog, lets the subclass fill its top column,
// fits the dialog to what it holds inside the work area (fitdialog_t) and
// centres it; the dialog's events stay inside it (wxWS_EX_BLOCK_EVENTS).
// The subclass's constructor with arguments calls Create itself, as only
// then does the subclass's CreateControls take part. GUI thread only.
#pragma once

#include "gui/fitdialog.h"

class wxBoxSizer;

class appdialog_t : public fitdialog_t {
public:
    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

protected:
    appdialog_t() = default;

    // Adds the dialog's controls to `top`, its vertical sizer.
    virtual void CreateControls(wxBoxSizer* top) = 0;
};
