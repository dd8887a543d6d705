// log_t: the log window's model: the last 500 lines of the log sink
// (logging.h), and the dialog that shows them while it is open. The model
// attaches to the sink while it exists; a line that finds nothing pending
// posts the log-line-pending message to the owner, which comes for the
// lines on the GUI thread (pumpData). GUI thread only.
#pragma once

#include <deque>
#include <string>

#include <boost/scoped_ptr.hpp>

#include "logging.h"
#include "velmora/tracker.h"

class wxWindow;
class debuginfo_t;

class log_t {
public:
    static constexpr std::size_t cMaxLines = 500;

    log_t(wxWindow* owner, bool openNow);
    ~log_t();
    log_t(const log_t&) = delete;
    log_t& operator=(const log_t&) = delete;

    void open();
    void close();
    void toggle();
    bool isOpen() const;
    // Moves the pending lines into the history and the open dialog.
    void pumpData();
    void setFrame(wxWindow* owner);

    const std::deque<std::string>& history() const { return mHistory; }
    debuginfo_t* dialog() const { return isOpen() ? mDialog : nullptr; }

private:
    bool mOpenWanted;
    std::deque<std::string> mHistory;
    debuginfo_t* mDialog = nullptr;
    tracker::base_remote_t<> mWatcher;
    logdetail::logsinkdata_t mData;
};

// The log window's model; made and emptied by the hidden message window.
extern boost::scoped_ptr<log_t> logwindow;
