/*
 * Shows a block of read-only text in a dialog that destroys itself when closed. The constructor
 * clears the text pointer and then runs Create, which builds the controls, pushes a key handler
 * onto the text and fits the window. F12 in the text becomes a posted close command, which climbs
 * to the dialog and ends in onOk like the OK button.
 */
#include "gui/debuginfo.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

wxBEGIN_EVENT_TABLE(closeOnF12_t, wxEvtHandler)
    EVT_KEY_DOWN(closeOnF12_t::onKeyDown)
wxEND_EVENT_TABLE()

void closeOnF12_t::onKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_F12) {
        event.Skip();
        return;
    }
    // Posted, not sent: the window must not go while its text handles the key.
    wxCommandEvent close(wxEVT_COMMAND_MENU_SELECTED, wxID_CLOSE);
    if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
        window->GetEventHandler()->AddPendingEvent(close);
}

wxIMPLEMENT_DYNAMIC_CLASS(debuginfo_t, wxDialog);

wxBEGIN_EVENT_TABLE(debuginfo_t, wxDialog)
    EVT_BUTTON(wxID_OK, debuginfo_t::onOk)
    EVT_MENU(wxID_CLOSE, debuginfo_t::onOk)
wxEND_EVENT_TABLE()

debuginfo_t::debuginfo_t(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    Init();
    Create(parent, id, title, pos, size, style);
}

debuginfo_t::~debuginfo_t()
{
    // Takes the handler off while the text still exists, since the base destructors destroy the
    // child windows afterwards and a window must not go with a pushed handler in place.
    // PopEventHandler does not delete it by default, so that is done here.
    if (mF12 && mText) {
        mText->PopEventHandler();
        delete mF12;
    }
    mF12 = nullptr;
}

bool debuginfo_t::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    _mayShrink(mText);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    return true;
}

void debuginfo_t::Init() { mText = nullptr; }

void debuginfo_t::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    top->Add(inner, 1, wxEXPAND | wxALL, 5);

    mText = new wxTextCtrl(this, ID_TEXT, wxEmptyString, wxDefaultPosition, wxSize(750, 200),
                           wxTE_MULTILINE | wxTE_READONLY);
    mText->SetFont(wxFont(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL,
                          wxFONTWEIGHT_NORMAL, false, "Monospace"));
    inner->Add(mText, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    inner->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->Realize();

    mF12 = new closeOnF12_t;
    mText->PushEventHandler(mF12);
}

// Destroy puts off the deletion of a top-level window until pending events are done, so the
// current event can still finish.
void debuginfo_t::onOk(wxCommandEvent&) { Destroy(); }
