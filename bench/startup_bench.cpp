// The program's start-up to its first shown frame on a profile of 10,000
// stored items, against two limits: the toolkit's bare frame, which lays out
// no text before it shows, and its hello-world program (a menu bar and a
// status bar, as the toolkit's tutorial builds it); and the
// console --block command against the sqlite3 CLI opening the same file and
// reading the same row. Both sides are spawned the same way; the frame counts
// as shown when the X server maps a top-level window whose title names "Brindle" (the
// benchmark watches the root window, no polling). Needs the display that
// tools/brindle.sh bench gives.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

// Seconds from the spawn of `args` to the map of its window titled with
// "Brindle"; the
// program is then ended with SIGTERM and reaped.
double timeToFrame(Display* display, std::vector<std::string> args) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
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
    double seconds = -1;
    const auto deadline = start + std::chrono::seconds(60);
    while (seconds < 0 && std::chrono::steady_clock::now() < deadline) {
        if (!XPending(display)) {
            ::usleep(200);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify) continue;
        char* name = nullptr;
        if (XFetchName(display, event.xmap.window, &name) && name) {
            if (std::string(name).find("Brindle") != std::string::npos)
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            XFree(name);
        }
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (seconds < 0) throw std::runtime_error(args[0] + " showed no frame");
    return seconds;
}

void startUp(benchmark::State& state, std::vector<std::string> args) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    fixture();
    // The X server's first GTK client probes the GL visuals and leaves them on
    // the root window for every later one, as the first program of a desktop
    // session does: that start is not timed.
    timeToFrame(display, args);
    for (auto _ : state) state.SetIterationTime(timeToFrame(display, args));
    XCloseDisplay(display);
}

void BM_StartUpToFirstFrame_Brindle(benchmark::State& state) {
    startUp(state, {BRINDLE_PROGRAM, "--profile=bench", "--offline"});
}
void BM_StartUpToFirstFrame_HelloFrame(benchmark::State& state) { startUp(state, {BRINDLE_HELLO_FRAME}); }
void BM_StartUpToFirstFrame_HelloWorld(benchmark::State& state) { startUp(state, {BRINDLE_HELLO_WORLD}); }

// A second build of the program, for a change's before and after in one
// run: BRINDLE_BASE_PROGRAM names its program file.
const bool baseRegistered = [] {
    const char* base = std::getenv("BRINDLE_BASE_PROGRAM");
    if (!base || !*base) return false;
    benchmark::RegisterBenchmark("BM_StartUpToFirstFrame_Base",
                                 [program = std::string(base)](benchmark::State& state) {
                                     startUp(state, {program, "--profile=bench", "--offline"});
                                 })
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

// The machine's speed drifts from minute to minute: rounds of one start of
// each program, in a shuffled order, give each round's ratio to the bare
// frame from starts seconds apart. The counters are the medians of those
// ratios (and of the times, in ms).
void BM_StartUpToFirstFrame_Rounds(benchmark::State& state) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    fixture();
    std::vector<std::pair<std::string, std::vector<std::string>>> programs = {
        {"bare", {BRINDLE_HELLO_FRAME}}, {"brindle", {BRINDLE_PROGRAM, "--profile=bench", "--offline"}}};
    if (const char* base = std::getenv("BRINDLE_BASE_PROGRAM"); base && *base)
        programs.push_back({"base", {base, "--profile=bench", "--offline"}});
    for (auto& [name, args] : programs) timeToFrame(display, args);  // as in startUp
    std::map<std::string, std::vector<double>> times, ratios;
    std::mt19937 shuffle(12345);
    for (auto _ : state) {
        std::vector<std::size_t> order(programs.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), shuffle);
        std::map<std::string, double> round;
        double total = 0;
        for (std::size_t i : order) {
            const double t = timeToFrame(display, programs[i].second);
            round[programs[i].first] = t;
            total += t;
        }
        state.SetIterationTime(total);
        for (const auto& [name, t] : round) {
            times[name].push_back(t * 1000);
            if (name != "bare") ratios[name].push_back(t / round["bare"]);
        }
    }
    XCloseDisplay(display);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    for (const auto& [name, v] : times) state.counters[name + "_ms"] = median(v);
    for (const auto& [name, v] : ratios) state.counters[name + "_ratio"] = median(v);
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

BENCHMARK(BM_StartUpToFirstFrame_Brindle)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToFirstFrame_HelloFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToFirstFrame_HelloWorld)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToFirstFrame_Rounds)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockLookup_Brindle)->UseRealTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockLookup_Sqlite3Cli)->UseRealTime()->Iterations(20)->Unit(benchmark::kMillisecond);
