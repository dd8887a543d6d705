/*
 * Shows the log settings as two radio groups, a path and a file count, and reads them back. Create
 * builds the controls, and fill and fetch need them to exist. The place chosen in the second group
 * decides which of the path field, browse button and file count can be used, and enableFields
 * works that out afresh at each call. Setting a radio button from code sends no event, so fill and
 * onBrowse call enableFields themselves, while a click reaches it through onLogFile.
 */
#include "dialogs/cfglog.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "config.h"
#include "dialogs/optionrules.h"
#include "gui/countbox.h"
#include "gui/limitedtext.h"
#include "gui/prompt.h"
#include "gui/wxstring.h"
#include "velmora/folders.h"

wxIMPLEMENT_DYNAMIC_CLASS(cfglog_t, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(cfglog_t, wxScrolledWindow)
    EVT_RADIOBUTTON(cfglog_t::ID_NOFILE, cfglog_t::onLogFile)
    EVT_RADIOBUTTON(cfglog_t::ID_DESKTOP, cfglog_t::onLogFile)
    EVT_RADIOBUTTON(cfglog_t::ID_OTHER, cfglog_t::onLogFile)
    EVT_BUTTON(cfglog_t::ID_BROWSE, cfglog_t::onBrowse)
wxEND_EVENT_TABLE()

namespace {

// onBrowse uses this text both as the chooser's starting folder and to recognise the desktop in
// the answer, so the match depends on the exact spelling of the path.
wxString _desktop() { return wxString::FromUTF8(velmora::os::path::desktop().string().c_str()); }

}  // namespace

cfglog_t::cfglog_t(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

bool cfglog_t::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // A page scrolls when the user makes the options dialog smaller than it.
    wxScrolledWindow::Create(parent, id, pos, size, style | wxHSCROLL | wxVSCROLL, "panel");
    SetScrollRate(10, 10);
    CreateControls();
    // CreateControls has to come first, since the page is fitted to the sizer installed there.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// Runs before any control exists. After the default constructor the pointers stay null until
// Create is called, so neither fill, fetch nor enableFields may be used before that.
void cfglog_t::Init()
{
    mStandard = mDebug = mComponents = nullptr;
    mNoFile = mDesktop = mOther = nullptr;
    mPath = nullptr;
    mBrowse = nullptr;
    mEmpty = nullptr;
    mKeep = nullptr;
}

void cfglog_t::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* detailBox = new wxStaticBox(this, wxID_ANY, _("Information to &Record"));
    auto* detail = new wxStaticBoxSizer(detailBox, wxVERTICAL);
    top->Add(detail, 0, wxEXPAND | wxALL, 5);
    // wxRB_GROUP opens a group that the next two buttons join by being created after this one
    // without the flag. A button inserted between them would become part of the choice.
    mStandard = new wxRadioButton(detailBox, ID_STANDARD, _("Only Standard (Errors, Warnings, and General Info)"),
                                  wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    detail->Add(mStandard, 0, wxALL, 5);
    mDebug = new wxRadioButton(detailBox, ID_DEBUG, _("Standard and Debug"));
    detail->Add(mDebug, 0, wxALL, 5);
    mComponents = new wxRadioButton(detailBox, ID_COMPONENTS, _("Standard, Debug, and Component Details"));
    detail->Add(mComponents, 0, wxALL, 5);
    detail->Add(new wxStaticText(detailBox, wxID_STATIC, _("(Warning: Component Details will contain sensitive data!)")),
                0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* whereBox = new wxStaticBox(this, wxID_ANY, _("&Where to Record It"));
    auto* where = new wxStaticBoxSizer(whereBox, wxVERTICAL);
    top->Add(where, 0, wxEXPAND | wxALL, 5);
    // The flag opens a second group here, so that choosing a place does not clear the chosen
    // detail level.
    mNoFile = new wxRadioButton(whereBox, ID_NOFILE, _("No Log File (write to session log window only)"),
                                wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    where->Add(mNoFile, 0, wxALL, 5);
    mDesktop = new wxRadioButton(whereBox, ID_DESKTOP, _("Write to Desktop"));
    where->Add(mDesktop, 0, wxALL, 5);
    mOther = new wxRadioButton(whereBox, ID_OTHER, _("Write to Other Location:"));
    where->Add(mOther, 0, wxALL, 5);

    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    where->Add(pathRow, 0, wxEXPAND | wxLEFT, 25);
    mPath = new wxTextCtrl(whereBox, ID_PATH, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    gui::limitText(mPath, 255);
    pathRow->Add(mPath, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    mBrowse = new wxButton(whereBox, ID_BROWSE, _("..."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    pathRow->Add(mBrowse, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    mEmpty = new wxStaticText(whereBox, wxID_STATIC, wxEmptyString);
    where->Add(mEmpty, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* keepRow = new wxBoxSizer(wxHORIZONTAL);
    where->Add(keepRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    keepRow->Add(new wxStaticText(whereBox, wxID_STATIC, _("Maximum Number of Log Files to Keep:")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The control takes 1 to 100 and starts at 3, so a stored count outside that range cannot be
    // shown as it is; fill deals with that.
    mKeep = new wxSpinCtrl(whereBox, ID_KEEP, "3", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 100, 3);
    keepRow->Add(mKeep, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    gui::guardCount(mKeep);
}

void cfglog_t::enableFields()
{
    // Desktop wins if both buttons read as set, as it does in fetch. With no log file, path,
    // browse button and count are all disabled; with the desktop only the count is enabled; with
    // another location all three are, and the path takes the focus.
    const bool other = mOther->GetValue() && !mDesktop->GetValue();
    const bool file = mOther->GetValue() || mDesktop->GetValue();
    mPath->Enable(other);
    mBrowse->Enable(other);
    if (other)
        mPath->SetFocus();
    mKeep->Enable(file);
}

void cfglog_t::onLogFile(wxCommandEvent& event)
{
    enableFields();
    // Skipping lets handlers further along see the click too.
    event.Skip();
}

void cfglog_t::onBrowse(wxCommandEvent&)
{
    const wxString desktop = _desktop();
    // The chooser opens at the path already entered, or at the desktop when the field is empty.
    const wxString start = mPath->GetValue().empty() ? desktop : mPath->GetValue();
    // An empty answer means no folder was chosen, and both the place and the path stay as they
    // were.
    const wxString chosen = gui::prompt().chooseFolder(this, _("Select a directory"), start);
    if (chosen.empty())
        return;
    // Picking the desktop folder switches to the desktop button instead of filling in the path, so
    // the choice is kept as a place and not as a fixed folder. The path field keeps its former
    // text but is disabled.
    if (chosen == desktop) {
        mDesktop->SetValue(true);
        enableFields();
        return;
    }
    mPath->SetValue(chosen);
}

void cfglog_t::fill(const config_t& settings)
{
    const logwhat_t what = settings.logwhat();
    mStandard->SetValue(what == logGeneral);
    mDebug->SetValue(what == logDebug);
    mComponents->SetValue(what == logDebugComponents);

    const boost::optional<velmora::u8string> to = settings.logTo();
    // The optional is dereferenced only in the last case, which relies on shownLogPlace answering
    // "other" only when a location is stored.
    switch (optionrules::shownLogPlace(to)) {
    case optionrules::logplace_t::none:
        mNoFile->SetValue(true);
        break;
    case optionrules::logplace_t::desktop:
        mDesktop->SetValue(true);
        break;
    case optionrules::logplace_t::other:
        mOther->SetValue(true);
        mPath->SetValue(gui::wx(*to));
        break;
    }
    // The spin control's own range decides what a count beyond it shows.
    const unsigned long long keep = settings.logKeep();
    // The comparison is made on the unsigned 64-bit value before the cast: a stored count of
    // 5000000000 shows as 100, where casting first could give an unrelated or negative number.
    mKeep->SetValue(keep > 100 ? 100 : static_cast<int>(keep));
    // Stored back as it was unless the user gives the box a number.
    gui::keepCount(mKeep, static_cast<long long>(keep));
    // Comes last because it reads the radio buttons set above.
    enableFields();
}

void cfglog_t::fetch(config_t& settings)
{
    if (mStandard->GetValue())
        settings.logwhat(logGeneral);
    if (mDebug->GetValue())
        settings.logwhat(logDebug);
    if (mComponents->GetValue())
        settings.logwhat(logDebugComponents);

    // The first button that reads as set decides, and "other" is the fallback when neither of the
    // first two does. The path text is handed to storedLogTo whatever the place, even when its
    // field is disabled.
    const optionrules::logplace_t place = mNoFile->GetValue()    ? optionrules::logplace_t::none
                                          : mDesktop->GetValue() ? optionrules::logplace_t::desktop
                                                                 : optionrules::logplace_t::other;
    settings.logTo(optionrules::storedLogTo(place, gui::utf(mPath->GetValue())));
    settings.logKeep(static_cast<unsigned long long>(gui::typedCount(mKeep)));
}
