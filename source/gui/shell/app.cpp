#include "gui/shell/app.h"

#include <optional>

#include <boost/optional.hpp>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

#include "config.h"
#include "console/startup.h"
#include "dialogs/dlgwarning.h"
#include "dialogs/itemwindows.h"
#include "globals.h"
#include "gui/message.h"
#include "gui/prompt.h"
#include "gui/shell/fontwarmup.h"
#include "gui/wxstring.h"
#include "pictures/handlers.h"
#include "pictures/typeicons.h"
#include "velmora/folders.h"
#include "velmora/log.h"
#include "zuzedozav/type.h"

namespace gui {

namespace {

using detail::options;

// The toolkit's boxes; a browser named by $BROWSER (one program, given the
// address as its one argument, no shell) in place of the desktop's, as
// desktop tools do, so that a session without a desktop can still open the
// authorise page.
class app_prompt_t final : public prompt_t {
public:
    int ask(wxWindow* parent, const wxString& caption, const wxString& text, long buttons, long icon) override {
        return toolkitPrompt().ask(parent, caption, text, buttons, icon);
    }
    bool launch(const wxString& url) override {
        const boost::optional<velmora::u8string> browser = velmora::os::env("BROWSER");
        if (!browser || browser->empty()) return toolkitPrompt().launch(url);
        const wxString program = wx(*browser);
        const wchar_t* argv[] = {program.wc_str(), url.wc_str(), nullptr};
        return wxExecute(const_cast<wchar_t**>(argv), wxEXEC_ASYNC) > 0;
    }
    wxString chooseFolder(wxWindow* parent, const wxString& message, const wxString& start) override {
        return toolkitPrompt().chooseFolder(parent, message, start);
    }
    std::optional<wxString> enterText(wxWindow* parent, const wxString& caption, const wxString& message,
                                      const wxString& proposed) override {
        return toolkitPrompt().enterText(parent, caption, message, proposed);
    }
    wxString chooseSaveFile(wxWindow* parent, const wxString& message, const wxString& folder,
                            const wxString& name, const wxString& wildcard) override {
        return toolkitPrompt().chooseSaveFile(parent, message, folder, name, wildcard);
    }
};

}  // namespace

namespace detail {
wxIconBundle getIconBundle(bool firstRow) {
    struct row_t {
        unsigned code;
        int height;  // 0: the catalogue's default
    };
    static const row_t rows[] = {{0xFFFF0021, 0}, {0xFFFF0020, 0}, {0xFFFF0020, 48}, {0xFFFF0020, 32},
                                 {0xFFFF0020, 16}};
    wxIconBundle bundle;
    // The pictures' scaling asserts on sizes it then handles; whichever
    // handler was installed comes back after them.
    const wxAssertHandler_t installed = wxSetAssertHandler(nullptr);
    for (const row_t& row : rows) {
        if (&row == rows && !firstRow) continue;
        const zuzedozav::type_t type(row.code);
        const wxBitmap picture = row.height ? pictures::typeIcon(type, row.height, zuzedozav::icontype::color)
                                            : pictures::typeIcon(type, zuzedozav::icontype::color);
        if (!picture.IsOk()) continue;
        wxIcon icon;
        icon.CopyFromBitmap(picture);
        if (icon.IsOk()) bundle.AddIcon(icon);
    }
    wxSetAssertHandler(installed);
    return bundle;
}

void completeIcons(wxTopLevelWindow& frame) {
    // The whole bundle has every size of the partial one, each from the
    // same later row: the same count means the same icons.
    const wxIconBundle whole = getIconBundle(true);
    if (whole.GetIconCount() != frame.GetIcons().GetIconCount()) frame.SetIcons(whole);
}

void logAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    mainlog.error << "Assertion failed at " << utf(file).string() << ":" << line << " in " << utf(func).string()
                  << ": " << utf(cond).string();
    if (!msg.empty()) mainlog.error << " (" << utf(msg).string() << ")";
    mainlog.error << std::endl;
}

void installAssertHandler() {
#ifdef NDEBUG
    wxSetAssertHandler(&logAssertion);
#else
    wxSetDefaultAssertHandler();
#endif
}

}  // namespace detail

app_t::app_t() : timer(this, wxID_ANY) {}

app_t::~app_t() = default;

wxLayoutDirection app_t::GetLayoutDirection() const {
    if (wxUILocale::GetCurrent().GetName() == "C") return wxLayout_LeftToRight;
    return wxApp::GetLayoutDirection();
}

bool app_t::OnInit() {
    detail::installAssertHandler();
    // The item types open their windows through the dialogs' table.
    itemwindows::registerMakers();
    // The font configuration loads while the toolkit reads its settings
    // (the first of them below), the desktop font after them, beside the
    // first windows.
    detail::startFontWarmup();
    static app_prompt_t appPrompt;
    // Every enabled warning asks through its dialog; removed in OnExit.
    config_t::setWarningPresenter(presentWarning);
    if (!detail::startUp(*this, appPrompt)) return false;
    detail::warmFonts();
    pictures::useImageHandlers();
    return true;
}

bool app_t::OnExceptionInMainLoop() {
    const std::string message = detail::currentExceptionMessage();
    mainlog.error << "An event handler failed: " << detail::describeCurrentException() << std::endl;
    // The handler may be a paint, idle or timer handler: the box is shown
    // after it, and one box stands for failures that follow while it waits.
    if (!errorBoxPending) {
        errorBoxPending = true;
        CallAfter([this, message] {
            try {
                prompt().ask(GetTopWindow(), wxGetTranslation("Error"), wx(velmora::u8string(message)), wxOK,
                             wxICON_ERROR);
            } catch (const std::exception& e) {
                mainlog.error << "The error could not be shown: " << e.what() << std::endl;
            }
            errorBoxPending = false;
        });
    }
    return true;
}

void app_t::OnUnhandledException() {
    // Called inside the toolkit's catch block, as the program ends.
    mainlog.fatal << "Unhandled exception: " << detail::describeCurrentException() << std::endl;
}

void app_t::ProcessPendingEvents() {
    // Queued events and CallAfter calls run here, from the toolkit's idle
    // callback, where no exception may pass: they fail as handlers do.
    try {
        wxApp::ProcessPendingEvents();
    } catch (...) {
        if (!OnExceptionInMainLoop()) throw;
    }
}

}  // namespace gui
