// Libraries opened at their first use: a real system library, a missing one,
// a missing symbol, and a library hidden for the process.
#include <gtest/gtest.h>

#include "velmora/dynlib.h"

namespace {

using velmora::os::dynlib_t;

TEST(Dynlib, OpensAtFirstUseAndFindsFunctions) {
    dynlib_t math("libm.so.6");
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(math.bind(cosine, "cos")) << math.error();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(math.error(), "");
    double (*none)(double) = cosine;
    EXPECT_FALSE(math.bind(none, "no_such_function_here"));
    EXPECT_EQ(none, nullptr);
}

TEST(Dynlib, MissingOrHiddenLibraryGivesNoSymbolsAndSaysWhy) {
    velmora::os::hideLibrary("libutil.so.1");
    for (const char* name : {"libbrindle-none.so.0", "libutil.so.1"}) {
        SCOPED_TRACE(name);
        dynlib_t library(name);
        EXPECT_EQ(library.symbol("forkpty"), nullptr);
        EXPECT_NE(library.error().find(name), std::string::npos) << library.error();
    }
}

}  // namespace
