// The windowed program's parts(): the note and bookmark panels come from
// brindle-richnotes.so beside this module, loaded at the first call. Only
// the windowed module holds this file; what links the panels in gets the
// plain parts() beside them.
#include <dlfcn.h>

#include <string>

#include <wx/dynload.h>
#include <wx/intl.h>

#include "dialogs/richnotes.h"
#include "globals.h"
#include "velmora/log.h"
#include "gui/prompt.h"
#include "gui/wxstring.h"

namespace {

// Kept until unload(): the panels' classes live as long as the toolkit.
wxPluginLibrary* gLibrary = nullptr;
richnotes::parts_t const* gLoaded = nullptr;

// The table, or the reason there is none.
richnotes::parts_t const* _load(std::string& why) {
    Dl_info self{};
    if (!::dladdr(reinterpret_cast<void const*>(&_load), &self) || !self.dli_fname) {
        why = "the windowed module's own path is unknown";
        return nullptr;
    }
    const std::string module = self.dli_fname;
    const std::string::size_type slash = module.rfind('/');
    const std::string path = (slash == std::string::npos ? std::string(".") : module.substr(0, slash)) +
                             "/brindle-richnotes.so";
    // The panels build on this module's classes: its symbols join the
    // global scope (it is loaded already, so nothing else is opened).
    if (!::dlopen(module.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_GLOBAL)) {
        const char* error = ::dlerror();
        why = error ? error : module;
        return nullptr;
    }
    // The toolkit's plug-in loader registers and starts the toolkit modules
    // of the libraries the open brings in (the HTML tag handlers, the
    // rich-text handlers), as the toolkit's start does for linked ones.
    auto* library = new wxPluginLibrary(gui::wx(velmora::u8string(path)), wxDL_NOW | wxDL_VERBATIM | wxDL_QUIET);
    if (!library->IsLoaded()) {
        const char* error = ::dlerror();
        why = error ? std::string(error) : path + ": cannot be loaded";
        delete library;
        return nullptr;
    }
    gLibrary = library;
    // A reference of our own: unloading ends the toolkit modules but leaves
    // the libraries mapped, as what they registered for the process's exit
    // (destructors, the leak checker's stacks) still needs their code.
    ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    void* entry = library->GetSymbol(cRichnotesEntry);
    if (!entry) {
        why = path + ": no entry point " + cRichnotesEntry;
        return nullptr;
    }
    return reinterpret_cast<richnotes::parts_t const* (*)()>(entry)();
}

}  // namespace

richnotes::parts_t const* richnotes::parts() {
    // Asked again after a failure: the box says so each time a note opens.
    if (gLoaded) return gLoaded;
    std::string why;
    gLoaded = _load(why);
    if (!gLoaded) {
        mainlog.error << "The note and bookmark windows cannot be loaded: " << why << std::endl;
        gui::prompt().ask(nullptr, wxGetTranslation("Error"),
                          gui::wx(velmora::u8string("The note and bookmark windows cannot be opened: " + why)), wxOK,
                          wxICON_ERROR);
    }
    return gLoaded;
}

void richnotes::unload() {
    // The plug-in loader starts the libraries' toolkit modules itself and
    // leaves them in the toolkit's list marked as never started, so the
    // toolkit's own end would assert on each; unloading ends them first.
    delete gLibrary;
    gLibrary = nullptr;
    gLoaded = nullptr;
}
