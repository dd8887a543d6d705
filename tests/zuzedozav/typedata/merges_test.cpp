// Contact entries and checklist entries merged into a stored item, seen as
// the change commands the item's tracked copy queues into a real
// storage.sqlite (python3 reads them back), and the contact entries' label
// tables and IM providers.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "typedata_fixture.h"
#include "zuzedozav/typedata/contacts.h"
#include "zuzedozav/typedata/notes.h"

using namespace zuzedozav;
using namespace zuzedozav::typedata;
using velmora::json_t;
using velmora::u8string;
using entry_t = parts::contactinfo_t::item_t;

using typedatatest::commands;
using typedatatest::count;
using typedatatest::parse;

namespace {

std::string id(int n) {
    std::string s = std::to_string(n);
    return "ab300000-0000-4000-8000-" + std::string(12 - s.size(), '0') + s;
}

std::string wire(int n) {
    return "/UUID(" + id(n) + ")/";
}

std::string sub(int n, char const* type, std::string const& properties, std::string const& extra = "") {
    return R"({"uuid": ")" + wire(n) + R"(", "type": "/Type()" + type + R"()/", "properties": )" + properties +
           extra + "}";
}

// A business with a phone, an e-mail account and an address, stored.
block_t storedBusiness() {
    json_t j = parse(R"({"uuid": ")" + wire(1) + R"(", "type": "/Type(Business)/", "name": "Shop",
        "properties": {"neighborhood": "N", "contactInfo": [)" +
                     sub(11, "Phone", R"({"type": "Work Phone", "number": "1"})") + "," +
                     sub(12, "Account", R"({"label": "Home Email", "username": "a@x.org", "type": "Email"})") + "," +
                     sub(13, "Address", R"({"text": "Main St"})", R"(, "name": "Home Address")") + "]}}");
    block_t b(j, false);
    EXPECT_TRUE(db->addOrUpdate(b, override::server));
    return b;
}

business_t::data_t& business(object_t const& o) {
    return dynamic_cast<business_t::data_t&>(o->_data());
}

// The stored item's contact entries: "<type> <uuid>" each.
std::string storedEntries(int n) {
    block_t const b(uuid_t(wire(n)), override::local);
    std::string out;
    json_t const list = b.prop("contactInfo");
    for (auto i = velmora::makeiter(list); i; ++i)
        out += (*i)["type"].asString().native() + " " + (*i)["uuid"].asString().native() + "\n";
    return out;
}

}  // namespace

TEST(ContactMerge, RemovingTheSecondOfThreeDeletesItOnce) {
    typedatatest::profile_t profile;
    storedBusiness();
    object_t o = load(uuid_t(wire(1)));
    ASSERT_TRUE(o);
    auto& items = business(o).items;
    ASSERT_EQ(items.size(), 3u);
    items.erase(items.begin() + 1);
    ASSERT_TRUE(o->_storeWorkingCopy());
    o.reset();

    std::string const out = profile.python(commands);
    EXPECT_EQ(count(out, "delete " + wire(12)), 1u) << out;
    EXPECT_EQ(count(out, "delete"), 1u) << out;
    EXPECT_EQ(count(out, "create"), 0u) << out;
    EXPECT_EQ(storedEntries(1), "/Type(Phone)/ " + wire(11) + "\n/Type(Address)/ " + wire(13) + "\n");
}

TEST(ContactMerge, NewEntryIsCreatedOnceAndChangedOnesInPlace) {
    typedatatest::profile_t profile;
    storedBusiness();
    object_t o = load(uuid_t(wire(1)));
    auto& items = business(o).items;
    entry_t phone = parts::contactinfo_t::newphone();
    phone.value = u8string("555");
    items.insert(items.begin(), phone);
    items[3].value = u8string("High St");  // the address
    o->_storeWorkingCopy();
    o.reset();

    std::string const out = profile.python(commands);
    EXPECT_EQ(count(out, "create Phone"), 1u) << out;
    EXPECT_EQ(count(out, "create"), 1u) << out;
    EXPECT_EQ(count(out, "delete"), 0u) << out;
    EXPECT_EQ(count(out, "set " + wire(13) + " text High St"), 1u) << out;
    std::string const stored = storedEntries(1);
    EXPECT_EQ(stored.substr(stored.find('\n') + 1),
              "/Type(Phone)/ " + wire(11) + "\n/Type(Account)/ " + wire(12) + "\n/Type(Address)/ " + wire(13) + "\n");
    block_t const b(uuid_t(wire(1)), override::local);
    json_t const first = b.prop("contactInfo")[0];
    EXPECT_TRUE(uuid_t(first["uuid"].asString().native()).isCanonical());
    EXPECT_EQ(first["properties"]["type"].asString(), u8string("Phone"));
    EXPECT_EQ(first["properties"]["number"].asString(), u8string("555"));
    // The record's entry has no identifier until the item is read again.
    EXPECT_EQ(count(out, "record"), 1u) << out;
}

TEST(ContactMerge, UnknownKindsSurvive) {
    typedatatest::profile_t profile;
    std::string const email = sub(21, "Email", R"({"address": "z@x.org", "odd": [1]})", R"(, "name": "E")");
    std::string const fax = sub(22, "Fax", R"({"number": "9"})");
    std::string const noType = R"({"uuid": ")" + wire(23) + R"(", "properties": {"k": 1}})";
    json_t j = parse(R"({"uuid": ")" + wire(2) + R"(", "type": "/Type(Person)/", "name": "P",
        "properties": {"contactInfo": [)" + email + "," + fax + "," + noType + "," +
                     sub(24, "Phone", R"({"type": "", "number": "7"})") + R"(, "just text", null]}})");
    block_t b(j, false);
    object_t o = create(b.type(), b);
    auto& items = dynamic_cast<person_t::data_t&>(o->_data()).items;
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].kind, type::emal);
    EXPECT_EQ(items[2].kind, type::none);
    EXPECT_TRUE(items[0].choices.empty());
    // An empty phone label takes the default, which the write then stores.
    EXPECT_EQ(items[3].label, u8string("Phone"));
    items[3].value = u8string("8");
    block_t out = b.dupe();
    o->writeblock(out);
    json_t const written = out.prop("contactInfo");
    ASSERT_EQ(written.size(), 6u);
    EXPECT_EQ(written[4].asString(), u8string("just text"));
    EXPECT_TRUE(written[5].isNull());
    EXPECT_FALSE(written[5].isNoValue());
    EXPECT_EQ(written[0], parse(email));
    EXPECT_EQ(written[1], parse(fax));
    EXPECT_EQ(written[2], parse(noType));
    EXPECT_EQ(written[3]["properties"]["type"].asString(), u8string("Phone"));
    EXPECT_EQ(written[3]["properties"]["number"].asString(), u8string("8"));

    // Dropping the unknown entry removes it like any other.
    items.erase(items.begin());
    out = b.dupe();
    o->writeblock(out);
    EXPECT_EQ(out.prop("contactInfo").size(), 5u);
    EXPECT_EQ(out.prop("contactInfo")[0], parse(fax));
}

TEST(ContactEntries, LabelTablesAndProviders) {
    entry_t const phone = parts::contactinfo_t::newphone();
    EXPECT_EQ(phone.kind, type::fone);
    EXPECT_FALSE(phone.uuid.isValid());
    EXPECT_EQ(phone.label, u8string("Phone"));
    std::vector<wxString> const phones = {"Home Phone", "Work Phone", "Mobile Phone", "Other Phone",
                                          "Home Fax",   "Work Fax",   "Other Fax"};
    EXPECT_EQ(phone.choices, phones);
    EXPECT_EQ(parts::contactinfo_t::newaddr().label, u8string("Address"));
    EXPECT_EQ(parts::contactinfo_t::newemail().accountType, u8string("Email"));
    EXPECT_EQ(parts::contactinfo_t::newwebsite().choices.size(), 3u);

    struct {
        char const* label;
        char const* provider;
    } const cases[] = {{"IM", ""},         {"AIM IM", "Aim"}, {"ICQ IM", "ICQ"}, {"MSN IM", "MSN"},
                       {"Other IM", ""},   {"my own", "Other"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        entry_t im = parts::contactinfo_t::newim();
        im.label = u8string(c.label);
        block_t sub(json_t(velmora::json::EmptyObject), false);
        im.writeblock(sub);
        EXPECT_EQ(sub.prop("provider").asString(), u8string(c.provider));
        EXPECT_EQ(sub.prop("type").asString(), u8string("IM"));
    }
    // An account of another type keeps its label and gets no provider.
    block_t odd(parse(R"({"type": "/Type(Account)/", "properties": {"label": "Pager", "username": "u",
                         "type": "Pager"}})"), false);
    entry_t const pager(odd);
    EXPECT_EQ(pager.label, u8string("Pager"));
    EXPECT_TRUE(pager.choices.empty());
    block_t out(json_t(velmora::json::EmptyObject), false);
    pager.writeblock(out);
    EXPECT_EQ(out.prop("type").asString(), u8string("Pager"));
    EXPECT_TRUE(out.prop("provider").isNoValue());
    // Entries differing only in their choices are equal.
    entry_t other = pager;
    other.choices.push_back("x");
    EXPECT_EQ(other, pager);
}

TEST(ChecklistMerge, MovedAddedRemovedAndChanged) {
    typedatatest::profile_t profile;
    auto entry = [](int n, char const* name, bool done) {
        return sub(n, "CheckListItem", done ? R"({"complete": true})" : "null", R"(, "name": ")" + std::string(name) + "\"");
    };
    json_t j = parse(R"({"uuid": ")" + wire(3) + R"(", "type": "/Type(GeneralList)/", "name": "L",
        "properties": {"items": [)" + entry(31, "a", false) + "," + entry(32, "b", true) + "," +
                     entry(33, "c", false) + "]}}");
    ASSERT_TRUE(db->addOrUpdate(block_t(j, false), override::server));
    object_t o = load(uuid_t(wire(3)));
    auto& items = dynamic_cast<checklist_t::data_t&>(o->_data()).items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[1].complete);
    // c first, a done, b gone, a new d last.
    items = {items[2], items[0], checklist_t::itemdata_t(uuid_t(), u8string("d"), false)};
    items[1].complete = true;
    o->_storeWorkingCopy();
    o.reset();

    std::string const out = profile.python(commands);
    EXPECT_EQ(count(out, "delete " + wire(32)), 1u) << out;
    EXPECT_EQ(count(out, "delete"), 1u) << out;
    EXPECT_EQ(count(out, "create CheckListItem"), 1u) << out;
    EXPECT_EQ(count(out, "move"), 1u) << out;
    EXPECT_EQ(count(out, "set " + wire(31) + " complete True"), 1u) << out;
    block_t const b(uuid_t(wire(3)), override::local);
    json_t const list = b.prop("items");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["uuid"].asString().native(), wire(33));
    EXPECT_EQ(list[1]["uuid"].asString().native(), wire(31));
    EXPECT_EQ(list[2]["name"].asString(), u8string("d"));
}

TEST(ChecklistMerge, UnmatchedOrRepeatedIdentifiers) {
    typedatatest::profile_t profile;
    // Two stored entries share an identifier: the first is the one updated.
    json_t j = parse(R"({"uuid": ")" + wire(4) + R"(", "type": "/Type(GeneralList)/", "name": "L",
        "properties": {"items": [)" + sub(41, "CheckListItem", "null", R"(, "name": "first", "x": 1)") + "," +
                     sub(41, "CheckListItem", "null", R"(, "name": "second", "x": 2)") + "]}}");
    block_t b(j, false);
    object_t o = create(b.type(), b);
    auto& items = dynamic_cast<checklist_t::data_t&>(o->_data()).items;
    items = {checklist_t::itemdata_t(uuid_t(wire(41)), u8string("one"), false),
             checklist_t::itemdata_t(uuid_t(wire(49)), u8string("unknown id"), true)};
    block_t out = b.dupe();
    o->writeblock(out);
    json_t const list = out.prop("items");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["x"].asInteger(), 1);
    EXPECT_EQ(list[0]["name"].asString(), u8string("one"));
    // A valid identifier nobody stored is not taken over: a new entry.
    EXPECT_NE(list[1]["uuid"].asString().native(), wire(49));
    EXPECT_TRUE(uuid_t(list[1]["uuid"].asString().native()).isCanonical());
    EXPECT_EQ(list[1]["properties"]["complete"].asBool(false), true);

    items.clear();
    o->writeblock(out);
    EXPECT_TRUE(out.prop("items").isNull());
    EXPECT_FALSE(out.prop("items").isNoValue());
}
