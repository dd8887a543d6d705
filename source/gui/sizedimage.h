// A source picture and a scaled form of it that draws quickly. Scaling may
// run on a short-lived worker thread while the window goes on drawing the
// previous form; drawable bitmaps are made on the GUI thread only, when a copy
// next draws.
//
// Copies share one record, the latest scaled picture, guarded by its
// recursive mutex. Every reset and every size request takes a new
// generation: a result made for an older one is dropped, so the picture shown
// is always the latest request's. A worker posts its completion only while
// the owner's liveness token lives, checked under the record's lock, and
// `cancel` (under the same lock) drops every result still being made, so an
// owner that cancels before it goes receives nothing afterwards.
//
// Thread-safety: every member function is for the GUI thread; workers touch
// only their own deep copy of the source and the record under its lock.
// `joinWorkers` waits for every worker still running. The toolkit's clean-up
// (wxEntryCleanup) calls it; the application may call it earlier, in its
// OnExit once its windows are gone, and calling it again is harmless.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <boost/function.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/image.h>

#include "velmora/dataobject.h"
#include "velmora/safe_bool.h"
#include "velmora/tracker.h"

class wxDC;

namespace gui {

// Queued to the handler of a background resize when its result is stored (at
// once, from the caller, when no scaling was needed).
wxDECLARE_EVENT(wxEVT_BACKGROUND_RESIZE_DONE, wxCommandEvent);

class sizedimage_t : public velmora::safe_bool<sizedimage_t> {
public:
    // The record all copies share.
    struct baseimage_t {
        wxImage scaled;  // the latest scaled picture; owned by the record alone
        bool fresh = false;  // replaced, and not yet turned into a bitmap
        std::uint64_t generation = 0;  // of the latest reset or request

        // Stores `picture` (which must share no pixels with anything else).
        void img(const wxImage& picture);
    };

    sizedimage_t() = default;
    sizedimage_t(const sizedimage_t&) = default;

    void reset(const wxBitmap& picture);
    void reset(const wxImage& picture);
    void reset();
    // The source is made by `load` on a worker, which scales it to `width`
    // x `height` and signals as resizeInBackground does: a picture decoded
    // off the GUI thread (`load` touches nothing the GUI thread uses). Until
    // it arrives the picture counts as set, with no size, and draws
    // nothing; what needs the source (a resize, its size) waits for it. An
    // invalid result, or one that throws, leaves no picture.
    using loader_t = std::function<wxImage()>;
    void reset(loader_t load, int width, int height, wxEvtHandler* handler, int id, const tracker::remote_t& alive);

    bool safe_bool() const;
    // The latest scaled size; (0, 0) without a source.
    wxSize GetSize() const;
    wxSize sourceSize() const;

    // Scales now, on the calling thread.
    void resize(int width, int height);
    // Scales on a worker; `handler` gets wxEVT_BACKGROUND_RESIZE_DONE with
    // `id` while `alive` still watches a live beacon.
    void resizeInBackground(int width, int height, wxEvtHandler* handler, int id, const tracker::remote_t& alive);
    // `done` runs on the worker (or at once on the caller when no scaling is
    // needed) once the request's result is stored; not for a dropped result.
    void resizeInBackground(int width, int height, boost::function<void()> done);
    void resizeInBackground(int width, int height);

    // Drops every result still being made; `whileLocked` runs under the
    // record's lock (an owner destroys its liveness beacon there).
    void cancel(const std::function<void()>& whileLocked = {});

    // Waits up to `bound` for the latest request's worker to store its
    // result; true when none is still being made.
    bool waitForResult(std::chrono::milliseconds bound);
    // A stored picture (scaled, or the source after a reset) that no draw
    // has shown yet.
    bool undrawn() const;
    // Counts the drawable bitmaps made: each draw that shows a new picture
    // makes one.
    std::uint64_t drawnSerial() const { return _drawnSerial; }

    void draw(wxDC& dc, int x, int y, bool useMask);
    void draw(wxDC& dc, const wxPoint& at, bool useMask) { draw(dc, at.x, at.y, useMask); }
    void drawCentered(wxDC& dc, const wxPoint& offset, bool useMask);
    void drawTiled(wxDC& dc, const wxPoint& offset, bool useMask);

    // Waits for every worker thread still running.
    static void joinWorkers();
    // Workers started so far, by every object (for tests and diagnostics).
    static std::uint64_t workersStarted();

private:
    using shared_t = velmora::thread::dataobject_t<baseimage_t, boost::recursive_timed_mutex>;
    struct pending_t;

    // Takes over the source that a load made, waiting for it if `wait`.
    void _adopt(bool wait) const;
    bool _quicksize(int width, int height);
    // The latest request is this one, and its worker still runs.
    bool _underWay(int width, int height, wxEvtHandler* handler, int id) const;
    void _start(int width, int height, wxEvtHandler* handler, int id, const tracker::remote_t* alive,
                boost::function<void()> done);
    void _update();

    shared_t _shared;
    // Taken over from a finished load by whichever member first looks.
    mutable wxImage _source;
    wxBitmap _bitmap;
    std::uint64_t _drawnSerial = 0;
    // The latest request's worker, until a wait has seen it end or a newer
    // request needs none.
    std::shared_ptr<pending_t> _pending;
    // The load whose source has not been taken over yet.
    mutable std::shared_ptr<pending_t> _loading;
};

}  // namespace gui
