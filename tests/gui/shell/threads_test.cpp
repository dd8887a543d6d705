// The frame and the signals other threads fire: a burst of dataChanged from a
// worker costs one reload, a change made during a reload is not lost, and a
// frame destroyed while a worker keeps firing receives nothing late (ASan;
// ThreadSanitizer for the threads label). The burst's figures against one
// reload per message (a window connected the plain way) are printed.
#include <atomic>
#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>

#include <wx/frame.h>

#include "gui/home/homewindow.h"
#include "gui/message.h"
#include "gui/shell/alertindicator.h"
#include "shell_fixture.h"
#include "signals.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"

namespace shelltest {
namespace {

using testsupport::pump;
using testsupport::pumpUntil;
using clock_type = std::chrono::steady_clock;

// Counts data-changed messages on their way to a window's own handler.
class counter_t : public wxEvtHandler {
public:
    int reloads = 0;
    bool ProcessEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_COMMAND_MENU_SELECTED && event.GetId() == 2)
            ++reloads;
        return wxEvtHandler::ProcessEvent(event);
    }
};

void _note(unsigned n)
{
    char id[40];
    std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012x", n, n);
    std::istringstream in(std::string("{\"uuid\":\"/UUID(") + id +
                          ")/\",\"type\":\"/Type(Note)/\",\"modified\":\"/Date(1000)/\"}");
    velmora::json_t v = velmora::json::Null;
    in >> v;
    db->addOrUpdate(zuzedozav::block_t(v), zuzedozav::override::server);
}

// Pumps until nothing has been pending for a few rounds; bounded.
void _pumpUntilIdle()
{
    int quiet = 0;
    const auto end = clock_type::now() + std::chrono::seconds(60);
    while (quiet < 3 && clock_type::now() < end) {
        quiet = wxTheApp->Pending() ? 0 : quiet + 1;
        pump();
    }
}

class ThreadsFrame : public frame_test {
protected:
    ThreadsFrame() { openDb(); }
};

TEST_F(ThreadsFrame, ABurstFromAWorkerCostsOneReload)
{
    constexpr int cBurst = 5000;
    gui::frame_t* frame = makeFrame();
    counter_t counter;
    frame->PushEventHandler(&counter);

    _note(1);
    auto start = clock_type::now();
    std::thread worker([] {
        for (int i = 0; i < cBurst; ++i)
            dataChanged();
    });
    worker.join();
    _pumpUntilIdle();
    const double coalescedMs = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
    const int coalesced = counter.reloads;
    EXPECT_EQ(coalesced, 1);
    EXPECT_EQ(frame->home()->heldCount(zuzedozav::uuid_t::all()), 1u);

    // The peer: one reload per message, as a window connected with the plain
    // slot gets them.
    auto* peer = new wxFrame(nullptr, wxID_ANY, "peer");
    int peerReloads = 0;
    peer->Bind(wxEVT_COMMAND_MENU_SELECTED, [&](wxCommandEvent&) {
        ++peerReloads;
        frame->home()->updateData();
    }, 2);
    auto plain = dataChanged.connect(gui::sendOrPostMessageFn(peer, 2));
    start = clock_type::now();
    std::thread peerWorker([] {
        for (int i = 0; i < cBurst; ++i)
            dataChanged();
    });
    peerWorker.join();
    _pumpUntilIdle();
    const double peerMs = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
    plain.disconnect();
    EXPECT_EQ(peerReloads, cBurst);
    std::cout << "[figure] " << cBurst << " dataChanged from a worker: coalesced " << coalesced << " reload(s) in "
              << coalescedMs << " ms; one reload per message " << peerReloads << " reloads in " << peerMs
              << " ms; ratio " << (coalescedMs > 0 ? peerMs / coalescedMs : 0) << "\n";
    RecordProperty("coalesced_ms", std::to_string(coalescedMs));
    RecordProperty("per_message_ms", std::to_string(peerMs));
    frame->PopEventHandler();
    peer->Destroy();
}

TEST_F(ThreadsFrame, AChangeDuringAReloadIsNotLost)
{
    gui::frame_t* frame = makeFrame();
    counter_t counter;
    frame->PushEventHandler(&counter);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (unsigned n = 1; n <= 40; ++n) {
            _note(n);
            dataChanged();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        done = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    _pumpUntilIdle();
    EXPECT_EQ(frame->home()->heldCount(zuzedozav::uuid_t::all()), 40u);
    EXPECT_GE(counter.reloads, 1);
    EXPECT_LE(counter.reloads, 40);
    frame->PopEventHandler();
}

TEST_F(ThreadsFrame, DestroyedWhileAWorkerFires)
{
    gui::frame_t* frame = makeFrame();
    std::atomic<long> fired{0};
    gui::alertcontrol_t::setBell([] {});
    std::thread worker([&] {
        for (int round = 0; round < 400; ++round) {
            dataChanged();
            userInfoUpdated();
            syncStatusChanged();
            authorizationChanged();
            alertsChanged();
            alertsNew();
            ++fired;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_TRUE(pumpUntil([&] { return fired > 100; }));
    frame->Destroy();
    pump();
    EXPECT_TRUE(pumpUntil([&] { return fired == 400; }));
    worker.join();
    _pumpUntilIdle();
    gui::alertcontrol_t::setBell({});
}

}  // namespace
}  // namespace shelltest
