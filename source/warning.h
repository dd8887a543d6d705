// The disableable warnings: the four warnings shown before the program hands
// something to the desktop or contacts the maker's site, each of which the
// user may switch off for good. Each warning exists once in the process; the
// accessors and all() hand out shared pointers to those same objects.
// Thread-safety: the first call of an accessor or of all() builds under the
// run time's one-time guard, from any thread; the disabled flags are changed
// and read on the GUI thread, and by the settings object under its lock.
#pragma once

#include <atomic>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "velmora/u8string.h"

namespace warning {

struct base_token_t {
    base_token_t(const velmora::u8string& key, const velmora::u8string& title, const velmora::u8string& text,
                 const velmora::u8string& caption, bool disabled);

    velmora::u8string key;      // stable; the text kept in the settings
    velmora::u8string title;    // names the warning in the options' list
    velmora::u8string text;     // what the warning dialog says
    velmora::u8string caption;  // the warning dialog's title
    // Switched off by the user. Atomic: a save on the sync thread reads it
    // while the warning dialog may set it on the GUI thread.
    std::atomic<bool> disabled;
};

using token_ptr = boost::shared_ptr<base_token_t>;

// Title first, then key; byte-wise on the UTF-8 texts.
struct sort_tokens {
    bool operator()(const token_ptr& a, const token_ptr& b) const;
};

token_ptr updateCheck();
token_ptr launchBrowserForVideo();
token_ptr cannotChangePhotoAttachment();
token_ptr cannotChangeFileAttachment();

// The four warnings in sort_tokens order; the same vector on every call.
std::vector<token_ptr>& all();

}  // namespace warning
