// Pictures for the drawing tests: solid and patterned bitmaps, and what a
// drawing leaves on a memory bitmap, read back as an image. GUI thread only.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/window.h>

#include "testsupport.h"

namespace guitest {

inline wxBitmap solid(int w, int h, const wxColour& c)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), c.Red(), c.Green(), c.Blue());
    return wxBitmap(image);
}

// A surface of w x h filled with `ground`, drawn on by `paint`, read back.
inline wxImage render(int w, int h, const wxColour& ground, const std::function<void(wxMemoryDC&)>& paint)
{
    wxBitmap surface(w, h);
    {
        wxMemoryDC dc(surface);
        dc.SetBackground(wxBrush(ground));
        dc.Clear();
        paint(dc);
        dc.SelectObject(wxNullBitmap);
    }
    return surface.ConvertToImage();
}

// What `window` shows in `rect` (client coordinates), read back from the
// display; the toolkit has drawn everything pending first.
inline wxImage grab(wxWindow* window, const wxRect& rect)
{
    window->Update();
    wxBitmap shot(rect.width, rect.height);
    {
        wxMemoryDC memory(shot);
        wxClientDC screen(window);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
        memory.SelectObject(wxNullBitmap);
    }
    return shot.ConvertToImage();
}

inline wxColour at(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Runs the peer script; fails the test on any error; its output, as numbers.
inline std::vector<long> python_numbers(const std::string& script, const std::vector<std::string>& args = {})
{
    const auto result = testsupport::run_python(script, args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    std::vector<long> numbers;
    std::istringstream in(result.out);
    for (long n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

}  // namespace guitest
