// Item windows against the stand-in service: a real storage.sqlite in a
// profile whose client talks to the stand-in (72 generated items and the
// system data), synced once in SetUp; sync rounds, the stand-in's copy of an
// item, and the commands it received. GUI thread only. A suite may serve
// another account (standinArguments).
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config.h"
#include "constants.h"
#include "itemframes_fixture.h"
#include "standin.h"
#include "taskmanager.h"
#include "testca.h"
#include "velmora/comms/connector.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/status.h"

namespace itemframes {

class standin_frames_test : public frames_test {
protected:
protected:
    void SetUp() override {
        frames_test::SetUp();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        paths::themecache = (profile->dir.path() / "theme-cache").string();
        std::filesystem::create_directories(profile->dir.path() / "theme-cache");
        cfg.reset(new config_t(profile->dir.path() / "profile" / "profile.cfg"));
        cfg->readDb();

        service = std::make_unique<testsupport::standin_t>(standinArguments());
        ::setenv("BRINDLE_SERVICE", service->origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        velmora::comms::set_online(true);
        velmora::json_t const t = parse(service->control("POST", "access-token"));
        svc.reset(new zuzedozav_t(::constants::oauthInfo,
                                  oauth::token_t(t["key"].asString().string(), t["secret"].asString().string())));
        svc->callTimeout(std::chrono::seconds(5));
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        ASSERT_TRUE(svc->_requestUserInfo(&status, error)) << error;
        ASSERT_TRUE(round());
    }
    void TearDown() override {
        // The client is the change queue's sink: gone before the profile's
        // own sink is put back.
        svc.reset();
        testsupport::pumpUntil([] { return taskmanager.stopped(); }, std::chrono::seconds(20));
        globals::deinitService();
        velmora::comms::set_online(false);
        service.reset();
        cfg.reset();
        paths::themecache.clear();
        frames_test::TearDown();
    }

    // The stand-in's account: 72 generated items unless a suite wants another.
    virtual std::vector<std::string> standinArguments() const { return {"--items", "72", "--system-data"}; }

    bool round() {
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        bool const ok = svc->round(&status, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // The stand-in's copy of its first live item of `kind`, as JSON text.
    std::string standinItem(std::string const& kind, std::string const& wire = {}) {
        auto r = testsupport::run_python(
            "import json, sys\n"
            "kind, wire = sys.argv[1], sys.argv[2]\n"
            "for i in json.loads(sys.stdin.read())['items']:\n"
            "    if i['type'] == '/Type(%s)/' % kind and not i['deleted'] and (not wire or i['uuid'] == wire):\n"
            "        print(json.dumps(i), end='')\n"
            "        break\n",
            {kind, wire}, service->control("GET", "account"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    // The commands the stand-in received in POSTs, one line each as JSON.
    std::string received() {
        auto r = testsupport::run_python(
            "import json, sys\n"
            "for record in json.loads(sys.stdin.read())['commands']:\n"
            "    for c in record:\n"
            "        print(json.dumps(c))\n",
            {}, service->control("GET", "account"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    // The commands received after the first `skip`.
    std::vector<std::string> sentSince(std::size_t skip) {
        std::string const all = received();
        std::vector<std::string> sent;
        for (std::size_t at = 0, n = 0; at < all.size(); ++n) {
            std::size_t const end = all.find('\n', at);
            if (n >= skip) sent.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        return sent;
    }

    std::unique_ptr<testsupport::standin_t> service;
};

}  // namespace itemframes
