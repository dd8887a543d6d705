// frame_t: the program's main window. The home window fills its client
// area; it carries the menu bar of six menus, the notebook and item pop-up
// menus (which the home window and the content list pop up), and a status
// bar whose second field holds the alert indicator. Its event table maps
// every internal message and menu command to a handler.
//
// It is built before the program-wide objects exist and reads none of them
// while it is built; it learns of them through the program-wide signals,
// which reach it only as messages on the GUI thread and only while it lives
// (the guarded message form). Bursts of dataChanged from other threads are
// coalesced: one message is pending at a time and the home window reloads
// once per burst; on the GUI thread the message is handled at once.
//
// The stored window size ("windowinfo-main") is written 500 ms after the
// last size event and when the frame goes, and only once the stored size
// has been applied (first data-changed message).
//
// Thread-safety: GUI thread only; the signal slots may run on any thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <boost/signals2/connection.hpp>
#include <wx/frame.h>
#include <wx/timer.h>

#include "gui/accel.h"
#include "gui/hostframe.h"
#include "velmora/tracker.h"

class wxMenu;
class wxMenuBar;

namespace gui {

class alertcontrol_t;
class homewindow_t;

class frame_t : public wxFrame, public hostframe_t {
public:
    // How long the size must rest before it is stored.
    static constexpr int cSizeStoreDelayMs = 500;

    frame_t();
    ~frame_t() override;
    frame_t(const frame_t&) = delete;
    frame_t& operator=(const frame_t&) = delete;

    // The pop-up menus: owned by the frame, attached to no window, made at
    // their first use (nothing reads them before a pop-up is wanted).
    wxMenu* itemMenu() const override;
    wxMenu* notebookMenu() const override;
    homewindow_t* home() const { return homewindow; }
    // The frame's minimum: the home window's, with the menu bar, the status
    // bar and the border that the frame adds around its client area.
    void fitMinSize() override;
    alertcontrol_t* alertControl() const { return alertcontrol; }
    const accel_t& accelerators() const { return accel; }

    // The title and the status line as their messages would set them: the
    // start-up sets them before the frame is first shown, so that its first
    // paint has them (the messages, queued meanwhile, then change nothing).
    void updateBars();

    // `work` runs once, after the home window's first paint has been
    // handled, or `boundMs` after this call when no paint came by then (a
    // frame the window manager keeps unseen).
    void afterFirstPaint(std::function<void()> work, int boundMs);

    // --- messages ---
    void onUpdateTitleBar(wxCommandEvent& event);
    void onUpdateStatusBar(wxCommandEvent& event);
    void onUpdateData(wxCommandEvent& event);
    void onFocusItemChanged(wxCommandEvent& event);
    void removeProblemAccelerators(wxCommandEvent& event);
    void restoreProblemAccelerators(wxCommandEvent& event);
    void initialAuthorization(wxCommandEvent& event);

    // --- File ---
    void onAuthorize(wxCommandEvent& event);
    void onDeauthorize(wxCommandEvent& event);
    void onOptions(wxCommandEvent& event);
    void onOffline(wxCommandEvent& event);
    void onOpenLogWindow(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    // Every road out (Exit, the window manager's close): the editors that
    // hold changes ask in turn, a No keeps the program with that editor in
    // front; else the sync stops and the viewers and editors go with the
    // frame, which ends the program.
    void onClose(wxCloseEvent& event);
    // --- View ---
    void onViewHome(wxCommandEvent& event);
    void onViewAll(wxCommandEvent& event);
    void onViewUnfiled(wxCommandEvent& event);
    void onViewAlerts(wxCommandEvent& event);
    // --- Sync ---
    void onSync(wxCommandEvent& event);
    void onStopSync(wxCommandEvent& event);
    // --- Notebook ---
    void onNotebookNew(wxCommandEvent& event);
    void onNotebookDelete(wxCommandEvent& event);
    void onNotebookSettings(wxCommandEvent& event);
    void onNotebookToTag(wxCommandEvent& event);
    void onTagToNotebook(wxCommandEvent& event);
    void onImportFromTag(wxCommandEvent& event);
    void onNotebookArchive(wxCommandEvent& event);
    void onNotebookRestore(wxCommandEvent& event);
    // --- Items ---
    void onItemMenu(wxCommandEvent& event);
    // --- Help ---
    void OnAbout(wxCommandEvent& event);
    void onUpdateCheck(wxCommandEvent& event);

    // --- menu states: each applies its entry's rule (frame_rules.h) ---
    void checkWhenOffline(wxUpdateUIEvent& event);
    void disableWhenOffline(wxUpdateUIEvent& event);
    void disableWhenNoAuth(wxUpdateUIEvent& event);
    void disableWhenHome(wxUpdateUIEvent& event);
    void disableWhenNoAuthOrSyncingOrOffline(wxUpdateUIEvent& event);
    void enableWhenSyncing(wxUpdateUIEvent& event);
    void enableNotebookNew(wxUpdateUIEvent& event);
    void enableNotebookDelete(wxUpdateUIEvent& event);
    void enableNotebookSettings(wxUpdateUIEvent& event);
    void enableNotebookToTag(wxUpdateUIEvent& event);
    void enableNotebookFromTag(wxUpdateUIEvent& event);
    void enableNotebookImportFromTag(wxUpdateUIEvent& event);
    void enableNotebookArchive(wxUpdateUIEvent& event);
    void enableNotebookRestore(wxUpdateUIEvent& event);
    void enableItemNew(wxUpdateUIEvent& event);
    void enableItemView(wxUpdateUIEvent& event);
    void enableItemEdit(wxUpdateUIEvent& event);
    void enableItemRemove(wxUpdateUIEvent& event);
    void enableItemShred(wxUpdateUIEvent& event);
    void enableItemToggleComplete(wxUpdateUIEvent& event);
    void enableItemFlag(wxUpdateUIEvent& event);
    void enableItemNotebooks(wxUpdateUIEvent& event);
    void enableItemTags(wxUpdateUIEvent& event);
    void enableItemAttachments(wxUpdateUIEvent& event);

    // --- other events ---
    void onSize(wxSizeEvent& event);
    void onFirstIdle(wxIdleEvent& event);
    // A modal dialog of the frame stays in front of it when the frame is
    // activated (the window manager may map the frame after a dialog that
    // opened at start, such as the first-run wizard).
    void onActivate(wxActivateEvent& event);

private:
    // The bar with the menus' titles; _fillMenus adds their entries once, at
    // the first idle moment (after the first frame is drawn), or at a key
    // pressed or a menu opened before it: the key finds its accelerator, the
    // menu its entries.
    wxMenuBar* _createMenuBar();
    void _fillMenus();
    void _onIdleForMenus(wxIdleEvent& event);
    // A key or an opened menu before the first idle moment.
    template <class Event>
    void _fillMenusFirst(Event& event)
    {
        _fillMenus();
        event.Skip();
    }
    static void _fillNotebookMenu(wxMenu* menu);
    static void _fillItemMenu(wxMenu* menu);
    void _moveAlertControl(bool create);
    void _applyRule(wxUpdateUIEvent& event);
    void _onSizeTimer(wxTimerEvent& event);
    // Writes a size that waits for its delay; nothing when none waits.
    void _storePendingSize();

    homewindow_t* homewindow = nullptr;     // child window
    alertcontrol_t* alertcontrol = nullptr; // child of the status bar
    mutable std::unique_ptr<wxMenu> notebookPopup;
    mutable std::unique_ptr<wxMenu> itemPopup;
    bool sizeRestored = false;
    bool menusFilled = false;
    accel_t accel;

    // The slots' view of the frame: messages reach it while this lives.
    tracker::beacon_t alive;
    // Set while a data-changed message from another thread waits; shared
    // with the slot, which may outlive the frame by one call.
    std::shared_ptr<std::atomic<bool>> dataPending;

    wxTimer sizeTimer;
    std::unique_ptr<wxTimer> firstPaintTimer;
    bool sizePending = false;
    wxSize pendingSize;

    boost::signals2::connection dataChangedConnection;
    boost::signals2::connection userInfoConnection;
    boost::signals2::connection syncStatusConnection;
    boost::signals2::connection authorizationConnection;
    boost::signals2::connection onlineConnection;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
