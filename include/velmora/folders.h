// Where things live: the process-wide program name, environment variables
// and the standard folders (home, desktop, per-user program data, the
// application's resources, temporary folders), as boost::filesystem paths
// made from UTF-8 text.
// Thread-safety: set the program name once at start-up, before any thread
// asks for a folder; every other function may run on any thread. Nothing is
// cached: each call asks the environment and the file system again.
#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/optional.hpp>

#include "velmora/u8string.h"

namespace velmora {
namespace os {

void setProgramName(const u8string::autoconverter_t& name);
// Empty if never set.
u8string getProgramName();

// The variable's value read as UTF-8 (ill-formed text throws the default
// policy's conversion error); nothing when it is not set.
boost::optional<u8string> env(const u8string::autoconverter_t& name);

namespace path {

// $HOME, made (one level) when missing.
boost::filesystem::path home();
// home/"Desktop", else home/"desktop", else home.
boost::filesystem::path desktop();
// home/("." + program name); neither tested nor made. An empty name means the
// stored program name.
boost::filesystem::path programdata(const u8string::autoconverter_t& name = "");
// "Resources" beside the folder of the running program's folder when it
// exists, else "/usr/share/" + program name; empty when the program's own
// path cannot be had. An empty name means the stored program name.
boost::filesystem::path resourcedata(const u8string::autoconverter_t& name = "");
// $TMPDIR when it names a folder, else /tmp; with `random`, a new folder
// (mode 0700, 8 random letters and digits) inside it.
boost::filesystem::path temp(bool random = false);
// temp()/sub, made with every missing level; with `random`, a new folder
// inside it.
boost::filesystem::path temp(const boost::filesystem::path& sub, bool random = false);
// Keeps temp("cache") from meaning temp(true).
boost::filesystem::path temp(const char* sub, bool random = false);

namespace detail {
// resourcedata's rule for a given program path.
boost::filesystem::path _resources_for(const boost::filesystem::path& executable, const u8string& name);
}  // namespace detail

}  // namespace path
}  // namespace os
}  // namespace velmora
