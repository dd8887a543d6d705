#include "globals.h"

#include <cstdlib>
#include <set>
#include <stdexcept>

#include "config.h"
#include "constants.h"
#include "downloads.h"
#include "localdb.h"
#include "localdb_downloads.h"
#include "signals.h"
#include "taskmanager.h"
#include "velmora/comms/trust.h"
#include "velmora/comms/url.h"
#include "velmora/log.h"
#include "zuzedozav/services.h"
#include "zuzedozav/sync.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"
#include "zuzedozav/zuzedozav.h"

// Defined together so that they are made in this order at program load and
// destroyed in reverse order at exit.
boost::scoped_ptr<localdb::database_t> db;
boost::scoped_ptr<config_t> cfg;
boost::scoped_ptr<zuzedozav_t> svc;
boost::scoped_ptr<zuzedozav::thread::sync> svcsync;
boost::shared_ptr<zuzedozav::type> typeinfo;
comms::taskmanager_t taskmanager;

namespace paths {
boost::filesystem::path baseuserdata;
boost::filesystem::path userdata;
boost::filesystem::path userdatacache;
boost::filesystem::path themecache;
boost::filesystem::path resources;
}  // namespace paths

boost::shared_ptr<zip::resource_t> iconres;
velmora::log_t mainlog;

globalsignal_t onlineChanged;
globalsignal_t dataChanged;
globalsignal_t userInfoUpdated;
globalsignal_t syncStatusChanged;
globalsignal_t authorizationChanged;
globalsignal_t alertsChanged;
globalsignal_t alertsNew;
boost::signals2::signal<void(const zuzedozav::uuid_t&)> itemChanged;
boost::signals2::signal<wxWindow*(const zuzedozav::uuid_t&), findeditwindow_combiner_t> findEditWindow;
globalsignal_t tick1;
globalsignal_t tick2;
globalsignal_t tick4;
globalsignal_t tick5;
globalsignal_t tick10;
globalsignal_t tickMinute1;

namespace {
bool shouldUseAlpha = false;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void _initService() {
    const std::string origin = environment("BRINDLE_SERVICE");
    const std::string ca = environment("BRINDLE_SERVICE_CA");
    try {
        constants::useServiceOrigin(origin);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(std::string("BRINDLE_SERVICE: ") + e.what());
    }
    if (!ca.empty()) {
        std::set<std::string> hosts;
        for (const std::string* address : {&constants::baseurl, &constants::baseimageurl,
                                           &constants::baseuserfiles, &constants::baseUpdateCheckUrl})
            hosts.insert(velmora::comms::url_t(*address, "").host(false));
        try {
            for (const std::string& host : hosts) velmora::comms::ssl::trustForHost(host, ca);
        } catch (const std::exception& e) {
            velmora::comms::ssl::clearHostTrust();
            constants::useServiceOrigin("");
            throw std::runtime_error(std::string("BRINDLE_SERVICE_CA: ") + e.what());
        }
    }
    zuzedozav::services::setFileStorageBase(constants::baseuserfiles);
}

void _deinitService() {
    zuzedozav::services::setFileStorageBase("");
    velmora::comms::ssl::clearHostTrust();
    constants::useServiceOrigin("");
}

}  // namespace

void globals::init() {
    _initService();
    localdb::setWebBase(constants::baseimageurl + "/");
    http::installDownloader(true);
    svcsync.reset(new zuzedozav::thread::sync());
    // Rounds need the client; without one the thread would only report it.
    if (svc) svcsync->start();
}

void globals::deinit() {
    // The thread's round uses the client and the database: it goes first.
    svcsync.reset();
    // Downloads end (or are cancelled) while the database is still there.
    http::installDownloader(false);
    taskmanager.stop(10);
    localdb::setWebBase("");
    _deinitService();
}

bool useAlpha() {
    return shouldUseAlpha;
}
void useAlpha(bool on) {
    shouldUseAlpha = on;
}
