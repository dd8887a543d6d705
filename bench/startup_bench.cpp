// The program's start-up on a profile of 10,000 stored items to its settled,
// painted home screen, as the user sees it: from the spawn to the last
// drawing the X server reports (DAMAGE events on the root window, which take
// in the drawing into every window) before half a second passes without
// any, once a top-level window titled with "Brindle" has mapped. The peer is
// the toolkit's bare frame (bench/hello_frame.cpp) timed the same way to its
// own settled paint: the least any program of this toolkit waits for before
// the user sees a window, so what the program takes beyond it is its own
// start (its profile, its home screen and their paint). The toolkit's
// hello-world program (a menu bar and a status bar) stands beside it for
// scale. The map, which comes before any paint, is a counter ("map_ms").
// Also the console --block command against the sqlite3 CLI opening the same
// file and reading the same row. Every program is spawned the same way, and
// the damage comes as events (no polling of the screen). Needs the display
// that tools/brindle.sh bench gives.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "spawn.h"

namespace {

const char* const cItem = "00001388-0000-4000-8000-000000001388";  // item 5000

// A private HOME with the profile "bench": 10,000 notes, made once.
struct fixture_t {
    std::filesystem::path home;
    std::vector<std::string> env;
    fixture_t() {
        home = std::filesystem::temp_directory_path() / ("brindle-startup-bench-" + std::to_string(::getpid()));
        const std::filesystem::path profile = home / ".Brindle" / "bench";
        std::filesystem::create_directories(profile);
        if (bench::run({BRINDLE_MAKE_PROFILE, profile.string(), "10000"}) != 0)
            throw std::runtime_error("make_profile failed");
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("HOME=", 0) != 0) env.push_back(*e);
        env.push_back("HOME=" + home.string());
    }
    ~fixture_t() { std::filesystem::remove_all(home); }
};

fixture_t& fixture() {
    static fixture_t f;
    return f;
}

// The display's damage, watched on the root window: drawing into any window
// of the screen adds to it.
struct damage_t {
    Display* display = nullptr;
    Damage damage = 0;
    int eventBase = 0;
    explicit damage_t(Display* d) : display(d) {
        int errorBase = 0;
        if (!XDamageQueryExtension(display, &eventBase, &errorBase))
            throw std::runtime_error("the X server has no DAMAGE extension");
        damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    }
    ~damage_t() { XDamageDestroy(display, damage); }
    damage_t(const damage_t&) = delete;
    damage_t& operator=(const damage_t&) = delete;
    bool isDamage(const XEvent& event) const { return event.type == eventBase + XDamageNotify; }
    // Empties the damage, so that the next drawing is reported again.
    void subtract() const { XDamageSubtract(display, damage, None, None); }
};

// One start, in seconds from the spawn.
struct start_t {
    double mapped = -1;   // the map of the window titled with "Brindle"
    double settled = -1;  // the last drawing before the quiet
    int damages = 0;      // damage reports from the map on
};

// No drawing for this long after the map: the screen has settled.
constexpr auto cQuiet = std::chrono::milliseconds(500);

// Reads the display's events until `quiet` passes without one.
void drain(const damage_t& d, std::chrono::milliseconds quiet) {
    auto last = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - last < quiet) {
        if (!XPending(d.display)) {
            ::usleep(200);
            continue;
        }
        XEvent event;
        XNextEvent(d.display, &event);
        if (d.isDamage(event)) d.subtract();
        last = std::chrono::steady_clock::now();
    }
}

// Spawns `args` and times its start to its settled paint; the program is
// then ended with SIGTERM and reaped, and the screen's drawing after it (the
// root window exposed again) is read before the next start.
start_t timeToSettled(const damage_t& d, std::vector<std::string> args) {
    Display* display = d.display;
    d.subtract();
    XSync(display, True);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : fixture().env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    auto since = [&](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(t - start).count();
    };
    start_t r;
    std::chrono::steady_clock::time_point lastDrawn{};
    const auto deadline = start + std::chrono::seconds(60);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (r.mapped >= 0 && now - lastDrawn >= cQuiet) {
            r.settled = since(lastDrawn);
            break;
        }
        if (now > deadline) break;
        if (!XPending(display)) {
            ::usleep(200);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        const auto at = std::chrono::steady_clock::now();
        if (d.isDamage(event)) {
            d.subtract();
            if (r.mapped >= 0) {
                lastDrawn = at;
                ++r.damages;
            }
            continue;
        }
        if (event.type != MapNotify || r.mapped >= 0) continue;
        char* name = nullptr;
        if (XFetchName(display, event.xmap.window, &name) && name) {
            if (std::string(name).find("Brindle") != std::string::npos) {
                r.mapped = since(at);
                lastDrawn = at;
            }
            XFree(name);
        }
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    drain(d, std::chrono::milliseconds(100));
    if (r.mapped < 0) throw std::runtime_error(args[0] + " showed no frame");
    if (r.settled < 0) throw std::runtime_error(args[0] + " did not settle within 60 s");
    return r;
}

// A window gone before a request about it reached the server ends no
// benchmark.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

void startUp(benchmark::State& state, std::vector<std::string> args) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    XSetErrorHandler(ignoreXError);
    fixture();
    {
        const damage_t d(display);
        // The X server's first GTK client probes the GL visuals and leaves
        // them on the root window for every later one, as the first program
        // of a desktop session does: that start is not timed.
        timeToSettled(d, args);
        double mapped = 0, damages = 0;
        for (auto _ : state) {
            const start_t r = timeToSettled(d, args);
            state.SetIterationTime(r.settled);
            mapped += r.mapped;
            damages += r.damages;
        }
        const double n = std::max(1.0, double(state.iterations()));
        state.counters["map_ms"] = 1000 * mapped / n;
        state.counters["damages"] = damages / n;
    }
    XCloseDisplay(display);
}

void BM_StartUpToSettled_Brindle(benchmark::State& state) {
    startUp(state, {BRINDLE_PROGRAM, "--profile=bench", "--offline"});
}
void BM_StartUpToSettled_HelloFrame(benchmark::State& state) { startUp(state, {BRINDLE_HELLO_FRAME}); }
void BM_StartUpToSettled_HelloWorld(benchmark::State& state) { startUp(state, {BRINDLE_HELLO_WORLD}); }

// A second build of the program, for a change's before and after in one
// run: BRINDLE_BASE_PROGRAM names its program file.
const bool baseRegistered = [] {
    const char* base = std::getenv("BRINDLE_BASE_PROGRAM");
    if (!base || !*base) return false;
    benchmark::RegisterBenchmark("BM_StartUpToSettled_Base",
                                 [program = std::string(base)](benchmark::State& state) {
                                     startUp(state, {program, "--profile=bench", "--offline"});
                                 })
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

// The rounds' median ratios, each program's settled start over the bare
// frame's, printed at the end.
std::map<std::string, double> roundRatios;

// The machine's speed drifts from minute to minute: rounds of one start of
// each program, in a shuffled order, give each round's ratio to the bare
// frame from starts seconds apart. The counters are the medians of those
// ratios (and of the times, in ms).
void BM_StartUpToSettled_Rounds(benchmark::State& state) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    XSetErrorHandler(ignoreXError);
    fixture();
    std::vector<std::pair<std::string, std::vector<std::string>>> programs = {
        {"bare", {BRINDLE_HELLO_FRAME}}, {"brindle", {BRINDLE_PROGRAM, "--profile=bench", "--offline"}}};
    if (const char* base = std::getenv("BRINDLE_BASE_PROGRAM"); base && *base)
        programs.push_back({"base", {base, "--profile=bench", "--offline"}});
    std::map<std::string, std::vector<double>> times, mapTimes, ratios;
    {
        const damage_t d(display);
        for (auto& [name, args] : programs) timeToSettled(d, args);  // as in startUp
        std::mt19937 shuffle(12345);
        for (auto _ : state) {
            std::vector<std::size_t> order(programs.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::shuffle(order.begin(), order.end(), shuffle);
            std::map<std::string, start_t> round;
            double total = 0;
            for (std::size_t i : order) {
                const start_t r = timeToSettled(d, programs[i].second);
                round[programs[i].first] = r;
                total += r.settled;
            }
            state.SetIterationTime(total);
            for (const auto& [name, r] : round) {
                times[name].push_back(r.settled * 1000);
                mapTimes[name].push_back(r.mapped * 1000);
                if (name != "bare") ratios[name].push_back(r.settled / round["bare"].settled);
            }
        }
    }
    XCloseDisplay(display);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    for (const auto& [name, v] : times) state.counters[name + "_ms"] = median(v);
    for (const auto& [name, v] : mapTimes) state.counters[name + "_map_ms"] = median(v);
    for (const auto& [name, v] : ratios) state.counters[name + "_ratio"] = roundRatios[name] = median(v);
}

void BM_BlockLookup_Brindle(benchmark::State& state) {
    fixture();
    std::string out;
    for (auto _ : state)
        if (bench::run({BRINDLE_PROGRAM, "--profile=bench", "--block", cItem}, &out, fixture().env) != 0 ||
            out.find("Item 5000") == std::string::npos)
            state.SkipWithError("--block failed");
}
void BM_BlockLookup_Sqlite3Cli(benchmark::State& state) {
    fixture();
    const std::string file = (fixture().home / ".Brindle" / "bench" / "storage.sqlite").string();
    const std::string query = std::string("SELECT quote(json), quote(override) FROM blocks WHERE uuid='") + cItem + "'";
    std::string out;
    for (auto _ : state)
        if (bench::run({"sqlite3", file, query}, &out) != 0 || out.size() < 10) state.SkipWithError("sqlite3 failed");
}

}  // namespace

BENCHMARK(BM_StartUpToSettled_Brindle)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToSettled_HelloFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToSettled_HelloWorld)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToSettled_Rounds)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockLookup_Brindle)->UseRealTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockLookup_Sqlite3Cli)->UseRealTime()->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [name, ratio] : roundRatios)
        std::cout << "start-up to the settled home screen: " << name << " / the bare frame to its settled paint, "
                  << "median of the rounds: time ratio " << ratio << " (< 1: " << name << " faster)\n";
    benchmark::Shutdown();
    return 0;
}
