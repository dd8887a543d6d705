// homewindow_t: the main frame's only client window, in one of three
// personas: none (while switching), home (a scrolling grid of notebook
// tiles) or notebook (one notebook framed with its title bar: the summary
// pane, a spacer and the content list, with the slide-out Home, Edit and Add
// buttons). Each persona has its own event handler, pushed while it is shown;
// its child windows are made on its first entry and reused.
//
// The tiles' counts are read at each updateData (one grouped statement per
// few hundred notebooks) and held: painting reads no database. A command
// chosen from a tile's context menu acts on the tile under the pointer; the
// earlier selection comes back once the command has run.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <boost/signals2/connection.hpp>
#include <wx/containr.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "gui/background.h"
#include "gui/home/homelayout.h"
#include "gui/menuid.h"
#include "velmora/datetime.h"
#include "zuzedozav/notebook.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

class wxBitmapButton;

namespace gui {

class contentlistholder_t;
class hostframe_t;
class quicksearch_t;
class slideout_t;
class spacerwindow_t;
class summarywindow_t;

class homewindow_t : boost::noncopyable, public wxNavigationEnabled<wxScrolled<wxWindow>> {
public:
    enum { cHomeButton = 6000, cAddButton = 6001, cEditButton = 6002 };

    struct notebookinfo_t {
        int column = 0;
        int row = 0;
        wxRect rect;
    };

    struct movenotebook_t {
        boost::optional<wxPoint> watchStart;
        boost::optional<zuzedozav::notebook_t> moving;
        boost::optional<zuzedozav::notebook_t> selectionBefore;
    };

    struct homedata_t {
        homedata_t(wxWindow* window, bool enableOnIdle);
        ~homedata_t();
        bool geometryReady = false;
        wxSize tileSize{10, 10};
        wxSize cellSize{10, 10};
        int tileBarHeight = 1;
        int lineHeight = 0;
        int columns = 1, rows = 0, pageRows = 1;
        std::vector<zuzedozav::notebook_t> allNotebooks;
        std::vector<zuzedozav::notebook_t> visibleNotebooks;
        std::vector<notebookinfo_t> tileInfo;
        boost::optional<zuzedozav::notebook_t> selected;
        std::uint64_t outlinePhase = 0;
        boost::signals2::connection tickConnection;
        movenotebook_t moveState;
        int leadingPseudoTiles = 1;
        wxEvtHandler* handler = nullptr;
        velmora::stopwatch_t pressTimer;
        background_t background;
        // Visible items per notebook identifier, read at updateData.
        std::map<std::string, unsigned long> counts;
        // A change came while the tiles were not shown: the home screen
        // reloads them as it comes back.
        bool stale = false;
        // The virtual size last set (the window's own answer is never
        // below its client size).
        wxSize virtualSize;
        // The backgroundImage setting has been read (once, with the first
        // settings).
        bool pictureRead = false;
    };

    struct notebookdata_t {
        notebookdata_t(wxWindow* window, bool enableOnIdle);
        ~notebookdata_t();
        boost::optional<wxColour> frameColour;
        zuzedozav::uuid_t uuid;
        wxFlexGridSizer outerSizer{3, wxSize(0, 0)};
        wxBoxSizer* innerSizer;
        int barHeight = 0;
        int titleTextHeight = 0;
        float cornerRadius = 0;
        slideout_t* slideout = nullptr;
        summarywindow_t* summaryPane = nullptr;
        contentlistholder_t* contentHolder = nullptr;
        spacerwindow_t* spacer = nullptr;
        wxBitmapButton* editButton = nullptr;
        wxEvtHandler* handler = nullptr;
        background_t background;
    };

    // A child of `parent`, the main frame, which `host` is (kept, not
    // owned: the notebook pop-up is the frame's), in the home persona.
    homewindow_t(wxWindow* parent, hostframe_t* host);
    ~homewindow_t() override;

    void setHomePersona();
    // `type` all bits set: every type; the Alerts pseudo type: active alerts.
    void setNotebookPersona(const zuzedozav::uuid_t& notebook, zuzedozav::type::type_t type);
    void setNoPersona();
    bool isHomePersona() const { return persona == 1; }
    bool isNotebookPersona() const { return persona == 2; }
    // The selected tile's notebook on the home screen, the shown one in the
    // notebook persona; none otherwise.
    boost::optional<zuzedozav::uuid_t> selectedNotebook() const;
    // Reloads the tiles and their counts on the home screen; elsewhere the
    // home screen reloads them once as it is shown again.
    void updateData();
    // New Item (35) here; the other item commands through the content list.
    void onItemMenuCommand(menuid::type_t id);
    // `work` runs once, after the window's first paint has been handled
    // (at once, queued, when that is past).
    void afterFirstPaint(std::function<void()> work);

    // --- tiles (hometiles.cpp) ---
    // Computes the tile geometry once settings exist; false until then.
    // `refresh`: repaint the window when the geometry is new (not from
    // the paint, which draws it already).
    bool setConfigInfo(bool refresh = true);
    bool updateVisibleNotebooks();
    void validateSelection();
    bool isVisible(const zuzedozav::uuid_t& uuid) const;
    void drawNotebook(wxDC& dc, int x, int y, const zuzedozav::notebook_t& notebook);
    void onNotebookOutlineTimer();
    void drawNotebookOutline(const wxRect& rect);
    // Lays the visible tiles out for the client size into tileInfo (as the
    // paint does); the virtual size follows.
    void layoutTiles();

    // --- selection, keys, mouse, reordering (hometiles.cpp) ---
    int findNotebookIndex(int column, int row, bool wrap) const;
    int findNotebookIndex(wxPoint point, bool unscrolled) const;
    int findNotebookIndex(const zuzedozav::uuid_t& uuid, bool amongReal) const;
    void selectNotebook(unsigned long index);
    void selectNotebook(int dx, int dy);
    void selectNotebook(const boost::optional<zuzedozav::notebook_t>& notebook);
    void selectNotebookNotify();
    void chooseNotebook(const zuzedozav::notebook_t& notebook);
    // The ellipses tile's choice: the filter emptied, whether or not a box
    // holds it, and every tile shown.
    void showAllNotebooks();
    void startMouseWatch(const wxPoint& point);
    void cancelMouseWatch();
    void startItemMove();
    void endItemMove();
    void cancelItemMove();

    // --- state, for the frame and tests ---
    int currentPersona() const { return persona; }
    const homedata_t& home() const { return homeState; }
    const notebookdata_t& notebookView() const { return notebookState; }
    summarywindow_t* summaryPane() const { return notebookState.summaryPane; }
    contentlistholder_t* contentHolder() const { return notebookState.contentHolder; }
    quicksearch_t* homeSearch() const { return quickSearch; }
    bool contextMenuOpen() const { return inContextMenu; }
    // The held count of a notebook's visible items (0 when unknown).
    unsigned long heldCount(const zuzedozav::uuid_t& notebook) const;
    // How a tile's context menu is shown; tests replace it (the toolkit's
    // pop-up is modal). It returns once the chosen command, if any, ran.
    using popup_t = std::function<void(wxWindow* window, wxMenu* menu, const wxPoint& at)>;
    void setPopup(popup_t popup) { _popup = std::move(popup); }

    // --- handlers ---
    void OnPaintHome(wxPaintEvent& event);
    void OnPaintNotebook(wxPaintEvent& event);
    void onKeyDownHome(wxKeyEvent& event);
    void onCharHome(wxKeyEvent& event);
    void onLeftDownHome(wxMouseEvent& event);
    void onLeftUpHome(wxMouseEvent& event);
    void onMouseMoveHome(wxMouseEvent& event);
    void onQuickSearchHome(wxCommandEvent& event);
    void onContextHome(wxContextMenuEvent& event);
    void onSetKillFocusHome(wxFocusEvent& event);
    void onKeyDownNotebook(wxKeyEvent& event);
    void onHomeButton(wxCommandEvent& event);
    void onEditButton(wxCommandEvent& event);
    void onAddButton(wxCommandEvent& event);
    void onMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void onFirstIdle(wxIdleEvent& event);

    // Text blocks, shared by the tiles and the title bar.
    static void draw(wxDC& dc, int lineHeight, const std::vector<wxString>& lines, const wxRect& rect, bool centre);
    static void drawLeftJustified(wxDC& dc, int lineHeight, const std::vector<wxString>& lines, wxRect rect);
    static void drawCentered(wxDC& dc, int lineHeight, const std::vector<wxString>& lines, wxRect rect);
    static wxFont notebookTitleBarFont();

protected:
    void DoSetVirtualSize(int x, int y) override;
    // The tiles are painted, not windows: a scroll repaints. Moving the
    // children, as the toolkit's Scroll does whatever EnableScrolling says,
    // would also allocate the notebook panes hidden in this window.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

private:
    void _makeNotebookPersona();
    void _applyTheme(const zuzedozav::uuid_t& uuid);
    // `always` false: nothing is laid out or drawn again when every tile
    // would come out as it is.
    void _reloadTiles(bool always = true);
    bool _filterActive() const;
    // With the first settings: the tile geometry, and the background
    // picture read and set, so that the first paint shows both.
    void _settingsArrived();
    void _readHomePicture();
    // Called as each paint ends.
    void _painted();

    int persona = 0;
    hostframe_t* frame;
    quicksearch_t* quickSearch = nullptr;
    bool inContextMenu = false;
    homedata_t homeState;
    notebookdata_t notebookState;
    popup_t _popup;
    bool _paintedOnce = false;
    std::function<void()> _afterPaint;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
