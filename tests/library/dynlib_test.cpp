// Libraries opened at their first use: a real system library, a missing one,
// a missing symbol, a library hidden for the process, and the two bindings.
#include <string>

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

// A function reference that nothing defines fails the opening when bound at
// once, by the caller's choice or the library's own link; bound lazily, the
// library opens and its other functions work.
TEST(Dynlib, BindingAtOnceRefusesAnUnresolvedFunctionAndLazyLeavesItToItsCall) {
    struct row_t {
        const char* file;
        velmora::os::binding_t binding;
        bool opens;
    };
    const row_t rows[] = {
        {BRINDLE_TEST_UNBOUND_LAZY, velmora::os::binding_t::now, false},
        {BRINDLE_TEST_UNBOUND_LAZY, velmora::os::binding_t::lazy, true},
        {BRINDLE_TEST_UNBOUND_NOW, velmora::os::binding_t::lazy, false},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(std::string(row.file) + (row.binding == velmora::os::binding_t::now ? " now" : " lazy"));
        dynlib_t library(row.file, row.binding);
        int (*answer)() = nullptr;
        EXPECT_EQ(library.bind(answer, "brindle_test_answer"), row.opens);
        if (row.opens) {
            EXPECT_EQ(answer(), 42);
            EXPECT_EQ(library.error(), "");
        } else {
            EXPECT_NE(library.error().find("brindle_test_nowhere"), std::string::npos) << library.error();
        }
    }
}

}  // namespace
