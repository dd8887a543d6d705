/*
 * Checks how notebook identifiers are read, compared, printed and generated. An identifier pairs a
 * kind with a text: reading a string yields normal or invalid, while special kinds come from
 * static accessors. Most tests walk a table of inputs with expected results, tracing the current
 * row so that a failure names it. Generation also depends on a shard source held as static state
 * of the identifier class, so those tests run on a fixture that installs a source and removes it
 * afterwards.
 */
#include "zuzedozav/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

using zuzedozav::uuid_t;
using k = uuid_t::t;

// 36 characters long, the length at which text without a wrapper is read as a normal identifier.
const std::string cId = "0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d";
// Same text as the unfiled notebook carries, so only the kind can tell the two apart.
const std::string cZero = "00000000-0000-0000-0000-000000000000";

// Installs a shard source for one test and removes it afterwards.
class shard_fixture : public ::testing::Test {
protected:
    void shard(std::string s) {
        // The lambda captures the string by value because the source is called later, after the
        // parameter of this helper is gone.
        uuid_t::setShardSource([s] { return s; });
    }
    // Runs even when a fatal assertion ends the test early, so a shard cannot leak into the next
    // test.
    void TearDown() override { uuid_t::setShardSource(nullptr); }
};

TEST(UuidRead, KindAndTextFromWrappedAndBareText) {
    struct case_t {
        std::string input;
        k::type_t kind;
        std::string text;
    };
    // The wrapper is tried with its prefix in any letter case and an exact ")/" at the end.
    // Failing that, the whole input is kept as text, and its length decides the kind: 36 bytes is
    // normal, anything else invalid. The row with 28 z's has 6 + 28 + 2 = 36 bytes and no suffix,
    // so it is normal with its prefix still in the text.
    const std::vector<case_t> cases = {
        {"/UUID(" + cId + ")/", k::normal, cId},
        {"/uuid(" + cId + ")/", k::normal, cId},
        {"/uUiD(" + cId + ")/", k::normal, cId},
        {"/UUID(abc)/", k::normal, "abc"},      // no length check inside the wrapper
        {"/UUID()/", k::normal, ""},            // the empty wrapper is still valid
        {"/UUID(" + cId + ")/x", k::invalid, "/UUID(" + cId + ")/x"},  // 45 bytes, not wrapped
        {"/UUID(" + cId + ")\\", k::invalid, "/UUID(" + cId + ")\\"},
        {"/UUID(" + std::string(28, 'z') + "xx", k::normal, "/UUID(" + std::string(28, 'z') + "xx"},  // bare 36
        {"/UUID(x", k::invalid, "/UUID(x"},     // 7 bytes, no suffix
        {"/UUID)/", k::invalid, "/UUID)/"},     // prefix needs its "("
        {cId, k::normal, cId},
        {std::string(36, '?'), k::normal, std::string(36, '?')},  // digits are not checked
        {"abc", k::invalid, "abc"},
        {"", k::invalid, ""},
        {"/UUID(" + cZero + ")/", k::normal, cZero},  // never the unfiled notebook
        {cZero, k::normal, cZero},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.input);
        uuid_t id(c.input);
        EXPECT_EQ(id.kind, c.kind);
        EXPECT_EQ(id.text, c.text);
        EXPECT_EQ(id.value(), c.text);
        // The text is wrapped whatever the kind, so invalid input "/UUID(x" prints as
        // "/UUID(/UUID(x)/".
        EXPECT_EQ(id.str(), "/UUID(" + c.text + ")/");
        EXPECT_EQ(id.isValid(), c.kind == k::normal);
        EXPECT_FALSE(id.isSpecial());
    }
}

TEST(UuidRead, AllZeroTextIsNotTheUnfiledNotebook) {
    uuid_t fromJson("/UUID(" + cZero + ")/");
    EXPECT_FALSE(fromJson.isUnfiled());
    EXPECT_TRUE(fromJson.representsDeletableNotebook());
    EXPECT_NE(fromJson, uuid_t::unfiled());
    EXPECT_EQ(uuid_t::unfiled().text, zuzedozav::constants::unfiledUuid);
    // Printing loses the special kind: reading this string back gives the normal all-zero
    // identifier, not the unfiled notebook.
    EXPECT_EQ(uuid_t::unfiled().str(), "/UUID(" + cZero + ")/");
}

TEST(UuidSpecial, KindsPredicatesAndIdentity) {
    struct case_t {
        // A reference, not a copy, so the rows rely on the accessors returning objects that
        // outlive the table. The address checks at the end pin that repeated calls give the same
        // object.
        uuid_t const& id;
        k::type_t kind;
        std::string text;
    };
    const std::vector<case_t> cases = {
        {uuid_t::all(), k::all, ""},
        {uuid_t::addNotebook(), k::addNotebook, ""},
        {uuid_t::unfiled(), k::unfiled, cZero},
        {uuid_t::ellipses(), k::ellipses, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.id.kind, c.kind);
        EXPECT_EQ(c.id.text, c.text);
        EXPECT_TRUE(c.id.isValid());
        EXPECT_TRUE(c.id.isSpecial());
        EXPECT_EQ(c.id.isAll(), c.kind == k::all);
        EXPECT_EQ(c.id.isAddNotebook(), c.kind == k::addNotebook);
        EXPECT_EQ(c.id.isUnfiled(), c.kind == k::unfiled);
        EXPECT_EQ(c.id.isEllipses(), c.kind == k::ellipses);
        EXPECT_FALSE(c.id.representsRenamableNotebook());
        EXPECT_FALSE(c.id.representsDeletableNotebook());
    }
    EXPECT_EQ(&uuid_t::all(), &uuid_t::all());
    EXPECT_EQ(&uuid_t::unfiled(), &uuid_t::unfiled());
}

TEST(UuidCompare, EqualityAndOrderTable) {
    const uuid_t normalAbc("/UUID(abc)/");
    const uuid_t invalidAbc("abc");
    const uuid_t a(std::string("aaaaaaaa-0000-0000-0000-000000000000"));
    const uuid_t b(std::string("bbbbbbbb-0000-0000-0000-000000000000"));
    const uuid_t zero(cZero);
    struct case_t {
        char const* name;
        uuid_t x, y;
        bool equal, less, greater;
    };
    // Equality and order follow different rules. Normal and invalid identifiers are equal when
    // their texts match, yet normal sorts before invalid. In the last row the default identifier
    // is invalid and the empty wrapper normal, so they are equal while y < x holds.
    const std::vector<case_t> cases = {
        // The pinned disagreement: same text, equal by ==, yet ordered by kind.
        {"normal abc vs invalid abc", normalAbc, invalidAbc, true, true, false},
        {"a vs b", a, b, false, true, false},
        {"a vs a", a, a, true, false, false},
        {"normal vs special", b, uuid_t::all(), false, true, false},
        {"invalid vs special", invalidAbc, uuid_t::all(), false, true, false},
        {"all vs all", uuid_t::all(), uuid_t::all(), true, false, false},
        {"all vs addNotebook", uuid_t::all(), uuid_t::addNotebook(), false, true, false},
        {"addNotebook vs unfiled", uuid_t::addNotebook(), uuid_t::unfiled(), false, true, false},
        {"unfiled vs ellipses", uuid_t::unfiled(), uuid_t::ellipses(), false, true, false},
        // Special kinds compare by kind only.
        {"unfiled vs unfiled kind with other text", uuid_t::unfiled(), uuid_t(k::unfiled, "x"), true, false, false},
        {"all vs all kind with text", uuid_t::all(), uuid_t(k::all, "zzz"), true, false, false},
        {"zero normal vs unfiled", zero, uuid_t::unfiled(), false, true, false},
        {"empty vs empty", uuid_t(), uuid_t(), true, false, false},
        {"empty vs empty wrapper", uuid_t(), uuid_t("/UUID()/"), true, false, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.x == c.y, c.equal);
        EXPECT_EQ(c.y == c.x, c.equal);
        EXPECT_EQ(c.x != c.y, !c.equal);
        EXPECT_EQ(c.x < c.y, c.less);
        EXPECT_EQ(c.y < c.x, c.greater);
    }
}

TEST(UuidCompare, OrderedSetKeepsKindOrder) {
    // Inserted out of order on purpose; the set sorts with operator<. By text alone the empty
    // "all" would not come after "abc", so the expected sequence shows that kind is compared
    // first.
    std::set<uuid_t> ids = {uuid_t::ellipses(), uuid_t("abc"), uuid_t(cId), uuid_t::all(), uuid_t::unfiled()};
    std::vector<k::type_t> kinds;
    for (auto const& id : ids) kinds.push_back(id.kind);
    EXPECT_EQ(kinds, (std::vector<k::type_t>{k::normal, k::invalid, k::all, k::unfiled, k::ellipses}));
}

TEST(UuidAlert, FieldsNeverCompareAndClearDropsThem) {
    uuid_t plain(cId);
    uuid_t alert(cId, 42, true, velmora::u8string("Wake up"));
    EXPECT_EQ(alert.alertKey, 42);
    EXPECT_TRUE(alert.alertIsNew);
    EXPECT_EQ(alert.alertMessage, "Wake up");
    EXPECT_EQ(plain, alert);
    // Neither sorts before the other, so an ordered set would keep just one of them, whatever
    // their alert fields say.
    EXPECT_FALSE(plain < alert);
    EXPECT_FALSE(alert < plain);

    alert.clear();
    EXPECT_EQ(alert.kind, k::invalid);
    EXPECT_TRUE(alert.text.empty());
    EXPECT_EQ(alert.alertKey, 0);
    EXPECT_FALSE(alert.alertIsNew);
    EXPECT_TRUE(alert.alertMessage.empty());
    // Reading this string back would give a normal identifier with empty text, so a cleared
    // identifier does not keep its invalid kind through str().
    EXPECT_EQ(alert.str(), "/UUID()/");
}

TEST(UuidCanonical, EightFourFourFourTwelveHexBehindAShard) {
    struct case_t {
        std::string text;
        bool canonical;
    };
    // Hyphens must sit at indexes 8, 13, 18 and 23, with hexadecimal digits of either case
    // elsewhere. The first two characters are looser, since a shard may hold other letters such as
    // "ZQ", but a quote is refused even there.
    const std::vector<case_t> cases = {
        {cId, true},
        {cZero, true},
        {"0A1B2C3D-4E5F-4A6B-8C7D-8E9F0A1B2C3D", true},
        {"0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3", false},    // 35
        {"0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3dd", false},  // 37
        {"0a1b2c3d4-e5f-4a6b-8c7d-8e9f0a1b2c3d", false},   // hyphen misplaced
        {"0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3g", false},
        {"s13b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d", true},    // made here under the shard "s1"
        {"ZQ3b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d", true},
        {"s1sb2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d", false},   // a letter past the shard
        {"s\"3b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d", false},
        {"0a1b2c3d-4e5f-4a6b-8c7d\"8e9f0a1b2c3d", false},
        {"0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2\"; D", false},
        {std::string(36, '-'), false},
        {"", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(uuid_t::isCanonicalText(c.text), c.canonical);
        // Canonical is stricter than valid: 36 hyphens have the right length and read as normal,
        // yet fail here.
        EXPECT_EQ(uuid_t(c.text).isCanonical(), c.canonical);
    }
    EXPECT_TRUE(uuid_t::unfiled().isCanonical());
    EXPECT_FALSE(uuid_t::all().isCanonical());
}

using UuidGenerate = shard_fixture;

TEST_F(UuidGenerate, WithShardIsVersion4Rfc4122WithShardPrefix) {
    // The shard has to be lowercase hexadecimal in this test, because Python parses the whole text
    // as hexadecimal and its str() output is lowercase.
    shard("a7");
    std::string input;
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        uuid_t id = uuid_t::generate();
        SCOPED_TRACE(id.text);
        ASSERT_EQ(id.kind, k::normal);
        ASSERT_EQ(id.text.size(), 36u);
        // Two shard characters, then a fixed '3'; the variation between identifiers comes after
        // these.
        EXPECT_EQ(id.text.substr(0, 3), "a73");
        EXPECT_TRUE(id.isCanonical());
        seen.insert(id.text);
        input += id.text + "\n";
    }
    EXPECT_EQ(seen.size(), 50u);
    auto r = testsupport::run_python(
        "import sys, uuid\n"
        "for line in sys.stdin.read().split():\n"
        "    u = uuid.UUID(line)\n"
        "    if u.version != 4 or u.variant != uuid.RFC_4122 or str(u) != line:\n"
        "        print('bad', line, u.version, u.variant)\n"
        "print('done')\n",
        {}, input);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // A rejected identifier prints a "bad" line and an unparsable one ends the script with an
    // error, so this exact output means that all 50 passed.
    EXPECT_EQ(r.out, "done\n");
}

TEST_F(UuidGenerate, ShardCharactersGoWhereverTheyAre) {
    shard("Qz-more");  // only the first two characters count, hexadecimal or not
    uuid_t id = uuid_t::generate();
    SCOPED_TRACE(id.text);
    // Fatal, because the checks below index positions 14 and 19, which an empty text does not
    // have.
    ASSERT_EQ(id.text.size(), 36u);
    EXPECT_EQ(id.text.substr(0, 3), "Qz3");
    EXPECT_EQ(id.text[14], '4');
    // The first digit of the fourth group carries the variant in its top two bits, binary 10,
    // which leaves 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(id.text[19]), std::string::npos);
}

TEST_F(UuidGenerate, WithoutUsableShardIsTheEmptyIdentifier) {
    // Both are shorter than the two characters a shard needs, and generation then yields the empty
    // identifier instead of padding.
    for (char const* s : {"", "7"}) {
        SCOPED_TRACE(s);
        shard(s);
        uuid_t id = uuid_t::generate();
        EXPECT_EQ(id.kind, k::invalid);
        EXPECT_TRUE(id.text.empty());
        EXPECT_EQ(id.str(), "/UUID()/");
    }
    uuid_t::setShardSource(nullptr);
    EXPECT_FALSE(uuid_t::generate().isValid()) << "no source installed";
    // The return type is spelled out because a body that only throws would be deduced as void.
    uuid_t::setShardSource([]() -> std::string { throw std::runtime_error("database is locked"); });
    uuid_t id;
    EXPECT_NO_THROW(id = uuid_t::generate());
    EXPECT_FALSE(id.isValid()) << "a source that throws";
    // With the same failing source, generate() swallows the exception and returns an invalid
    // identifier, while this variant throws, so its caller never goes on with an empty one.
    EXPECT_THROW(uuid_t::generateForNewItem(), std::runtime_error);
}

}  // namespace
