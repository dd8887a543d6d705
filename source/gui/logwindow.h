// log_t: the log window's model: the last 500 lines of the log sink
// (logging.h), and the dialog that shows them while it is open. The model
// attaches to the sink while it exists; a line that finds nothing pending
// posts the log-line-pending message to the owner, which comes for the
// lines on the GUI thread (pumpData). GUI thread only.
#pragma once

#include <deque>
#include <string>

#include <memory>

#include <boost/scoped_ptr.hpp>

#include "logging.h"
#include "velmora/tracker.h"

class wxTimer;
class wxWindow;
class debuginfo_t;

class log_t {
public:
    static constexpr std::size_t cMaxLines = 500;
    // A longer line is shown cut to this many bytes with a mark; the log
    // file keeps it whole. The toolkit lays out a long line as one
    // paragraph, which took minutes for a debug line of a large response.
    static constexpr std::size_t cMaxLineBytes = 2000;
    // At most this much text is appended at a time; the rest follows a
    // frame later (cSliceDelayMs), after the loop has drawn and taken input,
    // so the window never holds the GUI thread for long.
    static constexpr std::size_t cMaxAppendBytes = 64 * 1024;
    static constexpr int cSliceDelayMs = 10;
    // At most this many lines go into the window at a time.
    static constexpr std::size_t cMaxSliceLines = 100;

    // The line as the window shows it: whole, or cut at a character's start
    // no later than cMaxLineBytes and marked with the bytes left out.
    static std::string shownLine(const std::string& line);

    log_t(wxWindow* owner, bool openNow);
    ~log_t();
    log_t(const log_t&) = delete;
    log_t& operator=(const log_t&) = delete;

    void open();
    void close();
    void toggle();
    bool isOpen() const;
    // Moves the pending lines into the history and the open dialog, a
    // slice at a time; no more often than once a slice.
    void pumpData();
    void setFrame(wxWindow* owner);

    const std::deque<std::string>& history() const { return mHistory; }
    debuginfo_t* dialog() const { return isOpen() ? mDialog : nullptr; }

private:
    // Takes the pending lines and shows the next slice.
    void _visit();
    void _nextSlice();

    bool mOpenWanted;
    std::deque<std::string> mHistory;
    // How many of the history's last lines the open dialog still lacks.
    std::size_t mUnshown = 0;
    // Opened: the end is shown once the history is in.
    bool mScrollWanted = false;
    // Brings the next slice.
    std::unique_ptr<wxTimer> mSlice;
    debuginfo_t* mDialog = nullptr;
    tracker::base_remote_t<> mWatcher;
    logdetail::logsinkdata_t mData;
};

// The log window's model; made and emptied by the hidden message window.
extern boost::scoped_ptr<log_t> logwindow;
