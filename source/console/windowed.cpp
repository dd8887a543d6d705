#include "console/windowed.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <iostream>

namespace gui {

namespace {

int _fail(const std::string& what) {
    std::cerr << "brindle: cannot start the windows: " << what << std::endl;
    return 1;
}

}  // namespace

std::string windowedModulePath() {
    char buffer[PATH_MAX];
    std::string program = "brindle";
    if (char* full = ::realpath("/proc/self/exe", buffer)) program = full;
    const std::string::size_type slash = program.rfind('/');
    const std::string bin = slash == std::string::npos ? std::string(".") : program.substr(0, slash);
    return bin + "/../lib/brindle-gui.so";
}

int runWindowed(int argc, char** argv) {
    const std::string path = windowedModulePath();
    // Every symbol now: a module that does not fit this program fails here,
    // not half way through the start-up.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = ::dlerror();
        return _fail(error ? error : path);
    }
    using entry_t = int (*)(int, char**);
    auto entry = reinterpret_cast<entry_t>(::dlsym(module, cWindowedEntry));
    if (!entry) return _fail(path + ": no entry point " + cWindowedEntry);
    // The module stays loaded until exit: the toolkit's objects live that long.
    return entry(argc, argv);
}

}  // namespace gui
