// The frame's handlers: messages, menu commands, menu states, size and the
// first idle moment.
#include <exception>
#include <vector>

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include "config.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/editframe.h"
#include "dialogs/authwizard.h"
#include "dialogs/notebooksettings.h"
#include "dialogs/optionsdialog.h"
#include "dialogs/upgradeavailable.h"
#include "globals.h"
#include "gui/home/homewindow.h"
#include "gui/menuid.h"
#include "gui/message.h"
#include "gui/prompt.h"
#include "gui/shell/alertindicator.h"
#include "gui/shell/frame.h"
#include "gui/shell/frame_rules.h"
#include "gui/shell/frame_service.h"
#include "gui/wxstring.h"
#include "localdb.h"
#include "gui/logwindow.h"
#include "velmora/comms/connector.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/zuzedozav.h"

namespace gui {

namespace {

// Answers the events routed by the frame's event table: internal messages, menu commands and
// requests for menu states. Most handlers check the global objects they need, ask the user through
// a dialog or a prompt, and leave the work to frame::service, the home window or the dialog. db,
// svc, cfg and logwindow can be null, and the handlers here test them before use. Menu states all
// pass through _applyRule, which gathers the facts for frame::menuRule. A new window size goes
// from onSize through a timer to _storePendingSize, but only after onUpdateData has applied the
// stored one.
constexpr long cDialogStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL;
const wxSize cDialogSize(400, 300);

// Runs the wizard from `page` and lets it go.
void _runWizard(wxWindow* parent, authwizard_t::page_t page)
{
    // On the heap and released with Destroy, which puts the deletion off until its pending events
    // are handled. RunWizard is modal, so the wizard is finished by then; its result is not used.
    auto* wizard = new authwizard_t(parent, authwizard_t::ID_DIALOG, wxDefaultPosition);
    wizard->RunWizard(wizard->page(page));
    wizard->Destroy();
    // The window manager's own fallback may leave no window active when the
    // wizard and its last box go together: the keys would reach nothing.
    if (parent && parent->IsShownOnScreen())
        parent->Raise();
}

void _offerUpdate(wxWindow* parent)
{
    upgradeavailable_t dialog(parent, upgradeavailable_t::ID_DIALOG,
                              wxGetTranslation("Upgrade Available", ""), wxDefaultPosition, cDialogSize,
                              cDialogStyle);
    dialog.ShowModal();
}

}  // namespace

// --- messages ---

void frame_t::afterFirstPaint(std::function<void()> work, int boundMs)
{
    // Shared by the paint callback and the timer, which each hold a copy of `run`. With a bound of
    // 2000 ms and a paint at 150 ms the work runs at 150; the timer still fires at 2000 and finds
    // the function empty.
    auto once = std::make_shared<std::function<void()>>(std::move(work));
    const auto run = [once] {
        if (!*once)
            return;
        // Taken out and emptied before the call: if the work lets events be processed, the other
        // trigger cannot start it a second time.
        const std::function<void()> now = std::move(*once);
        *once = nullptr;
        now();
    };
    homewindow->afterFirstPaint(run);
    firstPaintTimer = std::make_unique<wxTimer>(this);
    // The frame owns two timers, and the id keeps this one's events apart from those of sizeTimer.
    Bind(wxEVT_TIMER, [run](wxTimerEvent&) { run(); }, firstPaintTimer->GetId());
    firstPaintTimer->StartOnce(boundMs);
}

void frame_t::updateBars()
{
    // An empty event will do, since both handlers ignore theirs.
    wxCommandEvent none;
    onUpdateTitleBar(none);
    onUpdateStatusBar(none);
}

void frame_t::onUpdateTitleBar(wxCommandEvent&)
{
    if (db) {
        const velmora::u8string name = db->user.name();
        // Without a name the nickname is not looked up but left empty. Without db the whole title
        // stays as the constructor set it.
        const velmora::u8string nickname = name.empty() ? velmora::u8string() : db->user.nickname();
        SetTitle(frame::titleText(name, nickname, velmora::comms::is_online()));
    }
    // Being online or offline also decides menu states, so they are refreshed now instead of at
    // the next timed update.
    UpdateWindowUI(wxUPDATE_UI_NONE);
}

void frame_t::onUpdateStatusBar(wxCommandEvent&)
{
    // No text means that the present one stays. Field 0 holds the text; field 1 belongs to the
    // alert indicator.
    if (const auto text = frame::service::syncStatusText())
        SetStatusText(*text, 0);
    UpdateWindowUI(wxUPDATE_UI_NONE);
    // Paints what has changed right away, so the new status does not wait behind other queued
    // events.
    Update();
}

void frame_t::onUpdateData(wxCommandEvent&)
{
    // Cleared before the reload: a change during it asks for another one.
    dataPending->store(false);
    // Done once. As long as db is null the flag stays false, and the next data-changed message
    // tries again.
    if (!sizeRestored && db) {
        wxSize size;
        db->getWindowInfo("main", &size, nullptr);
        if (size != wxDefaultSize)
            SetSize(size);
        // Set after SetSize, so that a size event sent from within that call is not taken for a
        // resize by the user. From here on onSize schedules writes.
        sizeRestored = true;
    }
    homewindow->updateData();
}

void frame_t::onFocusItemChanged(wxCommandEvent&)
{
    // A pop-up not made yet is brought up to date as it is shown.
    if (notebookPopup) notebookPopup->UpdateUI();
    // This reaches the menu bar only: the pop-ups are attached to no window, which is why the
    // notebook pop-up needs its own UpdateUI.
    UpdateWindowUI(wxUPDATE_UI_NONE);
}

// The counterpart of restoreProblemAccelerators; both act on the menu bar that _fillMenus handed
// to `accel`.
void frame_t::removeProblemAccelerators(wxCommandEvent&) { accel.remove(); }

void frame_t::restoreProblemAccelerators(wxCommandEvent&) { accel.restore(); }

void frame_t::initialAuthorization(wxCommandEvent&)
{
    // The wizard opens by itself only if there is neither an authorization nor any data. A user
    // with data but no authorization is left to the Authorize command.
    if (svc && !svc->authorized() && !svc->hasData())
        _runWizard(this, authwizard_t::introduction);
}

// --- File ---

void frame_t::onAuthorize(wxCommandEvent&)
{
    if (!svc || !frame::service::preConfirm())
        return;
    // Data without an authorization still counts as known, so such a user goes to
    // authorizeAccount; only with neither of the two does the wizard start at confirmAccount.
    const bool known = svc->authorized() || svc->hasData();
    _runWizard(this, known ? authwizard_t::authorizeAccount : authwizard_t::confirmAccount);
}

void frame_t::onDeauthorize(wxCommandEvent&) { frame::service::deauthorize(); }

void frame_t::onOptions(wxCommandEvent&)
{
    if (!cfg)
        return;
    optionsdialog_t dialog(this, optionsdialog_t::ID_DIALOG, wxGetTranslation("Options", ""),
                           wxDefaultPosition, cDialogSize, cDialogStyle);
    // The dialog is loaded from cfg before it is shown, and fetch writes back only after it has
    // closed.
    dialog.fill(*cfg);
    if (dialog.ShowModal() != 0)
        dialog.fetch(*cfg);
}

// The new state is the opposite of the connector's and not taken from the entry's check mark,
// which checkWhenOffline sets by rule.
void frame_t::onOffline(wxCommandEvent&) { zuzedozav_t::_online(!velmora::comms::is_online()); }

void frame_t::onOpenLogWindow(wxCommandEvent&)
{
    if (logwindow)
        logwindow->toggle();
}

void frame_t::OnQuit(wxCommandEvent&)
{
    // Not forced: an editor's No keeps the program.
    Close(false);
}

void frame_t::onClose(wxCloseEvent& event)
{
    // Weak references, because the questions below run event loops in which windows may be
    // destroyed; a raw pointer could then dangle. A hidden editor goes into `windows` only: it is
    // not asked about but does go with the rest.
    std::vector<wxWeakRef<editframe_t>> editors;
    std::vector<wxWeakRef<basevieweditframe_t>> windows;
    for (wxWindow* w : wxTopLevelWindows) {
        auto* window = dynamic_cast<basevieweditframe_t*>(w);
        if (!window || window->IsBeingDeleted())
            continue;
        windows.emplace_back(window);
        if (auto* editor = dynamic_cast<editframe_t*>(window); editor && editor->IsShown())
            editors.emplace_back(editor);
    }
    // A forced close cannot be vetoed, so it skips the questions.
    if (event.CanVeto()) {
        for (auto& editor : editors) {
            if (!editor)
                continue;
            editor->Raise();
            // The reference is tested again because Raise may have let the editor go. Nothing has
            // been closed or stopped at this point: with three editors, a No at the second leaves
            // the third unasked, all windows open and the sync running.
            if (editor && !editor->mayDiscard(editor.get())) {
                event.Veto();
                if (editor) {
                    editor->Raise();
                    editor->SetFocus();
                }
                return;
            }
        }
    }
    // The sync thread ends before the windows: no round reports to a window
    // that is going.
    frame::service::stopSync();
    if (logwindow)
        logwindow->close();
    // A window may have gone, or be on its way out, since the list was made; Destroy is called
    // only on those still alive.
    for (auto& window : windows)
        if (window && !window->IsBeingDeleted())
            window->Destroy();
    // This handler replaces the toolkit's default close, so it must destroy the frame itself. The
    // deletion comes later, and the destructor then writes a size still waiting.
    Destroy();
}

// --- View ---

void frame_t::onViewHome(wxCommandEvent&) { homewindow->setHomePersona(); }

void frame_t::onViewAll(wxCommandEvent&)
{
    homewindow->setNotebookPersona(zuzedozav::uuid_t::all(), zuzedozav::type::everything);
}

void frame_t::onViewUnfiled(wxCommandEvent&)
{
    homewindow->setNotebookPersona(zuzedozav::uuid_t::unfiled(), zuzedozav::type::everything);
}

void frame_t::onViewAlerts(wxCommandEvent&)
{
    // The same notebook as in onViewAll; only the type narrows what is shown.
    homewindow->setNotebookPersona(zuzedozav::uuid_t::all(), zuzedozav::type::gui_alerts);
}

// --- Sync ---

void frame_t::onSync(wxCommandEvent&)
{
    mainlog.debug << "sync thread triggered manually" << std::endl;
    frame::service::startAndTriggerSync();
}

void frame_t::onStopSync(wxCommandEvent&) { frame::service::interruptSync(); }

// --- Notebook ---

void frame_t::onNotebookNew(wxCommandEvent&)
{
    notebooksettings_t dialog(this, notebooksettings_t::ID_DIALOG, wxGetTranslation("Notebook Settings", ""),
                              wxDefaultPosition, cDialogSize, cDialogStyle);
    dialog.name(utf(wxGetTranslation("New Notebook", "")));
    // Any other ending leaves before createNotebook, so nothing is made.
    if (dialog.ShowModal() != wxID_OK)
        return;
    const velmora::u8string accent = dialog.accent();
    const velmora::u8string theme = dialog.theme();
    const velmora::u8string name = dialog.name();
    // Caught here, as an exception leaving an event handler would pass into the toolkit's event
    // loop.
    try {
        frame::service::createNotebook(name, theme, accent);
    } catch (const std::exception& e) {
        // Nothing was made (the account's information is not fetched yet,
        // say); every road to this command (menu, key, tile) ends here.
        const wxString text = wxGetTranslation("The notebook could not be created.", "") + "\n\n" +
                              wxString::FromUTF8(e.what());
        prompt().ask(this, wxGetTranslation("Error", ""), text, wxOK, wxICON_ERROR);
    }
}

void frame_t::onNotebookDelete(wxCommandEvent&)
{
    const boost::optional<zuzedozav::uuid_t> notebook = homewindow->selectedNotebook();
    // Checked here although the menu has a rule for this entry: menu states are refreshed at
    // intervals and may lag behind the selection.
    if (!notebook || !notebook->representsDeletableNotebook())
        return;
    const int answer = prompt().ask(
        this, wxGetTranslation("Confirm", ""),
        wxGetTranslation("Delete this notebook?\n\nNote that this will only remove the notebook itself. Its "
                         "contents will still exist in the All My Stuff notebook, and any other notebooks "
                         "they're assigned to.",
                         ""),
        wxYES_NO, wxICON_QUESTION);
    // Closing the box without an answer counts as a No.
    if (answer == wxYES)
        frame::service::removeNotebook(*notebook);
}

void frame_t::onNotebookSettings(wxCommandEvent&)
{
    notebooksettings_t dialog(this, notebooksettings_t::ID_DIALOG, wxGetTranslation("Notebook Settings", ""),
                              wxDefaultPosition, cDialogSize, cDialogStyle);
    const boost::optional<zuzedozav::uuid_t> notebook = homewindow->selectedNotebook();
    if (!notebook || !db)
        return;
    zuzedozav::block_t block(*notebook, zuzedozav::override::local);
    // Nothing stored under it (a pseudo-notebook, or gone meanwhile): a
    // tracked empty block would record an item with no type.
    if (block.isNull())
        return;
    dialog.name(block.name());
    dialog.theme(block.theme());
    dialog.accent(velmora::u8string(block.prop("accent").asString()));
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Tracking starts after the OK, so a cancelled dialog records nothing, and before the
    // assignments, so that they are recorded. All three values are assigned, changed or not.
    block.startTracking();
    block.name(dialog.name());
    block.theme(dialog.theme());
    block.prop("accent") = dialog.accent();
    Update();
    // The tracked block records and stores the change as it goes.
}

void frame_t::onNotebookToTag(wxCommandEvent&) { notImplemented(this); }
void frame_t::onTagToNotebook(wxCommandEvent&) { notImplemented(this); }
void frame_t::onImportFromTag(wxCommandEvent&) { notImplemented(this); }
void frame_t::onNotebookArchive(wxCommandEvent&) { notImplemented(this); }
void frame_t::onNotebookRestore(wxCommandEvent&) { notImplemented(this); }

// --- Items ---

void frame_t::onItemMenu(wxCommandEvent& event)
{
    // The cast holds because the event table sends only the item ids here. A new item command
    // needs a row there and an answer in the home window.
    homewindow->onItemMenuCommand(static_cast<menuid::type_t>(event.GetId()));
}

// --- Help ---

void frame_t::OnAbout(wxCommandEvent&)
{
    aboutdialog_t dialog(this, aboutdialog_t::ID_DIALOG, wxGetTranslation("About Brindle", ""),
                         wxDefaultPosition, cDialogSize, cDialogStyle);
    dialog.ShowModal();
}

void frame_t::onUpdateCheck(wxCommandEvent&)
{
    // True marks a check the user asked for; onFirstIdle passes false for the one at start.
    if (cfg && cfg->checkForNewVersion(true))
        _offerUpdate(this);
}

// --- menu states ---

void frame_t::_applyRule(wxUpdateUIEvent& event)
{
    // Gathered afresh for each entry at each update, so whatever is read here must stay quick.
    // Without svc, `authorized` keeps the default of ruleinputs_t.
    frame::ruleinputs_t in;
    in.online = velmora::comms::is_online();
    in.homePersona = homewindow->isHomePersona();
    if (svc)
        in.authorized = svc->authorized();
    in.syncBusy = frame::service::syncBusy();
    in.allows = focusitem::allows();
    // The event's id selects the rule, so all the handlers below can share this body. Each part of
    // the result is optional: a rule that sets only `check` leaves the entry's enabled state as it
    // was.
    const frame::uistate_t state = frame::menuRule(event.GetId(), in);
    if (state.enable)
        event.Enable(*state.enable);
    if (state.check)
        event.Check(*state.check);
}

void frame_t::checkWhenOffline(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::disableWhenOffline(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::disableWhenNoAuth(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::disableWhenHome(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::disableWhenNoAuthOrSyncingOrOffline(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableWhenSyncing(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableNotebookNew(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableNotebookDelete(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableNotebookSettings(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableNotebookToTag(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableNotebookFromTag(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableNotebookImportFromTag(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableNotebookArchive(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableNotebookRestore(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableItemNew(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableItemView(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableItemEdit(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableItemRemove(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableItemShred(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableItemToggleComplete(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableItemFlag(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableItemNotebooks(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableItemTags(wxUpdateUIEvent& event) { _applyRule(event); }
void frame_t::enableItemAttachments(wxUpdateUIEvent& event) { _applyRule(event); }

// --- size and the first idle moment ---

void frame_t::onSize(wxSizeEvent& event)
{
    // The bars' heights are known from the first size on; the alert
    // indicator follows the status bar's own size.
    CallAfter([this] { fitMinSize(); });
    // Until the stored size has been applied, size events come from the construction; storing them
    // would overwrite the size the user left.
    if (sizeRestored && db) {
        pendingSize = event.GetSize();
        sizePending = true;
        // Starting a running timer begins its delay anew: events at 0, 200 and 400 ms lead to one
        // write at 900 ms, with the last size.
        sizeTimer.StartOnce(cSizeStoreDelayMs);
    }
    // Lets the frame's own handling go on, which lays out the client area.
    event.Skip();
}

void frame_t::fitMinSize()
{
    // homewindow is null until its constructor has returned, and the status bar is made later
    // still; a call in between does nothing.
    if (!homewindow || !GetStatusBar())
        return;
    // Adds what the frame at present has around its client area. A window of 800 by 600 with a
    // client area of 796 by 530 adds 4 by 70, so a home minimum of 400 by 300 becomes 404 by 370.
    const wxSize least = ClientToWindowSize(homewindow->GetMinSize());
    // Each size event leads here, so an unchanged minimum is not set again.
    if (least != GetMinSize())
        SetMinSize(least);
    // A frame below its new minimum grows at once, and lays out its client
    // area at that size, rather than when the window manager gets to it:
    // meanwhile the toolkit would allocate the panes less than they need.
    const wxSize now = GetSize();
    // A maximized or full-screen frame has its size from the window manager and is left alone.
    if ((now.x < least.x || now.y < least.y) && !IsMaximized() && !IsFullScreen()) {
        wxSize grown = now;
        // Raises each axis on its own: 500 by 300 with a minimum of 404 by 370 grows to 500 by
        // 370.
        grown.IncTo(least);
        SetSize(grown);
        // Handled at once, and onSize then queues another fitMinSize; that one stops at the test
        // above once the frame has reached its minimum.
        SendSizeEvent();
    }
}

void frame_t::_onSizeTimer(wxTimerEvent&) { _storePendingSize(); }

void frame_t::_storePendingSize()
{
    // Called by the timer and by the destructor. Without db the size stays pending.
    if (!sizePending || !db)
        return;
    // Cleared so that the destructor does not write again what the timer has already stored.
    sizePending = false;
    // The position is not kept: the default stands in for it here, and onUpdateData does not ask
    // for it.
    db->setWindowInfo("main", pendingSize, wxDefaultPosition);
}

void frame_t::onFirstIdle(wxIdleEvent& event)
{
    // Unbound first, so that idle events arriving later cannot start the check again.
    Unbind(wxEVT_IDLE, &frame_t::onFirstIdle, this);
    event.Skip();
    // An unauthorised program never checks for updates at start.
    if (!svc || !svc->authorized())
        return;
    // The check may ask (its warning, the offer): a modal loop never runs
    // while the toolkit walks the idle handlers.
    CallAfter([this] {
        // cfg is tested inside the deferred call, at the moment it is used.
        if (cfg && cfg->checkForNewVersion(false))
            _offerUpdate(this);
    });
}

}  // namespace gui
