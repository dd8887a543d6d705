#include "zuzedozav/services.h"

#include <iostream>
#include <mutex>
#include <utility>

#include "velmora/log.h"

namespace zuzedozav {
namespace services {

namespace {

struct registry_t {
    std::mutex lock;
    itemdatabase_t* database = nullptr;
    localname_t localname;
    std::string fileStorageBase;
    signal_t dataChanged;
    velmora::log_t* log = nullptr;
};

// Never destroyed: blocks may be released by other statics' destructors.
registry_t& _registry() {
    static registry_t* r = new registry_t;
    return *r;
}

}  // namespace

void setDatabase(itemdatabase_t* database) {
    registry_t& r = _registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.database = database;
}

itemdatabase_t* database() {
    registry_t& r = _registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.database;
}

void setLocalname(localname_t fn) {
    registry_t& r = _registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.localname = std::move(fn);
}

boost::filesystem::path localname(std::string const& url) {
    if (url.empty()) return {};
    localname_t fn;
    {
        registry_t& r = _registry();
        std::lock_guard<std::mutex> guard(r.lock);
        fn = r.localname;
    }
    return fn ? fn(url) : boost::filesystem::path();
}

void setFileStorageBase(std::string base) {
    registry_t& r = _registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.fileStorageBase = std::move(base);
}

std::string fileStorageBase() {
    registry_t& r = _registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.fileStorageBase;
}

void setDataChanged(signal_t fire) {
    registry_t& r = _registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.dataChanged = std::move(fire);
}

void dataChanged() {
    signal_t fire;
    {
        registry_t& r = _registry();
        std::lock_guard<std::mutex> guard(r.lock);
        fire = r.dataChanged;
    }
    // Outside the lock: slots may reach the registry themselves.
    if (fire) fire();
}

void setLog(velmora::log_t* log) {
    registry_t& r = _registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.log = log;
}

void logLine(std::string const& message, bool warning) noexcept {
    try {
        velmora::log_t* log;
        {
            registry_t& r = _registry();
            std::lock_guard<std::mutex> guard(r.lock);
            log = r.log;
        }
        if (log) {
            if (warning) log->warning << message << std::endl;
            else log->error << message << std::endl;
        } else {
            std::cerr << (warning ? "wrn:" : "err:") << message << std::endl;
        }
    } catch (...) {
        // Called from destructors: a failing log must not end the program.
    }
}

}  // namespace services
}  // namespace zuzedozav
