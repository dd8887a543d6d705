// messagewindow_t: the hidden top-level frame that owns the log window's
// model and receives the log-line-pending message on the GUI thread. It is
// never shown and never keeps the program running. GUI thread only.
#pragma once

#include <wx/frame.h>

class messagewindow_t : public wxFrame {
public:
    messagewindow_t();
    ~messagewindow_t() override;

    void onDebugStream(wxCommandEvent& event);
    bool ShouldPreventAppExit() const override { return false; }

private:
    wxDECLARE_EVENT_TABLE();
};
