// The type icons fetched from the service: stored as downloaded under
// "icon-" + the decimal type code, and moved into the table from the
// download cache, where a finished background download leaves the file, by
// the first read after it.
#include <fstream>
#include <iterator>

#include <boost/filesystem/operations.hpp>

#include "globals.h"
#include "localdb.h"

namespace localdb {

void database_t::icon(zuzedozav::type::type_t code, void const* data, unsigned long size) {
    binarySettingsTable(zuzedozav::type_t(code).idname(), data, size);
}

boost::optional<std::string> database_t::icon(zuzedozav::type::type_t code) {
    const std::string key = zuzedozav::type_t(code).idname();
    if (auto stored = binarySettingsTable(key)) return stored;
    if (paths::userdatacache.empty()) return boost::none;
    const boost::filesystem::path file = paths::userdatacache / key;
    if (!boost::filesystem::exists(file)) return boost::none;
    std::string bytes;
    {
        std::ifstream in(file.string(), std::ios::binary);
        if (!in) return boost::none;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return boost::none;
    }
    // An empty file stores nothing (and is removed all the same).
    if (!bytes.empty()) icon(code, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Still there: the next read finds the stored bytes.
    if (!removeBackgroundDownloadFromCache(file)) return boost::none;
    return binarySettingsTable(key);
}

}  // namespace localdb
