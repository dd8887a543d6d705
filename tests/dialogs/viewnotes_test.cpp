// The note, bookmark and video viewers in the real viewer over a real
// storage.sqlite: the pages they show, HTML that loads nothing (a loopback
// listener counts connections, inotify watches a picture on disk; the
// strace run in viewhtml_strace.py watches the whole process), links that
// reach the browser only as http or https, the double click that opens the
// editor, and the video's View through its warning.
#include <sys/inotify.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/fs_inet.h>
#include <wx/html/htmlcell.h>
#include <wx/stattext.h>

#include "deepnotes.h"
#include "dialogs/viewbookmark.h"
#include "dialogs/viewhtml.h"
#include "dialogs/viewnote.h"
#include "dialogs/viewvideo.h"
#include "gui/wraptext.h"
#include "viewers_fixture.h"

using namespace viewers;
using itemframes::item;

namespace {

// Builds items as JSON, shows them in the real viewer through the fixture's show(), and reads the
// result from the panel's HTML window or text controls. Simulated clicks go through mouse(); what
// they lead to is read from `prompt->urls`, the addresses handed to the browser, and `warned`, the
// warnings raised. The link and video tests clear the records they read before each round. To show
// that a page loads nothing, listener_t counts network connections and watch_t counts accesses to
// a file; both must be in place before the page is shown, as they miss whatever came earlier.
std::string str(wxString const& s) { return s.utf8_string(); }

// The window's text as shown; a page that opens with a paragraph starts with
// an empty line, which is dropped here.
std::string shown(wxHtmlWindow* html) {
    std::string text = str(html->ToText());
    // Drops every leading line break, not just the first. For a text of nothing else,
    // find_first_not_of() gives npos and the erase leaves an empty string.
    text.erase(0, text.find_first_not_of('\n'));
    return text;
}

// A loopback listener that counts the connections made to it.
class listener_t {
public:
    // The zeroed address asks for port 0, so the system picks a free one, and getsockname() reads
    // back which. The thread starts last because it polls the socket, which must be bound and
    // listening by then.
    listener_t() {
        mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(mSocket, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t n = sizeof a;
        ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&a), &n);
        // The port comes back in network byte order and is converted so that it can be written
        // into an address.
        mPort = ntohs(a.sin_port);
        ::listen(mSocket, 16);
        mThread = std::thread([this] {
            while (!mStop) {
                pollfd p{mSocket, POLLIN, 0};
                // Waits at most 50 ms at a time, so the loop soon notices `mStop`. A bare accept()
                // would hold up the destructor's join() until something connected.
                if (::poll(&p, 1, 50) > 0) {
                    int c = ::accept(mSocket, nullptr, nullptr);
                    if (c >= 0) {
                        // Counted and closed without an answer: that a connection was made at all
                        // is the finding, whatever it would have asked for.
                        ++connections;
                        ::close(c);
                    }
                }
            }
        });
    }
    // The order matters: the thread is told to stop and has ended before the socket is closed, so
    // it can't poll a descriptor that is gone or already reused.
    ~listener_t() {
        mStop = true;
        mThread.join();
        ::close(mSocket);
    }
    int port() const { return mPort; }
    // Raised by the listener's thread and read by the test's, hence atomic.
    std::atomic<int> connections{0};

private:
    int mSocket = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// Counts opens and reads of one file.
class watch_t {
public:
    explicit watch_t(std::string const& file) {
        // Non-blocking, because events() reads until the queue is empty. A blocking read would
        // hang when nothing had touched the file, which is the result hoped for.
        mFd = inotify_init1(IN_NONBLOCK);
        // The file must already exist here. Accesses made before this call, such as those that
        // wrote the picture, aren't counted.
        inotify_add_watch(mFd, file.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~watch_t() { ::close(mFd); }
    // Empties the queue and returns the total since the watch began, so a later call adds to the
    // earlier count. One open followed by one read makes 2.
    int events() {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(mFd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                ++mEvents;
                // Records vary in length: a fixed header, then `len` bytes of name. The step has
                // to cover both, or the next record would be read from the wrong place.
                p += sizeof(inotify_event) + e->len;
            }
        }
        return mEvents;
    }

private:
    int mFd = -1;
    int mEvents = 0;
};

// The hostile page: pictures from the network and from disk, a background,
// frames, a script and a link.
std::string hostile(int port, std::string const& file) {
    // The picture on disk is named both as a file address and as a bare path, as the two could be
    // resolved differently. The paragraphs at either end let a test see that the page was shown at
    // all.
    std::string const net = "http://127.0.0.1:" + std::to_string(port);
    return "<p>Before</p><img src=\"" + net + "/a.png\"><img src=\"file://" + file + "\"><img src=\"" + file +
           "\"><table background=\"" + net + "/t.png\"><tr><td background=\"file://" + file +
           "\">cell</td></tr></table><body background=\"" + net + "/b.png\"><frameset><frame src=\"" + net +
           "/f.html\"></frameset><script src=\"" + net + "/s.js\">document.write('x')</script>"
           "<a href=\"" + net + "/link\">link</a><p>After</p>";
}

// The text is stored alike for both kinds of note; `rich` decides whether it is shown as HTML or
// as plain characters.
velmora::json_t noteItem(std::string const& id, std::string const& text, bool rich) {
    velmora::json_t j = item(zuzedozav::type::note, id, "Note");
    j["properties"]["text"] = velmora::u8string(text);
    j["properties"]["rich"] = velmora::json_t(rich);
    return j;
}

// Text and flag are set independently, so a bookmark can carry a description while its flag denies
// it.
velmora::json_t bookmarkItem(std::string const& id, std::string const& url, std::string const& text,
                             bool hasDescription) {
    velmora::json_t j = item(zuzedozav::type::bmrk, id, "Bookmark");
    j["properties"]["url"] = velmora::u8string(url);
    j["properties"]["text"] = velmora::u8string(text);
    j["properties"]["hasDescription"] = velmora::json_t(hasDescription);
    return j;
}

velmora::json_t videoItem(std::string const& id, std::string const& description, std::string const& url) {
    velmora::json_t j = item(zuzedozav::type::vdeo, id, "Video");
    j["properties"]["description"] = velmora::u8string(description);
    j["properties"]["url"] = velmora::u8string(url);
    return j;
}

// A bare identifier, without the "/UUID(...)/" around it: id(7) ends in 000000000007. Its 36
// characters and the terminator fit the buffer. Items within a test take different numbers, so
// that one doesn't replace another.
std::string id(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
}

// The first cell of the page that carries a link: its client rectangle.
wxRect linkCell(wxHtmlWindow* html) {
    wxHtmlContainerCell* root = html->GetInternalRepresentation();
    // An empty rectangle means either no page or no link, so callers check for it before they aim
    // a click.
    if (!root) return wxRect();
    for (wxHtmlCell* cell = root->GetFirstTerminal(); cell; ) {
        if (cell->GetLink()) {
            // Measured from the page's top left corner, which agrees with the client area as long
            // as the window isn't scrolled.
            wxPoint const at = cell->GetAbsPos();
            return wxRect(at.x, at.y, cell->GetWidth(), cell->GetHeight());
        }
        // The next terminal cell in reading order.
        wxHtmlCell* next = cell->GetNext();
        // The last cell of a container has no next one, so the walk climbs until a parent has a
        // sibling. From the last word of one paragraph it goes up to the paragraph, across to the
        // following one and down to its first word. At the root, `next` stays null and the search
        // ends.
        while (!next && cell->GetParent()) {
            cell = cell->GetParent();
            next = cell->GetNext();
        }
        cell = next ? next->GetFirstTerminal() : nullptr;
    }
    return wxRect();
}

class GuiViewNotes : public viewers_test {};

}  // namespace

TEST_F(GuiViewNotes, EveryViewerClassIsMadeByNameWithoutAWindow) {
    for (char const* name :
         {"viewnote_t", "viewbookmark_t", "viewvideo_t", "viewfile_t", "viewphoto_t", "viewchecklist_t"}) {
        SCOPED_TRACE(name);
        // Looks the name up in the toolkit's class table and runs the default constructor. An
        // unknown name gives null, which the assertion below reports.
        auto* panel = dynamic_cast<viewpanel_t*>(wxCreateDynamicObject(name));
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->GetClassInfo()->GetClassName(), wxString(name));
        // The class table gives wxPanel as the direct base, even though the object also casts to
        // viewpanel_t.
        EXPECT_EQ(wxString(panel->GetClassInfo()->GetBaseClassName1()), "wxPanel");
        // Construction alone makes no native window, which is why a plain delete suffices in place
        // of Destroy().
        EXPECT_FALSE(panel->GetHandle());
        delete panel;
    }
}

TEST_F(GuiViewNotes, PagesOfPlainAndRichNotes) {
    struct case_t {
        bool rich;
        std::string text;
        std::string page;
    };
    // In a plain note the markup characters are escaped and each line break becomes a break tag,
    // trailing ones included: two at the end give two tags. A rich note keeps its tags, but a
    // text-align style turns into an ALIGN attribute. Empty text stays empty in both.
    for (case_t const& c : std::vector<case_t>{
             {false, "one\ntwo", "one<br>two"},
             {false, "a < b & c > \"d\"", "a &lt; b &amp; c &gt; &quot;d&quot;"},
             {false, "", ""},
             {false, "<b>not bold</b>\n\n", "&lt;b&gt;not bold&lt;/b&gt;<br><br>"},
             {true, "<p style=\"text-align: center\">mid</p>", "<p ALIGN=\"center\">mid</p>"},
             {true, "", ""},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(viewnote_t::page(c.rich, c.text), c.page);
    }
    // Shown: plain lines stay lines, markup characters stay characters.
    auto* panel = dynamic_cast<viewnote_t*>(show(noteItem(id(1), "a < b & c\nsecond line", false)));
    ASSERT_TRUE(panel);
    EXPECT_EQ(shown(panel->bodyHtml), "a < b & c\nsecond line");
    EXPECT_EQ(panel->bodyHtml->GetId(), viewnote_t::ID_BODY);
    EXPECT_EQ(str(panel->bodyHtml->GetToolTipText()),
              "Note: this is only a viewer. To edit,\nclick the edit button in the upper-right,\nor double-click "
              "this window.");
    shot(wxGetTopLevelParent(panel), "note-plain");
    closeAll();
    auto* rich = dynamic_cast<viewnote_t*>(
        show(noteItem(id(2), "<p style=\"text-align: center\">Centred</p><p>Left <b>bold</b></p>", true)));
    ASSERT_TRUE(rich);
    // The paragraph boundary reads as a single line break, and bold leaves no trace in the text.
    EXPECT_EQ(shown(rich->bodyHtml), "Centred\nLeft bold");
    shot(wxGetTopLevelParent(rich), "note-rich");
    closeAll();
    auto* empty = dynamic_cast<viewnote_t*>(show(noteItem(id(3), "", true)));
    ASSERT_TRUE(empty);
    EXPECT_EQ(shown(empty->bodyHtml), "");
    shot(wxGetTopLevelParent(empty), "note-empty");
}

TEST_F(GuiViewNotes, BookmarkShowsItsUrlAsTextAndItsDescriptionWhateverTheFlag) {
    auto* panel = dynamic_cast<viewbookmark_t*>(
        show(bookmarkItem(id(10), "https://example.test/?a=1&b=2", "<p>Kept <i>here</i></p>", false)));
    ASSERT_TRUE(panel);
    // In toolkit labels a single "&" marks a shortcut letter and can vanish from the text read
    // back, so the address contains one on purpose.
    EXPECT_EQ(str(panel->urlText->GetLabelText()), "https://example.test/?a=1&b=2");
    EXPECT_EQ(shown(panel->bodyHtml), "Kept here");
    EXPECT_EQ(panel->bodyHtml->GetId(), viewbookmark_t::ID_BODY);
    shot(wxGetTopLevelParent(panel), "bookmark-full");
    closeAll();
    auto* empty = dynamic_cast<viewbookmark_t*>(show(bookmarkItem(id(11), "", "", true)));
    ASSERT_TRUE(empty);
    EXPECT_EQ(str(empty->urlText->GetLabelText()), "");
    // An empty address leaves its control in place instead of hiding it.
    EXPECT_TRUE(empty->urlText->IsShown());
    shot(wxGetTopLevelParent(empty), "bookmark-empty");
}

// Notes and bookmarks nested 20,000 deep open, flattened past the limit,
// with every word in its place.
TEST_F(GuiViewNotes, DeepNotesOpenWithEveryWord) {
    // Raised before each use, twice per round: the first note is 31 and its bookmark 32, the
    // second note 33.
    int n = 30;
    for (deepnotes::note_t const& note : deepnotes::deep()) {
        SCOPED_TRACE(note.what);
        auto* panel = dynamic_cast<viewnote_t*>(show(noteItem(id(++n), note.html, true)));
        ASSERT_TRUE(panel);
        EXPECT_EQ(deepnotes::missing(shown(panel->bodyHtml), note.words), "");
        auto* bookmark = dynamic_cast<viewbookmark_t*>(show(bookmarkItem(id(++n), "", note.html, true)));
        ASSERT_TRUE(bookmark);
        EXPECT_EQ(deepnotes::missing(shown(bookmark->bodyHtml), note.words), "");
        closeAll();
    }
}

// Pictures, frames and scripts from the network or the disk are never
// fetched, even with the toolkit's internet handler installed.
TEST_F(GuiViewNotes, HtmlLoadsNothing) {
    // Handlers are registered for the whole process and the toolkit takes ownership of them, so a
    // repeated run of this test mustn't add a second one.
    static bool installed = false;
    if (!installed) {
        wxFileSystem::AddHandler(new wxInternetFSHandler);
        installed = true;
    }
    std::string file;
    // With the variable set, the named file is used as it is and must already exist, which lets a
    // run that watches the process from outside know the path. Otherwise an 8x8 picture is written
    // into the profile's directory.
    if (char const* probe = std::getenv("BRINDLE_HTML_PROBE_FILE")) {
        file = probe;
    } else {
        file = (profile->dir.path() / "probe.png").string();
        ASSERT_TRUE(wxImage(8, 8).SaveFile(file, wxBITMAP_TYPE_PNG));
    }
    // A watch on a missing file would count nothing, and the test would pass without having
    // checked anything.
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    listener_t net;
    watch_t watch(file);
    std::string const page = hostile(net.port(), file);
    wxWindow* note = show(noteItem(id(20), page, true));
    ASSERT_TRUE(note);
    wxWindow* bookmark = show(bookmarkItem(id(21), "https://example.test/", page, true));
    ASSERT_TRUE(bookmark);
    // Also a plain note naming the same addresses: text only.
    ASSERT_TRUE(show(noteItem(id(22), page, false)));
    // Loads could start after the page is shown; the zero counts below mean something only once
    // they have had time to happen.
    settle(500ms);
    EXPECT_EQ(net.connections, 0);
    EXPECT_EQ(watch.events(), 0) << "the picture on disk was opened";
    // Shows that the page was really displayed, so the zero counts don't come from an empty
    // window.
    EXPECT_NE(shown(dynamic_cast<viewnote_t*>(note)->bodyHtml).find("Before"), std::string::npos);
    shot(wxGetTopLevelParent(note), "note-hostile");
    // Opening the page doesn't follow its link either.
    EXPECT_TRUE(prompt->urls.empty());
}

// A click on a link: http and https go to the browser through the prompt,
// other schemes nowhere; the window never navigates.
TEST_F(GuiViewNotes, LinkClicksReachTheBrowserOnlyForWebAddresses) {
    struct case_t {
        std::string href;
        bool launched;
    };
    int n = 30;
    for (case_t const& c : std::vector<case_t>{{"https://example.test/one?a=1&b=2", true},
                                               {"HTTP://example.test/two", true},
                                               {"file:///etc/passwd", false},
                                               {"javascript:alert(1)", false},
                                               {"#top", false},
                                               {"relative.html", false}}) {
        SCOPED_TRACE(c.href);
        prompt->urls.clear();
        // Size 7 is the largest HTML font size and gives the click a broad target.
        std::string const page =
            "<p><a href=\"" + c.href + "\"><font size=\"7\">LINK LINK LINK</font></a></p><p>after</p>";
        auto* panel = dynamic_cast<viewnote_t*>(show(noteItem(id(n++), page, true)));
        ASSERT_TRUE(panel);
        wxRect const cell = linkCell(panel->bodyHtml);
        // Without this, an empty rectangle would put the click at 0,0, and the cases that expect
        // no launch would pass without the link being touched.
        ASSERT_FALSE(cell.IsEmpty());
        // Aims at the middle of the cell: one at x 10 and 100 wide is clicked at x 60.
        mouse(panel->bodyHtml, false, wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
        if (c.launched) {
            EXPECT_EQ(prompt->urls, std::vector<wxString>{wxString::FromUTF8(c.href)});
        } else {
            EXPECT_TRUE(prompt->urls.empty());
        }
        // Still the same page.
        EXPECT_EQ(shown(panel->bodyHtml), "LINK LINK LINK\nafter");
        // A refused file link mustn't be opened in the HTML window itself either.
        EXPECT_FALSE(panel->bodyHtml->GetOpenedPage().StartsWith("file"));
        closeAll();
    }
}

// A double click in either HTML window ends the viewer and opens the
// item's editor at its place.
TEST_F(GuiViewNotes, DoubleClickOpensTheEditor) {
    for (bool isBookmark : {false, true}) {
        SCOPED_TRACE(isBookmark ? "bookmark" : "note");
        wxWindow* panel = isBookmark ? show(bookmarkItem(id(40), "https://e.test/", "<p>Body words</p>", true))
                                     : show(noteItem(id(41), "<p>Body words</p>", true));
        ASSERT_TRUE(panel);
        wxWindow* html = isBookmark ? static_cast<wxWindow*>(dynamic_cast<viewbookmark_t*>(panel)->bodyHtml)
                                    : static_cast<wxWindow*>(dynamic_cast<viewnote_t*>(panel)->bodyHtml);
        // Read before the double click, since the viewer is gone by the time the editor's position
        // is compared.
        wxPoint const where = wxGetTopLevelParent(panel)->GetPosition();
        mouse(html, true, wxPoint(20, 10));
        // Closing the viewer and opening the editor need the event loop, so both are awaited
        // together, for up to 5 seconds.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !viewerOpen() && editorOpen(); }, 5s));
        EXPECT_EQ(open<editframe_t>()[0]->GetPosition(), where);
        closeAll();
    }
}

TEST_F(GuiViewNotes, VideoViewOpensOnlyWebAddressesAfterItsWarning) {
    // `launched` means that the address is handed to the browser prompt, whether or not the launch
    // then works; `launchWorks` is the result the prompt reports back.
    struct case_t {
        std::string url;
        bool warningOff;
        bool answer;  // the warning's
        bool launched;
        bool launchWorks;
    };
    std::string const amp = "https://video.example.test/watch?v=1&list=2";
    int n = 50;
    for (case_t const& c : std::vector<case_t>{
             {"https://video.example.test/v", false, true, true, true},
             {"http://video.example.test/v", true, true, true, true},
             {amp, false, true, true, true},
             {"https://video.example.test/v", false, false, false, true},
             {"https://video.example.test/v", false, true, true, false},
             {"file:///etc/passwd", false, true, false, true},
             {"", false, true, false, true},
             {"javascript:alert(1)", true, true, false, true},
         }) {
        SCOPED_TRACE(c.url + (c.warningOff ? " (warning off)" : ""));
        // The warning's setting outlives a round, so each row sets it afresh and doesn't inherit
        // the one before.
        warning::launchBrowserForVideo()->disabled = c.warningOff;
        warningAnswer = c.answer;
        warned.clear();
        prompt->urls.clear();
        prompt->launchResult(c.launchWorks);
        auto* panel = dynamic_cast<viewvideo_t*>(show(videoItem(id(n++), "Holiday & friends", c.url)));
        ASSERT_TRUE(panel);
        EXPECT_EQ(str(panel->descriptionText->GetLabelText()), "Holiday & friends");
        EXPECT_EQ(str(panel->urlText->GetLabelText()), c.url);
        // An error is due when the user agreed but no browser came up. The file address is refused
        // (`launched` false) and the fifth row's launch fails (`launchWorks` false), so both
        // count; the fourth row, answered with no, ends silently.
        bool const fails = c.answer && (!c.launched || !c.launchWorks);
        // The expected message box has to be announced before the click that raises it.
        if (fails) prompt->expect("Error", wxOK, "Attempted to launch browser, but couldn't!");
        mouse(panel->viewButton, false);
        // The warning comes up even for an address that is then refused, and for an empty one.
        // Switched off, it is not raised and the click goes on as if it had been accepted.
        EXPECT_EQ(warned, c.warningOff ? std::vector<std::string>{}
                                       : std::vector<std::string>{"launchBrowserForVideo"});
        if (c.launched && c.answer)
            EXPECT_EQ(prompt->urls, std::vector<wxString>{wxString::FromUTF8(c.url)});
        else
            EXPECT_TRUE(prompt->urls.empty());
        // `n` was raised when the item was made, so 51 is the first row: one picture is enough.
        if (n == 51) shot(wxGetTopLevelParent(panel), "video-full");
        closeAll();
    }
    // The prompt keeps its last result, so it is set back to success once the rows are done.
    prompt->launchResult(true);
    auto* empty = dynamic_cast<viewvideo_t*>(show(videoItem(id(60), "", "")));
    ASSERT_TRUE(empty);
    // The button stays enabled without an address; as the row with an empty address shows, the
    // click then ends in the error message.
    EXPECT_TRUE(empty->viewButton->IsEnabled());
    shot(wxGetTopLevelParent(empty), "video-empty");
}
