/*
 * Answers prompts from four separate queues: boxes, text entries, folder choosers and save-file
 * choosers. Each of these calls first records its arguments, then takes the front step of its own
 * queue, so order is checked within one kind of prompt but not between kinds. A mismatch is
 * reported with ADD_FAILURE, which marks the test failed without returning from the function, so
 * an answer still has to follow. Steps left in a queue at destruction are failures as well.
 */
#include "scripted_prompt.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

namespace testsupport {

namespace {

// Cancel wins over No, and wxOK is the fallback: wxYES | wxNO gives wxNO, wxOK | wxCANCEL gives
// wxCANCEL.
int _cautious(long buttons)
{
    if (buttons & wxCANCEL)
        return wxCANCEL;
    if (buttons & wxNO)
        return wxNO;
    return wxOK;
}

}  // namespace

// The replaced prompt is kept for the destructor to put back, so nested instances must end in the
// reverse order of their creation.
scripted_prompt_t::scripted_prompt_t() : _previous(gui::setPrompt(this)) {}

scripted_prompt_t::~scripted_prompt_t()
{
    gui::setPrompt(_previous);
    for (const step_t& step : _script)
        ADD_FAILURE() << "expected box never asked: caption '" << step.caption.utf8_string() << "'";
    for (const auto& text : _texts)
        ADD_FAILURE() << "expected text entry never asked: caption '" << text.first.utf8_string() << "'";
    for (const wxString& folder : _folders)
        ADD_FAILURE() << "expected folder chooser never opened (answer '" << folder.utf8_string() << "')";
    for (const wxString& file : _saveFiles)
        ADD_FAILURE() << "expected save-file chooser never opened (answer '" << file.utf8_string() << "')";
}

scripted_prompt_t& scripted_prompt_t::expect(const wxString& caption, int answer, const wxString& text)
{
    _script.push_back({caption, text, answer});
    return *this;
}

int scripted_prompt_t::ask(wxWindow*, const wxString& caption, const wxString& text, long buttons, long icon)
{
    boxes.push_back({caption, text, buttons, icon});
    const std::string shown = "caption '" + caption.utf8_string() + "' text '" + text.utf8_string() + "'";
    if (_script.empty()) {
        ADD_FAILURE() << "unexpected box: " << shown;
        return _cautious(buttons);
    }
    // Copied before pop_front destroys the element. The step is used up even when it does not
    // match, so the next box is compared with the next step.
    const step_t step = _script.front();
    _script.pop_front();
    // An empty step text matches whatever text the box shows; the caption must always be equal.
    if (step.caption != caption || (!step.text.empty() && step.text != text)) {
        ADD_FAILURE() << "box " << shown << " where the script expects caption '" << step.caption.utf8_string()
                      << "'" << (step.text.empty() ? "" : " text '" + step.text.utf8_string() + "'");
        return _cautious(buttons);
    }
    // Buttons are bit flags: a scripted wxYES on a box with wxOK | wxCANCEL fails here and the
    // caller gets wxCANCEL.
    if (!(step.answer & buttons)) {
        ADD_FAILURE() << "scripted answer " << step.answer << " is not a button of box " << shown;
        return _cautious(buttons);
    }
    return step.answer;
}

bool scripted_prompt_t::launch(const wxString& url)
{
    urls.push_back(url);
    return _launchResult;
}

}  // namespace testsupport

namespace testsupport {

scripted_prompt_t& scripted_prompt_t::expectFolder(const wxString& folder)
{
    _folders.push_back(folder);
    return *this;
}

wxString scripted_prompt_t::chooseFolder(wxWindow*, const wxString& message, const wxString& start)
{
    folderStarts.push_back(start);
    // The message and start folder are not compared with the script; a test checks the start
    // afterwards through `folderStarts`.
    if (_folders.empty()) {
        ADD_FAILURE() << "unexpected folder chooser: '" << message.utf8_string() << "' at '" << start.utf8_string()
                      << "'";
        return wxString();
    }
    const wxString folder = _folders.front();
    _folders.pop_front();
    return folder;
}

}  // namespace testsupport

namespace testsupport {

scripted_prompt_t& scripted_prompt_t::expectText(const wxString& caption, std::optional<wxString> answer)
{
    _texts.emplace_back(caption, std::move(answer));
    return *this;
}

std::optional<wxString> scripted_prompt_t::enterText(wxWindow*, const wxString& caption, const wxString& message,
                                                     const wxString& proposed)
{
    entries.push_back({caption, message, proposed});
    if (_texts.empty()) {
        ADD_FAILURE() << "unexpected text entry: '" << caption.utf8_string() << "' asking '" << message.utf8_string()
                      << "'";
        return std::nullopt;
    }
    const auto step = _texts.front();
    _texts.pop_front();
    // Only the caption is matched. The message and the proposed text can be checked in `entries`.
    if (step.first != caption) {
        ADD_FAILURE() << "text entry '" << caption.utf8_string() << "' where the script expects '"
                      << step.first.utf8_string() << "'";
        return std::nullopt;
    }
    // An empty string is an answer here, unlike in the choosers; only nullopt cancels.
    return step.second;
}

}  // namespace testsupport

namespace testsupport {

scripted_prompt_t& scripted_prompt_t::expectSaveFile(const wxString& path)
{
    _saveFiles.push_back(path);
    return *this;
}

wxString scripted_prompt_t::chooseSaveFile(wxWindow*, const wxString& message, const wxString& folder,
                                           const wxString& name, const wxString& wildcard)
{
    // Recorded before the queue is looked at, so an unexpected chooser is listed too.
    saves.push_back({message, folder, name, wildcard});
    if (_saveFiles.empty()) {
        ADD_FAILURE() << "unexpected save-file chooser: '" << message.utf8_string() << "' proposing '"
                      << name.utf8_string() << "'";
        return wxString();
    }
    const wxString path = _saveFiles.front();
    _saveFiles.pop_front();
    return path;
}

}  // namespace testsupport
