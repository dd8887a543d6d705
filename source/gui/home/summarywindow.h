// gui::summarywindow_t: the narrow pane left of a notebook's content list. It
// lists the notebook's counts (Everything, Flagged/Liked, Alerts), one line
// per type and one per tag, each with icon, name and count; choosing a line
// makes the content list show that type or tag. The selected line and the
// focus line are held by identity, so both survive every rebuild.
//
// The counts are read at a rebuild (message 2) in three grouped statements
// and the alerts' count, and kept: painting and typing in the quick-search
// box read no database. dataChanged and alertsChanged post message 2 from
// any thread, one pending at a time, and only while the pane is shown: a
// hidden pane (suspend) holds no subscription and does no work.
// GUI thread only; the signals' slots only post.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <unordered_map>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/scrolwin.h>

#include "gui/focusbox.h"
#include "velmora/tracker.h"
#include "velmora/u8string.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

namespace localdb {
struct keptcounts_t;
}

namespace gui {

class contentlistholder_t;
class quicksearch_t;

class summarywindow_t : public wxScrolled<wxWindow> {
public:
    // A line's identity: "type:" + the type's display name, or "tag:" + the
    // tag's name. An empty identity equals nothing, not even another empty one.
    class lineid_t {
    public:
        lineid_t() = default;
        explicit lineid_t(zuzedozav::type::type_t type);
        explicit lineid_t(const velmora::u8string& tag);
        bool empty() const { return _text.empty(); }
        void clear() { _text.clear(); }
        bool operator==(const lineid_t& o) const { return !_text.empty() && _text == o._text; }
        bool operator!=(const lineid_t& o) const { return _text.empty() || _text != o._text; }
        const std::string& text() const { return _text; }

    private:
        std::string _text;
    };

    struct line_t {
        std::uint32_t kind = 2;  // 0 tag, 1 type, 2 title (a blank line: empty text)
        velmora::u8string tagName;
        zuzedozav::type::type_t type = zuzedozav::type::everything;
        lineid_t id;
        wxBitmap icon;
        wxString text;
        wxString countText;
        int textWidth = 0;
        int countWidth = 0;
        int top = 0;

        line_t() = default;
        explicit line_t(const wxString& title);
        // A type line with its count and the new ones (" (%1% New)" when any).
        line_t(zuzedozav::type::type_t type, std::pair<unsigned long long, unsigned long long> counts);
        // A type line; no count text when negative.
        line_t(zuzedozav::type::type_t type, std::int32_t count);
        line_t(const wxString& text, const velmora::u8string& tag, std::int32_t count);

        bool isType() const { return kind == 1; }
        bool isType(zuzedozav::type::type_t code) const { return kind == 1 && type == code; }
        bool isTag(const velmora::u8string& name) const;
        bool isTitle() const { return kind == 2; }
        int height() const;
    };

    explicit summarywindow_t(wxWindow* parent);
    ~summarywindow_t() override;

    void setContentWindow(contentlistholder_t* holder) { contentWindow = holder; }
    void setNotebook(const zuzedozav::uuid_t& notebook, zuzedozav::type::type_t type);
    void clearNotebook();
    // The pane is hidden: its subscriptions end and a rebuild already queued
    // does nothing; the lines stay as they were. The next setNotebook reads
    // the database once and subscribes again.
    void suspend();
    bool setView(zuzedozav::type::type_t type, bool quiet);
    int index(const lineid_t& id) const;
    int itemAt(int x, int y, int direction) const;
    void setFocusItem(int position);
    void moveFocusItem(int lines);
    void moveFocusItemByPixels(int distance);
    void selectItem(int position, bool quiet);
    bool recordVisibleLines();

    void OnDraw(wxDC& dc) override;

    // --- state, for the home window and tests ---
    const std::vector<line_t>& countSection() const { return countLines; }
    const std::vector<line_t>& typeSection() const { return typeLines; }
    const std::vector<line_t>& tagSection() const { return tagLines; }
    const std::vector<line_t>& visible() const { return visibleLines; }
    const lineid_t& selected() const { return selectedId; }
    const lineid_t& focused() const { return focusId; }
    const zuzedozav::uuid_t& shownNotebook() const { return notebook; }
    quicksearch_t* search() const { return quickSearch; }
    const focusbox_t& focus() const { return focusBox; }
    // Rebuilds from the database so far.
    unsigned long rebuilds() const { return _rebuilds; }

    void onUpdateStats(wxCommandEvent& event);
    void onQuickSearch(wxCommandEvent& event);
    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onChar(wxKeyEvent& event);
    void onLeftClick(wxMouseEvent& event);

private:
    void _rebuild();
    wxRect _lineRect(int position) const;
    // A text's width in the pane's font: a rebuild of hundreds of tag lines
    // measures only the texts it has not met.
    int _widthOf(const wxString& text);

    contentlistholder_t* contentWindow = nullptr;
    std::vector<line_t> countLines;
    std::vector<line_t> typeLines;
    std::vector<line_t> tagLines;
    std::vector<line_t> visibleLines;
    std::unordered_map<wxString, int> _widths;
    wxFont _widthsFont;
    lineid_t selectedId{zuzedozav::type::everything};
    lineid_t focusId;
    wxColour highlightBg;
    wxColour highlightFg;
    int iconColumn = 0;
    int nameColumn = 0;
    int countColumn = 0;
    zuzedozav::uuid_t notebook;
    focusbox_t focusBox;
    quicksearch_t* quickSearch = nullptr;
    boost::signals2::connection dataConnection;
    boost::signals2::connection alertsConnection;

    // Message 2 is queued only while none waits, and rebuilds only while a
    // rebuild is still wanted (a rebuild made since answers it); the beacon
    // keeps a late post from reaching a destroyed pane.
    std::shared_ptr<std::atomic<bool>> _pending = std::make_shared<std::atomic<bool>>(false);
    unsigned long _rebuilds = 0;
    tracker::beacon_t _alive;
    // The counts of the last rebuild, read again next time only where the
    // database wrote since.
    std::shared_ptr<localdb::keptcounts_t> _kept;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
