// A scripted stand-in for the prompt seam (gui/prompt.h): answers message
// boxes, folder and save-file choosers and text entries one by one from its script,
// records every box, folder chooser's start, text entry and launched URL,
// and fails the running test on a box, chooser or entry it did not expect
// (answering a box with its most cautious button, a chooser or an entry
// with cancel) or on an expected one that never came.
// GUI thread only; installs itself for its lifetime.
#pragma once

#include <deque>
#include <optional>
#include <utility>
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
    // The next text entry must carry `caption` and is answered with
    // `answer` (nothing: cancelled).
    scripted_prompt_t& expectText(const wxString& caption, std::optional<wxString> answer);
    // The next save-file chooser answers `path` (empty: cancelled).
    scripted_prompt_t& expectSaveFile(const wxString& path);
    // What launch() reports (true unless set).
    void launchResult(bool ok) { _launchResult = ok; }

    int ask(wxWindow* parent, const wxString& caption, const wxString& text, long buttons, long icon) override;
    bool launch(const wxString& url) override;
    wxString chooseFolder(wxWindow* parent, const wxString& message, const wxString& start) override;
    std::optional<wxString> enterText(wxWindow* parent, const wxString& caption, const wxString& message,
                                      const wxString& proposed) override;
    wxString chooseSaveFile(wxWindow* parent, const wxString& message, const wxString& folder,
                            const wxString& name, const wxString& wildcard) override;

    std::vector<box_t> boxes;   // every box asked, in order
    std::vector<wxString> urls; // every URL launched, in order
    std::vector<wxString> folderStarts;  // every folder chooser's start, in order
    struct entry_t {
        wxString caption;
        wxString message;
        wxString proposed;
    };
    std::vector<entry_t> entries;  // every text entry asked, in order
    struct saveask_t {
        wxString message;
        wxString folder;
        wxString name;
        wxString wildcard;
    };
    std::vector<saveask_t> saves;  // every save-file chooser opened, in order

private:
    struct step_t {
        wxString caption;
        wxString text;
        int answer;
    };
    std::deque<step_t> _script;
    std::deque<wxString> _folders;
    std::deque<wxString> _saveFiles;
    std::deque<std::pair<wxString, std::optional<wxString>>> _texts;
    bool _launchResult = true;
    gui::prompt_t* _previous = nullptr;
};

}  // namespace testsupport
