/*
 * Pins down the error values and exception classes that the communications code reports with. The
 * first test looks up messages through the Boost error category, starting from raw numbers. The
 * others build exceptions, copy them into shared pointers to base_error and throw them again,
 * which is how an error can be stored and raised later without losing its class. Compile-time
 * checks fix which catch clauses will see which class.
 */
#include "velmora/comms/error.h"
#include "velmora/comms/session_error.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace velmora::comms;

TEST(CommsCategory, NamesAndMessages) {
    const struct {
        int value;
        const char* message;
    } cases[] = {
        {1, "no ssl certificate"},
        {2, "ssl hostname mismatch"},
        {3, "ssl general verification failure"},
        {4, "comms set to offline"},
        {0, "generic velmora.comms error"},
        {5, "attempted http proxy authentication without password"},
        {6, "proxy request field longer than 255 bytes"},
        {7, "connection attempt failed"},
        {8, "generic velmora.comms error"},
        {-1, "generic velmora.comms error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Built from the raw number and not from the enum, so that values without a message of
        // their own, 0, 8 and -1, can be asked too. They share the generic text.
        boost::system::error_code ec(c.value, error::get_comms_category());
        EXPECT_STREQ(ec.category().name(), "velmora.comms");
        EXPECT_EQ(ec.message(), c.message);
    }
    boost::system::error_code offline = error::comms_offline;  // converts as an error-code enum
    EXPECT_EQ(offline, error::make_error_code(error::comms_offline));
    // Compares addresses: the enum conversion must refer to the one category object, because Boost
    // error codes are equal only when value and category both agree.
    EXPECT_EQ(&offline.category(), &error::comms_category);
    EXPECT_EQ(offline.value(), 4);
}

// Each class: its text is prefix + message, its copy keeps text and class,
// and throwme() throws the most-derived class.
template <class E>
void check_round_trip(const E& original, const std::string& text) {
    EXPECT_EQ(std::string(original.what()), text);
    boost::shared_ptr<base_error> copy = original.make_shared();
    ASSERT_TRUE(copy);
    // typeid on the dereferenced pointer gives the dynamic type, so a make_shared() inherited from
    // a base class, which would slice the copy, fails here.
    EXPECT_EQ(typeid(*copy), typeid(E));
    try {
        copy->throwme();
        ADD_FAILURE() << "throwme returned";
    } catch (const E& e) {
        // The catch clause also accepts classes derived from E, hence the exact type check. A
        // throw of a base class of E would pass this handler by and fail the test as an uncaught
        // exception.
        EXPECT_EQ(typeid(e), typeid(E));
        EXPECT_EQ(std::string(e.what()), text);
    }
}

TEST(SessionError, TextCopyAndRethrow) {
    check_round_trip(session_error("refused", "connection error: "), "connection error: refused");
    check_round_trip(fatal_session_error("x", "fatal_session_error: "), "fatal_session_error: x");
    check_round_trip(transient_session_error("x", "transient_session_error: "), "transient_session_error: x");
    check_round_trip(overridable_ssl_error("host name mismatch"),
                     "overridable_ssl_error: host name mismatch");
    check_round_trip(no_ssl_certificate("no further info"), "no_ssl_certificate: no further info");
}

TEST(SessionError, ClassRelations) {
    // A stored transient error rethrown is caught as a session_error.
    boost::shared_ptr<base_error> stored = transient_session_error("read failed").make_shared();
    // The pointer's static type is base_error, yet the handler for session_error matches, since
    // throwme() throws the stored object's own class.
    EXPECT_THROW(stored->throwme(), session_error);

    static_assert(std::is_base_of_v<session_error, fatal_session_error>);
    static_assert(std::is_base_of_v<session_error, transient_session_error>);
    // A certificate check the caller could override is not a session failure.
    static_assert(!std::is_base_of_v<session_error, overridable_ssl_error>);
    static_assert(std::is_base_of_v<std::runtime_error, overridable_ssl_error>);
    static_assert(std::is_base_of_v<std::logic_error, no_ssl_certificate>);
    // Code that catches std::runtime_error therefore does not catch a missing certificate.
    static_assert(!std::is_base_of_v<std::runtime_error, no_ssl_certificate>);

    bool caught_as_runtime = false;
    try {
        // The inner handler must not match, so the exception travels on to the outer one. Had the
        // inner handler taken it, the flag would stay false as well.
        try {
            throw overridable_ssl_error("host name mismatch");
        } catch (const session_error&) {
            ADD_FAILURE() << "caught as session_error";
        }
    } catch (const std::runtime_error&) {
        caught_as_runtime = true;
    }
    EXPECT_TRUE(caught_as_runtime);
}

}  // namespace
