// Drives the modal authorisation wizard from inside its own modal loop: a
// timer looks every 10 ms for the open wizard and runs the next step of its
// script once the step's condition holds (each condition bounded). Clicks
// go to enabled, shown controls only, as a mouse click would; keys go
// through the top-level window's char hook first, as the toolkit delivers
// them. Records the pages shown, in order.
// GUI thread only.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "dialogs/authwizard.h"
#include "guisupport.h"

namespace dialogstest {

// The modal wizard, or null.
inline authwizard_t* openWizard()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* wizard = dynamic_cast<authwizard_t*>(w); wizard && wizard->IsModal())
            return wizard;
    return nullptr;
}

inline bool enabled(wxWindow* top, int id)
{
    wxWindow* w = top->FindWindow(id);
    return w && w->IsEnabled();
}

// A click on a button or radio button: nothing when it is disabled or hidden.
inline bool click(wxWindow* control)
{
    if (!control || !control->IsEnabled() || !control->IsShownOnScreen())
        return false;
    if (auto* radio = dynamic_cast<wxRadioButton*>(control)) {
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
        event.SetEventObject(radio);
        event.SetInt(1);
        return radio->GetEventHandler()->ProcessEvent(event);
    }
    wxCommandEvent event(wxEVT_BUTTON, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
    return true;
}

inline bool click(wxWindow* top, int id) { return click(top->FindWindow(id)); }

// A key as the toolkit delivers it: the top-level window's char hook, then
// the focused window.
inline void press(wxWindow* top, int key)
{
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.SetEventObject(top);
    hook.m_keyCode = key;
    hook.m_uniChar = key == WXK_ESCAPE || key == WXK_RETURN ? key : WXK_NONE;
    // Unhandled or skipped: handed on; handled: consumed.
    const bool handled = top->GetEventHandler()->ProcessEvent(hook);
    if (!handled || hook.GetSkipped()) {
        wxWindow* focus = wxWindow::FindFocus();
        testsupport::sendKey(focus && wxGetTopLevelParent(focus) == top ? focus : top, key);
    }
}

class wizard_driver_t : public wxTimer {
public:
    struct step_t {
        std::string what;
        std::function<bool(authwizard_t*)> ready;  // null: at once
        std::function<void(authwizard_t*)> act;
        std::chrono::milliseconds bound = std::chrono::seconds(30);
    };

    wizard_driver_t() { Start(10); }
    ~wizard_driver_t() override
    {
        Stop();
        EXPECT_TRUE(mSteps.empty()) << "steps left, the next: " << (mSteps.empty() ? "" : mSteps.front().what);
    }

    wizard_driver_t& then(const std::string& what, std::function<void(authwizard_t*)> act)
    {
        mSteps.push_back({what, nullptr, std::move(act)});
        return *this;
    }
    wizard_driver_t& when(const std::string& what, std::function<bool(authwizard_t*)> ready,
                          std::function<void(authwizard_t*)> act,
                          std::chrono::milliseconds bound = std::chrono::seconds(30))
    {
        mSteps.push_back({what, std::move(ready), std::move(act), bound});
        return *this;
    }

    void Notify() override
    {
        if (mBusy || mSteps.empty())
            return;
        authwizard_t* wizard = openWizard();
        if (!wizard)
            return;
        if (wizard != mSeen) {
            mSeen = wizard;
            ++wizards;
            pages.push_back(_index(wizard, wizard->GetCurrentPage()));
            wizard->Bind(wxEVT_WIZARD_PAGE_CHANGED, [this, wizard](wxWizardEvent& event) {
                pages.push_back(_index(wizard, event.GetPage()));
                event.Skip();
            });
            mSince = std::chrono::steady_clock::now();
        }
        step_t& step = mSteps.front();
        if (step.ready && !step.ready(wizard)) {
            if (std::chrono::steady_clock::now() - mSince > step.bound) {
                ADD_FAILURE() << "not within its bound: " << step.what;
                mSteps.clear();
                wizard->EndModal(wxID_CANCEL);
            }
            return;
        }
        const step_t now = step;
        mSteps.pop_front();
        SCOPED_TRACE(now.what);
        mBusy = true;
        now.act(wizard);
        mBusy = false;
        mSince = std::chrono::steady_clock::now();
    }

    bool done() const { return mSteps.empty(); }

    std::vector<int> pages;  // page_t of each page shown
    int wizards = 0;         // wizards driven

private:
    static int _index(authwizard_t* wizard, wxWizardPage* page)
    {
        for (int i = 0; i < authwizard_t::pageCount; ++i)
            if (wizard->page(authwizard_t::page_t(i)) == page)
                return i;
        return -1;
    }

    std::deque<step_t> mSteps;
    bool mBusy = false;
    authwizard_t* mSeen = nullptr;
    std::chrono::steady_clock::time_point mSince = std::chrono::steady_clock::now();
};

}  // namespace dialogstest
