// upgradeavailable_t: the modal notice that a newer build is out. Its
// buttons open the maker's release history (the dialog stays) and download
// page (the dialog closes with 1), both through dialogs/makerpage.h. The
// "Ignore this update" box, when ticked as the dialog closes through its
// close button (also Escape and the close box; result 0), stores the
// settings' ignore mark, saved at once. GUI thread only.
#pragma once

#include "dialogs/appdialog.h"

class wxButton;
class wxCheckBox;

class upgradeavailable_t : public appdialog_t {
    wxDECLARE_DYNAMIC_CLASS(upgradeavailable_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_DIALOG = 10089, ID_IGNORE = 10090, ID_WHATS_CHANGED = 10200, ID_DOWNLOAD = 10201 };

    upgradeavailable_t() = default;
    upgradeavailable_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                       long style)
    {
        Create(parent, id, caption, pos, size, style);
    }

    // The close button's label and the download button's state follow the
    // box: ticked reads "Close" and disables the download.
    void updateFields(bool ignore);
    void updateFields();

    wxCheckBox* ignoreBox() const { return mIgnore; }
    wxButton* closeButton() const { return mClose; }
    wxButton* downloadButton() const { return mDownload; }

private:
    void CreateControls(wxBoxSizer* top) override;
    void onIgnoreUpdateClick(wxCommandEvent& event);
    void onRemindMeLater(wxCommandEvent& event);
    void onSeeWhatsChanged(wxCommandEvent& event);
    void onVisitDownloadPage(wxCommandEvent& event);

    wxCheckBox* mIgnore = nullptr;
    wxButton* mClose = nullptr;
    wxButton* mDownload = nullptr;
};
