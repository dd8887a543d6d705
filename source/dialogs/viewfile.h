// The file's view panel: its description and the state of its file in the
// download cache (Not Downloaded, Queued for Download, Download Complete,
// Download failed), with Download (again), View (in the desktop's program,
// after a warning the user can switch off) and Save (a copy where the user
// chooses, never onto the cached file itself; a failed save shows as "Save
// failed" until the state is read again, the cached file kept). The state
// is read again on every dataChanged, which a finished download fires from
// its worker: the signal posts message 2, at most one waiting at a time,
// and only while the panel lives.
// The photo viewer (viewphoto.h) is this panel with the photo's record and
// warning. GUI thread only, but for the signal's slot.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <boost/signals2/connection.hpp>

#include "dialogs/viewpanel.h"
#include "velmora/tracker.h"
#include "velmora/u8string.h"

class wxButton;
class wxCommandEvent;
class wxStaticText;

namespace gui {
class wraptext_t;
}

class viewfile_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewfile_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10205, ID_VIEW = 10207, ID_SAVE = 10208, ID_DOWNLOAD = 10209 };

    viewfile_t();
    viewfile_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~viewfile_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void _updateStatus();
    void onLaunchAssociatedProgramClick(wxCommandEvent& event);
    void onSaveFileClick(wxCommandEvent& event);
    void onDownloadFileClick(wxCommandEvent& event);
    void onUpdateData(wxCommandEvent& event);

    // The name Save proposes: the item's name without "/" and NUL and
    // without leading dots, so that it names a file inside the folder.
    static velmora::u8string saveName(velmora::u8string const& name);

    gui::wraptext_t* descriptionText;
    wxStaticText* statusText;
    wxButton* viewButton;
    wxButton* saveButton;
    wxButton* downloadButton;
    boost::signals2::connection dataChangedConnection;
    velmora::u8string itemName;
    std::string fileUrl;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;
    // The record's name, description and URL; std::bad_cast for a record of
    // another type.
    virtual void _read(zuzedozav::typedata::basedata_t const& data, velmora::u8string& name,
                       velmora::u8string& description, std::string& url) const;
    // The warning asked before View; true to go on.
    virtual bool _warn() const;

private:
    // Guards the posts of the signal's slot; pending is set while one waits.
    tracker::beacon_t mAlive;
    std::shared_ptr<std::atomic<bool>> mPending = std::make_shared<std::atomic<bool>>(false);
};
