#include "gui/logwindow.h"

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "gui/debuginfo.h"

namespace {

// The log-line-pending message of the program's message ids.
const int cLogLinePending = 15;

void _wake(logdetail::logsinkdata_t& data) {
    if (data.owner)
        wxQueueEvent(data.owner->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, cLogLinePending));
}

}  // namespace

boost::scoped_ptr<log_t> logwindow;

log_t::log_t(wxWindow* owner, bool openNow) : mOpenWanted(openNow) {
    mData.owner = owner;
    mData.wake = &_wake;
    logsink_t::_attach(&mData);
    if (openNow) open();
}

log_t::~log_t() {
    // No writer may still hold the record once this returns.
    logsink_t::_attach(nullptr);
    close();
}

void log_t::open() {
    mOpenWanted = true;
    if (isOpen() || !mData.owner) return;
    mDialog = new debuginfo_t(mData.owner, 10020, wxGetTranslation("Debugging Info"), wxDefaultPosition,
                              wxSize(400, 300),
                              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    mWatcher = mDialog->beacon();
    mDialog->Show();
    wxTextCtrl* text = mDialog->text();
    text->Freeze();
    std::string kept;
    for (const std::string& line : mHistory) kept += line;
    text->AppendText(wxString::FromUTF8(kept.data(), kept.size()));
    pumpData();
    text->ShowPosition(text->GetLastPosition());
    text->Thaw();
    text->SetFocus();
}

void log_t::pumpData() {
    if (!isOpen()) mDialog = nullptr;
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mData.mutex);
        lines.swap(mData.pending);
    }
    if (lines.empty()) return;
    for (const std::string& line : lines) mHistory.push_back(line);
    while (mHistory.size() > cMaxLines) mHistory.pop_front();
    wxTextCtrl* text = mDialog ? mDialog->text() : nullptr;
    if (!text) return;
    // One append and one redraw for the whole batch: a busy worker's lines
    // would otherwise cost a layout each.
    std::string batch;
    // Lines beyond the last cMaxLines of the batch would be cut at once.
    const std::size_t first = lines.size() > cMaxLines ? lines.size() - cMaxLines : 0;
    for (std::size_t i = first; i < lines.size(); ++i) batch += lines[i];
    text->Freeze();
    text->AppendText(wxString::FromUTF8(batch.data(), batch.size()));
    // The control holds one more (empty) line after the last newline.
    int shown = text->GetNumberOfLines();
    if (shown > 0 && text->GetLineLength(shown - 1) == 0) --shown;
    if (shown > static_cast<int>(cMaxLines)) {
        // Start of the first line to keep.
        const long cut = text->XYToPosition(0, shown - static_cast<int>(cMaxLines));
        if (cut > 0) text->Remove(0, cut);
    }
    text->Thaw();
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
