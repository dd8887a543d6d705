// dlgwarning_t: the modal dialog behind every disableable warning. It shows
// one warning's text, offers OK (go ahead) and Cancel (back out), and a box
// that disables the warning for the future; the box writes the warning's
// disabled flag at every click, and Cancel is disabled while it is ticked.
// Backing out never goes ahead: Escape and the window's close box end the
// run with 0 in every state and put the flag back as it was when the dialog
// opened. Results: 1 for OK, 0 otherwise.
// presentWarning runs one for config_t::warn (install it with
// config_t::setWarningPresenter).
// GUI thread only.
#pragma once

#include <boost/shared_ptr.hpp>
#include <wx/dialog.h>

class wxCheckBox;
class wxStaticText;
namespace warning {
struct base_token_t;
}

class dlgwarning_t : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(dlgwarning_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_DIALOG = 10199, ID_NO_SHOW_AGAIN = 10202 };

    dlgwarning_t();
    dlgwarning_t(wxWindow* parent, boost::shared_ptr<warning::base_token_t> token, wxWindowID id,
                 const wxString& title, const wxPoint& pos, const wxSize& size, long style);

    bool Create(wxWindow* parent, boost::shared_ptr<warning::base_token_t> token, wxWindowID id,
                const wxString& title, const wxPoint& pos, const wxSize& size, long style);
    void Init();
    void CreateControls();

    wxStaticText* messageLabel() const { return mMessage; }
    wxCheckBox* noShowAgainBox() const { return mNoShowAgain; }

private:
    void onNoShowAgainClick(wxCommandEvent& event);
    void onOkClick(wxCommandEvent& event);
    void onCancelClick(wxCommandEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onClose(wxCloseEvent& event);
    // Escape and the close box: the flag as it was, result 0.
    void _backOut();

    wxStaticText* mMessage = nullptr;
    wxCheckBox* mNoShowAgain = nullptr;
    boost::shared_ptr<warning::base_token_t> mToken;
    bool mDisabledAtStart = false;
};

// The warning dialog for `token`, without parent, titled "Warning": whether
// the action may go ahead.
bool presentWarning(boost::shared_ptr<warning::base_token_t> token);
