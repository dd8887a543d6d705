// Messages to windows: the one road from any thread to a window. A message is
// a menu-command event whose id is a message or menu command id; a window's
// event table maps the id to its handler whichever way it came.
//
// Thread-safety: `postMessage` to one window may be called on any thread; the
// forms with a null window (every top-level window), `sendMessage` and the
// conveniences are for the GUI thread only. The plain forms hold a raw
// window pointer and check nothing: a window they reach from another thread
// must outlive every such post. Windows that the sync thread or
// the workers can reach own a `tracker::beacon_t` and use the forms that take
// it: from any thread those messages are queued on the application object
// and delivered on the GUI thread only while the beacon lives.
#pragma once

#include <optional>

#include "guithread.h"
#include "velmora/tracker.h"

class wxEvent;
class wxTopLevelWindow;
class wxWindow;

namespace gui {

// Queues a copy of `event` on the window's current event handler; a null
// window: a copy for every top-level window, in the toolkit's list order.
void postMessage(wxWindow* window, wxEvent& event);
// Processes `event` at once through the window's current event handler (or
// every top-level window's); returns after the handlers ran. GUI thread only.
void sendMessage(wxWindow* window, wxEvent& event);

void postMessage(wxWindow* window, int id);
void sendMessage(wxWindow* window, int id);
// Sends on the GUI thread, posts everywhere else (and before setGuiThread).
void sendOrPostMessage(wxWindow* window, int id);

// The guarded forms: the message goes to the application object's queue and
// reaches `window` on the GUI thread only while `alive` still watches a live
// beacon (and the window is not being deleted). sendOrPostMessage sends at
// once on the GUI thread when the window lives.
void postMessage(wxWindow* window, int id, const tracker::remote_t& alive);
void sendOrPostMessage(wxWindow* window, int id, const tracker::remote_t& alive);

// View > Home Screen (command 21), posted.
void goHome(wxWindow* window);
// Queues a size event one pixel wider than the window, then one of its real
// size, so that it lays itself out again.
void postFakeSizeEvent(wxWindow* window);
// The "Unfinished" box, through the prompt seam (gui/prompt.h).
void notImplemented(wxWindow* parent);
// Dispatches the application's pending events until none is left.
void dispatchAllMessages();
// `window` or its nearest ancestor that is a frame or dialog; null if none.
wxTopLevelWindow* findTopLevelWindow(wxWindow* window);

namespace detail {

// The fields both slot objects share.
struct messagefn_t {
    messagefn_t(wxWindow* window, int id) : window(window), id(id) {}
    messagefn_t(wxWindow* window, int id, const tracker::beacon_t& alive)
        : window(window), id(id), alive(tracker::remote_t(alive))
    {
    }

    wxWindow* window;
    int id;
    std::optional<tracker::remote_t> alive;
};

}  // namespace detail

// Slot objects for the program-wide signals: calling one posts (or sends or
// posts) its message. Copyable; the window is not owned. Made with a beacon,
// the object uses the guarded form above and keeps only a remote on it.
class postMessageFn : public detail::messagefn_t {
public:
    using messagefn_t::messagefn_t;
    void operator()() const;
};

class sendOrPostMessageFn : public detail::messagefn_t {
public:
    using messagefn_t::messagefn_t;
    void operator()() const;
};

}  // namespace gui
