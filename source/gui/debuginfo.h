// debuginfo_t: a modeless window with a block of read-only monospace text
// above OK; its user writes into text() and shows it. OK, F12 in the text,
// Escape and the close box destroy it; its beacon lives as long as the
// window. It never keeps the program running once the main frame is gone.
// The log window shows its lines in it.
// closeOnF12_t: the handler pushed onto the text that turns F12 into the
// window's close command.
// GUI thread only.
#pragma once

#include "gui/fitdialog.h"
#include "velmora/tracker.h"

class wxTextCtrl;

class closeOnF12_t : public wxEvtHandler {
public:
    void onKeyDown(wxKeyEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

class debuginfo_t : public fitdialog_t {
    wxDECLARE_DYNAMIC_CLASS(debuginfo_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_DIALOG = 10020, ID_TEXT = 10021 };

    debuginfo_t() { Init(); }
    debuginfo_t(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);
    ~debuginfo_t() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);

    bool ShouldPreventAppExit() const override { return false; }

    wxTextCtrl* text() const { return mText; }
    const tracker::base_beacon_t<>& beacon() const { return mBeacon; }

private:
    void Init();
    void CreateControls();
    void onOk(wxCommandEvent& event);

    wxTextCtrl* mText;
    closeOnF12_t* mF12 = nullptr;
    tracker::base_beacon_t<> mBeacon;
};
