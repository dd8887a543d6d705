// Files handed to the desktop: the MIME type named by a file's extension,
// and opening a file in the program the desktop associates with it.
// Thread-safety: every function may be called from any thread; the launcher
// source is guarded by its own mutex (the program opens files from the GUI
// thread only).
#pragma once

#include <functional>
#include <string>

#include <boost/filesystem/path.hpp>

#include "velmora/u8string.h"

class wxDialog;

// The MIME type of the file's last extension (compared without regard to
// ASCII case), or `fallback` when the extension is not known or missing.
std::string mimetype(const boost::filesystem::path& path, const std::string& fallback);

// "application/octet-stream".
std::string default_mimetype();

// The desktop's opener, "xdg-open", looked up on the executable search path.
velmora::u8string defaultLauncher();

// Names the launcher that openInDefaultProgram(path) runs. The settings wire
// it to their launcher at start-up (the Linux launcher key when set, else
// defaultLauncher()). An empty source, the initial state, gives
// defaultLauncher(); so does a source that returns the empty text.
using launcher_source_t = std::function<velmora::u8string()>;
void setLauncherSource(launcher_source_t source);

// Starts the launcher with the file's absolute path as its one argument
// (a relative name is taken from the current folder, so it can never read as
// an option) and returns without waiting for it; the child is reaped in the
// background. True when the launcher started; false for an empty path, a
// launcher that cannot be found or run, or when no process could be made.
bool openInDefaultProgram(const velmora::u8string& path);
bool openInDefaultProgram(const velmora::u8string& path, const velmora::u8string& launcher);

// Called by the item frames on their dialog; nothing to do on this platform.
void makeIndependentDialog(wxDialog* dialog);
