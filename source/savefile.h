// Replacing a small file so that a crash at any moment leaves either the old
// or the new content, never an empty or partial file: the bytes go to a new
// file beside it (same folder, so the rename stays on one file system), are
// synced, and the new file is renamed over the old one; then the folder is
// synced so the rename itself is durable. The temporaries of writers killed
// before their rename (".<name>.<pid>.tmp" of a process that is gone) are
// removed by the next replace of the same file.
// Thread-safety: callers that write the same file serialise themselves.
#pragma once

#include <string>

#include <boost/filesystem/path.hpp>
#include <sys/types.h>

namespace savefile {

// True when `file` now holds `bytes`; the new file gets `mode` (the umask
// does not apply). On failure the old file is left as it was and the
// temporary file is removed.
bool replace(const boost::filesystem::path& file, const std::string& bytes, mode_t mode);

}  // namespace savefile
