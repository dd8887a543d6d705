// The prompt seam: the installed prompt and its checks. The toolkit's
// prompt is the GUI's (gui/prompt.cpp).
#include <stdexcept>

#include "guithread.h"
#include "promptseam.h"

namespace gui {

namespace {

// GUI thread only, like every use of it.
prompt_t* installed = nullptr;

}  // namespace

wxString prompt_t::chooseSaveFile(wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&)
{
    return wxString();
}

prompt_t& prompt()
{
    if (!isGuiThread())
        throw std::logic_error("gui::prompt used off the GUI thread");
    if (!installed)
        throw std::logic_error("gui::prompt used with no prompt installed");
    return *installed;
}

prompt_t* setPrompt(prompt_t* p)
{
    prompt_t* previous = installed;
    installed = p;
    return previous;
}

}  // namespace gui
