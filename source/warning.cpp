/*
 * Provides the program's warning messages as shared tokens, each built on first request and kept
 * from then on. all() gathers the same token objects that the single functions return, so both
 * routes lead to one shared state.
 */
#include "warning.h"

#include <algorithm>

#include <wx/intl.h>

namespace warning {

namespace {

// The text itself is the lookup key, and wxWidgets returns it unchanged when no translation is
// found. Since tokens are built once, the language must be set before the first request; a later
// change does not reach them.
velmora::u8string translated(const char* text) {
    return velmora::u8string(std::string(wxGetTranslation(wxString::FromUTF8(text)).utf8_str()));
}

// The key stays untranslated, so it is the same in every language. Each token starts with disabled
// false.
token_ptr make(const char* key, const char* title, const char* text, const char* caption) {
    return boost::shared_ptr<base_token_t>(
        new base_token_t(velmora::u8string(key), translated(title), translated(text), translated(caption), false));
}

// Shared by the file and photo tokens. Editing it also changes the key under which its translation
// is looked up.
const char* const cAttachmentText =
    "Brindle will now attempt to launch the program associated with this file type (by the operating "
    "system).\n\nWarning: Any changes you make to the file will NOT be sent back to Zuzedozav.";

std::vector<token_ptr> initAll() {
    std::vector<token_ptr> list{updateCheck(), cannotChangeFileAttachment(), cannotChangePhotoAttachment(),
                                launchBrowserForVideo()};
    // Sorting uses the translated titles, so the order can differ between languages.
    std::sort(list.begin(), list.end(), sort_tokens());
    return list;
}

}  // namespace

base_token_t::base_token_t(const velmora::u8string& key_, const velmora::u8string& title_,
                           const velmora::u8string& text_, const velmora::u8string& caption_, bool disabled_)
    : key(key_), title(title_), text(text_), caption(caption_), disabled(disabled_) {}

// The key breaks ties, giving tokens with equal titles a fixed order.
bool sort_tokens::operator()(const token_ptr& a, const token_ptr& b) const {
    if (a->title < b->title) return true;
    if (b->title < a->title) return false;
    return a->key < b->key;
}

token_ptr updateCheck() {
    static const token_ptr token =
        make("noWarnUpdateCheck", "Before Checking for Updates",
             "Brindle would like to contact the Velmora website to check for an update.", "Update Check");
    return token;
}

token_ptr launchBrowserForVideo() {
    static const token_ptr token =
        make("launchBrowserForVideo", "Before Launching Browser to View Video",
             "Brindle will now attempt to launch your browser to view the video.", "Warning");
    return token;
}

token_ptr cannotChangePhotoAttachment() {
    static const token_ptr token = make("cannotChangePhotoAttachment", "Before Launching Associated Photo Program",
                                        cAttachmentText, "Warning");
    return token;
}

token_ptr cannotChangeFileAttachment() {
    static const token_ptr token = make("cannotChangeFileAttachment", "Before Launching Associated File Program",
                                        cAttachmentText, "Warning");
    return token;
}

// Callers get the one list itself, so anything they add, remove or reorder stays that way for
// later callers.
std::vector<token_ptr>& all() {
    static std::vector<token_ptr> list = initAll();
    return list;
}

}  // namespace warning
