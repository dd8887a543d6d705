// The drawing widgets' costs, each beside a peer or a floor in the same run:
//   - scaling a 4000x3000 picture to 1920x1080 with the toolkit's high
//     quality (box averaging, as both sides shrink) through sizedimage_t,
//     against Pillow's resize of the same pixels timed inside python3 (BOX,
//     the same method, and BICUBIC, Pillow's default), and against
//     vipsthumbnail on the same pixels in vips' own format (the whole command,
//     so process start-up is in it; vipsheader on the same file times that
//     start-up alone);
//   - drawTiled of a 16x16 tile over 2560x1440, against one copy of a
//     2560x1440 bitmap over the same surface (the floor of covering it);
//   - one title-bar paint: the bar made anew and drawn with its mask, and
//     the kept bar drawn as callers get it.
// Drawing goes to memory contexts, so the figures do not depend on the
// display's size. Needs a display (tools/brindle.sh bench runs xvfb-run).
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "gui/sizedimage.h"
#include "gui/titlebar.h"
#include "guisupport.h"
#include "spawn.h"
#include "velmora/folders.h"

namespace {

constexpr int sourceWidth = 4000, sourceHeight = 3000;
constexpr int targetWidth = 1920, targetHeight = 1080;

// A photo-like source: smooth gradients with noise, so that no resampler
// gets flat areas for free.
wxImage _source()
{
    wxImage picture(sourceWidth, sourceHeight, false);
    unsigned char* p = picture.GetData();
    std::mt19937 random(4000);
    for (int y = 0; y < sourceHeight; ++y)
        for (int x = 0; x < sourceWidth; ++x) {
            const unsigned noise = random();
            *p++ = static_cast<unsigned char>((x * 255 / sourceWidth + (noise & 31)) & 255);
            *p++ = static_cast<unsigned char>((y * 255 / sourceHeight + ((noise >> 8) & 31)) & 255);
            *p++ = static_cast<unsigned char>(((x + y) / 32 + ((noise >> 16) & 31)) & 255);
        }
    return picture;
}

const wxImage& _picture()
{
    static const wxImage picture = _source();
    return picture;
}

bool _run(std::vector<std::string> args, std::string* output = nullptr) { return bench::run(std::move(args), output) == 0; }

// The source as a binary PPM and in vips' own format, in a temporary folder
// removed at exit.
struct files_t {
    files_t() : folder(velmora::os::path::temp(true))
    {
        ppm = (folder / "source.ppm").string();
        vips = (folder / "source.v").string();
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << sourceWidth << ' ' << sourceHeight << "\n255\n";
        out.write(reinterpret_cast<const char*>(_picture().GetData()), std::streamsize(sourceWidth) * sourceHeight * 3);
        out.close();
        vipsReady = _run({"vips", "copy", ppm, vips});
    }
    ~files_t()
    {
        boost::system::error_code ec;
        boost::filesystem::remove_all(folder, ec);
    }
    boost::filesystem::path folder;
    std::string ppm, vips;
    bool vipsReady = false;
};

const files_t& _files()
{
    static files_t files;
    return files;
}

void BM_scale_sizedimage_high(benchmark::State& state)
{
    gui::sizedimage_t image;
    image.reset(_picture());
    for (auto _ : state) {
        image.resize(targetWidth, targetHeight);
        benchmark::ClobberMemory();
    }
    if (image.GetSize() != wxSize(targetWidth, targetHeight)) state.SkipWithError("wrong scaled size");
}

// Pillow, timed inside python3: the picture is loaded once, then each resize
// is timed on its own; the iteration's time is their mean.
void _pillow(benchmark::State& state, const char* filter)
{
    static const char* script = R"(
import sys, time
from PIL import Image
src = Image.open(sys.argv[1]); src.load()
method = getattr(Image, sys.argv[2])
src.resize((1920, 1080), method)
times = []
for _ in range(int(sys.argv[3])):
    t = time.perf_counter(); out = src.resize((1920, 1080), method); times.append(time.perf_counter() - t)
assert out.size == (1920, 1080)
print(sum(times) / len(times))
)";
    const std::string ppm = _files().ppm;
    for (auto _ : state) {
        std::string out;
        if (!_run({"/usr/bin/python3", "-c", script, ppm, filter, "5"}, &out)) {
            state.SkipWithError("python3 with Pillow failed");
            break;
        }
        state.SetIterationTime(std::stod(out));
    }
}

void BM_scale_pillow_box(benchmark::State& state) { _pillow(state, "BOX"); }
void BM_scale_pillow_bicubic(benchmark::State& state) { _pillow(state, "BICUBIC"); }

void BM_scale_vipsthumbnail(benchmark::State& state)
{
    const files_t& files = _files();
    if (!files.vipsReady) {
        state.SkipWithError("vips is not installed (libvips-tools)");
        return;
    }
    const std::string target = (files.folder / "scaled.v").string();
    for (auto _ : state)
        if (!_run({"vipsthumbnail", files.vips, "--size", "1920x1080!", "-o", target})) state.SkipWithError("vipsthumbnail failed");
}

void BM_vips_start(benchmark::State& state)
{
    const files_t& files = _files();
    if (!files.vipsReady) {
        state.SkipWithError("vips is not installed (libvips-tools)");
        return;
    }
    for (auto _ : state)
        if (!_run({"vipsheader", files.vips})) state.SkipWithError("vipsheader failed");
}

struct toolkit_t {
    toolkit_t() { testsupport::startGui(); }
};

// A memory context on a bitmap of w x h at the screen's depth.
struct surface_t : toolkit_t {
    surface_t(int w, int h) : bitmap(w, h), dc(bitmap) {}
    ~surface_t() { dc.SelectObject(wxNullBitmap); }
    wxBitmap bitmap;
    wxMemoryDC dc;
};

void BM_drawTiled_16x16_over_2560x1440(benchmark::State& state)
{
    surface_t surface(2560, 1440);
    wxImage tile(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) tile.SetRGB(x, y, x * 16, y * 16, 128);
    gui::sizedimage_t image;
    image.reset(tile);
    image.drawTiled(surface.dc, wxPoint(0, 0), false);  // the bitmap is made once, outside the timing
    for (auto _ : state) image.drawTiled(surface.dc, wxPoint(0, 0), false);
}

void BM_draw_one_2560x1440_bitmap(benchmark::State& state)
{
    surface_t surface(2560, 1440);
    wxImage whole(2560, 1440);
    whole.SetRGB(wxRect(0, 0, 2560, 1440), 40, 90, 160);
    const wxBitmap bitmap(whole);
    for (auto _ : state) surface.dc.DrawBitmap(bitmap, 0, 0, false);
}

// One paint of a bar of width x height (a notebook picker's row, the home
// window's big bar): the bar asked for, then drawn with its mask.
template <class make_t>
void _titlebar(benchmark::State& state, make_t make)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    surface_t surface(w, h);
    const wxColour colour(70, 130, 180);
    for (auto _ : state) {
        const wxBitmap bar = make(w, h, colour);
        surface.dc.DrawBitmap(bar, 0, 0, true);
    }
}

// Made anew for every paint.
void BM_titlebar_paint_drawn(benchmark::State& state)
{
    _titlebar(state, [](int w, int h, const wxColour& c) { return gui::detail::colourBar(w, h, c, 8, true); });
}

// As callers paint it: the kept bar of that size and colour.
void BM_titlebar_paint_kept(benchmark::State& state)
{
    _titlebar(state, [](int w, int h, const wxColour& c) { return gui::titleBarColor(w, h, c, 8); });
}

}  // namespace

BENCHMARK(BM_scale_sizedimage_high)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_scale_pillow_box)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_scale_pillow_bicubic)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_scale_vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_vips_start)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_drawTiled_16x16_over_2560x1440)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_draw_one_2560x1440_bitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_titlebar_paint_drawn)->Args({300, 24})->Args({1200, 32})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_titlebar_paint_kept)->Args({300, 24})->Args({1200, 32})->Unit(benchmark::kMicrosecond)->UseRealTime();
