/*
 * Shows a file record's description and download state, and lets the user view, save or download
 * the file. A fill takes name, description and URL through _read, keeps the name and URL, and
 * calls _updateStatus, which sets the label and buttons from http::status. The button handlers
 * work from the kept URL, whose cached path http::localname gives. Changes signalled through
 * dataChanged come back as a menu event to onUpdateData, which reads the state again.
 */
#include "dialogs/viewfile.h"

#include <boost/filesystem/operations.hpp>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "config.h"
#include "dialogs/viewrows.h"
#include "downloads.h"
#include "globals.h"
#include "gui/menuid.h"
#include "gui/message.h"
#include "gui/prompt.h"
#include "gui/wraptext.h"
#include "gui/wxstring.h"
#include "guithread.h"
#include "localdb.h"
#include "localdb_downloads.h"
#include "signals.h"
#include "utility/mimetype.h"
#include "velmora/folders.h"
#include "zuzedozav/typedata/media.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewfile_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewfile_t, wxPanel)
    EVT_BUTTON(viewfile_t::ID_VIEW, viewfile_t::onLaunchAssociatedProgramClick)
    EVT_BUTTON(viewfile_t::ID_SAVE, viewfile_t::onSaveFileClick)
    EVT_BUTTON(viewfile_t::ID_DOWNLOAD, viewfile_t::onDownloadFileClick)
    EVT_MENU(menuid::dataChanged, viewfile_t::onUpdateData)
wxEND_EVENT_TABLE()

namespace {

// Queues message 2 from other threads only while none waits, so a burst of
// dataChanged costs one refresh; on the GUI thread it is handled at once.
struct datachangedfn_t {
    gui::sendOrPostMessageFn message;
    // Shared with the panel, because disconnecting a signal does not wait for a slot already
    // running on a worker: the flag must outlive the panel then.
    std::shared_ptr<std::atomic<bool>> pending;

    void operator()() const {
        // exchange returns the old value: the first worker gets false and posts, the next ones get
        // true and leave until onUpdateData clears the flag. The GUI thread stops at the first
        // test and leaves the flag alone.
        if (!gui::isGuiThread() && pending->exchange(true)) return;
        message();
    }
};

void errorBox(wxString const& text) { gui::prompt().ask(nullptr, _("Error"), text, wxOK, wxICON_ERROR); }

}  // namespace

viewfile_t::viewfile_t() { Init(); }

viewfile_t::viewfile_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

// A boost connection does not disconnect when it is destroyed, so it is done by hand. On a panel
// that was never created this does nothing.
viewfile_t::~viewfile_t() { dataChangedConnection.disconnect(); }

bool viewfile_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    // Connected last: a signal on the GUI thread is handled at once, and _updateStatus needs the
    // controls.
    dataChangedConnection =
        dataChanged.connect(datachangedfn_t{gui::sendOrPostMessageFn(this, menuid::dataChanged, mAlive), mPending});
    return true;
}

void viewfile_t::Init() {
    descriptionText = nullptr;
    statusText = nullptr;
    viewButton = nullptr;
    saveButton = nullptr;
    downloadButton = nullptr;
}

void viewfile_t::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* descriptionRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(descriptionRow, 0, wxEXPAND | wxALL, 0);
    descriptionRow->Add(new wxStaticText(this, wxID_STATIC, _("Description:")), 0, wxALL, 5);
    descriptionText = new gui::wraptext_t(this, wxID_STATIC, viewrows::cWrapWidth);
    descriptionRow->Add(descriptionText, 1, wxALL, 5);
    auto* statusRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(statusRow, 0, wxEXPAND | wxALL, 0);
    statusRow->Add(new wxStaticText(this, wxID_STATIC, _("Status:")), 0, wxALL, 5);
    statusText = new wxStaticText(this, wxID_STATIC, wxString());
    statusText->Wrap(300);
    statusRow->Add(statusText, 0, wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    viewButton = new wxButton(this, ID_VIEW, _("&View"));
    viewButton->SetToolTip(_("Launch associated external program for this file type"));
    buttons->Add(viewButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    saveButton = new wxButton(this, ID_SAVE, _("&Save..."));
    saveButton->SetToolTip(_("Save this file locally"));
    buttons->Add(saveButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    downloadButton = new wxButton(this, ID_DOWNLOAD, _("&Download"));
    buttons->Add(downloadButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // In a viewframe_t this focus does not last: its first fill moves it to OK.
    viewButton->SetFocus();
}

// The cast comes before any output is written, so a record of another type leaves all three as
// they were.
void viewfile_t::_read(zuzedozav::typedata::basedata_t const& data, velmora::u8string& name,
                       velmora::u8string& description, std::string& url) const {
    auto const& d = dynamic_cast<zuzedozav::typedata::file_t::data_t const&>(data);
    name = d.name;
    description = d.description;
    url = d.url;
}

// Without a configuration the answer is false, and View does nothing.
bool viewfile_t::_warn() const { return cfg && cfg->warnCannotChangeFileAttachment(); }

void viewfile_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    velmora::u8string name, description;
    std::string url;
    // Read into locals first: if _read throws, the panel keeps its former name, URL and text.
    _read(data, name, description, url);
    // Stored text: an "&" is shown, never taken for a mnemonic.
    descriptionText->setText(gui::wx(description));
    itemName = name;
    fileUrl = url;
    _updateStatus();
}

// Nothing of the state is kept between calls; the URL is looked up each time. For example, state 3
// shows "Download failed", disables View and Save, and leaves Download enabled for another try.
void viewfile_t::_updateStatus() {
    int const state = http::status(fileUrl);
    wxString label;
    switch (state) {
    case 2: label = _("Download Complete"); break;
    case 1: label = _("Queued for Download"); break;
    case 3: label = _("Download failed"); break;
    default: label = _("Not Downloaded"); break;
    }
    statusText->SetLabelText(label);
    // View and Save both work on the cached copy, so they need a completed download.
    viewButton->Enable(state == 2);
    saveButton->Enable(state == 2);
    // SetLabel, unlike SetLabelText above, takes the "&" as the mnemonic mark, which is wanted
    // here.
    downloadButton->SetLabel(state == 2 ? _("Re-&Download...") : _("&Download"));
    downloadButton->Enable(state != 1);
    // The new texts differ in width, so the rows are laid out again.
    Layout();
}

void viewfile_t::onDownloadFileClick(wxCommandEvent&) {
    // Tested before anything is deleted, so a refused URL never costs the user the copy already
    // downloaded.
    if (!localdb::queueableUrl(fileUrl)) {
        errorBox(_("This file cannot be downloaded: its address is not the service's."));
        return;
    }
    boost::filesystem::path const cached = http::localname(fileUrl);
    if (http::status(fileUrl) == 2) {
        if (gui::prompt().ask(nullptr, _("Confirm"),
                              _("This file has already been downloaded. Do you want to discard it and download a "
                                "new copy?"),
                              wxOK | wxCANCEL, wxICON_QUESTION) != wxOK)
            return;
        boost::system::error_code ec;
        // With an error code this does not throw, and a copy that is already gone is no error: the
        // download is queued all the same.
        boost::filesystem::remove(cached, ec);
        if (ec) {
            errorBox(_("Failed to delete the downloaded copy."));
            // The state is read again, since nothing was queued and the old copy may still be
            // there.
            _updateStatus();
            return;
        }
    }
    if (db) db->queueForBackgroundDownload(fileUrl, cached, 1);
    _updateStatus();
}

void viewfile_t::onLaunchAssociatedProgramClick(wxCommandEvent&) {
    if (!_warn()) return;
    velmora::u8string const path(http::localname(fileUrl).string());
    if (!openInDefaultProgram(path)) errorBox(_("Failed to launch associated program."));
}

// Works on the bytes of the UTF-8 text, where "/" and NUL are never part of a longer character.
// "../a/b.txt" becomes "..ab.txt" and then "ab.txt".
velmora::u8string viewfile_t::saveName(velmora::u8string const& name) {
    std::string out;
    for (char c : name.string())
        if (c != '/' && c != '\0') out += c;
    // Dots go after the slashes, since removing a slash can bring a dot to the front: "/.x" gives
    // ".x", then "x". In a name of dots alone the search returns npos, and the whole name is
    // erased.
    out.erase(0, out.find_first_not_of('.'));
    return velmora::u8string(out);
}

void viewfile_t::onSaveFileClick(wxCommandEvent&) {
    wxString const answer =
        gui::prompt().chooseSaveFile(nullptr, _("Save downloaded file"), gui::wx(velmora::os::path::desktop().string()),
                                     gui::wx(saveName(itemName)), "*.*");
    // An empty answer means that no file was chosen.
    if (answer.empty()) return;
    boost::filesystem::path const cached = http::localname(fileUrl);
    boost::filesystem::path const target(gui::utf(answer).string());
    boost::system::error_code ec;
    // Copying a file onto itself truncates it first: compared by identity,
    // so that a link to it or another spelling of its path is caught too.
    if (boost::filesystem::equivalent(cached, target, ec)) {
        errorBox(_("That file is the downloaded copy itself. Choose another file to save to."));
        return;
    }
    // The comparison may have left an error, which does not stop the save: from here on, ec tells
    // only how the copy went.
    ec.clear();
    boost::filesystem::copy_file(cached, target, boost::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) return;
    statusText->SetLabelText(_("Save failed"));
    Layout();
    errorBox(wxString::Format(_("The file could not be saved as %s (%s). The downloaded copy is kept."), answer,
                              gui::wx(ec.message())));
}

void viewfile_t::onUpdateData(wxCommandEvent&) {
    // Cleared before the refresh: a change during it asks for another one.
    mPending->store(false);
    // One reading covers every change signalled before it, however many there were.
    _updateStatus();
}
