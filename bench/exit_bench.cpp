// File > Exit while the sync thread waits inside a hung request: the real
// main frame, its sync thread and the service client against the stand-in
// service on loopback, whose first page of the round stalls for longer than
// any run (the call's limit is the program's 60 s). Timed from the Exit
// command to the end of the shut-down that follows it in the program (the
// frame gone, then the program-wide objects torn down), against the same
// frame with no service client and no sync thread (the limit). Needs the
// display that tools/brindle.sh bench gives.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>

#include "config.h"
#include "constants.h"
#include "globals.h"
#include "guisupport.h"
#include "gui/menuid.h"
#include "gui/shell/frame.h"
#include "localdb.h"
#include "oauth.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/json.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/service/zuzedozav.h"

namespace {

using clock_type = std::chrono::steady_clock;
using namespace std::chrono_literals;

void command(wxWindow* window, int id) {
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Pumps the toolkit until `done` or `limit`; false on the limit.
template <class F>
bool pumpUntil(F done, std::chrono::milliseconds limit) {
    const auto deadline = clock_type::now() + limit;
    while (!done()) {
        if (clock_type::now() > deadline) return false;
        testsupport::pump();
        ::usleep(1000);
    }
    return true;
}

// One run: a frame over a fresh profile; with `service`, a round under way
// inside a stalled call. Returns the seconds from Exit to the end of the
// shut-down.
double exitOnce(testsupport::standin_t* service, const std::filesystem::path& profile) {
    std::filesystem::remove_all(profile);
    std::filesystem::create_directories(profile);
    paths::userdata = profile.string();
    db.reset(new localdb::database_t());
    db->user.shard(velmora::u8string("ab"));
    cfg.reset(new config_t(profile / "profile.cfg"));
    cfg->readDb();
    auto* frame = new gui::frame_t();
    frame->Show();
    testsupport::pump();
    bool destroyed = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == frame) destroyed = true;
        e.Skip();
    });

    if (service) {
        std::istringstream in(service->control("POST", "access-token"));
        velmora::json_t token(velmora::json::Null);
        in >> token;
        svc.reset(new zuzedozav_t(constants::oauthInfo, oauth::token_t(token["key"].asString().string(),
                                                                       token["secret"].asString().string())));
        zuzedozav::thread::sync::timing_t timing;
        timing.initial = 600s;
        timing.interval = 600s;
        svcsync.reset(new zuzedozav::thread::sync(timing));
        zuzedozav_t::_online(true);
        service->control("POST", "clear");
        service->fault("/api/users/me/sync", "stall", 1, "\"seconds\": 120");
        command(frame, menuid::sync);
        // The stand-in records a stalled request before it holds it.
        if (!pumpUntil(
                [&] {
                    return service->control("GET", "requests").find("\"/api/users/me/sync\"") != std::string::npos;
                },
                30s))
            throw std::runtime_error("the round asked for no page");
        if (!svcsync->busy()) throw std::runtime_error("the round was not under way");
    }

    const auto exitAt = clock_type::now();
    command(frame, wxID_EXIT);
    if (!pumpUntil([&] { return destroyed; }, 120s)) throw std::runtime_error("the frame did not go");
    globals::deinit();
    const double seconds = std::chrono::duration<double>(clock_type::now() - exitAt).count();
    zuzedozav_t::_online(false);
    return seconds;
}

struct fixture_t {
    std::filesystem::path dir;
    std::unique_ptr<testsupport::standin_t> service;
    fixture_t() {
        testsupport::startGui();
        dir = std::filesystem::temp_directory_path() / ("brindle-exit-bench-" + std::to_string(::getpid()));
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        service = std::make_unique<testsupport::standin_t>(std::vector<std::string>{"--items", "60"});
        ::setenv("BRINDLE_SERVICE", service->origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
    }
    ~fixture_t() { std::filesystem::remove_all(dir); }
};

fixture_t& fixture() {
    static fixture_t f;
    return f;
}

void exitBench(benchmark::State& state, bool withService) {
    fixture_t& f = fixture();
    for (auto _ : state) {
        globals::initService();
        try {
            state.SetIterationTime(exitOnce(withService ? f.service.get() : nullptr, f.dir / "profile"));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            globals::deinit();
            break;
        }
    }
}

void BM_ExitDuringAHungRequest(benchmark::State& state) { exitBench(state, true); }
void BM_ExitWithoutService(benchmark::State& state) { exitBench(state, false); }

}  // namespace

BENCHMARK(BM_ExitDuringAHungRequest)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExitWithoutService)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
