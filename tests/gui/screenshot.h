// Screenshots of the windows under test: what a shown window has on the
// screen, read from the X server's root window, saved as PNG under the
// build folder's "screenshots" directory, one file per state a test checks.
// GUI thread only.
#pragma once

#include <functional>
#include <string>

#include <wx/image.h>
#include <wx/window.h>

namespace guitest {

// Saves the window's screen area (border included, cut to the screen) as
// BRINDLE_SCREENSHOT_DIR/<name>.png once the picture has settled; the image,
// for checks on its pixels.
wxImage screenshot(wxWindow* window, const std::string& name);

// Shoots until `shows` holds of the picture or two seconds pass, and saves
// the last picture; true when it held.
bool screenshotWhen(wxWindow* window, const std::string& name, const std::function<bool(const wxImage&)>& shows);

// Saves a picture taken some other way as BRINDLE_SCREENSHOT_DIR/<name>.png.
void saveImage(const wxImage& image, const std::string& name);

}  // namespace guitest
