// Notebooks over the in-memory item database and a stand-in for the service
// client's theme information.
#include <stdexcept>

#include <gtest/gtest.h>

#include "block_fakes.h"
#include "zuzedozav/notebook.h"

namespace {

using blocktest::parse;
using zuzedozav::notebook_t;
using zuzedozav::uuid_t;

// sysdata identifies the item that lists the notebooks. Tests store an item under nbA but never
// under nbB, so nbB serves as the notebook the database does not have.
const std::string sysdata = "5d0c0a1e-0000-4000-8000-000000000001";
const std::string nbA = "5d0c0a1e-0000-4000-8000-0000000000aa";
const std::string nbB = "5d0c0a1e-0000-4000-8000-0000000000bb";

class accents_t : public zuzedozav::notebooks::accentsource_t {
public:
    velmora::json_t getAccent(velmora::u8string const& name) override {
        if (fail) throw std::runtime_error("theme lock broken");
        // An empty name is looked up as the default accent. That is "sand", which the table leaves
        // out, so the default also ends in null here.
        const velmora::u8string key = name.empty() ? defaultAccentName() : name;
        const velmora::json_t& found = table[key];
        return found.isNull() ? velmora::json_t(velmora::json::Null) : found;
    }
    velmora::u8string defaultAccentName() override { return velmora::u8string("sand"); }
    velmora::u8string defaultThemeName() override { return velmora::u8string("plain"); }

    // "half" lacks a foreground. "odd" has a background without the leading # and a foreground of
    // five digits instead of six. The mixed case of "#FfEe01" checks that hex digits are read in
    // either case.
    velmora::json_t table = parse(R"({
        "blue": {"backgroundColor": "#102030", "foregroundColor": "#FfEe01"},
        "half": {"backgroundColor": "#a0b0c0"},
        "odd": {"backgroundColor": "102030", "foregroundColor": "#12345"}})");
    bool fail = false;
};

// Joins the parts without escaping, so no argument may hold a quote or backslash. The parenthesis
// right after "/UUID(" ends the raw string; the one that closes the identifier is the first
// character of the next literal.
std::string notebookItem(const std::string& id, const std::string& name, const std::string& theme,
                         const std::string& accent) {
    return R"({"uuid":"/UUID()" + id + R"()/","type":"/Type(Workbook)/","name":")" + name +
           R"(","properties":{"theme":")" + theme + R"(","accent":")" + accent + R"("}})";
}

class Notebooks : public ::testing::Test {
public:
    Notebooks() {
        zuzedozav::notebooks::setAccentSource(&accents);
        // The lambda reads sysdataText when it is called, not when it is set, so a test can assign
        // a new identifier and the next lookup uses it.
        zuzedozav::notebooks::setSystemDataSource([this] { return sysdataText; });
    }
    // Both sources refer to members of this object. The destructor body runs before the members
    // are destroyed, so clearing them here leaves no pointer to a dead fixture.
    ~Notebooks() override {
        zuzedozav::notebooks::setSystemDataSource({});
        zuzedozav::notebooks::setAccentSource(nullptr);
    }
    void store(const std::string& id, const std::string& text) { env.db.stored[id] = parse(text); }

    blocktest::block_env_t env;
    accents_t accents;
    std::string sysdataText = sysdata;
};

// GetRGB packs red, green and blue into one number without alpha, so two colours that differ only
// in alpha count as equal here.
void expectColours(const notebook_t& n, const wxColour& bg, const wxColour& fg) {
    EXPECT_EQ(n.accentBg().GetRGB(), bg.GetRGB()) << n.name;
    EXPECT_EQ(n.accentFg().GetRGB(), fg.GetRGB()) << n.name;
}

// Slate on black text is what a notebook starts with. White with black is the pair expected for a
// real identifier whose accent cannot be found.
const wxColour slate(95, 119, 145), black(0, 0, 0), white(255, 255, 255);

TEST_F(Notebooks, PseudoNotebooksAndTheDefaultOneUseTheirOwnColours) {
    const notebook_t none;
    EXPECT_FALSE(none.exists);
    expectColours(none, slate, black);
    struct {
        notebook_t n;
        const char* name;
    } cases[] = {{notebook_t::allMyStuff(), "All My Stuff"},
                 {notebook_t::unfiledStuff(), "Unfiled Stuff"},
                 {notebook_t::ellipses(), ""},
                 {notebook_t::newNotebook(), ""}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.n.name, velmora::u8string(c.name));
        EXPECT_TRUE(c.n.exists);
        EXPECT_TRUE(c.n.theme.empty() && c.n.accent().empty());
        expectColours(c.n, slate, black);
    }
    // The indexes follow the order of the cases above, so a new case belongs at the end.
    EXPECT_TRUE(cases[0].n.isAllMyStuff() && cases[1].n.isUnfiledStuff() && cases[2].n.isEllipses() &&
                cases[3].n.isNewNotebook());
    // Neither building the pseudo-notebooks nor asking for two of them by their special
    // identifiers may reach the database.
    EXPECT_TRUE(env.db.calls.empty());
    EXPECT_TRUE(zuzedozav::getNotebook(uuid_t::all()).isAllMyStuff());
    EXPECT_TRUE(zuzedozav::getNotebook(uuid_t::unfiled()).isUnfiledStuff());
    EXPECT_TRUE(env.db.calls.empty());
}

TEST_F(Notebooks, AccentsThemesAndTheirDefaults) {
    struct {
        const char* theme;
        const char* accent;
        const char* wantTheme;
        const char* wantAccent;
        wxColour bg, fg;
    } cases[] = {
        {"wood", "blue", "wood", "blue", wxColour(0x10, 0x20, 0x30), wxColour(0xff, 0xee, 0x01)},
        {"", "", "plain", "sand", white, black},  // the defaults; "sand" is unknown
        {"t", "nosuch", "t", "nosuch", white, black},
        {"t", "half", "t", "half", wxColour(0xa0, 0xb0, 0xc0), black},  // the foreground stays
        {"t", "odd", "t", "odd", slate, black},  // neither colour text parses: both stay
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.theme) + "/" + c.accent);
        store(nbA, notebookItem(nbA, "A", c.theme, c.accent));
        // Each round overwrites the same item. Clearing the log afterwards leaves only the calls
        // made by getNotebook to be counted below.
        env.db.calls.clear();
        const notebook_t n = zuzedozav::getNotebook(uuid_t(nbA));
        EXPECT_TRUE(n.exists);
        EXPECT_EQ(n.name, velmora::u8string("A"));
        EXPECT_EQ(n.theme, velmora::u8string(c.wantTheme));
        EXPECT_EQ(n.accent(), velmora::u8string(c.wantAccent));
        // An unknown accent and an unreadable one differ: "nosuch" has no entry and turns the
        // background white, while "odd" has an entry whose texts do not parse, so the background
        // stays slate.
        expectColours(n, c.bg, c.fg);
        // Fatal on purpose, since the next check indexes the log. One local read has to supply
        // name, theme and accent together.
        ASSERT_EQ(env.db.calls.size(), 1u);
        EXPECT_EQ(env.db.calls[0], blocktest::dbcall_t("getData", nbA, zuzedozav::override::local));
    }
    // Not stored: a notebook that does not exist, untouched colours.
    const notebook_t missing = zuzedozav::getNotebook(uuid_t(nbB));
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(missing.name.empty());
    expectColours(missing, slate, black);
    // A real identifier with no accent information at all.
    zuzedozav::notebooks::setAccentSource(nullptr);
    // Built directly from a name and an identifier, with no database read. Having no source gives
    // the same colours as a source that does not know the accent.
    notebook_t bare(velmora::u8string("x"), uuid_t(nbA));
    expectColours(bare, white, black);
}

TEST_F(Notebooks, TheListFollowsTheSystemDataItemInOrder) {
    // nbA exists twice, here and as "Stale" in the list below, with different names and accents,
    // so the checks can tell which copy was used.
    store(nbA, notebookItem(nbA, "Stored A", "", "blue"));
    store(sysdata, R"({"uuid":"/UUID()" + sysdata +
                       R"()/","type":"/Type(User)/","properties":{"workbooks":[)" +
                       notebookItem(nbB, "Only listed", "wood", "half") + "," +
                       notebookItem(nbA, "Stale", "", "") + R"(,{"name":"no id"}]}})");
    const std::vector<notebook_t> list = zuzedozav::getNotebooks();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, velmora::u8string("Only listed"));
    // nbB is only in the list: its name, theme and accent come from that entry, but exists stays
    // false because no item is stored for it.
    EXPECT_FALSE(list[0].exists);
    EXPECT_EQ(list[0].theme, velmora::u8string("wood"));
    expectColours(list[0], wxColour(0xa0, 0xb0, 0xc0), black);
    EXPECT_EQ(list[1].name, velmora::u8string("Stored A"));  // the stored item wins
    EXPECT_TRUE(list[1].exists);
    EXPECT_EQ(list[1].accent(), velmora::u8string("blue"));
    EXPECT_EQ(list[2].name, velmora::u8string("no id"));
    // An entry without an identifier is kept, not skipped. Its uuid is invalid and it keeps the
    // starting colours instead of the white of a real notebook.
    EXPECT_FALSE(list[2].uuid.isValid());
    expectColours(list[2], slate, black);
    EXPECT_EQ(zuzedozav::getNotebookData().size(), 3u);

    // A failure anywhere gives no notebooks rather than an exception.
    accents.fail = true;
    EXPECT_TRUE(zuzedozav::getNotebooks().empty());
    // Switched back so that the empty lists below come from the identifier and not from a throwing
    // accent lookup.
    accents.fail = false;
    // No usable system-data identifier: no database read, no list; one that
    // names no stored item: no list either.
    for (const char* text : {"", "not an identifier"}) {
        sysdataText = text;
        env.db.calls.clear();
        EXPECT_TRUE(zuzedozav::getNotebookDataBlock().isNull()) << text;
        EXPECT_TRUE(zuzedozav::getNotebooks().empty()) << text;
        EXPECT_TRUE(env.db.calls.empty()) << text;
    }
    sysdataText = nbB;
    EXPECT_TRUE(zuzedozav::getNotebookDataBlock().isNull());
    EXPECT_TRUE(zuzedozav::getNotebooks().empty());
}

}  // namespace
