// debuginfo_t: a dialog with one read-only multi-line text and an OK button;
// OK and the close box destroy it (deferred by the toolkit). Its beacon lives
// as long as the dialog. The log window shows its lines in it.
// GUI thread only.
#pragma once

#include <wx/dialog.h>

#include "velmora/tracker.h"

class wxTextCtrl;

class debuginfo_t : public wxDialog {
public:
    debuginfo_t(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);

    wxTextCtrl* text() const { return mText; }
    const tracker::base_beacon_t<>& beacon() const { return mBeacon; }

private:
    void onClose(wxCloseEvent& event);
    void onOk(wxCommandEvent& event);

    wxTextCtrl* mText = nullptr;
    tracker::base_beacon_t<> mBeacon;
};
