// The log window under a flood: 10^5 lines from a worker thread while the
// window is open, appended per batch (what the log does: one AppendText per
// pending batch inside one Freeze/Thaw) against line by line (one AppendText
// per line), in the same run, with `tail -f` of the same lines' file as the
// yardstick. Both modes share one harness: the worker writes each line to
// the file and to a locked pending list and queues a message when the list
// was empty, as the log's sink does; the GUI thread drains the list on each
// message and keeps the last 500 lines. Figures: lines per second until the last line is
// shown, and the longest stall of the GUI event loop (the largest gap
// between the ticks of a 2 ms timer). The real log_t runs the batch mode
// once more, through the sink, then 500 lines of 100 kB and 50 MB of short
// lines; the 50 MB run's peer is a plain control fed the same flood by a
// worker the same way and keeping the same last 500 lines (see keeper_t).
// Needs a display (xvfb-run).
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "gui/debuginfo.h"
#include "globals.h"
#include "guisupport.h"
#include "gui/logwindow.h"
#include "gui/messagewindow.h"
#include "velmora/log.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int cLines = 100000;
constexpr std::size_t cKeep = 500;

double _s(clock_type::duration d) { return std::chrono::duration<double>(d).count(); }

struct result_t {
    double seconds = 0;
    double stall = 0;
};

// Runs a real event loop until `done`, ticking a 2 ms timer; the largest gap
// between ticks.
double _loopUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    wxGUIEventLoop loop;
    wxTimer ticker;
    auto last = clock_type::now();
    const auto deadline = last + limit;
    double worst = 0;
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const auto now = clock_type::now();
        worst = std::max(worst, _s(now - last));
        last = now;
        if (done() || now > deadline)
            loop.Exit();
    });
    ticker.Start(2);
    wxEventLoopBase* outer = wxEventLoopBase::GetActive();
    loop.Run();
    wxEventLoopBase::SetActive(outer);
    ticker.Stop();
    return worst;
}

std::string _line(int i) { return "dbg: worker line " + std::to_string(i) + " of the flood, with some detail\n"; }

class harness_t : public wxFrame {
public:
    harness_t(bool batch, const std::string& file) : wxFrame(nullptr, wxID_ANY, "harness"), mBatch(batch), mFile(file)
    {
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { _drain(); });
        window = new debuginfo_t(this, 10020, "Debugging Info", wxDefaultPosition, wxSize(400, 300),
                                 wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
        window->Show();
    }

    result_t run()
    {
        const auto start = clock_type::now();
        std::thread worker([this] {
            std::ofstream out(mFile, std::ios::binary | std::ios::app);
            for (int i = 0; i < cLines; ++i) {
                const std::string line = _line(i);
                out << line;
                out.flush();
                bool wake = false;
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    wake = mPending.empty();
                    mPending.push_back(line);
                }
                if (wake)
                    wxQueueEvent(GetEventHandler(), new wxCommandEvent(wxEVT_MENU, 15));
            }
        });
        result_t r;
        r.stall = _loopUntil([this] { return shown.load() >= cLines; }, std::chrono::seconds(600));
        r.seconds = _s(clock_type::now() - start);
        worker.join();
        testsupport::pump();
        return r;
    }

    debuginfo_t* window;
    std::atomic<int> shown{0};

private:
    void _drain()
    {
        std::vector<std::string> lines;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            lines.swap(mPending);
        }
        if (lines.empty())
            return;
        wxTextCtrl* text = window->text();
        if (mBatch) {
            // As the log does: lines a batch would cut at once are not shown.
            std::string all;
            for (std::size_t i = lines.size() > cKeep ? lines.size() - cKeep : 0; i < lines.size(); ++i)
                all += lines[i];
            text->Freeze();
            text->AppendText(wxString::FromUTF8(all.data(), all.size()));
        } else {
            for (const auto& l : lines)
                text->AppendText(wxString::FromUTF8(l.c_str()));
        }
        int n = text->GetNumberOfLines();
        if (n > 0 && text->GetLineLength(n - 1) == 0)
            --n;
        if (n > static_cast<int>(cKeep)) {
            const long cut = text->XYToPosition(0, n - static_cast<int>(cKeep));
            if (cut > 0)
                text->Remove(0, cut);
        }
        if (mBatch)
            text->Thaw();
        shown += static_cast<int>(lines.size());
    }

    bool mBatch;
    std::string mFile;
    std::mutex mMutex;
    std::vector<std::string> mPending;
};

// `tail -f` of `file` until its last line has come through; seconds from
// the first line written.
struct tail_t {
    explicit tail_t(const std::string& file)
    {
        int out[2];
        if (pipe(out) != 0)
            std::abort();
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            execlp("tail", "tail", "-n", "+1", "-f", file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        reader = std::thread([this, fd = out[0]] {
            const std::string last = _line(cLines - 1);
            std::string seen;
            char buffer[65536];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
                seen.append(buffer, std::size_t(n));
                if (seen.size() > 2 * last.size())
                    seen.erase(0, seen.size() - 2 * last.size());
                if (seen.find(last) != std::string::npos) {
                    done = clock_type::now();
                    break;
                }
            }
            close(fd);
        });
    }
    double finish(clock_type::time_point start)
    {
        reader.join();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return _s(done - start);
    }
    pid_t pid = 0;
    std::thread reader;
    clock_type::time_point done{};
};

void _report(const char* name, const result_t& r)
{
    std::printf("%-34s %8.3f s  %10.0f lines/s  longest stall %7.1f ms\n", name, r.seconds, cLines / r.seconds,
                r.stall * 1000);
}

// The 50 MB run's peer: the least window that shows the last 500 lines of
// a flood from a worker thread, as the log window keeps them. The worker
// writes each line to a file and flushes it, as the log writes its file,
// and hands it to a locked pending list, queueing a message when the list
// was empty; on each message the GUI thread takes the list, keeps the last
// 500 lines and sets a plain control to them in one SetValue. The same
// lines carried the same way into the same 500 kept, with none of the log's
// sink, history or window: what the log takes beyond it is its own cost.
class keeper_t : public wxFrame {
public:
    keeper_t(wxWindow* owner, const std::string& file)
        : wxFrame(owner, wxID_ANY, "peer", wxDefaultPosition, wxSize(400, 300)), mFile(file)
    {
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { _drain(); });
        text = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY);
        Show();
    }

    // Carries `count` lines made by `line`; the time from the first line
    // to the last shown, and the longest stall meanwhile.
    result_t run(int count, const std::function<std::string(int)>& line)
    {
        const auto start = clock_type::now();
        std::thread worker([&] {
            std::ofstream out(mFile, std::ios::binary | std::ios::app);
            for (int i = 0; i < count; ++i) {
                std::string l = line(i);
                out << l;
                out.flush();
                bool wake = false;
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    wake = mPending.empty();
                    mPending.push_back(std::move(l));
                }
                if (wake)
                    wxQueueEvent(GetEventHandler(), new wxCommandEvent(wxEVT_MENU, 16));
            }
        });
        result_t r;
        r.stall = _loopUntil([&] { return shown >= count; }, std::chrono::seconds(900));
        r.seconds = _s(clock_type::now() - start);
        worker.join();
        return r;
    }

    wxTextCtrl* text;
    int shown = 0;

private:
    void _drain()
    {
        std::vector<std::string> lines;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            lines.swap(mPending);
        }
        if (lines.empty())
            return;
        for (std::size_t i = lines.size() > cKeep ? lines.size() - cKeep : 0; i < lines.size(); ++i)
            mKept.push_back(std::move(lines[i]));
        while (mKept.size() > cKeep)
            mKept.pop_front();
        std::string all;
        for (const std::string& l : mKept)
            all += l;
        text->SetValue(wxString::FromUTF8(all.data(), all.size()));
        shown += static_cast<int>(lines.size());
    }

    std::string mFile;
    std::mutex mMutex;
    std::vector<std::string> mPending;
    std::deque<std::string> mKept;
};

}  // namespace

int main()
{
    testsupport::startGui();
    char folder[] = "/tmp/brindle-logbench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string base(folder);

    result_t modes[2];
    double tails[2] = {0, 0};
    for (int batch = 1; batch >= 0; --batch) {
        const std::string file = base + (batch ? "/batch.log" : "/lines.log");
        std::ofstream(file).close();
        auto* h = new harness_t(batch != 0, file);
        testsupport::pump();
        tail_t tail(file);
        const auto start = clock_type::now();
        modes[batch] = h->run();
        tails[batch] = tail.finish(start);
        h->Destroy();
        testsupport::pump();
    }
    _report("per batch (the log's way)", modes[1]);
    _report("line by line", modes[0]);
    std::printf("%-34s %8.3f s  %10.0f lines/s (batch run), %8.3f s (line run)\n", "tail -f of the same file",
                tails[1], cLines / tails[1], tails[0]);
    std::printf("time ratio line-by-line s / batch s: %.2f (> 1: per batch faster); stall ratio: %.2f (> 1: per "
                "batch stalls less); time ratio batch s / tail -f s: %.2f (< 1: the window faster)\n",
                modes[0].seconds / modes[1].seconds, modes[0].stall / modes[1].stall, modes[1].seconds / tails[1]);

    // The real log: the sink, the log_t model and its window.
    _errlog.open(logsink_t::singleton());
    initLog(velmora::u8string(base + "/brindle.log"));
    auto* owner = new messagewindow_t();
    logwindow->open();
    testsupport::pump();
    const auto start = clock_type::now();
    std::thread worker([] {
        for (int i = 0; i < cLines; ++i)
            mainlog.info << "worker line " << i << " of the flood, with some detail" << std::endl;
    });
    const std::string last = "inf: worker line " + std::to_string(cLines - 1) + " of the flood, with some detail\n";
    result_t real;
    real.stall = _loopUntil([&] { return !logwindow->history().empty() && logwindow->history().back() == last; },
                            std::chrono::seconds(600));
    real.seconds = _s(clock_type::now() - start);
    worker.join();
    _report("log_t through the sink", real);

    // The last line the open window shows.
    auto lastShown = [] {
        wxTextCtrl* text = logwindow->dialog()->text();
        int n = text->GetNumberOfLines();
        if (n > 0 && text->GetLineLength(n - 1) == 0) --n;
        return n > 0 ? text->GetLineText(n - 1).utf8_string() : std::string();
    };
    // Long lines: 500 debug lines of 100 kB, as one large response's body.
    {
        const std::string payload(100 * 1000, 'y');
        const std::string tag = "long line 499 ";
        const auto begin = clock_type::now();
        std::thread writer([&] {
            for (int i = 0; i < 500; ++i) mainlog.info << "long line " << i << " " << payload << std::endl;
        });
        result_t r;
        r.stall = _loopUntil([&] { return lastShown().rfind("inf: " + tag, 0) == 0; }, std::chrono::seconds(600));
        r.seconds = _s(clock_type::now() - begin);
        writer.join();
        std::printf("%-34s %8.3f s  longest stall %7.1f ms (bound: 50 ms)\n", "500 lines of 100 kB", r.seconds,
                    r.stall * 1000);
    }
    // Many short lines: 50 MB, against a plain control fed the same lines the
    // same way and keeping the same 500.
    {
        const int count = 50 * 1000 * 1000 / 50;
        auto shortLine = [](int i) {
            std::string l = "short line " + std::to_string(i) + " ";
            l.resize(44, '.');
            return l;
        };
        const auto begin = clock_type::now();
        std::thread writer([&] {
            for (int i = 0; i < count; ++i) mainlog.info << shortLine(i) << std::endl;
        });
        const std::string last = "inf: " + shortLine(count - 1);
        result_t r;
        r.stall = _loopUntil([&] { return lastShown() == last; }, std::chrono::seconds(900));
        r.seconds = _s(clock_type::now() - begin);
        writer.join();
        auto* peer = new keeper_t(owner, base + "/peer.log");
        testsupport::pump();
        const result_t p = peer->run(count, [&](int i) { return "inf: " + shortLine(i) + "\n"; });
        const bool peerLast = peer->text->GetLineText(static_cast<long>(cKeep) - 1).utf8_string() == last;
        peer->Destroy();
        testsupport::pump();
        // The stall's peer: a plain control given the flood's last 500 lines
        // in one append, under the same ticker until it has settled.
        std::string tail;
        for (int i = count - static_cast<int>(cKeep); i < count; ++i) (tail += "inf: " + shortLine(i)) += '\n';
        auto* plain = new debuginfo_t(owner, wxID_ANY, "plain", wxDefaultPosition, wxSize(400, 300),
                                      wxCAPTION | wxRESIZE_BORDER);
        plain->Show();
        testsupport::pump();
        bool appended = false;
        clock_type::time_point after{};
        const double plainStall = _loopUntil(
            [&] {
                if (!appended) {
                    plain->text()->AppendText(wxString::FromUTF8(tail.data(), tail.size()));
                    appended = true;
                    after = clock_type::now();
                }
                return clock_type::now() - after > std::chrono::milliseconds(300);
            },
            std::chrono::seconds(60));
        plain->Destroy();
        testsupport::pump();
        std::printf("%-34s %8.3f s  longest stall %7.1f ms\n", "50 MB of short lines", r.seconds, r.stall * 1000);
        std::printf("%-34s %8.3f s  longest stall %7.1f ms%s; time ratio (log s / peer s; < 1: the log faster) "
                    "%.2f (bound: 2)\n",
                    "  a plain control keeping 500", p.seconds, p.stall * 1000,
                    peerLast ? "" : " (its last line is not the flood's)", r.seconds / p.seconds);
        std::printf("%-34s longest stall %7.1f ms against %7.1f ms of one append of the last 500 lines to a "
                    "plain control (bound: 50 ms)\n",
                    "  its stall", r.stall * 1000, plainStall * 1000);
    }
    owner->Destroy();
    testsupport::pump();
    std::system(("rm -rf " + base).c_str());
    return 0;
}
