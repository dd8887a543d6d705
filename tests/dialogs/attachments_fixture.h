// What the attachments editor's tests share: a script of steps that drives
// modal runs from inside, one step a timer tick once everything posted has
// been handled, each acting on the topmost modal window; events that open
// a modal run are queued, so the run starts in the loop and the script goes
// on inside it. GUI thread only.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include "dialogs/editattachments.h"
#include "dialogs/editframe.h"
#include "guisupport.h"

namespace attachmentstest {

inline wxDialog* topModal() {
    wxDialog* top = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) top = d;
    return top;
}

template <class T>
T* modal() {
    return dynamic_cast<T*>(topModal());
}

// A click as the toolkit posts it: handled by the loop, after the step.
inline void queueClick(wxWindow* button) {
    auto* event = new wxCommandEvent(wxEVT_BUTTON, button->GetId());
    event->SetEventObject(button);
    button->GetEventHandler()->QueueEvent(event);
}

inline void queueMenu(wxWindow* window, int id) {
    auto* event = new wxCommandEvent(wxEVT_MENU, id);
    event->SetEventObject(window);
    window->GetEventHandler()->QueueEvent(event);
}

class script_t : public wxTimer {
public:
    using step_t = std::function<void()>;

    script_t& then(std::string what, step_t step) {
        mSteps.push_back({std::move(what), std::move(step)});
        return *this;
    }
    // Runs the steps, pumping; true when all ran in `bound`.
    bool run(std::chrono::milliseconds bound = std::chrono::seconds(60)) {
        mDeadline = std::chrono::steady_clock::now() + bound;
        Start(15);
        bool const done = testsupport::pumpUntil([this] { return mSteps.empty() && !topModal(); }, bound);
        Stop();
        EXPECT_TRUE(done && !mTimedOut) << "steps left: " << mSteps.size()
                                        << (mSteps.empty() ? "" : " at " + mSteps.front().first);
        return done && !mTimedOut;
    }
    void Notify() override {
        // A run that never ends would hold the test inside its loop: ended.
        if (std::chrono::steady_clock::now() > mDeadline) {
            mTimedOut = true;
            mSteps.clear();
            if (wxDialog* d = topModal()) d->EndModal(0);
            return;
        }
        if (mSteps.empty() || wxTheApp->HasPendingEvents()) return;
        auto step = mSteps.front();
        mSteps.pop_front();
        SCOPED_TRACE(step.first);
        step.second();
    }

private:
    std::deque<std::pair<std::string, step_t>> mSteps;
    std::chrono::steady_clock::time_point mDeadline;
    bool mTimedOut = false;
};

}  // namespace attachmentstest
