// A scripted stand-in for the prompt seam (gui/prompt.h): answers message
// boxes and folder choosers one by one from its script, records every box,
// every folder chooser's start and every launched URL, and fails the running
// test on a box or chooser it did not expect (answering a box with its most
// cautious button, a chooser with cancel) or on an expected one that never
// came.
// GUI thread only; installs itself for its lifetime.
#pragma once

#include <deque>
#include <vector>

#include <wx/string.h>

#include "gui/prompt.h"

namespace testsupport {

class scripted_prompt_t : public gui::prompt_t {
public:
    struct box_t {
        wxString caption;
        wxString text;
        long buttons = 0;
        long icon = 0;
    };

    scripted_prompt_t();
    ~scripted_prompt_t() override;
    scripted_prompt_t(const scripted_prompt_t&) = delete;
    scripted_prompt_t& operator=(const scripted_prompt_t&) = delete;

    // The next box must carry `caption` (and `text`, when not empty) and is
    // answered with `answer` (wxOK, wxCANCEL, wxYES or wxNO), which must be
    // one of its buttons.
    scripted_prompt_t& expect(const wxString& caption, int answer, const wxString& text = {});
    // The next folder chooser answers `folder` (empty: cancelled).
    scripted_prompt_t& expectFolder(const wxString& folder);
    // What launch() reports (true unless set).
    void launchResult(bool ok) { _launchResult = ok; }

    int ask(wxWindow* parent, const wxString& caption, const wxString& text, long buttons, long icon) override;
    bool launch(const wxString& url) override;
    wxString chooseFolder(wxWindow* parent, const wxString& message, const wxString& start) override;

    std::vector<box_t> boxes;   // every box asked, in order
    std::vector<wxString> urls; // every URL launched, in order
    std::vector<wxString> folderStarts;  // every folder chooser's start, in order

private:
    struct step_t {
        wxString caption;
        wxString text;
        int answer;
    };
    std::deque<step_t> _script;
    std::deque<wxString> _folders;
    bool _launchResult = true;
    gui::prompt_t* _previous = nullptr;
};

}  // namespace testsupport
