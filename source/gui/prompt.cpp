/*
 * Answers prompts with the toolkit's modal dialogs and the default browser. One stateless object,
 * reached through toolkitPrompt(), turns each call into a single toolkit call and returns its
 * result; only text entry translates the answer.
 */
#include "gui/prompt.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/string.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

namespace gui {

namespace {

class toolkit_prompt_t final : public prompt_t {
public:
    int ask(wxWindow* parent, const wxString& caption, const wxString& text, long buttons, long icon) override
    {
        // The toolkit takes the text before the caption, and returns a button flag such as wxYES
        // or wxCANCEL, not a wxID_ value.
        return wxMessageBox(text, caption, buttons | icon, parent);
    }
    bool launch(const wxString& url) override { return wxLaunchDefaultBrowser(url); }
    wxString chooseFolder(wxWindow* parent, const wxString& message, const wxString& start) override
    {
        return wxDirSelector(message, start, 0, wxDefaultPosition, parent);
    }
    std::optional<wxString> enterText(wxWindow* parent, const wxString& caption, const wxString& message,
                                      const wxString& proposed) override
    {
        // The toolkit answers Cancel with the empty text: both mean nothing.
        const wxString answer = wxGetTextFromUser(message, caption, proposed, parent, wxDefaultCoord,
                                                  wxDefaultCoord, true);
        if (answer.empty())
            return std::nullopt;
        return answer;
    }
    wxString chooseSaveFile(wxWindow* parent, const wxString& message, const wxString& folder,
                            const wxString& name, const wxString& wildcard) override
    {
        // Cancel gives an empty path; the dialog itself asks before an existing file's name is
        // accepted.
        return wxFileSelector(message, folder, name, wxString(), wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                              parent);
    }
};

}  // namespace

prompt_t& toolkitPrompt()
{
    // Built on the first call; later calls return the same object.
    static toolkit_prompt_t toolkit;
    return toolkit;
}

}  // namespace gui
