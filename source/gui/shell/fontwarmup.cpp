#include "gui/shell/fontwarmup.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <fontconfig/fontconfig.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

namespace gui::detail {

namespace {

class warm_t {
public:
    ~warm_t() { _finish(false); }

    void start() {
        if (mWorker.joinable()) return;
        {
            // A worker after an earlier one's take starts afresh.
            std::lock_guard<std::mutex> lock(mMutex);
            mState = state_t::waiting;
        }
        try {
            mWorker = std::thread([this] { _work(); });
        } catch (const std::system_error&) {
            // No thread: the first measurement loads the font itself.
        }
    }

    void give(PangoFontDescription* font, cairo_font_options_t* options, double dpi) {
        start();
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mWorker.joinable() || mState != state_t::waiting) {
            pango_font_description_free(font);
            cairo_font_options_destroy(options);
            return;
        }
        mFont = font;
        mOptions = options;
        mDpi = dpi;
        mState = state_t::given;
        mChanged.notify_one();
    }

    // The loaded font map (the caller's reference), or null.
    PangoFontMap* take() { return _finish(true); }

private:
    enum class state_t { waiting, given, cancelled };

    void _work() {
        FcInit();
        PangoFontDescription* font = nullptr;
        cairo_font_options_t* options = nullptr;
        double dpi = 0;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mChanged.wait(lock, [this] { return mState != state_t::waiting; });
            if (mState == state_t::cancelled) return;
            font = mFont;
            options = mOptions;
            dpi = mDpi;
        }
        // What a widget's text layout asks of the font map first: the
        // font's metrics (a window's character size) and a shaped line.
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* context = pango_font_map_create_context(map);
        pango_cairo_context_set_font_options(context, options);
        pango_cairo_context_set_resolution(context, dpi);
        pango_context_set_font_description(context, font);
        pango_font_metrics_unref(pango_context_get_metrics(context, font, nullptr));
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_text(layout, "Hg File View 0123456789", -1);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        g_object_unref(layout);
        g_object_unref(context);
        cairo_font_options_destroy(options);
        pango_font_description_free(font);
        mMap = map;  // read after the join
    }

    PangoFontMap* _finish(bool keep) {
        if (!mWorker.joinable()) return nullptr;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mState == state_t::waiting) {
                mState = state_t::cancelled;
                mChanged.notify_one();
            }
        }
        mWorker.join();
        PangoFontMap* map = mMap;
        mMap = nullptr;
        if (map && !keep) {
            g_object_unref(map);
            map = nullptr;
        }
        return map;
    }

    std::thread mWorker;
    std::mutex mMutex;
    std::condition_variable mChanged;
    state_t mState = state_t::waiting;  // guarded by mMutex, as the three below
    PangoFontDescription* mFont = nullptr;
    cairo_font_options_t* mOptions = nullptr;
    double mDpi = 0;
    PangoFontMap* mMap = nullptr;  // the worker's until the join
};

warm_t& _warm() {
    static warm_t w;
    return w;
}

}  // namespace

void startFontWarmup() { _warm().start(); }

void warmFonts() {
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen) return;
    // Read here: the toolkit's settings belong to this thread. Its first
    // window would make them anyway.
    gchar* name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
    PangoFontDescription* font = pango_font_description_from_string(name ? name : "Sans 10");
    g_free(name);
    const cairo_font_options_t* screenOptions = gdk_screen_get_font_options(screen);
    _warm().give(font, screenOptions ? cairo_font_options_copy(screenOptions) : cairo_font_options_create(),
                 gdk_screen_get_resolution(screen));
}

void takeWarmFonts() {
    if (PangoFontMap* map = _warm().take()) {
        pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map));  // takes its own reference
        g_object_unref(map);
    }
}

}  // namespace gui::detail
