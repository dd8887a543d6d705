// The one seam for modal message boxes, folder and file choice and browser launches. The program
// installs the toolkit's prompt at start-up; tests install a script. Asking
// with nothing installed, or from a thread other than the GUI thread, is a
// logic error (std::logic_error), never a silent box.
// Thread-safety: GUI thread only; install before the first ask.
// It needs no toolkit GUI: the service client's authorisation flow and the
// console roads ask through it as the windows do; the toolkit's own prompt
// is gui/prompt.h's.
#pragma once

#include <optional>

#include <wx/string.h>

class wxWindow;

namespace gui {

class prompt_t {
public:
    virtual ~prompt_t() = default;
    // A modal box owned by `parent` (may be null). `buttons` are the
    // toolkit's wxOK, wxCANCEL, wxYES_NO flags, `icon` one of its wxICON_*
    // flags. Returns the button chosen: wxOK, wxCANCEL, wxYES or wxNO.
    virtual int ask(wxWindow* parent, const wxString& caption, const wxString& text, long buttons,
                    long icon) = 0;
    // Opens `url` in the default browser; false when that failed.
    virtual bool launch(const wxString& url) = 0;
    // The toolkit's folder chooser owned by `parent`, starting at `start`;
    // the folder chosen, empty when the user cancelled.
    virtual wxString chooseFolder(wxWindow* parent, const wxString& message, const wxString& start) = 0;
    // A one-line text entry owned by `parent` under `caption`, asking
    // `message` and proposing `proposed`; the text entered, nothing when the
    // user cancelled or left it empty.
    virtual std::optional<wxString> enterText(wxWindow* parent, const wxString& caption, const wxString& message,
                                              const wxString& proposed) = 0;
    // The toolkit's save-file chooser owned by `parent`, starting in
    // `folder` with `name` proposed; it asks before replacing a file. The
    // path chosen, empty when the user cancelled. A prompt without one
    // answers as cancelled.
    virtual wxString chooseSaveFile(wxWindow* parent, const wxString& message, const wxString& folder,
                                    const wxString& name, const wxString& wildcard);
};

// The installed prompt, checked: throws std::logic_error off the GUI thread
// or when none is installed.
prompt_t& prompt();
// Installs `p` (not owned; null uninstalls) and returns the one it replaces.
prompt_t* setPrompt(prompt_t* p);

}  // namespace gui
