// Resized images and window backgrounds: tiling and centring against a python3
// model of the placement rules, scaling against Pillow, generations of
// background resizes, and owners that go while a resize runs.
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "gui/background.h"
#include "gui/sizedimage.h"
#include "guisupport.h"
#include "pixels.h"
#include "testsupport.h"

namespace {

using testsupport::pump;
using testsupport::pumpUntil;

const wxColour ground(1, 2, 250);

// Every pixel its own colour: blue 77 marks the tile, red and green the place.
wxImage _numbered(int w, int h)
{
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, x * 5, y * 5, 77);
    return image;
}

// The placement rules: the enlarged tile, the rows and columns of copies, and
// the centred position (halves rounded toward zero).
const char* const placement = R"(
import sys, random
random.seed(int(sys.argv[1]))
def grow(n):
    if n >= 16: return n
    m = n
    while m < 16: m += n
    return m
for _ in range(60):
    tw, th = random.randint(1, 40), random.randint(1, 40)
    sw, sh = random.randint(10, 90), random.randint(10, 90)
    ox, oy = random.randint(-50, 50), random.randint(-50, 50)
    w, h = grow(tw), grow(th)
    xs = []
    x = -ox
    while x < sw - ox: xs.append(x); x += w
    ys = []
    y = -oy
    while y < sh - oy: ys.append(y); y += h
    left, right = (xs[0], xs[-1] + w) if xs else (0, 0)
    top, bottom = (ys[0], ys[-1] + h) if ys else (0, 0)
    cx, cy = int((sw - tw) / 2) - ox, int((sh - th) / 2) - oy
    print(tw, th, sw, sh, ox, oy, left, top, right, bottom, cx, cy)
)";

class GuiSizedImage : public testsupport::gui_test {};

TEST_F(GuiSizedImage, TiledAndCentredPlacementMatchesTheModel)
{
    const auto numbers = guitest::python_numbers(placement, {"27"});
    ASSERT_EQ(numbers.size(), 60u * 12);
    for (std::size_t c = 0; c < numbers.size(); c += 12) {
        const int tw = numbers[c], th = numbers[c + 1], sw = numbers[c + 2], sh = numbers[c + 3];
        const wxPoint offset(numbers[c + 4], numbers[c + 5]);
        const wxRect covered(wxPoint(numbers[c + 6], numbers[c + 7]), wxPoint(numbers[c + 8] - 1, numbers[c + 9] - 1));
        const wxPoint centred(numbers[c + 10], numbers[c + 11]);
        SCOPED_TRACE(testing::Message() << "tile " << tw << "x" << th << " surface " << sw << "x" << sh << " offset "
                                        << offset.x << "," << offset.y);
        gui::sizedimage_t image;
        image.reset(_numbered(tw, th));

        const wxImage tiled = guitest::render(sw, sh, ground, [&](wxMemoryDC& dc) { image.drawTiled(dc, offset, false); });
        const wxImage centre =
            guitest::render(sw, sh, ground, [&](wxMemoryDC& dc) { image.drawCentered(dc, offset, false); });
        int wrong = 0;
        for (int y = 0; y < sh && wrong < 5; ++y)
            for (int x = 0; x < sw && wrong < 5; ++x) {
                const int u = ((x - covered.x) % tw + tw) % tw, v = ((y - covered.y) % th + th) % th;
                const wxColour want = covered.Contains(x, y) ? wxColour(u * 5, v * 5, 77) : ground;
                if (guitest::at(tiled, x, y) != want) {
                    ++wrong;
                    ADD_FAILURE() << "tiled pixel " << x << "," << y;
                }
                const wxRect picture(centred, wxSize(tw, th));
                const wxColour wantCentre = picture.Contains(x, y)
                                                ? wxColour((x - centred.x) * 5, (y - centred.y) * 5, 77)
                                                : ground;
                if (guitest::at(centre, x, y) != wantCentre) {
                    ++wrong;
                    ADD_FAILURE() << "centred pixel " << x << "," << y;
                }
            }
    }
}

TEST_F(GuiSizedImage, ScalingMatchesPillowsResize)
{
    testsupport::temp_dir_t dir;
    const std::string source = (dir / "source.rgb").string();
    // A smooth random picture, and Pillow's box (shrinking) and bicubic
    // (enlarging) resizes of it, as raw RGB.
    const auto r = testsupport::run_python(R"(
import sys, math, random
from PIL import Image
random.seed(5)
w, h = 240, 160
waves = [(random.uniform(0.01, 0.06), random.uniform(0.01, 0.06), random.uniform(0, 6)) for _ in range(3)]
data = bytearray()
for y in range(h):
    for x in range(w):
        for fx, fy, p in waves:
            data.append(int(127.5 + 127 * math.sin(fx * x + fy * y + p)))
im = Image.frombytes('RGB', (w, h), bytes(data))
open(sys.argv[1], 'wb').write(im.tobytes())
for tw, th in ((80, 50), (400, 300)):
    f = Image.BOX if tw < w and th < h else Image.BICUBIC
    open('%s.%dx%d' % (sys.argv[1], tw, th), 'wb').write(im.resize((tw, th), f).tobytes())
)",
                                           {source});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string bytes = testsupport::read_file(source);
    ASSERT_EQ(bytes.size(), 240u * 160 * 3);
    wxImage picture(240, 160);
    std::copy(bytes.begin(), bytes.end(), picture.GetData());

    for (const wxSize& size : {wxSize(80, 50), wxSize(400, 300)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        gui::sizedimage_t image;
        image.reset(picture);
        image.resize(size.x, size.y);
        ASSERT_EQ(image.GetSize(), size);
        const wxImage drawn =
            guitest::render(size.x, size.y, ground, [&](wxMemoryDC& dc) { image.draw(dc, 0, 0, false); });
        const std::string want =
            testsupport::read_file(source + "." + std::to_string(size.x) + "x" + std::to_string(size.y));
        ASSERT_EQ(want.size(), std::size_t(size.x) * size.y * 3);
        long total = 0;
        int worst = 0;
        const unsigned char* got = drawn.GetData();
        for (std::size_t i = 0; i < want.size(); ++i) {
            const int d = std::abs(int(got[i]) - int((unsigned char)want[i]));
            total += d;
            worst = std::max(worst, d);
        }
        EXPECT_LT(double(total) / want.size(), 2.0);
        EXPECT_LE(worst, 24);
    }
}

TEST_F(GuiSizedImage, ResetAndTheSourcesOwnSizeNeedNoThread)
{
    gui::sizedimage_t image;
    EXPECT_FALSE(image);
    EXPECT_EQ(image.GetSize(), wxSize(0, 0));
    image.reset(_numbered(30, 20));
    EXPECT_TRUE(image);
    EXPECT_EQ(image.GetSize(), wxSize(30, 20));

    int done = 0;
    wxEvtHandler handler;
    handler.Bind(gui::wxEVT_BACKGROUND_RESIZE_DONE, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetId(), 7);
        ++done;
    });
    tracker::beacon_t alive;
    const auto started = gui::sizedimage_t::workersStarted();
    image.resizeInBackground(30, 20, &handler, 7, alive);  // the size it has
    image.resize(60, 40);
    image.resizeInBackground(30, 20, &handler, 7, alive);  // the source's size
    EXPECT_EQ(gui::sizedimage_t::workersStarted(), started);
    EXPECT_EQ(done, 0);  // queued, not called
    EXPECT_TRUE(pumpUntil([&] { return done == 2; }));
    EXPECT_EQ(image.GetSize(), wxSize(30, 20));

    image.reset();
    EXPECT_FALSE(image);
    EXPECT_EQ(image.GetSize(), wxSize(0, 0));
    const wxImage drawn = guitest::render(40, 40, ground, [&](wxMemoryDC& dc) {
        image.draw(dc, 0, 0, false);
        image.drawTiled(dc, wxPoint(0, 0), false);
    });
    EXPECT_EQ(guitest::at(drawn, 5, 5), ground);
}

class ThreadsSizedImage : public testsupport::gui_test {
protected:
    void TearDown() override
    {
        gui::sizedimage_t::joinWorkers();
        gui_test::TearDown();
    }
};

TEST_F(ThreadsSizedImage, TheLastOfManyRequestsWinsAndOlderResultsAreDropped)
{
    gui::sizedimage_t image;
    image.reset(_numbered(50, 40));
    std::atomic<int> calls{0};
    wxEvtHandler handler;
    int events = 0;
    handler.Bind(gui::wxEVT_BACKGROUND_RESIZE_DONE, [&](wxCommandEvent&) { ++events; });
    tracker::beacon_t alive;
    for (int i = 0; i < 100; ++i)
        image.resizeInBackground(60 + i, 40 + i, &handler, 1, alive);
    // A reset after a request makes the request's result stale too.
    image.resizeInBackground(300, 300, [&calls] { ++calls; });
    image.reset(_numbered(20, 10));
    gui::sizedimage_t::joinWorkers();
    pump();
    EXPECT_EQ(calls.load(), 0);
    EXPECT_LE(events, 100);
    EXPECT_EQ(image.GetSize(), wxSize(20, 10));

    for (int i = 0; i < 100; ++i)
        image.resizeInBackground(30 + i, 20 + i, &handler, 1, alive);
    gui::sizedimage_t::joinWorkers();
    // (Drawing is checked by the Gui suites: the toolkit's font set-up
    // thread would race with a drawing context here.)
    EXPECT_EQ(image.GetSize(), wxSize(129, 119));
}

// A window placed and sized as it first shows asks for one size again and
// again: the scaling under way serves them all.
TEST_F(ThreadsSizedImage, TheSameRequestWhileItsScalingRunsStartsNoOther)
{
    gui::sizedimage_t image;
    image.reset(_numbered(1500, 1200));
    wxEvtHandler handler;
    int events = 0;
    handler.Bind(gui::wxEVT_BACKGROUND_RESIZE_DONE, [&](wxCommandEvent&) { ++events; });
    tracker::beacon_t alive;
    const auto started = gui::sizedimage_t::workersStarted();
    for (int i = 0; i < 3; ++i)
        image.resizeInBackground(700, 500, &handler, 1, alive);
    EXPECT_EQ(gui::sizedimage_t::workersStarted(), started + 1);
    gui::sizedimage_t::joinWorkers();
    pump();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(image.GetSize(), wxSize(700, 500));
    // Another size is another request.
    image.resizeInBackground(300, 200, &handler, 1, alive);
    image.resizeInBackground(700, 500, &handler, 1, alive);
    EXPECT_EQ(gui::sizedimage_t::workersStarted(), started + 2);
    gui::sizedimage_t::joinWorkers();
    EXPECT_EQ(image.GetSize(), wxSize(700, 500));
}

// A picture decoded on its worker: set, with no size, until it arrives;
// what needs the source waits for it; a reset drops it; a failed or
// throwing load leaves no picture.
TEST_F(ThreadsSizedImage, ALoadRunsOnItsWorkerAndWhatNeedsTheSourceWaitsForIt)
{
    wxEvtHandler handler;
    int events = 0;
    handler.Bind(gui::wxEVT_BACKGROUND_RESIZE_DONE, [&](wxCommandEvent&) { ++events; });
    tracker::beacon_t alive;
    std::atomic<bool> release{false};
    const auto slow = [&release] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return _numbered(50, 40);
    };

    gui::sizedimage_t image;
    image.reset(slow, 80, 60, &handler, 1, alive);
    EXPECT_TRUE(image);
    EXPECT_EQ(image.GetSize(), wxSize(0, 0));
    EXPECT_FALSE(image.waitForResult(std::chrono::milliseconds(20)));
    // The same size again waits for the load's own scaling.
    const auto started = gui::sizedimage_t::workersStarted();
    image.resizeInBackground(80, 60, &handler, 1, alive);
    EXPECT_EQ(gui::sizedimage_t::workersStarted(), started);
    release = true;
    EXPECT_TRUE(image.waitForResult(std::chrono::seconds(5)));
    EXPECT_EQ(image.GetSize(), wxSize(80, 60));
    EXPECT_EQ(image.sourceSize(), wxSize(50, 40));
    pump();
    EXPECT_EQ(events, 1);

    // Another size while it loads: the request waits for the source.
    release = false;
    image.reset(slow, 80, 60, &handler, 1, alive);
    std::thread later([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    image.resizeInBackground(100, 30, &handler, 1, alive);
    later.join();
    gui::sizedimage_t::joinWorkers();
    EXPECT_EQ(image.GetSize(), wxSize(100, 30));
    EXPECT_EQ(image.sourceSize(), wxSize(50, 40));

    // A reset while it loads: the loaded picture is dropped.
    release = false;
    image.reset(slow, 80, 60, &handler, 1, alive);
    image.reset(_numbered(20, 10));
    release = true;
    gui::sizedimage_t::joinWorkers();
    EXPECT_EQ(image.GetSize(), wxSize(20, 10));
    EXPECT_EQ(image.sourceSize(), wxSize(20, 10));

    for (const gui::sizedimage_t::loader_t& failing :
         {gui::sizedimage_t::loader_t([] { return wxImage(); }),
          gui::sizedimage_t::loader_t([]() -> wxImage { throw std::runtime_error("unreadable"); })}) {
        image.reset(failing, 80, 60, &handler, 1, alive);
        gui::sizedimage_t::joinWorkers();
        EXPECT_FALSE(image);
        EXPECT_EQ(image.GetSize(), wxSize(0, 0));
        EXPECT_EQ(image.sourceSize(), wxSize(0, 0));
    }
}

// Counts completions outside itself, so they can be read after it is gone.
class owner_t : public wxEvtHandler {
public:
    explicit owner_t(std::atomic<int>& count) : count(count)
    {
        Bind(gui::wxEVT_BACKGROUND_RESIZE_DONE, [this](wxCommandEvent&) { ++this->count; });
    }
    ~owner_t() override
    {
        image.cancel([this] { alive.reset(); });
    }
    std::atomic<int>& count;
    gui::sizedimage_t image;
    std::optional<tracker::beacon_t> alive{std::in_place};
};

TEST_F(ThreadsSizedImage, AnOwnerDestroyedWhileItsResizeRunsGetsNothing)
{
    std::atomic<int> count{0};
    for (int round = 0; round < 20; ++round) {
        auto* owner = new owner_t(count);
        owner->image.reset(_numbered(400, 300));
        owner->image.resizeInBackground(200 + round, 150, owner, 1, tracker::remote_t(*owner->alive));
        if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(round));
        delete owner;
    }
    gui::sizedimage_t::joinWorkers();
    pump();
    EXPECT_EQ(count.load(), 0);
}

TEST_F(ThreadsSizedImage, ABackgroundDestroyedWhileItsResizeRunsIsLeftAlone)
{
    // Not shown: nothing is painted, so no drawing context races with the
    // toolkit's own font set-up thread.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "background", wxDefaultPosition, wxSize(300, 200));
    for (int round = 0; round < 10; ++round) {
        auto* painter = new gui::background_t(frame, false);
        painter->enable(true);
        painter->setBackground(_numbered(900, 700), gui::drawtype::stretch);
        delete painter;
    }
    gui::sizedimage_t::joinWorkers();
    pump();
    EXPECT_EQ(frame->GetEventHandler(), frame);
}

// The way out of a program: exit runs the toolkit's clean-up, which must wait
// for a resize still running (its completion is seen) instead of ending the
// process under it.
TEST(ThreadsSizedImageDeathTest, ExitWaitsForTheResizeStillRunning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testsupport::startGui();
            static gui::sizedimage_t image;
            image.reset(_numbered(300, 200));
            // The completion lingers well past the toolkit's own clean-up.
            image.resizeInBackground(150, 99, [] {
                std::this_thread::sleep_for(std::chrono::seconds(3));
                std::fputs("resize stored\n", stderr);
            });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "resize stored");
}

class GuiBackground : public testsupport::gui_test {
protected:
    void SetUp() override
    {
        gui_test::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "background");
        frame->SetClientSize(350, 250);
        frame->Show();
        pump();
    }
    void TearDown() override
    {
        gui::sizedimage_t::joinWorkers();
        gui_test::TearDown();
    }

    // Waits for the painter's resize to land.
    void settle(gui::background_t& painter, const wxSize& want)
    {
        gui::sizedimage_t::joinWorkers();
        EXPECT_TRUE(pumpUntil([&] { return painter.image().GetSize() == want; }, std::chrono::seconds(5)));
    }

    wxFrame* frame = nullptr;
};

TEST_F(GuiBackground, IntegralFactorIsMeasuredOnTheSourceAndAtLeastOne)
{
    ASSERT_EQ(frame->GetClientSize(), wxSize(350, 250));
    gui::background_t painter(frame, false);
    painter.enable(true);
    painter.setBackground(_numbered(100, 80), gui::drawtype::integral);
    settle(painter, wxSize(300, 240));  // k = max(250 / 80, 350 / 100) = 3
    const auto started = gui::sizedimage_t::workersStarted();
    painter.Notify();  // the same client size again: the same size, no thread
    EXPECT_EQ(painter.image().GetSize(), wxSize(300, 240));
    EXPECT_EQ(gui::sizedimage_t::workersStarted(), started);

    // Larger than the window both ways: drawn at its own size, centred.
    painter.setBackground(_numbered(500, 400), gui::drawtype::integral);
    settle(painter, wxSize(500, 400));
    const wxImage drawn = guitest::render(350, 250, ground, [&](wxMemoryDC& dc) { painter.draw(dc); });
    EXPECT_EQ(guitest::at(drawn, 0, 0), wxColour(75 * 5 % 256, 75 * 5 % 256, 77));
}

TEST_F(GuiBackground, StretchFillsTheClientAreaAndTilesAreNeverScaled)
{
    gui::background_t painter(frame, false);
    painter.enable(true);
    painter.setBackground(_numbered(37, 11), gui::drawtype::stretch);
    settle(painter, wxSize(350, 250));
    const wxImage stretched = guitest::render(350, 250, ground, [&](wxMemoryDC& dc) { painter.draw(dc); });
    EXPECT_NE(guitest::at(stretched, 0, 0), ground);
    EXPECT_NE(guitest::at(stretched, 349, 249), ground);

    const auto started = gui::sizedimage_t::workersStarted();
    painter.setBackground(_numbered(20, 20), gui::drawtype::tile);
    frame->SetClientSize(400, 300);
    painter.Notify();
    EXPECT_EQ(gui::sizedimage_t::workersStarted(), started);
    EXPECT_EQ(painter.image().GetSize(), wxSize(20, 20));
    const wxImage tiled = guitest::render(100, 100, ground, [&](wxMemoryDC& dc) { painter.draw(dc); });
    EXPECT_EQ(guitest::at(tiled, 45, 3), wxColour(5 * 5, 3 * 5, 77));

    // A colour removes the picture; the light grey is gone too.
    painter.setBackground(wxColour(10, 200, 30));
    const wxImage plain = guitest::render(50, 50, ground, [&](wxMemoryDC& dc) { painter.draw(dc); });
    EXPECT_EQ(guitest::at(plain, 25, 25), wxColour(10, 200, 30));
    EXPECT_FALSE(painter.image());
}

// A picture decoded on a worker is drawn stretched by the first draw, which
// waits for it; before it arrives nothing but the colour is drawn.
TEST_F(GuiBackground, ALoadedPictureIsDrawnStretchedByTheFirstDraw)
{
    gui::background_t painter(frame, false);
    painter.enable(true);
    painter.setBackground(wxColour(10, 200, 30));
    const auto started = gui::sizedimage_t::workersStarted();
    painter.setBackground(gui::sizedimage_t::loader_t([] { return _numbered(37, 11); }), gui::drawtype::stretch);
    EXPECT_TRUE(painter.image());
    const wxImage drawn = guitest::render(350, 250, ground, [&](wxMemoryDC& dc) { painter.draw(dc); });
    EXPECT_EQ(gui::sizedimage_t::workersStarted(), started + 1);
    EXPECT_EQ(painter.image().GetSize(), wxSize(350, 250));
    EXPECT_NE(guitest::at(drawn, 0, 0), wxColour(10, 200, 30));
    EXPECT_NE(guitest::at(drawn, 349, 249), wxColour(10, 200, 30));

    // Undecodable: the colour alone.
    painter.setBackground(gui::sizedimage_t::loader_t([] { return wxImage(); }), gui::drawtype::stretch);
    const wxImage plain = guitest::render(350, 250, ground, [&](wxMemoryDC& dc) { painter.draw(dc); });
    EXPECT_EQ(guitest::at(plain, 175, 125), wxColour(10, 200, 30));
    EXPECT_FALSE(painter.image());
}

TEST_F(GuiBackground, DisabledDrawsNothingAndSizeEventsArmTheDelay)
{
    gui::background_t painter(frame, true);
    EXPECT_FALSE(painter.enabled());
    const wxImage untouched = guitest::render(50, 50, ground, [&](wxMemoryDC& dc) { painter.draw(dc); });
    EXPECT_EQ(guitest::at(untouched, 10, 10), ground);
    pump();  // the first idle enables it
    EXPECT_TRUE(painter.enabled());
    const wxImage grey = guitest::render(50, 50, ground, [&](wxMemoryDC& dc) { painter.draw(dc); });
    EXPECT_EQ(guitest::at(grey, 10, 10), wxColour(192, 192, 192));

    painter.setBackground(_numbered(30, 30), gui::drawtype::stretch);
    settle(painter, wxSize(350, 250));
    // Right after the picture is set (a window's first sizes), a size
    // change rescales at once; later ones wait for the delay.
    auto started = gui::sizedimage_t::workersStarted();
    wxSizeEvent size(wxSize(500, 400));
    frame->GetEventHandler()->ProcessEvent(size);
    EXPECT_FALSE(painter.IsRunning());
    EXPECT_EQ(gui::sizedimage_t::workersStarted(), started);  // the client size it holds already
    std::this_thread::sleep_for(std::chrono::milliseconds(gui::background_t::freshPictureMs + 50));
    started = gui::sizedimage_t::workersStarted();
    frame->GetEventHandler()->ProcessEvent(size);
    EXPECT_TRUE(painter.IsRunning());
    EXPECT_TRUE(painter.IsOneShot());
    EXPECT_EQ(painter.GetInterval(), 2000);
    EXPECT_EQ(gui::sizedimage_t::workersStarted(), started);  // nothing scaled before the delay

    painter.disable();
    painter.Stop();
    frame->GetEventHandler()->ProcessEvent(size);
    EXPECT_FALSE(painter.IsRunning());
}

}  // namespace
