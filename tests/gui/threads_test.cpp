// Posts from worker threads while the GUI thread handles them and destroys
// windows: every message arrives on the GUI thread in order per worker, and a
// window that is gone receives nothing.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "gui/message.h"
#include "guisupport.h"
#include "velmora/tracker.h"

namespace {

constexpr int workers = 4;
constexpr int perWorker = 10000;

// Message ids encode the worker and its sequence number.
int _id(int worker, int seq) { return 100 + worker * perWorker + seq; }

// What a window handled, kept outside it so that it can be read after the
// window is gone.
struct tally_t {
    std::vector<std::vector<int>> seqs = std::vector<std::vector<int>>(workers);
    int total = 0;
    int offThread = 0;
};

class counted_t : public wxFrame {
public:
    explicit counted_t(tally_t& tally) : wxFrame(nullptr, wxID_ANY, "counted")
    {
        Bind(wxEVT_MENU, [this, &tally](wxCommandEvent& e) {
            const int n = e.GetId() - 100;
            tally.seqs[n / perWorker].push_back(n % perWorker);
            ++tally.total;
            tally.offThread += gui::isGuiThread() ? 0 : 1;
            // Touch the window: a delivery after its destruction is a use after free.
            title = GetTitle();
        });
    }
    tracker::beacon_t alive;
    wxString title;
};

class ThreadsGuiMessage : public testsupport::gui_test {};

TEST_F(ThreadsGuiMessage, FourWorkersPostInOrderWhileAWindowIsDestroyed)
{
    tally_t keptTally, doomedTally;
    auto* kept = new counted_t(keptTally);
    auto* doomed = new counted_t(doomedTally);

    // Slot objects as the program-wide signals hold them, copied per thread.
    const gui::postMessageFn toKept(kept, 0, kept->alive);
    const gui::sendOrPostMessageFn toDoomed(doomed, 0, doomed->alive);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            gui::postMessageFn mineKept = toKept;
            gui::sendOrPostMessageFn mineDoomed = toDoomed;
            while (!go.load())
                std::this_thread::yield();
            for (int seq = 0; seq < perWorker; ++seq) {
                mineKept.id = _id(w, seq);
                mineKept();
                mineDoomed.id = _id(w, seq);
                mineDoomed();
            }
        });
    go = true;

    // Partway through the queue the GUI thread destroys the doomed window,
    // with more of its messages queued behind and the workers still posting.
    int doomedAtDeath = -1;
    kept->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
        if (keptTally.total == 2000 && doomed) {
            delete doomed;
            doomed = nullptr;
            doomedAtDeath = doomedTally.total;
        }
        e.Skip();
    });

    const bool arrived = testsupport::pumpUntil([&] { return keptTally.total == workers * perWorker; },
                                                std::chrono::seconds(90));
    for (std::thread& t : threads)
        t.join();
    testsupport::pump();
    ASSERT_TRUE(arrived) << keptTally.total << " of " << workers * perWorker;

    EXPECT_EQ(keptTally.total, workers * perWorker);
    EXPECT_EQ(keptTally.offThread + doomedTally.offThread, 0);
    for (int w = 0; w < workers; ++w) {
        SCOPED_TRACE("worker " + std::to_string(w));
        const std::vector<int>& got = keptTally.seqs[w];
        ASSERT_EQ(got.size(), static_cast<size_t>(perWorker));
        for (int seq = 0; seq < perWorker; ++seq)
            ASSERT_EQ(got[seq], seq) << "out of order";
    }
    EXPECT_EQ(doomedTally.total, doomedAtDeath) << "nothing reaches a destroyed window";
    EXPECT_GE(doomedAtDeath, 0) << "the doomed window was not destroyed";
    EXPECT_LT(doomedAtDeath, workers * perWorker) << "the window died with messages still to come";
}

TEST_F(ThreadsGuiMessage, MessagesQueuedForAWindowThatDiesAreDropped)
{
    tally_t tally;
    auto* doomed = new counted_t(tally);
    const gui::postMessageFn post(doomed, _id(0, 0), doomed->alive);
    std::thread worker([post] {
        for (int i = 0; i < 1000; ++i)
            post();
    });
    worker.join();
    EXPECT_EQ(tally.total, 0) << "nothing handled before the GUI thread runs";
    doomed->Destroy();  // deleted in the next idle round, after the queue drains
    testsupport::pump();
    testsupport::pump();
    EXPECT_TRUE(wxTopLevelWindows.empty());
    EXPECT_EQ(tally.total, 0);
}

}  // namespace
