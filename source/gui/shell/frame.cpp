// The frame's construction, menus, event table and destruction; the
// handlers are in frame_commands.cpp.
#include "gui/shell/frame.h"
#include "gui/shell/fontwarmup.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <wx/accel.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include "constants.h"
#include "gui/home/homelayout.h"
#include "gui/home/homewindow.h"
#include "gui/menuid.h"
#include "gui/message.h"
#include "gui/shell/alertindicator.h"
#include "gui/wxstring.h"
#include "signals.h"
#include "zuzedozav/notebook.h"

namespace gui {

namespace {

// Builds the main window in a fixed order: home window, bare menu titles, font, status bar, sizes
// and last the signal connections, which the destructor takes down again. Signals from the rest of
// the program arrive as menu commands with ids of their own, so one event table routes them along
// with the user's commands. The menu entries are added later, at the first idle moment or at an
// earlier key or menu opening. Until the next idle moment a temporary key table answers their
// keys. The notebook and item pop-ups are filled by the same two functions as the bar's menus, so
// a new entry there shows in both places.
wxString _tr(const char* text) { return wxGetTranslation(text); }

// Queues message 2 from other threads only while none waits, so a burst of
// dataChanged costs one reload; on the GUI thread it is handled at once.
struct datachangedfn_t {
    wxWindow* window;
    tracker::remote_t alive;
    // The same flag as the frame's dataPending: this slot sets it and onUpdateData clears it. A
    // copy of the bool instead of the pointer would never be seen as cleared.
    std::shared_ptr<std::atomic<bool>> pending;

    void operator()() const
    {
        // This path leaves `pending` alone. The handler clears the flag all the same, so a
        // worker's message that is still queued may be joined by another one; the cost is one
        // extra reload, never a lost change.
        if (isGuiThread()) {
            sendOrPostMessage(window, menuid::dataChanged, alive);
            return;
        }
        // The exchange reads and sets the flag in one step, so of two threads arriving together
        // just one sees false and posts. With three changes before the GUI thread gets to run, the
        // first posts and the other two return here. The flag must be set before the post: set
        // after it, the handler could clear it first and leave it stuck at true.
        if (pending->exchange(true))
            return;
        postMessage(window, menuid::dataChanged, alive);
    }
};

}  // namespace

// Handlers added with Bind are tried before this table, so a bound handler that does not call Skip
// hides the row for the same event. A new command needs an EVT_MENU row here and, if its state can
// change, an EVT_UPDATE_UI row with the same id.
wxBEGIN_EVENT_TABLE(frame_t, wxFrame)
    EVT_MENU(menuid::titleBar, frame_t::onUpdateTitleBar)
    EVT_MENU(menuid::statusBar, frame_t::onUpdateStatusBar)
    EVT_MENU(menuid::dataChanged, frame_t::onUpdateData)
    EVT_MENU(menuid::focusItemChanged, frame_t::onFocusItemChanged)
    EVT_MENU(menuid::quickSearchShown, frame_t::removeProblemAccelerators)
    EVT_MENU(menuid::quickSearchHidden, frame_t::restoreProblemAccelerators)
    EVT_MENU(menuid::initialAuthorization, frame_t::initialAuthorization)
    EVT_MENU(menuid::authorize, frame_t::onAuthorize)
    EVT_MENU(menuid::deauthorize, frame_t::onDeauthorize)
    EVT_MENU(menuid::options, frame_t::onOptions)
    EVT_MENU(menuid::workOffline, frame_t::onOffline)
    EVT_MENU(wxID_EXIT, frame_t::OnQuit)
    EVT_CLOSE(frame_t::onClose)
    EVT_UPDATE_UI(menuid::workOffline, frame_t::checkWhenOffline)
    EVT_UPDATE_UI(menuid::authorize, frame_t::disableWhenOffline)
    EVT_UPDATE_UI(menuid::deauthorize, frame_t::disableWhenNoAuth)
    EVT_MENU(menuid::viewHome, frame_t::onViewHome)
    EVT_MENU(menuid::viewAll, frame_t::onViewAll)
    EVT_MENU(menuid::viewUnfiled, frame_t::onViewUnfiled)
    EVT_MENU(menuid::viewAlerts, frame_t::onViewAlerts)
    EVT_UPDATE_UI(menuid::viewHome, frame_t::disableWhenHome)
    EVT_MENU(menuid::sync, frame_t::onSync)
    EVT_MENU(menuid::stopSync, frame_t::onStopSync)
    EVT_UPDATE_UI(menuid::sync, frame_t::disableWhenNoAuthOrSyncingOrOffline)
    EVT_UPDATE_UI(menuid::stopSync, frame_t::enableWhenSyncing)
    EVT_MENU(menuid::notebookNew, frame_t::onNotebookNew)
    EVT_MENU(menuid::notebookDelete, frame_t::onNotebookDelete)
    EVT_MENU(menuid::notebookSettings, frame_t::onNotebookSettings)
    EVT_MENU(menuid::notebookToTags, frame_t::onNotebookToTag)
    EVT_MENU(menuid::tagsToNotebook, frame_t::onTagToNotebook)
    EVT_MENU(menuid::importFromTags, frame_t::onImportFromTag)
    EVT_MENU(menuid::notebookArchive, frame_t::onNotebookArchive)
    EVT_MENU(menuid::notebookRestore, frame_t::onNotebookRestore)
    EVT_UPDATE_UI(menuid::notebookNew, frame_t::enableNotebookNew)
    EVT_UPDATE_UI(menuid::notebookDelete, frame_t::enableNotebookDelete)
    EVT_UPDATE_UI(menuid::notebookSettings, frame_t::enableNotebookSettings)
    EVT_UPDATE_UI(menuid::notebookToTags, frame_t::enableNotebookToTag)
    EVT_UPDATE_UI(menuid::tagsToNotebook, frame_t::enableNotebookFromTag)
    EVT_UPDATE_UI(menuid::importFromTags, frame_t::enableNotebookImportFromTag)
    EVT_UPDATE_UI(menuid::notebookArchive, frame_t::enableNotebookArchive)
    EVT_UPDATE_UI(menuid::notebookRestore, frame_t::enableNotebookRestore)
    EVT_MENU(menuid::itemNew, frame_t::onItemMenu)
    EVT_MENU(menuid::itemView, frame_t::onItemMenu)
    EVT_MENU(menuid::itemEdit, frame_t::onItemMenu)
    EVT_MENU(menuid::itemRemove, frame_t::onItemMenu)
    EVT_MENU(menuid::itemShred, frame_t::onItemMenu)
    EVT_MENU(menuid::itemToggleComplete, frame_t::onItemMenu)
    EVT_MENU(menuid::itemFlag, frame_t::onItemMenu)
    EVT_MENU(menuid::itemNotebooks, frame_t::onItemMenu)
    EVT_MENU(menuid::itemTags, frame_t::onItemMenu)
    EVT_MENU(menuid::itemAttachments, frame_t::onItemMenu)
    EVT_UPDATE_UI(menuid::itemNew, frame_t::enableItemNew)
    EVT_UPDATE_UI(menuid::itemView, frame_t::enableItemView)
    EVT_UPDATE_UI(menuid::itemEdit, frame_t::enableItemEdit)
    EVT_UPDATE_UI(menuid::itemRemove, frame_t::enableItemRemove)
    EVT_UPDATE_UI(menuid::itemShred, frame_t::enableItemShred)
    EVT_UPDATE_UI(menuid::itemToggleComplete, frame_t::enableItemToggleComplete)
    EVT_UPDATE_UI(menuid::itemFlag, frame_t::enableItemFlag)
    EVT_UPDATE_UI(menuid::itemNotebooks, frame_t::enableItemNotebooks)
    EVT_UPDATE_UI(menuid::itemTags, frame_t::enableItemTags)
    EVT_UPDATE_UI(menuid::itemAttachments, frame_t::enableItemAttachments)
    EVT_MENU(menuid::toggleLog, frame_t::onOpenLogWindow)
    EVT_MENU(wxID_ABOUT, frame_t::OnAbout)
    EVT_MENU(menuid::updateCheck, frame_t::onUpdateCheck)
    EVT_SIZE(frame_t::onSize)
wxEND_EVENT_TABLE()

frame_t::frame_t()
    : wxFrame(nullptr, wxID_ANY, wx(constants::nameAndVersion), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, wxFrameNameStr),
      dataPending(std::make_shared<std::atomic<bool>>(false)),
      sizeTimer(this)
{
    // A child of the frame, deleted by the toolkit together with it. It has to be made first: the
    // sizer, the minimum size and the first size below all read it.
    homewindow = new homewindow_t(this, this);
    homewindow->SetFocus();

    // One column with one growable cell: together with Expand it gives the home window the whole
    // client area, however the frame is resized.
    auto* sizer = new wxFlexGridSizer(1, wxSize(0, 0));
    sizer->AddGrowableCol(0);
    sizer->AddGrowableRow(0);
    sizer->Add(homewindow, wxSizerFlags(0).Expand());
    SetSizer(sizer, true);

    // Nothing shows the menus' entries before the first frame is drawn.
    SetMenuBar(_createMenuBar());
    // Whichever of these three events comes first fills the menus. The idle handler stays bound
    // afterwards, as it still has to remove the temporary key table.
    Bind(wxEVT_IDLE, &frame_t::_onIdleForMenus, this);
    Bind(wxEVT_CHAR_HOOK, &frame_t::_fillMenusFirst<wxKeyEvent>, this);
    Bind(wxEVT_MENU_OPEN, &frame_t::_fillMenusFirst<wxMenuEvent>, this);

    // The desktop font, loaded beside the start-up, is needed from the
    // first text measured, the status bar's height: the home window and
    // the menus are made while it loads.
    detail::takeWarmFonts();
    // The bar must exist before _moveAlertControl, which takes the indicator's place from the
    // bar's own fields, and before the minimum size, which includes its height.
    CreateStatusBar();
    _moveAlertControl(true);
    // The indicator follows the bar as the bar is laid out, before the
    // paint that follows: from the frame's size handler it would move after
    // the first paint and have the bar painted again.
    GetStatusBar()->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Lets the bar's own size handling run as well; the frame only adds to it.
        event.Skip();
        _moveAlertControl(false);
    });
    // Applies to the whole program: idle-time menu state updates come at most every 500 ms.
    // Handlers that need the states fresh at once call UpdateWindowUI themselves, which does not
    // wait for the interval.
    wxUpdateUIEvent::SetUpdateInterval(500);

    // A provisional minimum without the menu bar's height; fitMinSize replaces it after the first
    // size event. With a home minimum of 400 by 300, a bar 24 high and a border of 4 by 4 in all,
    // it comes to 404 by 328.
    wxSize least = homewindow->GetMinSize();
    least.y += GetStatusBar()->GetSize().y;
    const wxSize border = GetWindowBorderSize();
    SetMinSize(least + border);

    // The first size shows five by three tiles (the square look's, the
    // wider) above the status bar, on the display and centred on it; a
    // size the user gave replaces it once the data is read.
    {
        // The tile size follows from a measured text, so the first size adapts to the user's font.
        // This is one of the measurements that need takeWarmFonts to have run.
        int nameWidth = 0, nameHeight = 0;
        homewindow->GetTextExtent(wx(zuzedozav::notebook_t::allMyStuff().name), &nameWidth, &nameHeight,
                                  nullptr, nullptr, wxNORMAL_FONT);
        const wxSize cell = home::tileGeometry(nameWidth, nameHeight, 1).cellSize;
        // GetFromWindow gives -1 when the frame lies on no display. Raised to 0 that means the
        // first display; cast as it is, it would become a huge index.
        const wxDisplay display(static_cast<unsigned>(std::max(wxDisplay::GetFromWindow(this), 0)));
        const wxRect work = display.GetClientArea();
        // Sized as a whole: the toolkit's client sizing of a frame not
        // shown yet holds the client area's request until an idle moment
        // after the first paint, whose release lays the frame out and
        // paints it a second time.
        const wxSize first = ClientToWindowSize(wxSize(5 * cell.x, 3 * cell.y));
        // Each axis is cut to the work area on its own: 1500 by 640 on a work area of 1366 by 728
        // becomes 1366 by 640. The size events this causes store nothing, because sizeRestored is
        // still false.
        SetSize(wxSize(std::min(first.x, work.width), std::min(first.y, work.height)));
        // After SetSize, since centring depends on the size.
        Centre(wxBOTH);
    }

    // Bound to the id of sizeTimer, because firstPaintTimer sends its events to this frame too;
    // without the id this handler would get both.
    Bind(wxEVT_TIMER, &frame_t::_onSizeTimer, this, sizeTimer.GetId());

    // Connected only now that the home window and the status bar exist: the handlers use both, and
    // a dataChanged raised on the GUI thread is handled at once rather than queued. at_back places
    // each slot behind those connected earlier.
    onlineConnection = onlineChanged.connect(postMessageFn(this, menuid::titleBar, alive), boost::signals2::at_back);
    // The slot carries its own copies of the window pointer, the tracker and the flag's pointer,
    // so that running on another thread it reads no member of the frame.
    dataChangedConnection =
        dataChanged.connect(datachangedfn_t{this, tracker::remote_t(alive), dataPending}, boost::signals2::at_back);
    userInfoConnection = userInfoUpdated.connect(postMessageFn(this, menuid::titleBar, alive), boost::signals2::at_back);
    syncStatusConnection =
        syncStatusChanged.connect(postMessageFn(this, menuid::statusBar, alive), boost::signals2::at_back);
    authorizationConnection =
        authorizationChanged.connect(postMessageFn(this, menuid::statusBar, alive), boost::signals2::at_back);

    // Bound after _onIdleForMenus and therefore tried before it; both call Skip, so one idle event
    // reaches both.
    Bind(wxEVT_IDLE, &frame_t::onFirstIdle, this);
    Bind(wxEVT_ACTIVATE, &frame_t::onActivate, this);
    // Posted, not called: the handler reads svc, which does not exist yet while the frame is
    // built, and may open a wizard, which needs the event loop.
    postMessage(this, menuid::initialAuthorization);
}

// Disconnecting does not wait for a slot already running on another thread; `alive` and the shared
// flag cover that one call. The timer is stopped before the last size is written here, so a resize
// less than 500 ms before the end is still stored, provided db still exists.
frame_t::~frame_t()
{
    dataChangedConnection.disconnect();
    userInfoConnection.disconnect();
    syncStatusConnection.disconnect();
    authorizationConnection.disconnect();
    onlineConnection.disconnect();
    sizeTimer.Stop();
    _storePendingSize();
}

// The constructor calls this once with true, after CreateStatusBar, as that path uses the bar
// untested. The bar's size handler calls it with false each time the bar changes size.
void frame_t::_moveAlertControl(bool create)
{
    wxStatusBar* bar = GetStatusBar();
    if (create) {
        // -1 gives the text field all the width that is left. The second field is fixed and nearly
        // square: a bar with a client height of 22 gets a field 24 wide.
        const int widths[] = {-1, bar->GetClientSize().y + 2};
        bar->SetFieldsCount(2, widths);
        wxRect field;
        bar->GetFieldRect(1, field);
        alertcontrol = new alertcontrol_t(bar, field);
        return;
    }
    if (!bar || !alertcontrol)
        return;
    wxRect field;
    bar->GetFieldRect(1, field);
    // Only the position is changed: the field stays equally wide and merely shifts with the bar's
    // right end.
    alertcontrol->Move(field.GetTopLeft());
}

void frame_t::onActivate(wxActivateEvent& event)
{
    // Called before the early returns, so the toolkit's own activation handling runs on every
    // path.
    event.Skip();
    if (!event.GetActive())
        return;
    for (wxWindow* w : wxTopLevelWindows) {
        // Only a shown modal dialog whose direct parent is this frame counts; one opened from
        // another dialog is passed over. The search ends at the first match.
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (!dialog || !dialog->IsModal() || !dialog->IsShown() || dialog->GetParent() != this)
            continue;
        // After the activation has been handled; the dialog may be gone by then.
        CallAfter([modal = wxWeakRef<wxDialog>(dialog)] {
            if (modal && modal->IsShown())
                modal->Raise();
        });
        break;
    }
}

// _fillMenus fetches the menus by position, 0 for File to 5 for Help, so a title added or moved
// here must be matched there. The bar owns the menus appended to it, and SetMenuBar gives the bar
// to the frame.
wxMenuBar* frame_t::_createMenuBar()
{
    auto* bar = new wxMenuBar;
    for (const char* title : {"&File", "&View", "&Notebook", "&Items", "&Sync", "&Help"})
        bar->Append(new wxMenu, _tr(title));
    return bar;
}

// Usually runs twice: the first call fills the menus, the second drops the temporary key table and
// unbinds the handler. If a key or an opened menu has filled them already, the first call does the
// second part straight away.
void frame_t::_onIdleForMenus(wxIdleEvent& event)
{
    event.Skip();
    if (!menusFilled) {
        _fillMenus();
        // Without this the next idle event would wait for some other event to arrive, and the
        // temporary table would stay until then.
        event.RequestMore();
        return;
    }
    // The toolkit has taken the entries' accelerators in by the idle moment
    // after the one that added them.
    SetAcceleratorTable(wxNullAcceleratorTable);
    Unbind(wxEVT_IDLE, &frame_t::_onIdleForMenus, this);
}

void frame_t::_fillMenus()
{
    if (menusFilled)
        return;
    // Set before the work, so that a call arriving while the entries are being added returns at
    // once and nothing is added twice.
    menusFilled = true;
    // Unbind must name the same template instances that the constructor bound, or it finds nothing
    // to remove.
    Unbind(wxEVT_CHAR_HOOK, &frame_t::_fillMenusFirst<wxKeyEvent>, this);
    Unbind(wxEVT_MENU_OPEN, &frame_t::_fillMenusFirst<wxMenuEvent>, this);
    wxMenuBar* bar = GetMenuBar();

    wxMenu* file = bar->GetMenu(0);
    file->Append(menuid::authorize, _tr("&Authorize..."), _tr("Allow the program access to your Zuzedozav account"));
    file->Append(menuid::deauthorize, _tr("&Forget Authorization Token..."),
                 _tr("Erase the Zuzedozav authorization information from the program"));
    file->AppendSeparator();
    file->AppendCheckItem(menuid::workOffline, _tr("Work &Offline"),
                          _tr("When checked, the program will not attempt to make an Internet connection"));
    // The part after the tab is the key, and it is read from the translated text: a translation
    // that drops it drops the key as well.
    file->Append(menuid::toggleLog, _tr("Show/Hide &Log Window\tF12"), _tr("View log window"));
    file->Append(menuid::options, _tr("Op&tions\tCtrl+O"), _tr("Change Brindle's configuration options"));
    file->AppendSeparator();
    // Ctrl+Q quits, as every program on this desktop does.
    file->Append(wxID_EXIT, _tr("E&xit\tCtrl+Q"), _tr("Exit the program"));

    wxMenu* view = bar->GetMenu(1);
    view->Append(menuid::viewHome, _tr("&Home Screen"), _tr("Show the Home screen"));
    view->Append(menuid::viewAll, _tr("All &My Stuff\tF2"), _tr("Show a single screen with all items on it"));
    view->Append(menuid::viewUnfiled, _tr("&Unfiled Stuff"), _tr("Show all items that aren't in another notebook"));
    view->Append(menuid::viewAlerts, _tr("&Alerts\tF3"), _tr("Show all active Alerts"));

    _fillNotebookMenu(bar->GetMenu(2));
    _fillItemMenu(bar->GetMenu(3));

    wxMenu* sync = bar->GetMenu(4);
    sync->Append(menuid::sync, _tr("&Synchronize with Zuzedozav\tF5"),
                 _tr("Download any changed information from your Zuzedozav account"));
    sync->Append(menuid::stopSync, _tr("&Cancel Synchronize"), _tr("Stop the current Synchronize operation"));

    wxMenu* help = bar->GetMenu(5);
    help->Append(wxID_ABOUT, _tr("&About..."), _tr("Show information about the program"));
    help->Append(menuid::updateCheck, _tr("Check for &Updates now..."),
                 _tr("Check for an updated version of this program; requires Internet access"));

    // The pop-ups are left out: their labels keep their accelerators.
    accel.reset(bar, nullptr, -1);

    // The window takes in accelerators added after it first looked its keys
    // up only at its next idle moment. Until then the frame answers the
    // entries' keys itself, after the focused window as the window would,
    // for the entries that are enabled.
    UpdateWindowUI(wxUPDATE_UI_NONE);
    // The update just above has applied the menu rules, so IsEnabled below tells the present
    // state; freshly appended entries would otherwise count as enabled.
    std::vector<wxAcceleratorEntry> keys;
    for (size_t m = 0; m < bar->GetMenuCount(); ++m)
        for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
            // The table is a snapshot: an entry that becomes enabled after this pass has no key in
            // it until the toolkit takes over.
            if (item->IsSeparator() || item->IsSubMenu() || !item->IsEnabled())
                continue;
            // GetAccel returns a new object for the caller to delete, or null for an entry without
            // a key. "Ctrl+O" gives the control flag and the key O; the item's id is added so that
            // the key sends the same command as the entry.
            if (std::unique_ptr<wxAcceleratorEntry> key{item->GetAccel()})
                keys.emplace_back(key->GetFlags(), key->GetKeyCode(), item->GetId());
        }
    // The table copies the entries, so the vector may go at the end of the function.
    // SetAcceleratorTable replaces the frame's earlier table instead of adding to it.
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
}

// A const getter that makes the menu on the first call, hence the mutable member. The frame keeps
// ownership: callers show the menu but must not delete it or append it to a bar.
wxMenu* frame_t::notebookMenu() const
{
    if (!notebookPopup) {
        notebookPopup = std::make_unique<wxMenu>();
        _fillNotebookMenu(notebookPopup.get());
        // As up to date as a focus change would have left it.
        notebookPopup->UpdateUI();
    }
    return notebookPopup.get();
}

// Made like notebookMenu but without an UpdateUI call; the toolkit works out its entries' states
// as it pops the menu up.
wxMenu* frame_t::itemMenu() const
{
    if (!itemPopup) {
        itemPopup = std::make_unique<wxMenu>();
        _fillItemMenu(itemPopup.get());
    }
    return itemPopup.get();
}

// Reads no state of the frame, so it can fill the bar's menu and the pop-up alike. Both carry the
// same ids and so share the event table's rows.
void frame_t::_fillNotebookMenu(wxMenu* menu)
{
    menu->Append(menuid::notebookSettings, _tr("&Settings/Rename..."), _tr("Rename a notebook or change its theme"));
    menu->Append(menuid::notebookNew, _tr("&New Notebook..."), _tr("Create a new, empty notebook"));
    menu->Append(menuid::notebookDelete, _tr("&Delete Notebook..."), _tr("Delete notebook (but not its contents)"));
    menu->AppendSeparator();
    menu->Append(menuid::tagsToNotebook, _tr("&Tags to Notebook..."), _tr("Turn one or more tags into a notebook"));
    menu->Append(menuid::notebookToTags, _tr("Notebook to Ta&gs..."),
                 _tr("Delete notebook and add tags to its former contents"));
    menu->Append(menuid::importFromTags, _tr("&Import from Tags..."),
                 _tr("Add all items with certain tags to this notebook"));
    menu->AppendSeparator();
    menu->Append(menuid::notebookArchive, _tr("&Archive Offline..."),
                 _tr("Archive a notebook and its contents to your local machine"));
    menu->Append(menuid::notebookRestore, _tr("&Restore Offline Archive..."),
                 _tr("Restore an archived notebook and its contents"));
}

// Several keys here are plain characters that typing also uses, such as Space, the comma and the
// bracket. That matters wherever text is entered: see removeProblemAccelerators, which runs when
// the quick search is shown.
void frame_t::_fillItemMenu(wxMenu* menu)
{
    menu->Append(menuid::itemNew, _tr("New &Item...\tCtrl+I"), _tr("Create a new item"));
    menu->Append(menuid::itemView, _tr("&View..."), _tr("View the contents of the selected item"));
    menu->Append(menuid::itemEdit, _tr("&Edit...\tShift+Enter"), _tr("Edit the selected item"));
    menu->Append(menuid::itemRemove, _tr("&Remove from Notebook...\tDelete"),
                 _tr("Remove the selected item from the currently-viewed notebook"));
    menu->Append(menuid::itemShred, _tr("&Shred (erase permanently)...\tShift+Delete"),
                 _tr("Permanently erase this item from your collection"));
    menu->AppendSeparator();
    menu->Append(menuid::itemToggleComplete, _tr("Toggle &Complete\tSpace"),
                 _tr("Mark this to-do item complete or incomplete"));
    menu->Append(menuid::itemFlag, _tr("Toggle &Flagged/Liked\t,"), _tr("Change the flagged/liked state of this item"));
    menu->Append(menuid::itemNotebooks, _tr("&Notebooks...\t["), _tr("View or change the notebooks this item is in"));
    menu->Append(menuid::itemTags, _tr("&Tags...\t*"), _tr("View, add, or remove tags from this item"));
    menu->Append(menuid::itemAttachments, _tr("&Attachments...\t&"),
                 _tr("View, add, or remove attachments from this item"));
}

}  // namespace gui
