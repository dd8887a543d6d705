/*
 * Asks whether an action may go ahead, in a modal dialog around a shared token that carries the
 * text, the caption and a disabled flag. presentWarning runs the dialog, Create loads the controls
 * from the token, and the handlers end the run with 1 or 0. A click on the box writes into the
 * shared token at once, before OK is pressed, so _backOut has to put back the value that Create
 * saved.
 */
#include "dialogs/dlgwarning.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "gui/wxstring.h"
#include "warning.h"

namespace {
// In pixels; Create breaks the message into lines no wider than this.
constexpr int cWrapWidth = 480;
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(dlgwarning_t, wxDialog);

wxBEGIN_EVENT_TABLE(dlgwarning_t, wxDialog)
    EVT_CHECKBOX(dlgwarning_t::ID_NO_SHOW_AGAIN, dlgwarning_t::onNoShowAgainClick)
    EVT_BUTTON(wxID_OK, dlgwarning_t::onOkClick)
    EVT_BUTTON(wxID_CANCEL, dlgwarning_t::onCancelClick)
    EVT_CHAR_HOOK(dlgwarning_t::onCharHook)
    EVT_CLOSE(dlgwarning_t::onClose)
wxEND_EVENT_TABLE()

dlgwarning_t::dlgwarning_t() { Init(); }

dlgwarning_t::dlgwarning_t(wxWindow* parent, boost::shared_ptr<warning::base_token_t> token, wxWindowID id,
                           const wxString& title, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, std::move(token), id, title, pos, size, style);
}

void dlgwarning_t::Init()
{
    mMessage = nullptr;
    mNoShowAgain = nullptr;
}

bool dlgwarning_t::Create(wxWindow* parent, boost::shared_ptr<warning::base_token_t> token, wxWindowID id,
                          const wxString& title, const wxPoint& pos, const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, pos, size, style))
        return false;
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);

    // Comes after CreateControls, since the token's values go straight into the controls made
    // there. A null token is accepted: the message then stays empty and the title stays as passed
    // in.
    mToken = std::move(token);
    if (mToken) {
        mDisabledAtStart = mToken->disabled;
        mMessage->SetLabel(gui::wx(mToken->text));
        // Wrap breaks the label as it is now, so it has to follow SetLabel.
        mMessage->Wrap(cWrapWidth);
        // SetValue sends no checkbox event, so onNoShowAgainClick doesn't run here and Cancel has
        // to be disabled by hand to match the ticked box.
        if (mDisabledAtStart) {
            mNoShowAgain->SetValue(true);
            FindWindow(wxID_CANCEL)->Enable(false);
        }
        if (!mToken->caption.empty())
            SetTitle(gui::wx(mToken->caption));
    }
    FindWindow(wxID_OK)->SetFocus();
    // The wrapped text's height counts: the hints again, then the fit.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Fit();
    return true;
}

void dlgwarning_t::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    mMessage = new wxStaticText(this, wxID_STATIC, wxString());
    top->Add(mMessage, 0, wxEXPAND | wxALL, 5);

    top->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
             wxEXPAND | wxALL, 5);

    mNoShowAgain = new wxCheckBox(
        this, ID_NO_SHOW_AGAIN,
        wxGetTranslation(
            "&Always do this in the future, without showing warning\n(you can reset this in the Options)"));
    mNoShowAgain->SetValue(false);
    top->Add(mNoShowAgain, 0, wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
    // Puts the added buttons into the platform's usual order; without it they get no place in the
    // layout.
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

void dlgwarning_t::onNoShowAgainClick(wxCommandEvent&)
{
    const bool ticked = mNoShowAgain->GetValue();
    if (mToken)
        mToken->disabled = ticked;
    FindWindow(wxID_CANCEL)->Enable(!ticked);
}

void dlgwarning_t::onOkClick(wxCommandEvent&) { EndModal(1); }

void dlgwarning_t::onCancelClick(wxCommandEvent&) { EndModal(0); }

// Example: the warning opens with the flag false, the user ticks the box and the flag becomes
// true, then Escape sets it back to false and ends with 0. EndModal is valid just for a dialog
// running modal, so one shown otherwise is hidden instead.
void dlgwarning_t::_backOut()
{
    if (mToken)
        mToken->disabled = mDisabledAtStart;
    if (IsModal())
        EndModal(0);
    else
        Hide();
}

// The toolkit would turn Escape into OK while Cancel is disabled.
void dlgwarning_t::onCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        _backOut();
        return;
    }
    // Other keys must go on to the focused control, or typing and Tab would stop working.
    event.Skip();
}

void dlgwarning_t::onClose(wxCloseEvent&) { _backOut(); }

bool presentWarning(boost::shared_ptr<warning::base_token_t> token)
{
    dlgwarning_t dialog(nullptr, std::move(token), dlgwarning_t::ID_DIALOG, wxGetTranslation("Warning"),
                        wxDefaultPosition, wxSize(400, 300),
                        wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    return dialog.ShowModal() != 0;
}
