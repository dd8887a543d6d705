// A shared library opened at its first use instead of at program load, for
// facilities that start-up need not wait for (the credential store, proxy
// discovery). The library stays open until the process ends.
// Thread-safety: every member may be called from any thread; the library is
// opened once, by whichever call comes first.
#pragma once

#include <mutex>
#include <string>

namespace velmora {
namespace os {

// When the library's function references are bound: all at its opening
// (a missing one fails the opening), or each at its first call, as the
// libraries of a program are, which spares a large library tree the binding
// of thousands of functions it may never call. A library linked to bind at
// once (-z now) still does so under `lazy`; the libraries it brings do not.
enum class binding_t { now, lazy };

class dynlib_t {
public:
    // Opens nothing yet; `soname` must outlive the object (a literal).
    explicit dynlib_t(const char* soname, binding_t binding = binding_t::now);
    dynlib_t(const dynlib_t&) = delete;
    dynlib_t& operator=(const dynlib_t&) = delete;

    // The named symbol of the library (or of the libraries it needs), or
    // nullptr when the library cannot be opened or has no such symbol.
    void* symbol(const char* name);
    // Sets the function pointer `to` to the named function (nullptr when
    // missing); true when it was found.
    template <class P>
    bool bind(P& to, const char* name) {
        to = reinterpret_cast<P>(symbol(name));
        return to != nullptr;
    }
    // Why the library could not be opened; empty when it was.
    const std::string& error();

private:
    void _open();

    const char* mName;
    binding_t mBinding;
    std::once_flag mOnce;
    // Written once under mOnce, read only after it.
    void* mHandle = nullptr;
    std::string mError;
};

// For tests: from now on a library of this name counts as missing in this
// process (those already opened stay open).
void hideLibrary(const std::string& soname);

}  // namespace os
}  // namespace velmora
