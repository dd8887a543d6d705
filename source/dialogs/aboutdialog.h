// aboutdialog_t: the modal About box: the product picture and name, the
// maker, the version, a line about the program, a link to the product's
// page and OK. The link opens the product page's fixed address through the
// prompt seam (dialogs/makerpage.h), never a translated text. Every way of
// closing gives wxID_OK; nothing is written. GUI thread only.
#pragma once

#include <wx/dialog.h>

class wxHyperlinkEvent;
class wxStaticText;
class wxHyperlinkCtrl;

class aboutdialog_t : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(aboutdialog_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_DIALOG = 10087, ID_LINK = 10088 };

    aboutdialog_t() { Init(); }
    aboutdialog_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                  long style);
    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    wxStaticText* versionLabel() const { return mVersion; }
    wxStaticText* nameLabel() const { return mName; }
    wxHyperlinkCtrl* link() const { return mLink; }

private:
    void Init();
    void CreateControls();
    void onLink(wxHyperlinkEvent& event);

    wxStaticText* mVersion;
    wxStaticText* mName;
    wxHyperlinkCtrl* mLink;
};
