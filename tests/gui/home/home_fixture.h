// The home window's tests: the real main frame on the test display over a
// storage.sqlite synced from the stand-in's demo account with its notebook
// list (one round over loopback TLS), the theme sets fetched and their
// pictures in a theme cache of the test's own. Two notebooks get a theme
// and an accent stored locally (no change record).
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/optional/optional_io.hpp>

#include "constants.h"
#include "gui/home/homewindow.h"
#include "keys.h"
#include "shell_fixture.h"
#include "standin.h"
#include "taskmanager.h"
#include "testca.h"
#include "utility/zipresource.h"
#include "velmora/comms/connector.h"
#include "zuzedozav/block.h"
#include "zuzedozav/status.h"
#include "zuzedozav/type.h"

namespace zuzedozav {
// For the checks' messages.
inline std::ostream& operator<<(std::ostream& out, const uuid_t& id) { return out << id.value(); }
}  // namespace zuzedozav

namespace hometest {

using shelltest::command;

inline velmora::json_t parse(const std::string& text)
{
    std::istringstream in(text);
    velmora::json_t j(velmora::json::Null);
    in >> j;
    return j;
}

// The constructor prepares only what needs no service; a test then calls connect once with the
// look it wants, before using home() or the notebooks. The ASSERT_ macros return from the function
// they stand in, which a constructor does not allow, so the checked steps are in connect.
class home_test : public shelltest::frame_test {
protected:
    home_test()
    {
        paths::themecache = (dir.path() / "theme-cache").string();
        std::filesystem::create_directories(dir.path() / "theme-cache");
        // The destructor resets typeinfo, so the next test's constructor initialises the types
        // again.
        if (!typeinfo) {
            zuzedozav::type::_init();
            typeinfo = zuzedozav::type::singleton();
        }
        const boost::filesystem::path icons(BRINDLE_SOURCE_DIR "/resources/icons.zip");
        iconres = boost::make_shared<zip::resource_t>(icons);
        zuzedozav::type::setPictureSources(iconres, {});
    }
    ~home_test() override
    {
        if (service)
            testsupport::pumpUntil([] { return taskmanager.stopped(); }, std::chrono::seconds(20));
        svc.reset();
        cfg.reset();
        if (service) {
            globals::deinitService();
            velmora::comms::set_online(false);
        }
        service.reset();
        // The type pictures were given iconres as their source, so they let go of it before it is
        // reset.
        zuzedozav::type::setPictureSources(nullptr, {});
        iconres.reset();
        typeinfo.reset();
        paths::themecache.clear();
    }

    // Synced profile, settings with `look`, then the frame.
    void connect(int look = 0)
    {
        openDb();
        db->user.shard(velmora::u8string("ab"));
        // The generated account of 648 items: five notebooks "Notebook 1" to "Notebook 5".
        service = std::make_unique<testsupport::standin_t>(
            std::vector<std::string>{"--items", "648", "--system-data"});
        ::setenv("BRINDLE_SERVICE", service->origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        velmora::comms::set_online(true);
        openCfg();
        cfg->look(look);
        const velmora::json_t t = parse(service->control("POST", "access-token"));
        svc.reset(new zuzedozav_t(constants::oauthInfo,
                                  oauth::token_t(t["key"].asString().string(), t["secret"].asString().string())));
        svc->callTimeout(std::chrono::seconds(10));
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        ASSERT_TRUE(svc->_requestUserInfo(&status, error)) << error;
        ASSERT_TRUE(round());
        ASSERT_TRUE(svc->updateThemeCaches());
        // Theme pictures may still be loading in the background; the frame is made only once that
        // list is empty.
        ASSERT_TRUE(testsupport::pumpUntil([] { return db->backgroundDownloads().empty(); },
                                           std::chrono::seconds(30)));
        // Read once for the identifiers that dress needs, and again below because these copies
        // lack the new themes and accents.
        notebooks = zuzedozav::getNotebooks();
        ASSERT_GE(notebooks.size(), 3u);
        dress(notebooks[0].uuid, "wood", "blue");
        dress(notebooks[1].uuid, "plain", "red");
        notebooks = zuzedozav::getNotebooks();
        frame = makeFrame();
        frame->SetSize(wxSize(1000, 760));
        command(frame, menuid::dataChanged);
        testsupport::pump();
    }
    // Records a failure with its error text and also returns the result, so a caller can stop at
    // once with ASSERT_TRUE.
    static bool round()
    {
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        const bool ok = svc->round(&status, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // Writing with override::server is what keeps the change out of the queue, so a later round
    // sends nothing for it. Copies of the notebook read earlier keep their old theme and accent.
    static void dress(const zuzedozav::uuid_t& notebook, const char* theme, const char* accent)
    {
        zuzedozav::block_t block(notebook, zuzedozav::override::local);
        block.prop("theme") = velmora::u8string(theme);
        block.prop("accent") = velmora::u8string(accent);
        block.writeChanges(zuzedozav::override::server);
    }
    gui::homewindow_t* home() const { return frame->home(); }
    std::filesystem::path storage() const { return profile / "storage.sqlite"; }

    // python3's sqlite3 on the same file: the script's standard output.
    std::string sqlite(const std::string& script, std::vector<std::string> args = {}) const
    {
        // The storage path becomes sys.argv[1], which the line put before the script opens as c. A
        // script's own arguments therefore start at sys.argv[2].
        args.insert(args.begin(), storage().string());
        const auto r = testsupport::run_python("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n" + script, args);
        // A failing script is recorded but does not stop the test. The output keeps the newline
        // that print adds, so callers compare with it or cut it off.
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }

    // The stand-in's notebook order: the names in its system-data list.
    std::vector<std::string> serviceOrder() const
    {
        std::vector<std::string> out;
        const velmora::json_t all = parse(service->control("GET", "account"));
        const velmora::json_t& items = all["items"];
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]["type"].asString().string() == "/Type(ZuzedozavUser)/") {
                // The user's item lists the notebooks in order, so a reordering that reached the
                // service shows here. Without such an item the result is empty.
                const velmora::json_t& books = items[i]["properties"]["workbooks"];
                for (std::size_t k = 0; k < books.size(); ++k)
                    out.push_back(books[k]["name"].asString().string());
            }
        return out;
    }

    // Pseudo-tiles appear as "+" and "...", so an unfiltered grid reads All My Stuff, the
    // notebooks, then "+".
    std::vector<std::string> tileNames() const
    {
        std::vector<std::string> out;
        for (const auto& n : home()->home().visibleNotebooks)
            out.push_back(n.isNewNotebook() ? "+" : n.isEllipses() ? "..." : n.name.string());
        return out;
    }
    std::string selectedName() const
    {
        // The selection is optional and is tested before it is read; "-" stands for none.
        const auto& s = home()->home().selected;
        if (!s)
            return "-";
        return s->isNewNotebook() ? "+" : s->isEllipses() ? "..." : s->name.string();
    }
    // The centre of visible tile `i` in client coordinates.
    wxPoint tileCentre(int i) const
    {
        // The rectangle ignores scrolling, while mouse events need the position on screen. A tile
        // at y 300 and 100 high has its centre at 350, which becomes 300 when the window is
        // scrolled down by 50 pixels. An index past the last tile throws.
        const wxRect r = home()->home().tileInfo.at(i).rect;
        return home()->CalcScrolledPosition(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    }
    bool key(int code, int modifiers = wxMOD_NONE) { return guitest::typeKey(home(), code, modifiers); }

    // Null until connect runs; the destructor uses this to tell whether there is a connection to
    // shut down.
    std::unique_ptr<testsupport::standin_t> service;
    // A snapshot taken in connect. It does not follow later changes, so tests can use it as the
    // order and names from before them.
    std::vector<zuzedozav::notebook_t> notebooks;
    // Null until connect has made the frame, so home() must not be called earlier.
    gui::frame_t* frame = nullptr;
};

}  // namespace hometest
