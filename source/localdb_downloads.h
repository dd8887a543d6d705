// The seam between the local database's background-download queue and the
// code that fetches files (the service client's download tasks). Until a
// downloader is installed, queued records wait as if the program were
// offline. Only https URLs under the service's web base (set here) or its
// file-storage base (zuzedozav::services::fileStorageBase) are queued.
// Thread-safety: installing and reading are serialised by one lock; an
// installed downloader must outlive the database's use of it.
#pragma once

#include <functional>
#include <string>

#include <boost/filesystem/path.hpp>

#include "velmora/dataobject.h"
#include "velmora/json.h"

namespace localdb {

class downloader_t {
public:
    virtual ~downloader_t() = default;
    virtual bool online() = 0;
    // Fetches url into file; sets the record's "success" (and "log") and
    // calls done when it has ended, on any thread.
    virtual void start(const std::string& url, const boost::filesystem::path& file,
                       velmora::thread::dataobject_t<velmora::json_t> record, std::function<void()> done) = 0;
    // Wakes the sync thread.
    virtual void triggerSync() = 0;
};

void setDownloader(downloader_t* downloader);
downloader_t* downloader();

// The service's web address, ending in a slash; empty admits none.
void setWebBase(std::string base);
std::string webBase();

// The URL without its query and fragment, for log lines.
std::string loggableUrl(const std::string& url);
// https and under one of the two bases.
bool queueableUrl(const std::string& url);

}  // namespace localdb
