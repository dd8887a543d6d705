#include "gui/logwindow.h"

#include <algorithm>

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "gui/debuginfo.h"

namespace {

// The log-line-pending message of the program's message ids.
const int cLogLinePending = 15;

void _wake(logdetail::logsinkdata_t& data) {
    if (data.owner)
        wxQueueEvent(data.owner->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, cLogLinePending));
}

class slicetimer_t : public wxTimer {
public:
    explicit slicetimer_t(log_t& log) : mLog(log) {}
    void Notify() override { mLog.pumpData(); }

private:
    log_t& mLog;
};

}  // namespace

boost::scoped_ptr<log_t> logwindow;

void log_t::_nextSlice() {
    if (!mSlice) mSlice = std::make_unique<slicetimer_t>(*this);
    if (!mSlice->IsRunning()) mSlice->StartOnce(cSliceDelayMs);
}

log_t::log_t(wxWindow* owner, bool openNow) : mOpenWanted(openNow) {
    mData.owner = owner;
    mData.wake = &_wake;
    mData.keep = cMaxLines;
    logsink_t::_attach(&mData);
    if (openNow) open();
}

log_t::~log_t() {
    // No writer may still hold the record once this returns.
    logsink_t::_attach(nullptr);
    close();
    mSlice.reset();
}

std::string log_t::shownLine(const std::string& line) {
    const bool newline = !line.empty() && line.back() == '\n';
    const std::size_t length = line.size() - (newline ? 1 : 0);
    if (length <= cMaxLineBytes) return line;
    // Back to the start of a character: a UTF-8 continuation byte is 10xxxxxx.
    std::size_t cut = cMaxLineBytes;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    std::string shown = line.substr(0, cut);
    shown += " [... " + std::to_string(length - cut) + " more bytes in the log file]";
    if (newline) shown += '\n';
    return shown;
}

void log_t::open() {
    mOpenWanted = true;
    if (isOpen() || !mData.owner) return;
    mDialog = new debuginfo_t(mData.owner, debuginfo_t::ID_DIALOG, wxGetTranslation("Debugging Info"),
                              wxDefaultPosition, wxSize(400, 300),
                              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    mWatcher = mDialog->beacon();
    mDialog->Show();
    wxTextCtrl* text = mDialog->text();
    // The history goes in slices like any batch.
    mUnshown = mHistory.size();
    mScrollWanted = true;
    _visit();
    text->SetFocus();
}

void log_t::pumpData() {
    // While a visit is due, the lines wait in the pending list, so their
    // writers post nothing more and the loop gets back to its other events:
    // taking them on every message would keep the GUI thread in the queue
    // for as long as a flood lasts.
    if (mSlice && mSlice->IsRunning()) return;
    _visit();
}

void log_t::_visit() {
    if (!isOpen()) mDialog = nullptr;
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mData.mutex);
        lines.swap(mData.pending);
    }
    // The next visit comes a slice later, for what came meanwhile.
    if (!lines.empty()) _nextSlice();
    // Lines beyond the last cMaxLines of the batch would be cut at once.
    const std::size_t first = lines.size() > cMaxLines ? lines.size() - cMaxLines : 0;
    for (std::size_t i = first; i < lines.size(); ++i) mHistory.push_back(shownLine(lines[i]));
    while (mHistory.size() > cMaxLines) mHistory.pop_front();
    wxTextCtrl* text = mDialog ? mDialog->text() : nullptr;
    if (!text) {
        mUnshown = 0;
        return;
    }
    mUnshown = std::min(mUnshown + (lines.size() - first), mHistory.size());
    if (mUnshown == 0) return;
    // When every history line is unshown, nothing the control holds is
    // among the last lines any more: it is emptied at once instead of
    // trimmed after each slice.
    const bool stale = mUnshown == mHistory.size();
    // One append and one redraw per slice, of a bounded number of lines and
    // bytes: a flood is laid out slice by slice, with the loop free between.
    std::string batch;
    std::size_t next = mHistory.size() - mUnshown;
    const std::size_t end = std::min(mHistory.size(), next + cMaxSliceLines);
    while (next < end && (batch.empty() || batch.size() + mHistory[next].size() <= cMaxAppendBytes))
        batch += mHistory[next++];
    mUnshown = mHistory.size() - next;
    text->Freeze();
    if (stale) text->Clear();
    text->AppendText(wxString::FromUTF8(batch.data(), batch.size()));
    // The control holds one more (empty) line after the last newline.
    int shown = text->GetNumberOfLines();
    if (shown > 0 && text->GetLineLength(shown - 1) == 0) --shown;
    if (shown > static_cast<int>(cMaxLines)) {
        // Start of the first line to keep: the oldest go as one range.
        const long cut = text->XYToPosition(0, shown - static_cast<int>(cMaxLines));
        if (cut > 0) text->Remove(0, cut);
    }
    if (mUnshown == 0 && mScrollWanted) {
        text->ShowPosition(text->GetLastPosition());
        mScrollWanted = false;
    }
    text->Thaw();
    if (mUnshown > 0) _nextSlice();
}

void log_t::close() {
    if (isOpen()) mDialog->Destroy();
    mDialog = nullptr;
    mWatcher = tracker::base_remote_t<>();
    mOpenWanted = false;
}

void log_t::toggle() {
    if (isOpen())
        close();
    else
        open();
}

bool log_t::isOpen() const { return mDialog && mWatcher.valid(); }

void log_t::setFrame(wxWindow* owner) {
    logsink_t::_setOwner(mData, owner);
    if (owner && mOpenWanted) open();
}
