// Themes and accents against the stand-in: the sets stored and looked up,
// missing pictures downloaded through the real queue and pool into the
// theme cache under their names, damaged pictures fetched again once, and
// patterns that are not plain paths refused without a request.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/image.h>

#include "config.h"
#include "constants.h"
#include "../../core/eventually.h"
#include "globals.h"
#include "localdb.h"
#include "pictures/themepictures.h"
#include "standin.h"
#include "taskmanager.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/comms/connector.h"
#include "velmora/json.h"
#include "zuzedozav/service/zuzedozav.h"

namespace coretest {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

velmora::json_t parse(const std::string& text) {
    std::istringstream in(text);
    velmora::json_t v(velmora::json::Null);
    in >> v;
    return v;
}

class NetThemes : public ::testing::Test {
protected:
    NetThemes() {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        ::setenv("BRINDLE_SERVICE", service.origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        velmora::comms::set_online(true);
        paths::userdata = (dir.path() / "profile").string();
        paths::themecache = (dir.path() / "theme-cache").string();
        fs::create_directories(dir.path() / "profile");
        fs::create_directories(dir.path() / "theme-cache");
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(dir.path() / "profile" / "profile.cfg"));
        cfg->readDb();
        const velmora::json_t t = parse(service.control("POST", "access-token"));
        svc.reset(new zuzedozav_t(constants::oauthInfo,
                                  oauth::token_t(t["key"].asString().string(), t["secret"].asString().string())));
        svc->callTimeout(5s);
    }
    ~NetThemes() override {
        svc.reset();
        // The exchanges' last handlers run out before the pool stops.
        eventually([&] { return taskmanager.stopped(); });
        globals::deinitService();  // the downloads end before the database goes
        cfg.reset();
        db.reset();
        velmora::comms::set_online(false);
        paths::userdata.clear();
        paths::themecache.clear();
    }

    // Every queued download has ended.
    bool settled() {
        return eventually([&] { return db->backgroundDownloads().empty(); }, 20s);
    }
    int requests(const std::string& path) {
        int n = 0;
        const velmora::json_t all = parse(service.control("GET", "requests"));
        for (const velmora::json_t& r : all["requests"])
            if (r["path"].asString().string() == path) ++n;
        return n;
    }
    fs::path cached(const std::string& name) const { return dir.path() / "theme-cache" / name; }

    testsupport::standin_t service;
    testsupport::temp_dir_t dir;
};

TEST_F(NetThemes, SetsAreStoredAndMissingPicturesCachedUnderTheirNames) {
    // A fresh profile: nothing known, nothing looked at.
    EXPECT_FALSE(svc->themeCacheComplete(true));
    EXPECT_TRUE(svc->getTheme("paper").isNull());
    EXPECT_FALSE(pictures::themeBackground(*svc, velmora::u8string("/backgrounds/paper.png")).IsOk());
    EXPECT_TRUE(db->backgroundDownloads().empty());

    ASSERT_TRUE(svc->updateThemeCaches());
    EXPECT_EQ(svc->allThemes().size(), 4u);
    EXPECT_EQ(svc->getTheme("paper")["name"].asString(), velmora::u8string("Paper"));
    EXPECT_EQ(svc->getAccent("blue")["backgroundColor"].asString(), velmora::u8string("#1f4e9c"));
    EXPECT_TRUE(svc->getTheme("").isNull());
    EXPECT_TRUE(svc->getAccent("green").isNull());
    // The pictures were still missing: no last update yet.
    EXPECT_EQ(db->lastThemeUpdate(), 0);

    ASSERT_TRUE(settled());
    for (const char* name : {"-backgrounds-paper.png", "-backgrounds-wood.jpg", "-backgrounds-dots.gif"})
        EXPECT_TRUE(fs::exists(cached(name))) << name;
    EXPECT_EQ(requests("/backgrounds/paper.png"), 1);  // the pattern as the path, unchanged
    for (const char* pattern : {"/backgrounds/paper.png", "/backgrounds/wood.jpg", "/backgrounds/dots.gif"}) {
        const wxImage image = pictures::themeBackground(*svc, velmora::u8string(pattern));
        ASSERT_TRUE(image.IsOk()) << pattern;
        EXPECT_EQ(image.GetWidth(), 48);
        EXPECT_EQ(image.GetHeight(), 32);
    }
    EXPECT_TRUE(svc->themeCacheComplete(false));
    ASSERT_TRUE(svc->updateThemeCaches());
    EXPECT_GT(db->lastThemeUpdate(), 0);
    // A new client reads the stored sets.
    svc.reset(new zuzedozav_t(constants::oauthInfo));
    EXPECT_EQ(svc->allAccents().size(), 2u);
}

TEST_F(NetThemes, ADamagedPictureIsFetchedAgainOnceARun) {
    service.control("POST", "damage", "{\"path\": \"/backgrounds/wood.jpg\", \"count\": 1}");
    service.control("POST", "damage", "{\"path\": \"/backgrounds/dots.gif\", \"count\": 2}");
    ASSERT_TRUE(svc->updateThemeCaches());
    ASSERT_TRUE(settled());
    // The GUI's lookup neither deletes nor fetches.
    EXPECT_FALSE(pictures::themeBackground(*svc, velmora::u8string("/backgrounds/wood.jpg")).IsOk());
    EXPECT_TRUE(fs::exists(cached("-backgrounds-wood.jpg")));

    EXPECT_FALSE(svc->themeCacheComplete(true));  // both deleted and queued again
    ASSERT_TRUE(settled());
    EXPECT_TRUE(pictures::themeBackground(*svc, velmora::u8string("/backgrounds/wood.jpg")).IsOk());
    EXPECT_EQ(requests("/backgrounds/wood.jpg"), 2);

    // The second bad copy stays: no further request.
    EXPECT_FALSE(svc->themeCacheComplete(true));
    EXPECT_FALSE(svc->themeCacheComplete(true));
    ASSERT_TRUE(settled());
    EXPECT_EQ(requests("/backgrounds/dots.gif"), 2);
    EXPECT_TRUE(fs::exists(cached("-backgrounds-dots.gif")));
}

TEST_F(NetThemes, PatternsThatAreNotPlainPathsAreRefused) {
    service.control("POST", "themes",
                    "{\"themes\": [{\"key\": \"a\", \"backgroundPattern\": \"backgrounds/a.png\"},"
                    " {\"key\": \"b\", \"backgroundPattern\": \"/backgrounds/../b.png\"},"
                    " {\"key\": \"c\", \"backgroundPattern\": \"/backgrounds/c d.png\"},"
                    " {\"key\": \"d\", \"backgroundPattern\": \"/backgrounds/d.png?x=1\"},"
                    " {\"key\": \"e\", \"backgroundPattern\": \"/backgrounds/e.png\"}],"
                    " \"accents\": [{\"key\": \"blue\"}]}");
    ASSERT_TRUE(svc->updateThemeCaches());
    ASSERT_TRUE(settled());
    // Only the plain one was fetched; the others do not hold the cache back.
    EXPECT_TRUE(svc->themeCacheComplete(false));
    int pictures = 0;
    const velmora::json_t all = parse(service.control("GET", "requests"));
    for (const velmora::json_t& r : all["requests"])
        if (r["path"].asString().string().rfind("/api/", 0) != 0) {
            EXPECT_EQ(r["path"].asString().string(), "/backgrounds/e.png");
            ++pictures;
        }
    EXPECT_EQ(pictures, 1);
    EXPECT_FALSE(pictures::themeBackground(*svc, velmora::u8string("/backgrounds/../b.png")).IsOk());
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path() / "theme-cache")) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"-backgrounds-e.png"});
}

}  // namespace
}  // namespace coretest
