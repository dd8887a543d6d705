#include "gui/message.h"

#include <deque>
#include <mutex>
#include <vector>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/intl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "gui/prompt.h"

namespace gui {

namespace {

wxCommandEvent _messageEvent(int id) { return wxCommandEvent(wxEVT_COMMAND_MENU_SELECTED, id); }

// GUI thread: a window being deleted, or in a frame that Destroy() has
// scheduled for deletion, takes no more guarded messages.
bool _closing(wxWindow* window)
{
    if (!window)
        return false;
    if (window->IsBeingDeleted())
        return true;
    wxAppConsole* app = wxAppConsole::GetInstance();
    wxTopLevelWindow* top = findTopLevelWindow(window);
    return app && top && app->IsScheduledForDestruction(top);
}

}  // namespace

namespace detail {

// The application-side queue of guarded messages. Letters are delivered one at
// a time, in the order they were queued, so a handler that runs a nested event
// loop (a modal box) does not reorder the rest.
class mailbox_t {
public:
    static mailbox_t& instance()
    {
        static mailbox_t box;
        return box;
    }

    void queue(wxWindow* window, int id, const tracker::remote_t& alive)
    {
        std::scoped_lock hold(lock);
        // A dead window's letter would only be dropped later.
        if (!alive.valid())
            return;
        wxAppConsole* app = wxAppConsole::GetInstance();
        if (!app)
            return;
        letters.push_back({window, id, alive});
        if (!drainQueued) {
            drainQueued = true;
            app->CallAfter([] { mailbox_t::instance()._drain(); });
        }
    }

private:
    struct letter_t {
        wxWindow* window;
        int id;
        tracker::remote_t alive;
    };

    // GUI thread: the beacon dies only here, so a live check is still true
    // when the event is processed right after it.
    void _drain()
    {
        {
            std::scoped_lock hold(lock);
            drainQueued = false;
        }
        for (;;) {
            letter_t letter;
            {
                std::scoped_lock hold(lock);
                if (letters.empty())
                    return;
                letter = std::move(letters.front());
                letters.pop_front();
            }
            if (!letter.alive.valid() || _closing(letter.window))
                continue;
            sendMessage(letter.window, letter.id);
        }
    }

    // lock guards letters and drainQueued.
    std::mutex lock;
    std::deque<letter_t> letters;
    bool drainQueued = false;
};

}  // namespace detail

void postMessage(wxWindow* window, wxEvent& event)
{
    if (window) {
        window->GetEventHandler()->AddPendingEvent(event);
        return;
    }
    for (wxWindow* w : wxTopLevelWindows)
        w->GetEventHandler()->AddPendingEvent(event);
}

void sendMessage(wxWindow* window, wxEvent& event)
{
    if (window) {
        window->GetEventHandler()->ProcessEvent(event);
        return;
    }
    // A handler may close a window: walk a copy of the list.
    std::vector<wxWindow*> windows(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
    for (wxWindow* w : windows)
        w->GetEventHandler()->ProcessEvent(event);
}

void postMessage(wxWindow* window, int id)
{
    wxCommandEvent event = _messageEvent(id);
    postMessage(window, event);
}

void sendMessage(wxWindow* window, int id)
{
    wxCommandEvent event = _messageEvent(id);
    sendMessage(window, event);
}

void sendOrPostMessage(wxWindow* window, int id)
{
    if (isGuiThread())
        sendMessage(window, id);
    else
        postMessage(window, id);
}

void postMessage(wxWindow* window, int id, const tracker::remote_t& alive)
{
    detail::mailbox_t::instance().queue(window, id, alive);
}

void sendOrPostMessage(wxWindow* window, int id, const tracker::remote_t& alive)
{
    if (!isGuiThread()) {
        postMessage(window, id, alive);
        return;
    }
    if (alive.valid() && !_closing(window))
        sendMessage(window, id);
}

void goHome(wxWindow* window) { postMessage(window, 21); }

void postFakeSizeEvent(wxWindow* window)
{
    const wxSize size = window->GetSize();
    wxSizeEvent wider(wxSize(size.GetWidth() + 1, size.GetHeight()), 0);
    wxSizeEvent real(size, 0);
    postMessage(window, wider);
    postMessage(window, real);
}

void notImplemented(wxWindow* parent)
{
    prompt().ask(parent, wxGetTranslation("Unfinished", ""),
                 wxGetTranslation("Sorry, this feature has not been fully implemented yet.", ""), wxOK,
                 wxICON_ERROR);
}

void dispatchAllMessages()
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return;
    while (app->Pending())
        app->Dispatch();
}

wxTopLevelWindow* findTopLevelWindow(wxWindow* window)
{
    for (; window; window = window->GetParent())
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(window))
            return top;
    return nullptr;
}

void postMessageFn::operator()() const
{
    if (alive)
        postMessage(window, id, *alive);
    else
        postMessage(window, id);
}

void sendOrPostMessageFn::operator()() const
{
    if (alive)
        sendOrPostMessage(window, id, *alive);
    else
        sendOrPostMessage(window, id);
}

}  // namespace gui
