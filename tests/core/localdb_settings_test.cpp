// The named values of the local database: the user's information, window
// info, sort orders, pick-lists, the theme catalogue, icons and the settings
// object.
#include <gtest/gtest.h>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "localdb_fixture.h"
#include "sortorder.h"
#include "utility/database.h"

namespace coretest {
namespace {

using velmora::json_t;
using velmora::u8string;

using LocalDbSettings = localdb_test;

// The user fields are rows of the string table, so a name set through user can also be read with
// getJStr under "user.name". Unset fields read as empty text, not as an error.
TEST_F(LocalDbSettings, UserStringsAndTheShard) {
    auto& d = open();
    EXPECT_EQ(d.user.name(), u8string());
    EXPECT_FALSE(d.user.validShard());
    d.user.name(u8string("Zoë"));
    d.user.nickname(u8string("z"));
    d.user.sysdata(u8string("sys"));
    d.user.uuid(u8string("u"));
    EXPECT_EQ(d.user.name(), u8string("Zoë"));
    EXPECT_EQ(d.user.nickname(), u8string("z"));
    EXPECT_EQ(d.user.sysdata(), u8string("sys"));
    EXPECT_EQ(d.user.uuid(), u8string("u"));
    EXPECT_EQ(d.getJStr("user.name", u8string("x")), u8string("Zoë"));
    EXPECT_EQ(d.getStr("user.missing", "fallback"), "fallback");

    // Validity goes by characters, not bytes: "ü" takes two bytes in UTF-8 but is one character
    // and fails, while "üü" passes. Two characters are enough.
    struct {
        const char* shard;
        bool valid;
    } shards[] = {{"a", false}, {"ab", true}, {"abc", true}, {"ü", false}, {"üü", true}};
    for (auto& s : shards) {
        SCOPED_TRACE(s.shard);
        d.user.shard(u8string(s.shard));
        EXPECT_EQ(d.user.validShard(), s.valid);
    }
    d.user.name(boost::optional<u8string>());  // none erases
    EXPECT_EQ(d.getJStr("user.name", u8string("gone")), u8string("gone"));
}

TEST_F(LocalDbSettings, UserDataKeepsTheDataItemIdentifier) {
    auto& d = open();
    d.user.data(u8string("not an identifier"));
    EXPECT_EQ(d.user.data(), u8string("not an identifier"));
    d.user.data(boost::optional<u8string>());
    EXPECT_EQ(d.user.data(), u8string());
    // Read again at open; an invalid identifier leaves the theme empty.
    d.user.data(u8string("11111111-2222-3333-4444-555555555555"));
    // This second open makes the stored identifier get read. From here the test goes through db,
    // because d was bound before the reopening.
    open();
    EXPECT_EQ(db->mainThemeName(), u8string());
    db->mainThemeName(u8string("slate"));
    EXPECT_EQ(db->mainThemeName(), u8string("slate"));
}

TEST_F(LocalDbSettings, WindowInfoIsReadUpToTheFirstBadPiece) {
    auto& d = open();
    // A position of (-1, -1) is wxWidgets' default position, so just the size is written. The next
    // store shows that (0, 0) counts as a real position and is kept.
    d.setWindowInfo("w", wxSize(800, 600), wxPoint(-1, -1));
    EXPECT_EQ(d.getJStr("windowinfo-w", {}), u8string("800 600"));
    d.setWindowInfo("w", wxSize(800, 600), wxPoint(0, 0));
    EXPECT_EQ(d.getJStr("windowinfo-w", {}), u8string("800 600 0 0"));

    // Pieces are split at single spaces and reading stops at the first one that is no int; that
    // value and those after it become -1. In "800  600" the second piece is the empty text between
    // the two spaces, so only 800 is taken, and a leading space spoils everything. 2147483648 is
    // one above the largest 32-bit int, so even the valid 1 after it is not read. A fifth number
    // is ignored.
    struct {
        const char* stored;
        int w, h, x, y;
    } cases[] = {
        {"800 600", 800, 600, -1, -1},   {"800 600 10 20", 800, 600, 10, 20}, {"800", 800, -1, -1, -1},
        {"800 abc", 800, -1, -1, -1},    {"800  600", 800, -1, -1, -1},       {" 800 600", -1, -1, -1, -1},
        {"1 2 3 4 5", 1, 2, 3, 4},       {"-5 +6 7", -5, 6, 7, -1},           {"2147483648 1", -1, -1, -1, -1},
    };
    // A second table object on the same connection writes raw texts that setWindowInfo would not
    // produce.
    auto connection = d.sql();
    localdb::stringtable_t strings;
    strings.init(connection, "stringsettings");
    for (auto& c : cases) {
        SCOPED_TRACE(c.stored);
        strings("windowinfo-t", c.stored);
        // Both start at 1 so that an expected -1 proves getWindowInfo wrote it and did not just
        // leave the argument alone.
        wxSize size(1, 1);
        wxPoint position(1, 1);
        d.getWindowInfo("t", &size, &position);
        EXPECT_EQ(size, wxSize(c.w, c.h));
        EXPECT_EQ(position, wxPoint(c.x, c.y));
    }
    // A position alone: the size pieces are neither read nor checked.
    strings("windowinfo-t", "bad bad 3 4");
    wxPoint position;
    d.getWindowInfo("t", nullptr, &position);
    EXPECT_EQ(position, wxPoint(3, 4));
    // With no row stored the size is still overwritten, here from (5, 5) to (-1, -1). Either
    // pointer may be null when the caller wants only the other value.
    wxSize size(5, 5);
    d.getWindowInfo("missing", &size, nullptr);
    EXPECT_EQ(size, wxSize(-1, -1));
}

TEST_F(LocalDbSettings, NumbersVersionSortOrderAndThemeUpdate) {
    auto& d = open();
    zuzedozav::uuid_t notebook("11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(d.sortSetting(notebook), localdb::sortby::type_t(0));
    d.sortSetting(notebook, localdb::sortby::type_t(3));
    EXPECT_EQ(d.sortSetting(notebook), localdb::sortby::type_t(3));
    // Reading the table directly shows that order 3 is stored as a fixed code and not as the
    // number 3, so the stored form does not depend on the enum's value.
    auto numbers = d.sql()->open_table("numericsettings");
    auto st = numbers->select("value", "name==?", database::value_t("sort-" + notebook.value()));
    EXPECT_EQ(st->value_as_int64(0), 0x5449544c);
    // Stored numbers that are no order read as order 0 (the high word does not hide them).
    for (long long unknown : {7ll, -1ll, 0x15449544cll}) {
        // The first value goes into the SET part, the second into the WHERE part. 0x15449544c is
        // the code of order 3 with bit 32 set as well, so a reader that cut it to 32 bits would
        // wrongly find order 3.
        numbers->update("value=?", "name==?", database::value_t(unknown), database::value_t("sort-" + notebook.value()));
        EXPECT_EQ(d.sortSetting(notebook), localdb::sortby::type_t(0)) << unknown;
    }
    // An order without a code is refused with an exception when stored, whereas an unknown number
    // already in the table is quietly read as order 0.
    EXPECT_THROW(d.sortSetting(notebook, localdb::sortby::type_t(6)), std::logic_error);
    d.sortSetting(notebook, boost::none);
    EXPECT_EQ(d.sortSetting(notebook), localdb::sortby::type_t(0));

    EXPECT_EQ(d.lastThemeUpdate(), 0);
    d.lastThemeUpdate(1700000000L);
    EXPECT_EQ(d.lastThemeUpdate(), 1700000000L);
    d.databaseVersion(3);
    EXPECT_EQ(d.databaseVersion(), 3u);
}

// The shape getList expects: a row name and an array of defaults ended by an empty string, which
// is not part of the list. The array is static, so the pointer stays good after the temporary
// picklist_t is gone.
struct picklist_t {
    std::string name() const { return "genres"; }
    const wxString* defaults() const {
        static const wxString texts[] = {wxString::FromUTF8("Drama"), wxString::FromUTF8("Comédie"), wxString()};
        return texts;
    }
};

TEST_F(LocalDbSettings, PickListsFallBackToTheirDefaultsOnlyWhileNothingIsStored) {
    auto& d = open();
    EXPECT_EQ(d.getList(picklist_t()), (std::set<u8string>{u8string("Drama"), u8string("Comédie")}));
    // Given as b, a but kept as a sorted set, so the stored JSON array checked below begins with
    // a.
    d.setList("genres", {u8string("b"), u8string("a")});
    EXPECT_EQ(d.getList(picklist_t()), (std::set<u8string>{u8string("a"), u8string("b")}));
    json_t stored = d.config();  // untouched
    EXPECT_TRUE(stored.isNoValue());
    auto connection = d.sql();
    localdb::binarytable_t blobs;
    blobs.init(connection, "binarysettings");
    json_t list = blobs.json("genres");
    ASSERT_TRUE(list.isArray());
    EXPECT_EQ(list[0].asString(), u8string("a"));
    EXPECT_EQ(list[1].asString(), u8string("b"));
    // Storing an empty list is not the same as storing nothing: the defaults must not come back
    // after a user has cleared the list.
    d.setList("genres", {});
    EXPECT_TRUE(d.getList(picklist_t()).empty());
}

TEST_F(LocalDbSettings, ThemeCatalogueIsKeyedAndLaterEntriesWin) {
    auto& d = open();
    EXPECT_TRUE(d.themeInfo().isNull());
    json_t catalogue = velmora::json::EmptyObject;
    json_t themes = velmora::json::EmptyArray;
    // "sea" comes twice, so three entries give two keys and green replaces blue.
    for (auto [key, colour] : {std::pair{"sea", "blue"}, std::pair{"sand", "beige"}, std::pair{"sea", "green"}}) {
        json_t entry = velmora::json::EmptyObject;
        entry["key"] = key;
        entry["colour"] = colour;
        themes.push_back(entry);
    }
    catalogue["themes"] = themes;
    d.storeThemeAndAccentInfo(catalogue);
    json_t info = d.themeInfo();
    ASSERT_TRUE(info.isObject());
    EXPECT_EQ(info.size(), 2u);
    EXPECT_EQ(info["sea"]["colour"].asString(), u8string("green"));
    // The catalogue held only themes, so the accents stay null. Storing NoValue afterwards clears
    // the themes too.
    EXPECT_TRUE(d.accentInfo().isNull());
    d.storeThemeAndAccentInfo(velmora::json::NoValue);
    EXPECT_TRUE(d.themeInfo().isNull());
}

TEST_F(LocalDbSettings, ConfigAndIconsAreStoredAsTheyCame) {
    auto& d = open();
    EXPECT_TRUE(d.config().isNoValue());
    json_t settings = velmora::json::EmptyObject;
    settings["interval"] = 300;
    EXPECT_TRUE(d.config(settings));
    EXPECT_EQ(d.config()["interval"].asInteger(), 300);

    // The length is given because the data ends in zero bytes: eight signature bytes and two zeros
    // make 10, and a plain C string would lose the zeros.
    const std::string png("\x89PNG\r\n\x1a\n\0\0", 10);
    EXPECT_FALSE(d.icon(zuzedozav::type::note));
    d.icon(zuzedozav::type::note, png.data(), png.size());
    EXPECT_EQ(d.icon(zuzedozav::type::note), png);
    // The row name is "icon-" followed by the type as a decimal number, so changing that number
    // would orphan icons already stored.
    EXPECT_EQ(d.sql()->open_table("binarysettings")->count("name==?", database::value_t("icon-1313821765")), 1u);
    d.icon(zuzedozav::type::note, nullptr, 0);
    EXPECT_FALSE(d.icon(zuzedozav::type::note));
}

}  // namespace
}  // namespace coretest
