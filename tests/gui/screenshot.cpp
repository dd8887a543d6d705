#include "screenshot.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "guisupport.h"

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace guitest {

namespace {

wxImage _capture(wxWindow* window)
{
    testsupport::pump();
    // Read from the X server itself over a connection of our own, never
    // through the toolkit's drawing, so the picture is what the screen shows.
    static Display* display = XOpenDisplay(nullptr);
    wxRect area = window->GetScreenRect();
    if (display)
        area.Intersect(wxRect(0, 0, DisplayWidth(display, DefaultScreen(display)),
                              DisplayHeight(display, DefaultScreen(display))));
    if (area.IsEmpty())
        area = wxRect(0, 0, 1, 1);
    wxImage image(area.width, area.height);
    XImage* shot = display ? XGetImage(display, DefaultRootWindow(display), area.x, area.y, unsigned(area.width),
                                       unsigned(area.height), AllPlanes, ZPixmap)
                           : nullptr;
    EXPECT_TRUE(shot) << "no picture of the screen";
    if (shot) {
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                image.SetRGB(x, y, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
            }
        XDestroyImage(shot);
    }
    return image;
}

void _save(const wxImage& image, const std::string& name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const std::filesystem::path folder(BRINDLE_SCREENSHOT_DIR);
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(image.SaveFile((folder / (name + ".png")).string(), wxBITMAP_TYPE_PNG)) << name;
}

bool _same(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + std::size_t(a.GetWidth()) * std::size_t(a.GetHeight()) * 3, b.GetData());
}

}  // namespace

wxImage screenshot(wxWindow* window, const std::string& name)
{
    // The server draws when the toolkit gets to it: two pictures alike a
    // moment apart are what the window shows (a blinking caret may keep
    // them apart; then the last one is kept after two seconds).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    wxImage last = _capture(window);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        wxImage next = _capture(window);
        const bool settled = _same(last, next);
        last = next;
        if (settled || std::chrono::steady_clock::now() >= until)
            break;
    }
    _save(last, name);
    return last;
}

bool screenshotWhen(wxWindow* window, const std::string& name, const std::function<bool(const wxImage&)>& shows)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        const wxImage image = _capture(window);
        const bool held = shows(image);
        if (held || std::chrono::steady_clock::now() >= until) {
            _save(image, name);
            return held;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void saveImage(const wxImage& image, const std::string& name)
{
    _save(image, name);
}

}  // namespace guitest
