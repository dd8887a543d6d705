/*
 * Holds the pointers and functions through which item blocks reach the rest of the program, in one
 * process-wide registry. A setter swaps the content of one seam; a user opens a use_t on that
 * seam, tests it, and works through it until the use goes out of scope. The storage base alone
 * goes by a mutex and is copied out.
 */
#include "zuzedozav/services.h"

#include <iostream>
#include <mutex>
#include <utility>

#include "velmora/log.h"

namespace zuzedozav {
namespace services {

namespace {

struct registry_t {
    detail::seam_t<itemdatabase_t*> database;
    detail::seam_t<localname_t> localname;
    detail::seam_t<signal_t> dataChanged;
    detail::seam_t<velmora::log_t*> log;

    // Guards fileStorageBase: a plain value, copied out.
    std::mutex lock;
    std::string fileStorageBase;
};

// Never destroyed: blocks may be released by other statics' destructors.
registry_t& _registry() {
    static registry_t* r = new registry_t;
    return *r;
}

}  // namespace

void setDatabase(itemdatabase_t* database) {
    _registry().database.replace(database);
}

// The use opens here and ends when the handle is destroyed, so setDatabase() waits for a handle
// still alive in another thread.
database_ref_t::database_ref_t() : mUse(_registry().database) {}

database_ref_t database() {
    return database_ref_t();
}

void setLocalname(localname_t fn) {
    _registry().localname.replace(std::move(fn));
}

boost::filesystem::path localname(std::string const& url) {
    if (url.empty()) return {};
    // fn stays in scope over the call, so the function can't be replaced under it.
    detail::seam_t<localname_t>::use_t fn(_registry().localname);
    return fn ? fn.get()(url) : boost::filesystem::path();
}

void setFileStorageBase(std::string base) {
    registry_t& r = _registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.fileStorageBase = std::move(base);
}

std::string fileStorageBase() {
    registry_t& r = _registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The returned copy is made before the guard unlocks.
    return r.fileStorageBase;
}

void setDataChanged(signal_t fire) {
    _registry().dataChanged.replace(std::move(fire));
}

void dataChanged() {
    detail::seam_t<signal_t>::use_t fire(_registry().dataChanged);
    if (fire) fire.get()();
}

void setLog(velmora::log_t* log) {
    _registry().log.replace(log);
}

void logLine(std::string const& message, bool warning) noexcept {
    try {
        // Opened inside the try, so a throw while the registry is being created is caught as well.
        detail::seam_t<velmora::log_t*>::use_t log(_registry().log);
        if (log) {
            if (warning) log.get()->warning << message << std::endl;
            else log.get()->error << message << std::endl;
        } else {
            std::cerr << (warning ? "wrn:" : "err:") << message << std::endl;
        }
    } catch (...) {
        // Called from destructors: a failing log must not end the program.
    }
}

}  // namespace services
}  // namespace zuzedozav
