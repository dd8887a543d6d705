#include "gui/sizedimage.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/module.h>

namespace gui {

wxDEFINE_EVENT(wxEVT_BACKGROUND_RESIZE_DONE, wxCommandEvent);

namespace {

// The worker threads still to be joined.
class workers_t {
public:
    // Never destroyed: joining must work from exit handlers and from the
    // toolkit's clean-up, which may run after this file's statics are gone,
    // and a destroyed std::thread that was never joined ends the process.
    static workers_t& instance()
    {
        static workers_t* workers = new workers_t;
        return *workers;
    }

    template <class F>
    void start(F&& work)
    {
        auto finished = std::make_shared<std::atomic<bool>>(false);
        std::scoped_lock hold(_lock);
        _reap();
        std::thread thread([finished, work = std::forward<F>(work)]() mutable {
            work();
            finished->store(true);
        });
        _threads.push_back({std::move(thread), std::move(finished)});
        ++_started;
    }

    void joinAll()
    {
        std::list<entry_t> all;
        {
            std::scoped_lock hold(_lock);
            all.swap(_threads);
        }
        for (entry_t& e : all)
            e.thread.join();
    }

    std::uint64_t started()
    {
        std::scoped_lock hold(_lock);
        return _started;
    }

private:
    struct entry_t {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    // Joins the threads that have ended; caller holds _lock.
    void _reap()
    {
        for (auto it = _threads.begin(); it != _threads.end();) {
            if (it->finished->load()) {
                it->thread.join();
                it = _threads.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex _lock;  // guards _threads and _started
    std::list<entry_t> _threads;
    std::uint64_t _started = 0;
};

// The toolkit's high quality: box averaging when both sides shrink, bicubic
// otherwise; an unchanged size is the picture itself.
wxImage _scale(const wxImage& source, int width, int height)
{
    if (width <= 0 || height <= 0) return wxImage();
    if (source.GetWidth() == width && source.GetHeight() == height) return source;
    return source.Scale(width, height, wxIMAGE_QUALITY_HIGH);
}

void _signal(wxEvtHandler* handler, int id)
{
    auto* event = new wxCommandEvent(wxEVT_BACKGROUND_RESIZE_DONE, id);
    event->SetEventObject(handler);
    handler->QueueEvent(event);
}

}  // namespace

// Set by a worker once its result is stored or dropped.
struct sizedimage_t::pending_t {
    pending_t(int width, int height, wxEvtHandler* handler, int id)
        : width(width), height(height), handler(handler), id(id) {}

    // The request, as made.
    const int width, height;
    wxEvtHandler* const handler;
    const int id;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;  // guarded by lock
    // A load's source: the worker's until done, then the GUI thread's.
    wxImage source;

    void finish()
    {
        {
            std::scoped_lock hold(lock);
            done = true;
        }
        ended.notify_all();
    }
};

void sizedimage_t::baseimage_t::img(const wxImage& picture)
{
    scaled = picture;
    fresh = true;
}

void sizedimage_t::reset(const wxBitmap& picture) { reset(picture.IsOk() ? picture.ConvertToImage() : wxImage()); }

void sizedimage_t::reset(const wxImage& picture)
{
    _source = picture;
    _pending.reset();
    _loading.reset();
    auto record = _shared.data();
    ++record->generation;
    record->img(_source.IsOk() ? _source.Copy() : wxImage());
}

void sizedimage_t::reset() { reset(wxImage()); }

void sizedimage_t::reset(loader_t load, int width, int height, wxEvtHandler* handler, int id,
                         const tracker::remote_t& alive)
{
    _source = wxImage();
    _pending.reset();
    _loading.reset();
    auto pending = std::make_shared<pending_t>(width, height, handler, id);
    auto record = _shared.data();
    const std::uint64_t generation = record->generation + 1;
    record->img(wxImage());
    workers_t::instance().start([shared = _shared, load = std::move(load), width, height, handler, id,
                                 watch = alive, generation, pending]() mutable {
        wxImage source;
        try {
            source = load();
        } catch (...) {
            source = wxImage();
        }
        wxImage scaled = source.IsOk() ? _scale(source, width, height) : wxImage();
        if (scaled.IsOk() && scaled.IsSameAs(source)) scaled = scaled.Copy();
        {
            auto rec = shared.data();
            if (rec->generation == generation && (!handler || watch.valid())) {
                rec->img(scaled);
                if (handler) _signal(handler, id);
            }
            scaled = wxImage();
        }
        {
            std::scoped_lock hold(pending->lock);
            pending->source = source;
            source = wxImage();  // the pending record's alone now
            pending->done = true;
        }
        pending->ended.notify_all();
    });
    record->generation = generation;
    _pending = pending;
    _loading = std::move(pending);
}

void sizedimage_t::_adopt(bool wait) const
{
    if (!_loading) return;
    const std::shared_ptr<pending_t> loading = _loading;
    std::unique_lock hold(loading->lock);
    if (!loading->done) {
        if (!wait) return;
        loading->ended.wait(hold, [&] { return loading->done; });
    }
    _source = loading->source;
    loading->source = wxImage();
    _loading.reset();
}

bool sizedimage_t::safe_bool() const
{
    _adopt(false);
    return _source.IsOk() || _loading;
}

wxSize sizedimage_t::sourceSize() const
{
    _adopt(true);
    return _source.IsOk() ? _source.GetSize() : wxSize(0, 0);
}

wxSize sizedimage_t::GetSize() const
{
    _adopt(false);
    if (!_source.IsOk()) return wxSize(0, 0);
    auto record = _shared.data();
    return record->scaled.IsOk() ? record->scaled.GetSize() : wxSize(0, 0);
}

void sizedimage_t::resize(int width, int height)
{
    _adopt(true);
    if (!_source.IsOk()) return;
    _pending.reset();
    wxImage scaled = _scale(_source, width, height);
    if (scaled.IsOk()) scaled = scaled.Copy();  // shares nothing with the source
    auto record = _shared.data();
    ++record->generation;
    record->img(scaled);
    scaled = wxImage();  // the record's pixels are touched under its lock only
}

bool sizedimage_t::_quicksize(int width, int height)
{
    _adopt(true);
    if (!_source.IsOk()) return true;
    auto record = _shared.data();
    if (record->scaled.IsOk() && record->scaled.GetWidth() == width && record->scaled.GetHeight() == height) {
        ++record->generation;  // a result still being made is older than this request
        _pending.reset();
        return true;
    }
    if (_source.GetWidth() == width && _source.GetHeight() == height) {
        ++record->generation;
        record->img(_source.Copy());
        _pending.reset();
        return true;
    }
    return false;
}

bool sizedimage_t::_underWay(int width, int height, wxEvtHandler* handler, int id) const
{
    if (!_pending || _pending->width != width || _pending->height != height || _pending->handler != handler ||
        _pending->id != id)
        return false;
    std::scoped_lock hold(_pending->lock);
    return !_pending->done;
}

void sizedimage_t::resizeInBackground(int width, int height, wxEvtHandler* handler, int id,
                                      const tracker::remote_t& alive)
{
    // The same request again while its scaling (or load) is under way: a
    // window that is placed and sized as it first shows asks more than
    // once. It waits for that one rather than starting it over.
    if (_underWay(width, height, handler, id)) return;
    if (_quicksize(width, height)) {
        if (handler && alive.valid()) _signal(handler, id);
        return;
    }
    _start(width, height, handler, id, &alive, {});
}

void sizedimage_t::resizeInBackground(int width, int height, boost::function<void()> done)
{
    if (_quicksize(width, height)) {
        if (done) done();
        return;
    }
    _start(width, height, nullptr, 0, nullptr, std::move(done));
}

void sizedimage_t::resizeInBackground(int width, int height) { resizeInBackground(width, height, {}); }

void sizedimage_t::_start(int width, int height, wxEvtHandler* handler, int id, const tracker::remote_t* alive,
                          boost::function<void()> done)
{
    // The worker gets pixels of its own: the toolkit's reference counts are
    // not safe across threads.
    // One wxImage object only, owned through an atomic count.
    auto pixels = std::make_shared<wxImage>(_source.Copy());
    // The lock is held while the thread starts, so the worker cannot store
    // before its generation is the record's; when starting throws, nothing
    // has changed.
    auto pending = std::make_shared<pending_t>(width, height, handler, id);
    auto record = _shared.data();
    const std::uint64_t generation = record->generation + 1;
    tracker::remote_t watch = alive ? *alive : tracker::remote_t();
    workers_t::instance().start([shared = _shared, pixels, width, height, handler, id, watch, generation, pending,
                                 done = std::move(done)]() mutable {
        wxImage scaled = _scale(*pixels, width, height);
        if (scaled.IsOk() && scaled.IsSameAs(*pixels)) scaled = scaled.Copy();
        pixels.reset();
        bool kept = false;
        {
            auto rec = shared.data();
            if (rec->generation == generation && (!handler || watch.valid())) {
                rec->img(scaled);
                kept = true;
                if (handler) _signal(handler, id);
            }
            // The record holds the only reference to these pixels now.
            scaled = wxImage();
        }
        pending->finish();
        if (kept && done) done();
    });
    record->generation = generation;
    _pending = std::move(pending);
}

void sizedimage_t::cancel(const std::function<void()>& whileLocked)
{
    _pending.reset();
    _loading.reset();
    auto record = _shared.data();
    ++record->generation;
    if (whileLocked) whileLocked();
}

bool sizedimage_t::waitForResult(std::chrono::milliseconds bound)
{
    if (!_pending) return true;
    const std::shared_ptr<pending_t> pending = _pending;
    std::unique_lock hold(pending->lock);
    if (!pending->ended.wait_for(hold, bound, [&] { return pending->done; })) return false;
    hold.unlock();
    _pending.reset();
    _adopt(false);
    return true;
}

bool sizedimage_t::undrawn() const
{
    if (!*this) return false;
    auto record = _shared.data();
    return record->fresh;
}

void sizedimage_t::_update()
{
    auto record = _shared.data();
    if (!record->fresh) return;
    const wxImage& scaled = record->scaled;
    _bitmap = scaled.IsOk() && scaled.GetWidth() > 0 && scaled.GetHeight() > 0 ? wxBitmap(scaled) : wxBitmap();
    record->fresh = false;
    ++_drawnSerial;
}

void sizedimage_t::draw(wxDC& dc, int x, int y, bool useMask)
{
    if (!*this) return;
    _update();
    if (_bitmap.IsOk()) dc.DrawBitmap(_bitmap, x, y, useMask);
}

void sizedimage_t::drawCentered(wxDC& dc, const wxPoint& offset, bool useMask)
{
    if (!*this) return;
    _update();
    if (!_bitmap.IsOk()) return;
    const wxSize surface = dc.GetSize();
    dc.DrawBitmap(_bitmap, (surface.x - _bitmap.GetWidth()) / 2 - offset.x,
                  (surface.y - _bitmap.GetHeight()) / 2 - offset.y, useMask);
}

void sizedimage_t::drawTiled(wxDC& dc, const wxPoint& offset, bool useMask)
{
    if (!*this) return;
    _update();
    if (!_bitmap.IsOk() || _bitmap.GetWidth() <= 0 || _bitmap.GetHeight() <= 0) return;
    wxBitmap tile = _bitmap;
    int w = tile.GetWidth(), h = tile.GetHeight();
    if (w < 16 || h < 16) {
        // Fewer, larger copies per paint.
        const int bw = w, bh = h;
        w = (16 + bw - 1) / bw * bw;
        h = (16 + bh - 1) / bh * bh;
        if (bw >= 16) w = bw;
        if (bh >= 16) h = bh;
        wxBitmap larger(w, h);
        wxMemoryDC into(larger);
        for (int y = 0; y < h; y += bh)
            for (int x = 0; x < w; x += bw)
                into.DrawBitmap(_bitmap, x, y, useMask);
        into.SelectObject(wxNullBitmap);
        tile = larger;
    }
    wxMemoryDC from;
    from.SelectObjectAsSource(tile);
    const wxSize surface = dc.GetSize();
    for (int y = -offset.y; y < surface.y - offset.y; y += h)
        for (int x = -offset.x; x < surface.x - offset.x; x += w)
            dc.Blit(x, y, w, h, &from, 0, 0, wxCOPY, false);
    from.SelectObject(wxNullBitmap);
}

void sizedimage_t::joinWorkers() { workers_t::instance().joinAll(); }

namespace {

// Every way out through the toolkit's clean-up (wxEntryCleanup, also after
// an exception left the main loop) waits for the resize workers there, so no
// worker outlives the toolkit even where the application did not call
// joinWorkers itself.
class workersmodule_t : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override { sizedimage_t::joinWorkers(); }

private:
    wxDECLARE_DYNAMIC_CLASS(workersmodule_t);
};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(workersmodule_t, wxModule);

std::uint64_t sizedimage_t::workersStarted() { return workers_t::instance().started(); }

}  // namespace gui
