/*
 * Runs one window in two personas: the home screen with its tiles (persona 1) and an open notebook
 * with its panes (persona 2), with 0 in between. Each persona has its own event handler, made at
 * the first entry, pushed on entry and popped by setNoPersona, which every switch goes through.
 * New data arrives in updateData, which reloads the tiles when home is shown and otherwise marks
 * them stale for the next entry. Settings may come later than the window, so the geometry and the
 * home picture are tried again on idle and with the data.
 */
#include "gui/home/homewindow.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "config.h"
#include "dialogs/newitem.h"
#include "globals.h"
#include "gui/contentlist/contentlistholder.h"
#include "gui/home/homelayout.h"
#include "gui/home/spacerwindow.h"
#include "gui/home/summarywindow.h"
#include "gui/hostframe.h"
#include "gui/message.h"
#include "gui/prompt.h"
#include "gui/quicksearch.h"
#include "gui/slideout.h"
#include "gui/titlebar.h"
#include "gui/wxstring.h"
#include "localdb.h"
#include "pictures/handlers.h"
#include "pictures/themepictures.h"
#include "pictures/typeicons.h"
#include "signals.h"
#include "utility/zipresource.h"
#include "velmora/log.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/typedata/basetype.h"

namespace gui {

namespace {

// Button pictures are fetched through pictures::typeIcon in the same way as those of item types,
// so these keys are cast to the type here and back to unsigned at the lookup.
constexpr zuzedozav::type::type_t cHomePicture = static_cast<zuzedozav::type::type_t>(0xFFFF002Bu);
constexpr zuzedozav::type::type_t cAddPicture = static_cast<zuzedozav::type::type_t>(0xFFFF002Cu);
constexpr zuzedozav::type::type_t cEditPicture = static_cast<zuzedozav::type::type_t>(0xFFFF002Du);

}  // namespace

// These events are handled in either persona. Those that belong to one persona are bound to its
// own handler in setHomePersona and _makeNotebookPersona.
wxBEGIN_EVENT_TABLE(homewindow_t, wxNavigationEnabled<wxScrolled<wxWindow>>)
    EVT_BUTTON(homewindow_t::cHomeButton, homewindow_t::onHomeButton)
    EVT_BUTTON(homewindow_t::cEditButton, homewindow_t::onEditButton)
    EVT_BUTTON(homewindow_t::cAddButton, homewindow_t::onAddButton)
    EVT_MOUSE_CAPTURE_LOST(homewindow_t::onMouseCaptureLost)
wxEND_EVENT_TABLE()

homewindow_t::homedata_t::homedata_t(wxWindow* window, bool enableOnIdle)
    : pressTimer(velmora::datetime::seconds(2)), background(window, enableOnIdle)
{
}

// The handler is owned here: setNoPersona pops it without deleting it, and must have done so
// before this runs, or the window's handler chain would point to freed memory.
homewindow_t::homedata_t::~homedata_t()
{
    tickConnection.disconnect();
    delete handler;
}

homewindow_t::notebookdata_t::notebookdata_t(wxWindow* window, bool enableOnIdle)
    : innerSizer(new wxBoxSizer(wxHORIZONTAL)), background(window, enableOnIdle)
{
}

homewindow_t::notebookdata_t::~notebookdata_t()
{
    // The windows in the sizers are the home window's children: only the
    // sizer items go, never the windows.
    outerSizer.Clear(false);
    // Never entered: the inner sizer is no item of the outer one yet.
    if (!handler)
        delete innerSizer;
    // Owned here in the same way as the home persona's handler. It is null when no notebook was
    // ever opened.
    delete handler;
}

homewindow_t::homewindow_t(wxWindow* parent, hostframe_t* host)
    : frame(host), homeState(this, false), notebookState(this, false)
{
    // Tile columns and the notebook's frame both depend on the window's size, so a resize has to
    // repaint the whole window and not just the part uncovered.
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE,
           "panel");
    // The backgrounds were made before the window: they sit on its handler
    // stack from here.
    EnableScrolling(false, false);
    // Comes before setHomePersona, which takes its minimum size from the cell size set here, be it
    // measured or a placeholder.
    setConfigInfo();
    Bind(wxEVT_IDLE, &homewindow_t::onFirstIdle, this);
    setHomePersona();
}

homewindow_t::~homewindow_t()
{
    // Leaving the persona here disconnects the tick, pops the handler and detaches the sizer while
    // the window still exists. The members that own the handlers and the sizer are destroyed only
    // after this body.
    if (HasCapture())
        ReleaseMouse();
    setNoPersona();
}

boost::optional<zuzedozav::uuid_t> homewindow_t::selectedNotebook() const
{
    // On the home screen this is the selected tile, which may be a special one such as All My
    // Stuff; in a notebook it is the open notebook. Callers get none on the home screen when
    // nothing is selected.
    if (persona == 1 && homeState.selected)
        return homeState.selected->uuid;
    if (persona == 2)
        return notebookState.uuid;
    return boost::none;
}

unsigned long homewindow_t::heldCount(const zuzedozav::uuid_t& notebook) const
{
    // A notebook without an entry counts as 0. The counts are those of the last _reloadTiles, so
    // painting a tile does not query the database.
    const auto found = homeState.counts.find(notebook.value());
    return found == homeState.counts.end() ? 0 : found->second;
}

// --- personas ---

void homewindow_t::setNoPersona()
{
    // Besides saving work, this early return protects the handler stack: with no persona there is
    // no handler of ours to pop.
    if (persona == 0)
        return;
    if (persona == 2) {
        notebookState.outerSizer.ShowItems(false);
        if (notebookState.slideout)
            notebookState.slideout->Hide();
        // Hidden windows follow no data: the next entry rebuilds them once.
        notebookState.summaryPane->suspend();
        notebookState.contentHolder->suspend();
    }
    // The filter lives in the box, so leaving the home screen also drops the filter. The pointer
    // is cleared at once, as the code elsewhere takes null to mean that there is no box.
    if (quickSearch) {
        quickSearch->Destroy();
        quickSearch = nullptr;
    }
    // The sizer is detached with false because it is a member of notebookState; the window must
    // not delete it.
    SetSizer(nullptr, false);
    // Stops the outline's pulse, which would otherwise go on drawing over the notebook persona.
    homeState.tickConnection.disconnect();
    // Removes whichever handler was pushed last, so the persona's handler must be on top here.
    // False keeps it alive for the next entry.
    PopEventHandler(false);
    persona = 0;
    homeState.background.disable();
    notebookState.background.disable();
}

void homewindow_t::setHomePersona()
{
    if (persona == 1)
        return;
    setNoPersona();
    // Made at the first entry and used again at later ones. As the handler is pushed only while
    // the home screen is up, none of these methods runs in the notebook persona.
    if (!homeState.handler) {
        auto* h = new wxEvtHandler;
        h->Bind(wxEVT_PAINT, &homewindow_t::OnPaintHome, this);
        h->Bind(wxEVT_KEY_DOWN, &homewindow_t::onKeyDownHome, this);
        h->Bind(wxEVT_CHAR, &homewindow_t::onCharHome, this);
        h->Bind(wxEVT_LEFT_DOWN, &homewindow_t::onLeftDownHome, this);
        h->Bind(wxEVT_LEFT_UP, &homewindow_t::onLeftUpHome, this);
        h->Bind(wxEVT_MOTION, &homewindow_t::onMouseMoveHome, this);
        h->Bind(wxEVT_COMMAND_MENU_SELECTED, &homewindow_t::onQuickSearchHome, this, menuid::quickSearchChanged);
        h->Bind(wxEVT_CONTEXT_MENU, &homewindow_t::onContextHome, this);
        h->Bind(wxEVT_SET_FOCUS, &homewindow_t::onSetKillFocusHome, this);
        h->Bind(wxEVT_KILL_FOCUS, &homewindow_t::onSetKillFocusHome, this);
        homeState.handler = h;
    }
    // Enabled from the start, so that the first paint draws it: enabled
    // later, it would paint the screen a second time.
    homeState.background.enable(true);
    // The tiles wrap to the window's width, so only vertical scrolling is ever offered.
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    SetMinSize(homeState.cellSize);
    if (frame)
        frame->fitMinSize();
    PushEventHandler(homeState.handler);
    homeState.selected = boost::none;
    // The filter went with its box (setNoPersona): every tile again.
    if (homeState.stale)
        _reloadTiles();
    else
        updateVisibleNotebooks();
    homeState.tickConnection = tick10.connect([this] { onNotebookOutlineTimer(); });
    persona = 1;
    SetCanFocus(true);
    // Follows the pushing of the handler, so that onSetKillFocusHome receives the focus event and
    // announces the home screen.
    SetFocus();
    Refresh();
}

void homewindow_t::_makeNotebookPersona()
{
    // Builds the panes, the sizers and the slide-out at the first opening of a notebook.
    // setNotebookPersona must have measured the title font before, because the margins and the
    // button pictures use barHeight and titleTextHeight.
    notebookdata_t& n = notebookState;
    auto* h = new wxEvtHandler;
    h->Bind(wxEVT_PAINT, &homewindow_t::OnPaintNotebook, this);
    h->Bind(wxEVT_KEY_DOWN, &homewindow_t::onKeyDownNotebook, this);
    n.handler = h;
    // The square look has a fixed frame colour. In the other the field stays empty, and
    // OnPaintNotebook takes the notebook's accent.
    if (cfg && cfg->look() == 1)
        n.frameColour = wxColour(116, 92, 58, 255);

    n.summaryPane = new summarywindow_t(this);
    n.contentHolder = new contentlistholder_t(this, n.summaryPane->GetSize().x / 2);
    // The two panes are linked in both directions before either is shown or given a notebook.
    n.summaryPane->setContentWindow(n.contentHolder);
    n.contentHolder->setSummaryWindow(n.summaryPane);

    n.spacer = new spacerwindow_t(this, n.frameColour ? *n.frameColour : wxColour(192, 192, 192), 6, 1);
    // Only the content list has a proportion, so it takes all extra width while the summary and
    // the spacer keep theirs.
    n.innerSizer->Add(n.summaryPane, 0, wxEXPAND);
    n.innerSizer->Add(n.spacer, 0, wxEXPAND);
    n.innerSizer->Add(n.contentHolder, 1, wxEXPAND);

    // The margins leave room for the frame painted by OnPaintNotebook and must change together
    // with it: 64 is the outer 48 plus a side strip of 16, 40 is 24 plus 16, and the bottom 24 is
    // a bar of 16 with 8 below it.
    const int left = 64, right = 40, top = n.barHeight + 8, bottom = 24;
    n.outerSizer.Add(left, top);
    n.outerSizer.Add(1, 1);
    n.outerSizer.Add(right, top);
    n.outerSizer.Add(left, 1);
    n.outerSizer.Add(n.innerSizer, 1, wxEXPAND);
    n.outerSizer.Add(right, 1);
    n.outerSizer.Add(left, bottom);
    n.outerSizer.Add(1, 1);
    n.outerSizer.Add(right, bottom);
    // In this grid of three by three only the middle cell, which holds the panes, grows; the eight
    // around it are the fixed margins.
    n.outerSizer.AddGrowableCol(1);
    n.outerSizer.AddGrowableRow(1);

    n.slideout = new slideout_t(this, -1, 0);
    struct button_t {
        int id;
        zuzedozav::type::type_t picture;
        const char* tip;
    };
    const button_t buttons[] = {
        {cHomeButton, cHomePicture, "Return to the Home window"},
        {cEditButton, cEditPicture, "Edit this folder's properties"},
        {cAddButton, cAddPicture, "Create a new item"},
    };
    for (const button_t& b : buttons) {
        wxBitmapButton* button = n.slideout->addBitmapButton(
            b.id, pictures::typeIcon(static_cast<unsigned>(b.picture), n.titleTextHeight,
                                     zuzedozav::icontype::color));
        // Translated here and not in the table, which holds the plain source text.
        button->SetToolTip(wxGetTranslation(b.tip, ""));
        if (b.id == cEditButton)
            n.editButton = button;
    }
    n.slideout->Fit();
}

void homewindow_t::setNotebookPersona(const zuzedozav::uuid_t& notebook, zuzedozav::type::type_t type)
{
    notebookdata_t& n = notebookState;
    // For the notebook already open only the type of item shown changes. Rebuilding the persona
    // would hide and show all its panes for nothing.
    if (persona == 2 && n.uuid == notebook) {
        n.summaryPane->setView(type, false);
        return;
    }
    setNoPersona();
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);

    wxClientDC measure(this);
    measure.SetFont(notebookTitleBarFont());
    wxCoord w = 0, h = 0;
    measure.GetTextExtent("X", &w, &h);
    // Title sizes follow from the font: a text height of 20 gives a bar of 40 and a corner radius
    // of 8. This must come before _makeNotebookPersona, which lays out its margins with them.
    n.titleTextHeight = h;
    n.barHeight = 2 * h;
    n.cornerRadius = n.barHeight * 0.2f;

    if (!n.handler)
        _makeNotebookPersona();
    else
        n.slideout->Show();

    // Drops the scroll area of the tiles. DoSetVirtualSize records the new size, so the next
    // layoutTiles sees a difference and sets the tiles' area again. No sizer is attached yet, so
    // the minimum size is not touched.
    SetVirtualSize(0, 0);
    n.summaryPane->setNotebook(notebook, type);
    SetSizer(&n.outerSizer, false);
    // The frame grows to the panes' minimum first (a frame made small on the
    // home screen), then they are laid out before they are shown: the
    // toolkit would first fit them at their initial 20x20 or in a frame
    // too small for them, below the list's scroll bar's minimum.
    SetMinSize(n.outerSizer.GetMinSize());
    if (frame)
        frame->fitMinSize();
    Layout();
    n.outerSizer.ShowItems(true);
    postFakeSizeEvent(GetParent());
    n.contentHolder->SetFocus();
    // Set before the handler is pushed, as OnPaintNotebook reads the name and accent through this
    // uuid.
    n.uuid = notebook;
    n.editButton->Enable(!notebook.isSpecial());
    PushEventHandler(n.handler);
    persona = 2;
    _applyTheme(notebook);
    Refresh();
}

void homewindow_t::_applyTheme(const zuzedozav::uuid_t& uuid)
{
    if (!db || !svc)
        return;
    // A notebook without a theme of its own gets the database's main one.
    velmora::u8string theme = zuzedozav::getNotebook(uuid).theme;
    if (theme.empty())
        theme = db->mainThemeName();
    const velmora::json_t info = db->themeInfo();
    if (info.isObject()) {
        const velmora::json_t& record = info[theme];
        if (record.isObject()) {
            const velmora::json_t& colour = record["backgroundColor"];
            const std::string text = colour.isString() ? colour.asString().string() : std::string();
            // Only colours written with a leading # are taken. The toolkit could also parse colour
            // names, but those are passed over here.
            if (!text.empty() && text[0] == '#') {
                wxColour parsed(wxString::FromUTF8(text));
                if (parsed.IsOk())
                    notebookState.background.setBackground(parsed);
            }
            const velmora::json_t& pattern = record["backgroundPattern"];
            if (!pattern.isNull()) {
                const wxImage picture = pictures::themeBackground(*svc, pattern.asString());
                // Set after the colour, so a theme that has both ends with its pattern, repeated
                // as tiles over the window.
                if (picture.IsOk())
                    notebookState.background.setBackground(picture, drawtype::tile);
            }
        }
    }
    // Reached even when the theme has no usable record, so the background is enabled either way.
    notebookState.background.enable(true);
}

void homewindow_t::OnPaintNotebook(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DoPrepareDC(dc);
    const notebookdata_t& n = notebookState;
    const wxSize client = GetClientSize();
    const int W = client.x, H = client.y, bh = n.barHeight;
    // Read anew at each paint. That is why updateData only has to refresh the title area for a
    // changed name or accent to show.
    const zuzedozav::notebook_t shown = zuzedozav::getNotebook(n.uuid);
    const wxColour accent = home::titleBarColour(shown.accentBg());
    const wxColour frameColour = n.frameColour ? *n.frameColour : accent;

    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    notebookState.background.draw(dc);

    // The bar runs from 48 to 24 short of the right edge, hence the width of W - 72. In a window
    // narrower than that it is left out, as no bitmap can be made with a width of 0 or less.
    const wxRect bar(48, 8, W - 72, bh);
    if (bar.width > 0 && bar.height > 0) {
        const wxBitmap title = titleBarColor(bar.width, bar.height, accent, n.cornerRadius);
        dc.DrawBitmap(title, bar.x, bar.y, true);
        dc.SetFont(notebookTitleBarFont());
        // The name stands out on any accent, white ones included.
        dc.SetTextForeground(home::textColourOn(accent));
        dc.SetBackgroundMode(wxTRANSPARENT);
        velmora::u8string name = shown.name;
        // All and Unfiled have built-in names, which replace whatever the lookup returned.
        if (n.uuid.isAll())
            name = zuzedozav::notebook_t::allMyStuff().name;
        else if (n.uuid.isUnfiled())
            name = zuzedozav::notebook_t::unfiledStuff().name;
        const std::vector<wxString> line = {wx(name)};
        drawLeftJustified(dc, n.titleTextHeight, line, wxRect(bar.x + 16, bar.y, bar.width - 32, bar.height));
        dc.SetFont(wxNullFont);
    }

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(frameColour));
    // The side strips fill the height between the title bar and the bottom bar. At a height of 600
    // with a bar of 40 they start at 48 and are 528 high, ending at 576, where the bottom bar
    // begins.
    const int sideHeight = H - 24 - (bh + 8);
    if (sideHeight > 0) {
        dc.DrawRectangle(48, bh + 8, 16, sideHeight);
        dc.DrawRectangle(W - 40, bh + 8, 16, sideHeight);
    }
    if (W - 72 > 0) {
        const wxBitmap bottom = bottomBarColor(W - 72, 16, frameColour, n.cornerRadius);
        dc.DrawBitmap(bottom, 48, H - 24, true);
    }
    _painted();
}

void homewindow_t::onKeyDownNotebook(wxKeyEvent& event)
{
    mainlog.debug << "homewindow_t::onKeyDownNotebook" << std::endl;
    // Keys that do not move the focus between panes are passed on for others to handle.
    if (!HandleAsNavigationKey(event))
        event.Skip();
}

void homewindow_t::onFirstIdle(wxIdleEvent& event)
{
    // Without settings the handler stays bound and tries again at the next idle. Once they are
    // there it unbinds itself, so this runs to the end only once.
    if (!setConfigInfo()) {
        event.Skip();
        return;
    }
    Unbind(wxEVT_IDLE, &homewindow_t::onFirstIdle, this);
    // Read with the first data where the settings came before it.
    if (!homeState.pictureRead)
        _readHomePicture();
    event.Skip();
}

void homewindow_t::_readHomePicture()
{
    // Set before any reading, so that a missing or broken picture is not tried again with each
    // update. Callers must have seen setConfigInfo return true, since cfg is used here without a
    // check.
    homeState.pictureRead = true;
    const wxString name = cfg->backgroundImage();
    // Decoded and scaled to the window on a worker, beside the rest of the
    // start-up; the archive is read here, as it is the GUI thread's.
    if (name.StartsWith("#")) {
        // A leading # names an entry in the icon archive, and the rest is its name; anything else
        // is a file path. The worker's function holds the shared pointer, which keeps the bytes
        // alive until they are decoded.
        const boost::shared_ptr<zip::rawbuffer_t> bytes = iconres ? iconres->read(name.Mid(1)) : nullptr;
        if (bytes && bytes->size() > 0)
            homeState.background.setBackground(
                [bytes] { return pictures::decodeImage(bytes->data(), bytes->size()); }, drawtype::stretch);
    } else if (!name.empty()) {
        const std::string file = name.utf8_string();
        homeState.background.setBackground(
            [file] {
                pictures::useImageHandlers();
                // Keeps a missing or unreadable file from bringing up the toolkit's error
                // messages.
                wxLogNull quiet;
                wxImage image;
                image.LoadFile(wxString::FromUTF8(file), wxBITMAP_TYPE_ANY);
                return image;
            },
            drawtype::stretch);
    }
}

void homewindow_t::_settingsArrived()
{
    // The settings may come with the data or be found on idle first. Whichever path gets there
    // first reads the picture, and pictureRead stops the other.
    if (homeState.pictureRead || !setConfigInfo())
        return;
    _readHomePicture();
}

void homewindow_t::updateData()
{
    _settingsArrived();
    if (persona != 1) {
        // The home screen is not rebuilt while it is hidden; setHomePersona sees this flag at the
        // next entry. In a notebook only the title strip is repainted, 8 pixels of margin
        // included.
        homeState.stale = true;
        // The shown notebook's name and accent may have changed.
        if (persona == 2)
            RefreshRect(wxRect(0, 0, GetClientSize().x, notebookState.barHeight + 8));
        return;
    }
    _reloadTiles(false);
}

namespace {

// What a tile draws of its notebook.
bool drawnAlike(const zuzedozav::notebook_t& a, const zuzedozav::notebook_t& b)
{
    // Compares what the tile shows and not the whole notebook. A property newly drawn on the tile
    // must be added here, or its changes will not appear until something else changes. The item
    // counts are compared apart, in _reloadTiles.
    return a.uuid == b.uuid && a.name == b.name && a.exists == b.exists && a.accentBg() == b.accentBg() &&
           a.accentFg() == b.accentFg();
}

}  // namespace

void homewindow_t::_reloadTiles(bool always)
{
    homeState.stale = false;
    // The list runs All My Stuff, the notebooks in service order, then New Notebook. With 3
    // notebooks that makes 5 tiles, the real ones at 1 to 3. New Notebook has no id in the second
    // list, as it has nothing to count.
    std::vector<zuzedozav::notebook_t> notebooks{zuzedozav::notebook_t::allMyStuff()};
    std::vector<zuzedozav::uuid_t> ids{zuzedozav::uuid_t::all()};
    for (const zuzedozav::notebook_t& n : zuzedozav::getNotebooks()) {
        notebooks.push_back(n);
        ids.push_back(n.uuid);
    }
    notebooks.push_back(zuzedozav::notebook_t::newNotebook());
    std::map<std::string, unsigned long> counts;
    if (db)
        counts = db->getVisibleCounts(ids);
    // Most data changes touch items and leave every tile as it was: the
    // screen is not painted again for them.
    if (!always && counts == homeState.counts &&
        std::equal(notebooks.begin(), notebooks.end(), homeState.allNotebooks.begin(), homeState.allNotebooks.end(),
                   drawnAlike))
        return;
    homeState.allNotebooks = std::move(notebooks);
    // Must equal the number of tiles put in front of the real notebooks above: findNotebookIndex
    // subtracts it to get the position for a move.
    homeState.leadingPseudoTiles = 1;
    homeState.counts = std::move(counts);
    updateVisibleNotebooks();
}

void homewindow_t::onItemMenuCommand(menuid::type_t id)
{
    // A new item can be made from either persona. Any other command goes to the open notebook's
    // list, and on the home screen it is ignored.
    if (id == menuid::itemNew) {
        newitem_t chooser(this, newitem_t::ID_DIALOG, wxGetTranslation("New Item Type", ""),
                          wxDefaultPosition, wxSize(400, 300),
                          wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
        if (chooser.ShowModal() == 0)
            return;
        zuzedozav::typedata::object_t item = zuzedozav::typedata::create(chooser.get());
        if (!item) {
            prompt().ask(nullptr, wxGetTranslation("Not Yet Editable", ""),
                         wxGetTranslation("Sorry, this type of item is not yet editable.", ""), wxOK,
                         wxICON_EXCLAMATION);
            return;
        }
        // An item made inside a notebook belongs to it from the start; one made on the home screen
        // is put in none here.
        if (persona == 2)
            item->includeInNotebook(notebookState.uuid);
        item->edit(wxDefaultPosition, nullptr);
        return;
    }
    if (persona == 2)
        notebookState.contentHolder->onMenuCommand(id);
}

void homewindow_t::afterFirstPaint(std::function<void()> work)
{
    // There is room for one piece of work: a second call before the first paint replaces the
    // first. After that paint, work is queued directly.
    if (_paintedOnce)
        CallAfter(std::move(work));
    else
        _afterPaint = std::move(work);
}

void homewindow_t::_painted()
{
    // Both paint handlers call this at each paint, but only the first one counts.
    if (_paintedOnce)
        return;
    _paintedOnce = true;
    if (!_afterPaint)
        return;
    // After the handler: the paint reaches the screen as it returns.
    CallAfter(std::move(_afterPaint));
    // A moved-from function has no defined content, so it is emptied explicitly.
    _afterPaint = nullptr;
}

void homewindow_t::onHomeButton(wxCommandEvent&) { postMessage(this, menuid::viewHome); }

void homewindow_t::onEditButton(wxCommandEvent&)
{
    // The button is disabled for special notebooks as well; this covers the event itself.
    if (!notebookState.uuid.isSpecial())
        postMessage(this, menuid::notebookSettings);
}

void homewindow_t::onAddButton(wxCommandEvent&) { postMessage(this, menuid::itemNew); }

// A scroll repaints the window as a whole and does not shift the pixels already there.
void homewindow_t::ScrollWindow(int, int, const wxRect*) { Refresh(); }

void homewindow_t::DoSetVirtualSize(int x, int y)
{
    // Each change of the virtual size passes through here, and the recorded value is what
    // layoutTiles compares with. With a sizer attached, in the notebook persona, the panes'
    // minimum is also passed on to the frame.
    wxNavigationEnabled<wxScrolled<wxWindow>>::DoSetVirtualSize(x, y);
    homeState.virtualSize = wxSize(x, y);
    if (GetSizer() && frame) {
        SetMinSize(GetSizer()->GetMinSize());
        frame->fitMinSize();
    }
}

// --- text blocks ---

wxFont homewindow_t::notebookTitleBarFont()
{
    wxFont font = *wxNORMAL_FONT;
    // The size is cut to whole points: a normal font of 9 gives 13.
    font.SetPointSize(static_cast<int>(font.GetPointSize() * 1.5));
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

void homewindow_t::draw(wxDC& dc, int lineHeight, const std::vector<wxString>& lines, const wxRect& rect, bool centre)
{
    // Text outside the rectangle is cut off. Lines are not wrapped here, so a centred line that is
    // too wide gets a negative offset and loses both ends.
    wxDCClipper clip(dc, rect);
    int top = rect.y;
    for (const wxString& line : lines) {
        int x = rect.x;
        if (centre) {
            wxCoord w = 0, h = 0;
            dc.GetTextExtent(line, &w, &h);
            x = rect.x + (rect.width - w) / 2;
        }
        dc.DrawText(line, x, top);
        top += lineHeight;
    }
}

namespace {
// Rounds down for negative values too, where plain division rounds towards zero: -3 gives -2 and
// not -1. The value is negative when a text block is taller than its rectangle.
int floorHalf(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
}  // namespace

void homewindow_t::drawLeftJustified(wxDC& dc, int lineHeight, const std::vector<wxString>& lines, wxRect rect)
{
    // Moves the rectangle down by half the free height: one line of 20 in a bar of 40 starts 10
    // lower.
    rect.y += floorHalf(rect.height - static_cast<int>(lines.size()) * lineHeight);
    draw(dc, lineHeight, lines, rect, false);
}

void homewindow_t::drawCentered(wxDC& dc, int lineHeight, const std::vector<wxString>& lines, wxRect rect)
{
    // The same vertical centring, with each line also centred by its own width in draw.
    rect.y += floorHalf(rect.height - static_cast<int>(lines.size()) * lineHeight);
    draw(dc, lineHeight, lines, rect, true);
}

}  // namespace gui
