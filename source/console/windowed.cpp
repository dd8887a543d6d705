#include "console/windowed.h"

#include <limits.h>
#include <stdlib.h>

#include <iostream>

#include "console/startup.h"
#include "velmora/dynlib.h"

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
    // The database file opens beside the loading of the windowed part.
    detail::preopenDatabase();
    // The module binds its own references as it opens (it is linked so): a
    // module that does not fit this program fails here, not half way
    // through the start-up. The toolkit's libraries it brings bind each
    // function at its first call, as in any program that links them. It
    // stays loaded until exit: the toolkit's objects live that long.
    static const std::string path = windowedModulePath();
    velmora::os::dynlib_t module(path.c_str(), velmora::os::binding_t::lazy);
    int (*entry)(int, char**) = nullptr;
    if (!module.bind(entry, cWindowedEntry))
        return _fail(module.error().empty() ? path + ": no entry point " + cWindowedEntry : module.error());
    return entry(argc, argv);
}

}  // namespace gui
