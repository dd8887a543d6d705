// optionsdialog_t: the modal options dialog: a tree book of four pages
// (AutoSync, Logging, Startup, Disabled Warnings). fill loads every page
// from the settings; fetch, called only after OK, writes them back. Until
// fetch nothing reaches the settings, so Cancel, Escape and the close box
// change nothing. ShowModal returns 1 for OK, 0 otherwise.
// GUI thread only.
#pragma once

#include "dialogs/appdialog.h"

class config_t;
class wxTreebook;
class cfgzuzedozav_t;
class cfglog_t;
class cfgstartup_t;
class cfgdisabledwarnings_t;

class optionsdialog_t : public appdialog_t {
    wxDECLARE_DYNAMIC_CLASS(optionsdialog_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_DIALOG = 10179, ID_BOOK = 10180 };

    optionsdialog_t() = default;
    optionsdialog_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                    long style)
    {
        Create(parent, id, caption, pos, size, style);
    }

    // Startup, AutoSync, Logging, Disabled Warnings.
    void fill(const config_t& settings);
    // Startup, Logging, AutoSync, Disabled Warnings.
    void fetch(config_t& settings);

    wxTreebook* book() const { return mBook; }
    cfgzuzedozav_t* autoSyncPage() const { return mAutoSync; }
    cfglog_t* loggingPage() const { return mLogging; }
    cfgstartup_t* startupPage() const { return mStartup; }
    cfgdisabledwarnings_t* warningsPage() const { return mWarnings; }

private:
    void CreateControls(wxBoxSizer* top) override;
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    wxTreebook* mBook = nullptr;
    cfgzuzedozav_t* mAutoSync = nullptr;
    cfglog_t* mLogging = nullptr;
    cfgstartup_t* mStartup = nullptr;
    cfgdisabledwarnings_t* mWarnings = nullptr;
};
