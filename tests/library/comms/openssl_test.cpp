// OpenSSL opened at the first call: a call works whether or not the library
// is loaded yet, and a library that cannot be opened ends the program with
// the function's and the library's names.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "velmora/dynlib.h"

namespace {

TEST(OpenSsl, CallsReachTheLibrary) {
    unsigned char bytes[32] = {};
    EXPECT_EQ(RAND_bytes(bytes, sizeof bytes), 1);
    EXPECT_NE(EVP_sha1(), nullptr);
}

TEST(OpenSslDeathTest, AMissingLibraryEndsTheProgramWithItsName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            velmora::os::hideLibrary("libcrypto.so.3");
            unsigned char bytes[4];
            RAND_bytes(bytes, sizeof bytes);
        },
        "cannot use RAND_bytes from libcrypto\\.so\\.3");
}

}  // namespace
