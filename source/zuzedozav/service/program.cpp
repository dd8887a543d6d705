// The program's service client and sync thread, and the parts through which
// globals::init, finishInit, deinit and the download queue make, start, stop
// and end them. Both are defined here so that whatever links either one in
// installs the parts with it.
#include <boost/scoped_ptr.hpp>

#include "config.h"
#include "constants.h"
#include "globals.h"
#include "oauth.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/service/zuzedozav.h"

// Together, so that the thread goes before the client at exit.
boost::scoped_ptr<zuzedozav_t> svc;
boost::scoped_ptr<zuzedozav::thread::sync> svcsync;

namespace {

class parts_t final : public globals::serviceparts_t {
public:
    void makeClient() override {
        config_t* settings = cfg.get();
        svc.reset(new zuzedozav_t(constants::oauthInfo, zuzedozav_t::tokensource_t([settings] {
                                      return oauth::readToken(settings->authToken());
                                  })));
    }
    void makeSyncThread() override { svcsync.reset(new zuzedozav::thread::sync()); }
    bool hasSyncThread() const override { return svcsync != nullptr; }
    void startSyncThread() override {
        if (svcsync) svcsync->start();
    }
    void stopSyncThread() override {
        if (svcsync) svcsync->stop();
    }
    void triggerSync() override {
        if (svcsync) svcsync->trigger();
    }
    void end() override {
        svcsync.reset();
        svc.reset();
    }
};

parts_t parts;

// Before main: no thread of the program runs yet.
const bool installed = (globals::serviceParts(&parts), true);

}  // namespace
