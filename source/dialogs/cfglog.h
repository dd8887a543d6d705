// cfglog_t: the options dialog's "Logging" page: how much the log records,
// where it writes (no file, the desktop, another folder) and how many log
// files of earlier runs stay. The controls are the state; fetch stores the
// three settings in that order (the location's setter switches the log at
// once when the location changed). The folder chooser runs through the
// prompt seam (gui/prompt.h). GUI thread only.
#pragma once

#include <wx/scrolwin.h>

class config_t;
class wxButton;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

class cfglog_t : public wxScrolledWindow {
    wxDECLARE_DYNAMIC_CLASS(cfglog_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum {
        ID_PANEL = 10214,
        ID_STANDARD = 10187,
        ID_DEBUG = 10188,
        ID_COMPONENTS = 10189,
        ID_NOFILE = 10182,
        ID_DESKTOP = 10183,
        ID_OTHER = 10184,
        ID_PATH = 10185,
        ID_BROWSE = 10190,
        ID_KEEP = 10186
    };

    cfglog_t() { Init(); }
    cfglog_t(wxWindow* parent, wxWindowID id = ID_PANEL, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxSize(100, 100), long style = wxBORDER_SIMPLE);
    bool Create(wxWindow* parent, wxWindowID id = ID_PANEL, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(100, 100), long style = wxBORDER_SIMPLE);

    void fill(const config_t& settings);
    void fetch(config_t& settings);
    // The path field and browse button with "other location", the file
    // count with any log file.
    void enableFields();

    wxRadioButton* detailButton(int level) const { return level == 0 ? mStandard : level == 1 ? mDebug : mComponents; }
    wxRadioButton* noFileButton() const { return mNoFile; }
    wxRadioButton* desktopButton() const { return mDesktop; }
    wxRadioButton* otherButton() const { return mOther; }
    wxTextCtrl* pathField() const { return mPath; }
    wxButton* browseButton() const { return mBrowse; }
    wxSpinCtrl* keepControl() const { return mKeep; }

private:
    void Init();
    void CreateControls();
    void onLogFile(wxCommandEvent& event);
    void onBrowse(wxCommandEvent& event);

    wxRadioButton* mStandard;
    wxRadioButton* mDebug;
    wxRadioButton* mComponents;
    wxRadioButton* mNoFile;
    wxRadioButton* mDesktop;
    wxRadioButton* mOther;
    wxTextCtrl* mPath;
    wxButton* mBrowse;
    wxStaticText* mEmpty;
    wxSpinCtrl* mKeep;
};
