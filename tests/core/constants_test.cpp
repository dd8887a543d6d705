// The shared constants and the service addresses: their shapes as built,
// moving them to another origin, and the start-up's environment variables.
#include "constants.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "globals.h"
#include "testca.h"
#include "zuzedozav/services.h"

namespace coretest {
namespace {

// Checks the address constants in three states: as built, moved by useServiceOrigin, and set
// through initService from BRINDLE_SERVICE and BRINDLE_SERVICE_CA. The addresses are process-wide
// and change in place, so a test that moves them saves the built value first and compares against
// it after the reset. An empty origin brings the built addresses back, and the fixture relies on
// this to keep one test's origin out of the next.
bool isHex32(const std::string& s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(Constants, ShapesAsBuilt) {
    EXPECT_EQ(constants::nameAndVersion.string(), "Brindle 0.99c-Mac");
    EXPECT_EQ(constants::version.string(), "0.99c-Mac");
    EXPECT_EQ(constants::updateCheckUrl, constants::baseUpdateCheckUrl + "latest-mac64.txt");
    EXPECT_EQ(constants::baseUpdateCheckUrl.back(), '/');
    EXPECT_TRUE(constants::baseurl.ends_with("/api"));
    EXPECT_EQ(constants::baseiconurl, constants::baseimageurl + "/zuzedozav/images/icons/");
    EXPECT_EQ(constants::baseuserfiles.back(), '/');
    EXPECT_EQ(std::string(constants::apiver), "7");
    EXPECT_EQ(std::string(constants::unfiledUuid), "00000000-0000-0000-0000-000000000000");
    for (const std::string* address : {&constants::baseUpdateCheckUrl, &constants::baseurl,
                                       &constants::baseimageurl, &constants::baseuserfiles,
                                       &constants::makerWebBase})
        EXPECT_EQ(address->rfind("https://", 0), 0u) << *address;
    EXPECT_EQ(constants::makerWebBase.find('/', 8), std::string::npos) << "host only";
    EXPECT_TRUE(isHex32(constants::oauthInfo.consumer.key));
    EXPECT_TRUE(isHex32(constants::oauthInfo.consumer.secret));
    EXPECT_EQ(constants::oauthInfo.requestTokenUrl, constants::baseurl + "/oauth-request-token");
    EXPECT_EQ(constants::oauthInfo.authorizeUrl, constants::baseurl + "/oauth-authorize");
    EXPECT_EQ(constants::oauthInfo.accessTokenUrl, constants::baseurl + "/oauth-access-token");
}

class ServiceOrigin : public ::testing::Test {
protected:
    // Runs after a failed test as well, so neither a moved origin nor a variable left in the
    // environment reaches the tests that follow.
    void TearDown() override {
        constants::useServiceOrigin("");
        ::unsetenv("BRINDLE_SERVICE");
        ::unsetenv("BRINDLE_SERVICE_CA");
    }
};

TEST_F(ServiceOrigin, EveryAddressMovesAndKeepsItsPath) {
    const std::string built = constants::baseurl;
    for (const char* origin : {"https://localhost:8443", "https://localhost:8443/"}) {
        SCOPED_TRACE(origin);
        constants::useServiceOrigin(origin);
        EXPECT_EQ(constants::baseurl, "https://localhost:8443/api");
        EXPECT_EQ(constants::baseimageurl, "https://localhost:8443");
        EXPECT_EQ(constants::baseiconurl, "https://localhost:8443/zuzedozav/images/icons/");
        EXPECT_EQ(constants::baseuserfiles, "https://localhost:8443/");
        EXPECT_EQ(constants::makerWebBase, "https://localhost:8443");
        EXPECT_EQ(constants::updateCheckUrl, "https://localhost:8443/brindle/latest-mac64.txt");
        EXPECT_EQ(constants::oauthInfo.accessTokenUrl, "https://localhost:8443/api/oauth-access-token");
    }
    // An IPv6 host stands in brackets, so its colons must not be taken for the start of the port.
    constants::useServiceOrigin("https://[::1]:9");
    EXPECT_EQ(constants::baseurl, "https://[::1]:9/api");
    constants::useServiceOrigin("");
    EXPECT_EQ(constants::baseurl, built);
}

TEST_F(ServiceOrigin, AnythingButAnHttpsOriginIsRefused) {
    // Starting from a moved origin tells a refusal that changes nothing from one that falls back
    // to the built addresses.
    constants::useServiceOrigin("https://localhost:8443");
    for (const char* origin : {"http://localhost:8443", "localhost:8443", "https://", "https://localhost/api",
                               "https://user@localhost", "https://localhost:0", "https://localhost:70000",
                               "https://localhost?x=1", "https://local host", "ftp://localhost"}) {
        SCOPED_TRACE(origin);
        EXPECT_THROW(constants::useServiceOrigin(origin), std::invalid_argument);
        EXPECT_EQ(constants::baseurl, "https://localhost:8443/api") << "unchanged";
    }
}

TEST_F(ServiceOrigin, StartUpReadsTheEnvironmentOnce) {
    const std::string built = constants::baseurl;
    ::setenv("BRINDLE_SERVICE", "https://localhost:4443", 1);
    ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
    globals::initService();
    EXPECT_EQ(constants::baseurl, "https://localhost:4443/api");
    EXPECT_EQ(zuzedozav::services::fileStorageBase(), "https://localhost:4443/");
    // deinitService undoes both effects of initService: the addresses return to the built ones and
    // the file storage base becomes empty.
    globals::deinitService();
    EXPECT_EQ(constants::baseurl, built);
    EXPECT_EQ(zuzedozav::services::fileStorageBase(), "");

    ::setenv("BRINDLE_SERVICE", "http://localhost:4443", 1);
    // The exception type changes on the way: useServiceOrigin throws std::invalid_argument, while
    // initService reports a std::runtime_error whose text starts with the variable at fault.
    try {
        globals::initService();
        ADD_FAILURE() << "accepted plain http";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("BRINDLE_SERVICE: ", 0), 0u) << e.what();
    }
    ::setenv("BRINDLE_SERVICE", "https://localhost:4443", 1);
    ::setenv("BRINDLE_SERVICE_CA", "/nonexistent/ca.pem", 1);
    try {
        globals::initService();
        ADD_FAILURE() << "accepted a missing CA file";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("BRINDLE_SERVICE_CA: ", 0), 0u) << e.what();
    }
    // In the second failure the origin itself was acceptable and only the CA file was missing, so
    // this shows that a half-valid setup does not leave the addresses moved.
    EXPECT_EQ(constants::baseurl, built) << "nothing changed";

    ::unsetenv("BRINDLE_SERVICE");
    ::unsetenv("BRINDLE_SERVICE_CA");
    // With neither variable set, start-up keeps the built addresses and still sets the file
    // storage base, here to the built baseuserfiles.
    globals::initService();
    EXPECT_EQ(constants::baseurl, built);
    EXPECT_EQ(zuzedozav::services::fileStorageBase(), constants::baseuserfiles);
    globals::deinitService();
}

}  // namespace
}  // namespace coretest
