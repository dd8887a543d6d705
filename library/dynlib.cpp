/*
 * Opens a shared library on first use and looks up symbols in it. Both symbol and error run the
 * open step first, and the once flag makes one attempt serve every thread and later call. A
 * failure is kept as text, not thrown. Names in the hidden set are refused before dlopen is tried.
 */
#include "velmora/dynlib.h"

#include <dlfcn.h>

#include <set>

namespace velmora {
namespace os {

namespace {
// hiddenMutex guards hidden.
std::mutex hiddenMutex;
std::set<std::string> hidden;

bool _hidden(const char* soname) {
    std::lock_guard<std::mutex> lock(hiddenMutex);
    return hidden.count(soname) != 0;
}
}  // namespace

dynlib_t::dynlib_t(const char* soname, binding_t binding) : mName(soname), mBinding(binding) {}

void dynlib_t::_open() {
    std::call_once(mOnce, [this] {
        if (_hidden(mName)) {
            mError = std::string(mName) + ": cannot open shared object file: hidden";
            return;
        }
        // Local scope: its symbols serve only the lookups made here.
        mHandle = ::dlopen(mName, (mBinding == binding_t::now ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
        if (!mHandle) {
            const char* why = ::dlerror();
            mError = why ? why : std::string(mName) + ": cannot be opened";
        }
    });
}

// Null means either that the library did not open or that it lacks the name; error() tells about
// the first case only.
void* dynlib_t::symbol(const char* name) {
    _open();
    return mHandle ? ::dlsym(mHandle, name) : nullptr;
}

const std::string& dynlib_t::error() {
    _open();
    return mError;
}

// Has an effect only on libraries not yet opened, since the outcome of the first attempt is kept.
void hideLibrary(const std::string& soname) {
    std::lock_guard<std::mutex> lock(hiddenMutex);
    hidden.insert(soname);
}

}  // namespace os
}  // namespace velmora
