// optionsdialog_t: the modal options dialog: a tree book of four pages
// (AutoSync, Logging, Startup, Disabled Warnings). fill loads every page
// from the settings; fetch, called only after OK, writes them back. Until
// fetch nothing reaches the settings, so Cancel, Escape and the close box
// change nothing. ShowModal returns 1 for OK, 0 otherwise.
// GUI thread only.
#pragma once

#include <wx/dialog.h>

class config_t;
class wxTreebook;
class cfgzuzedozav_t;
class cfglog_t;
class cfgstartup_t;
class cfgdisabledwarnings_t;

class optionsdialog_t : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(optionsdialog_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_BOOK = 10180 };

    optionsdialog_t() { Init(); }
    optionsdialog_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                    long style);
    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    // Startup, AutoSync, Logging, Disabled Warnings.
    void fill(const config_t& settings);
    // Startup, Logging, AutoSync, Disabled Warnings.
    void fetch(config_t& settings);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    wxTreebook* book() const { return mBook; }
    cfgzuzedozav_t* autoSyncPage() const { return mAutoSync; }
    cfglog_t* loggingPage() const { return mLogging; }
    cfgstartup_t* startupPage() const { return mStartup; }
    cfgdisabledwarnings_t* warningsPage() const { return mWarnings; }

private:
    void Init();
    void CreateControls();
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    wxTreebook* mBook;
    cfgzuzedozav_t* mAutoSync;
    cfglog_t* mLogging;
    cfgstartup_t* mStartup;
    cfgdisabledwarnings_t* mWarnings;
};
