// Opening one of the maker's pages (constants.h) in the default browser,
// through the prompt seam (gui/prompt.h). Only https addresses under the
// maker's web site are opened; anything else is refused and logged. A
// refusal or a browser that fails to start shows "Attempted to launch
// browser, but couldn't!" captioned "Error".
// GUI thread only.
#pragma once

#include <string>

namespace dialogs {

// True when the browser was started.
bool openMakerPage(const std::string& url);
// Whether `url` is an https address on the maker's web site.
bool isMakerPage(const std::string& url);

}  // namespace dialogs
