// Contact entries and checklist entries merged into a stored item, seen as
// the change commands the item's tracked copy queues into a real
// storage.sqlite (python3 reads them back), and the contact entries' label
// tables and IM providers.
#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "typedata_fixture.h"
#include "zuzedozav/typedata/contacts.h"
#include "zuzedozav/typedata/edits.h"
#include "zuzedozav/typedata/notes.h"
#include "zuzedozav/typedata/titles.h"

using namespace zuzedozav;
using namespace zuzedozav::typedata;
using velmora::json_t;
using velmora::u8string;
using entry_t = parts::contactinfo_t::item_t;

using typedatatest::commands;
using typedatatest::count;
using typedatatest::parse;

namespace {

// Pads the number with zeros to the twelve digits of the last group, so 11 becomes
// ab300000-0000-4000-8000-000000000011. Equal numbers give equal identifiers, which is how the
// tests name one entry across stored items, records and commands.
std::string id(int n) {
    std::string s = std::to_string(n);
    return "ab300000-0000-4000-8000-" + std::string(12 - s.size(), '0') + s;
}

// The wrapped form that stored items and the expected commands use. The notebook case at the end
// also needs the bare form, which `id` gives.
std::string wire(int n) {
    return "/UUID(" + id(n) + ")/";
}

// Builds one entry as JSON text. `properties` is pasted in as it stands, so it must be a complete
// JSON value, with null allowed. `extra` lands right after it inside the same object and must
// therefore start with its own comma when it is not empty.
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
    // Stored as coming from the server. The tests that follow expect no create commands beyond
    // their own, so this setup must not queue any itself.
    EXPECT_TRUE(db->addOrUpdate(b, override::server));
    return b;
}

// Gives a reference into the object's own data, so edits made through it are what
// `_storeWorkingCopy` later stores. The reference cast throws if the object holds another type,
// which ends the test instead of editing the wrong thing.
business_t::data_t& business(object_t const& o) {
    return dynamic_cast<business_t::data_t&>(o->_data());
}

// The stored item's contact entries: "<type> <uuid>" each.
std::string storedEntries(int n) {
    // Read from the database again and not from the object under test, so the text shows what was
    // really stored.
    block_t const b(uuid_t(wire(n)), override::local);
    std::string out;
    json_t const list = b.prop("contactInfo");
    // Walks the list in its stored order, so comparing the returned text checks positions as well
    // as identifiers.
    for (auto i = velmora::makeiter(list); i; ++i)
        out += (*i)["type"].asString().native() + " " + (*i)["uuid"].asString().native() + "\n";
    return out;
}

}  // namespace

// The removed entry has a neighbour on each side. Merging by position would show up as a change to
// the address, which moves from index 2 to 1.
TEST(ContactMerge, RemovingTheSecondOfThreeDeletesItOnce) {
    typedatatest::profile_t profile;
    storedBusiness();
    object_t o = load(uuid_t(wire(1)));
    ASSERT_TRUE(o);
    auto& items = business(o).items;
    ASSERT_EQ(items.size(), 3u);
    items.erase(items.begin() + 1);
    ASSERT_TRUE(o->_storeWorkingCopy());
    // The object is released before the queue is read, so that nothing still holds the working
    // copy when its commands are counted.
    o.reset();

    std::string const out = profile.python(commands);
    EXPECT_EQ(count(out, "delete " + wire(12)), 1u) << out;
    // This total includes the delete counted just above. One of each means that the phone and the
    // address were not deleted along the way.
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
    // Inserting in front shifts each stored entry by one, so the address goes from index 2 to 3.
    // The new phone has no valid identifier yet, and the three shifted entries must still be
    // recognised by theirs and not be created again.
    items.insert(items.begin(), phone);
    items[3].value = u8string("High St");  // the address
    o->_storeWorkingCopy();
    o.reset();

    std::string const out = profile.python(commands);
    EXPECT_EQ(count(out, "create Phone"), 1u) << out;
    EXPECT_EQ(count(out, "create"), 1u) << out;
    EXPECT_EQ(count(out, "delete"), 0u) << out;
    EXPECT_EQ(count(out, "set " + wire(13) + " text High St"), 1u) << out;
    // The first line belongs to the new phone, whose identifier is generated while storing and
    // can't be written down here. It is cut off at the first newline, and the rest is compared
    // exactly.
    std::string const stored = storedEntries(1);
    EXPECT_EQ(stored.substr(stored.find('\n') + 1),
              "/Type(Phone)/ " + wire(11) + "\n/Type(Account)/ " + wire(12) + "\n/Type(Address)/ " + wire(13) + "\n");
    block_t const b(uuid_t(wire(1)), override::local);
    json_t const first = b.prop("contactInfo")[0];
    EXPECT_TRUE(uuid_t(first["uuid"].asString().native()).isCanonical());
    // `newphone` starts with the label "Phone", and a phone's label is stored as its `type`
    // property.
    EXPECT_EQ(first["properties"]["type"].asString(), u8string("Phone"));
    EXPECT_EQ(first["properties"]["number"].asString(), u8string("555"));
    // The record's entry has no identifier until the item is read again.
    EXPECT_EQ(count(out, "record"), 1u) << out;
}

// Entries that the record can't interpret have to come back from a write exactly as they went in,
// in the same places, even when a neighbouring entry is edited.
TEST(ContactMerge, UnknownKindsSurvive) {
    typedatatest::profile_t profile;
    // The `odd` list is a property no entry type is expected to know. The exact comparison after
    // the write fails if it is lost or reshaped.
    std::string const email = sub(21, "Email", R"({"address": "z@x.org", "odd": [1]})", R"(, "name": "E")");
    std::string const fax = sub(22, "Fax", R"({"number": "9"})");
    std::string const noType = R"({"uuid": ")" + wire(23) + R"(", "properties": {"k": 1}})";
    json_t j = parse(R"({"uuid": ")" + wire(2) + R"(", "type": "/Type(Person)/", "name": "P",
        "properties": {"contactInfo": [)" + email + "," + fax + "," + noType + "," +
                     sub(24, "Phone", R"({"type": "", "number": "7"})") + R"(, "just text", null]}})");
    block_t b(j, false);
    object_t o = create(b.type(), b);
    auto& items = dynamic_cast<person_t::data_t&>(o->_data()).items;
    // Each list element gets a record, including the bare text and the null. That keeps the
    // record's indices in step with the list: the phone is 3, the text 4 and the null 5.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].kind, type::emal);
    EXPECT_EQ(items[2].kind, type::none);
    EXPECT_TRUE(items[0].choices.empty());
    // An empty phone label takes the default, which the write then stores.
    EXPECT_EQ(items[3].label, u8string("Phone"));
    items[3].value = u8string("8");
    // The write goes onto a copy, so `b` keeps the six entries as read and can serve as the
    // starting point of the second write too.
    block_t out = b.dupe();
    o->writeblock(out);
    json_t const written = out.prop("contactInfo");
    ASSERT_EQ(written.size(), 6u);
    EXPECT_EQ(written[4].asString(), u8string("just text"));
    EXPECT_TRUE(written[5].isNull());
    // An explicit null in the list is a value of its own. `isNull` alone would not tell it from an
    // element that is missing.
    EXPECT_FALSE(written[5].isNoValue());
    EXPECT_EQ(written[0], parse(email));
    EXPECT_EQ(written[1], parse(fax));
    EXPECT_EQ(written[2], parse(noType));
    EXPECT_EQ(written[3]["properties"]["type"].asString(), u8string("Phone"));
    EXPECT_EQ(written[3]["properties"]["number"].asString(), u8string("8"));

    // Dropping the unknown entry removes it like any other.
    items.erase(items.begin());
    // Starts again from `b` and not from the previous result, so this write meets all six entries.
    // It leaves out the e-mail, which brings the count to 5 and the fax to index 0.
    out = b.dupe();
    o->writeblock(out);
    EXPECT_EQ(out.prop("contactInfo").size(), 5u);
    EXPECT_EQ(out.prop("contactInfo")[0], parse(fax));
}

TEST(ContactEntries, LabelTablesAndProviders) {
    entry_t const phone = parts::contactinfo_t::newphone();
    EXPECT_EQ(phone.kind, type::fone);
    // An invalid identifier marks an entry that has not been stored yet. The merge creates such an
    // entry and gives it an identifier.
    EXPECT_FALSE(phone.uuid.isValid());
    EXPECT_EQ(phone.label, u8string("Phone"));
    std::vector<wxString> const phones = {"Home Phone", "Work Phone", "Mobile Phone", "Other Phone",
                                          "Home Fax",   "Work Fax",   "Other Fax"};
    // The default label "Phone" is not among the choices offered, so a label outside this table is
    // normal and must not be taken for an error.
    EXPECT_EQ(phone.choices, phones);
    EXPECT_EQ(parts::contactinfo_t::newaddr().label, u8string("Address"));
    EXPECT_EQ(parts::contactinfo_t::newemail().accountType, u8string("Email"));
    EXPECT_EQ(parts::contactinfo_t::newwebsite().choices.size(), 3u);

    // The provider is derived from the label when the entry is written. "AIM IM" gives "Aim", the
    // general labels "IM" and "Other IM" give an empty provider, and a label the user made up,
    // such as "my own", gives "Other".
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
        // The account type stays "IM" whatever the label says. Only the provider follows the
        // label.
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
    // The property has to be absent here, which differs from the empty provider that a plain "IM"
    // entry writes.
    EXPECT_TRUE(out.prop("provider").isNoValue());
    // Entries differing only in their choices are equal.
    entry_t other = pager;
    other.choices.push_back("x");
    EXPECT_EQ(other, pager);
}

TEST(ChecklistMerge, MovedAddedRemovedAndChanged) {
    typedatatest::profile_t profile;
    // An entry that isn't done has null properties and no `complete` value at all, so reading it
    // and later ticking it must both cope with properties that are not an object.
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
    // Index 1 is now a, entry 31, since the list was replaced just above. Before that it was b,
    // which was already complete.
    items[1].complete = true;
    o->_storeWorkingCopy();
    o.reset();

    std::string const out = profile.python(commands);
    EXPECT_EQ(count(out, "delete " + wire(32)), 1u) << out;
    EXPECT_EQ(count(out, "delete"), 1u) << out;
    EXPECT_EQ(count(out, "create CheckListItem"), 1u) << out;
    // Putting c ahead of a takes a single move. The new d belongs at the end and needs none.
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
    // The object was created straight from the block, without a stored item. `writeblock` can thus
    // be checked on its own, with no commands involved.
    auto& items = dynamic_cast<checklist_t::data_t&>(o->_data()).items;
    items = {checklist_t::itemdata_t(uuid_t(wire(41)), u8string("one"), false),
             checklist_t::itemdata_t(uuid_t(wire(49)), u8string("unknown id"), true)};
    block_t out = b.dupe();
    o->writeblock(out);
    json_t const list = out.prop("items");
    // Two records give two entries. The second stored entry with identifier 41 finds no record
    // left for it and is dropped, and the `x` of 1 below shows which of the two was updated.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["x"].asInteger(), 1);
    EXPECT_EQ(list[0]["name"].asString(), u8string("one"));
    // A valid identifier nobody stored is not taken over: a new entry.
    EXPECT_NE(list[1]["uuid"].asString().native(), wire(49));
    EXPECT_TRUE(uuid_t(list[1]["uuid"].asString().native()).isCanonical());
    EXPECT_EQ(list[1]["properties"]["complete"].asBool(false), true);

    // An emptied list is written as an explicit null, neither as an empty array nor by leaving the
    // property out. `out` still holds the two entries from the write before, so they have to be
    // replaced.
    items.clear();
    o->writeblock(out);
    EXPECT_TRUE(out.prop("items").isNull());
    EXPECT_FALSE(out.prop("items").isNoValue());
}

// --- an edit over another device's change: the list as the editor opened
// it (`opened`), the user's edit of the record read from it, and the item
// as another device left it and the last sync stored it (`current`).

namespace {

std::string entry(int n, char const* name, bool done = false) {
    return sub(n, "CheckListItem", done ? R"({"complete": true})" : "null",
               R"(, "name": ")" + std::string(name) + "\"");
}

// One case of a three-way merge: `opened` is the common base, `current` the other device's side
// and `edit` the user's. `sent` need not list every command, but `commands` fixes the total, so an
// unexpected extra command fails the case even when the resulting list is right.
struct threeway_t {
    char const* what;
    std::string opened;   // the item's properties
    std::string current;  // the same, as another device left them
    std::function<void(basedata_t&)> edit;
    std::string result;              // the stored list, summarised by `summary`
    std::vector<std::string> sent;   // each once among the commands queued
    std::size_t commands;            // how many commands were queued
};

// The user's edit goes onto the stored item as the editor's store does it:
// the untouched record's write and the edited record's write onto the block
// the editor opened, their difference applied to a tracked copy of the
// stored item. Returns the stored item; `out` the queued commands.
block_t editOverChange(threeway_t const& c, char const* type, typedatatest::profile_t const& profile,
                       std::string& out) {
    // Each block built here has the same identifier and type, which makes the opened and the
    // current properties two states of one item.
    auto item = [&](std::string const& props) {
        return block_t(parse(R"({"uuid": ")" + wire(5) + R"(", "type": "/Type()" + type + R"()/", "name": "I",
                           "properties": )" + props + "}"),
                       false);
    };
    block_t const opened = item(c.opened);
    // Only the other device's state reaches the database. The state the editor opened exists in
    // memory alone, as it would after a sync behind an open editor.
    EXPECT_TRUE(db->addOrUpdate(item(c.current), override::server));
    // Writing a record can itself change a block, for example by filling in the default label of a
    // phone that has none. The untouched record is written as well so that such changes appear in
    // both `before` and `after` and cancel out, leaving only the user's edit as the difference.
    object_t const opening = create(opened.type(), opened);
    object_t const editing = create(opened.type(), opened);
    c.edit(editing->_data());
    block_t before = opened.dupe();
    opening->writeblock(before);
    block_t after = opened.dupe();
    editing->writeblock(after);
    block_t const stored(uuid_t(wire(5)), override::local);
    boost::shared_ptr<block_t> copy = stored.dupeAndTrack();
    edits::apply(opened, before, after, *copy);
    // The tracked copy has to be released before the commands are read and the item is loaded
    // again, since both should show the finished edit.
    copy.reset();
    out = profile.python(commands);
    return block_t(uuid_t(wire(5)), override::local);
}

void check(threeway_t const& c, char const* type, char const* prop, std::function<std::string(json_t const&)> summary) {
    SCOPED_TRACE(c.what);
    // A new profile for each case, so that the counts below see only this case's commands.
    typedatatest::profile_t profile;
    std::string out;
    block_t const stored = editOverChange(c, type, profile, out);
    std::string shown;
    json_t const list = stored.prop(prop);
    for (auto i = velmora::makeiter(list); i; ++i) shown += (shown.empty() ? "" : " ") + summary(*i);
    EXPECT_EQ(shown, c.result);
    for (std::string const& s : c.sent) EXPECT_EQ(count(out, s), 1u) << s << "\n" << out;
    // Each command takes one line, and the closing line that ends in "record" is not one of them.
    // Two lines, a delete and a record, therefore count as one command.
    EXPECT_EQ(count(out, "\n") - count(out, "record\n"), c.commands) << out;
}

checklist_t::data_t& checklist(basedata_t& d) {
    return dynamic_cast<checklist_t::data_t&>(d);
}

// Returns a reference into the record's list, so assigning to it is the edit. A name that isn't
// there throws, since a mistyped case would otherwise make no edit and could pass as one that
// expects no commands.
checklist_t::itemdata_t& named(basedata_t& d, char const* name) {
    for (auto& e : checklist(d).items)
        if (e.name == u8string(name)) return e;
    throw std::logic_error(name);
}

// The name, with a star when the entry is complete. Null properties count as not complete, so a
// plain entry shows as "a" and a ticked one as "a*".
std::string checklistEntry(json_t const& e) {
    return e["name"].asString().native() + (e["properties"]["complete"].asBool(false) ? "*" : "");
}

}  // namespace

TEST(ListMerge, ChecklistEntriesMergeOneByOne) {
    // a, b (done), c, d; the other device's lists below.
    std::string const opened = "{\"items\": [" + entry(51, "a") + "," + entry(52, "b", true) + "," + entry(53, "c") +
                               "," + entry(54, "d") + "]}";
    auto list = [](std::initializer_list<std::string> entries) {
        std::string s;
        for (std::string const& e : entries) s += (s.empty() ? "" : ",") + e;
        return "{\"items\": [" + s + "]}";
    };
    // Added e at the end, renamed a, deleted c.
    std::string const changed = list({entry(51, "A"), entry(52, "b", true), entry(54, "d"), entry(55, "e")});
    std::string const set = "set ";
    auto untouched = [](basedata_t&) {};
    // The initialisers follow the field order of `threeway_t`. The untouched case is the baseline:
    // the other device's list "A b* d e" stays as it is and nothing is sent, so in the later cases
    // each command comes from the user's edit.
    std::vector<threeway_t> const cases = {
        {"untouched", opened, changed, untouched, "A b* d e", {}, 0},
        {"a tick keeps the other's entries", opened, changed, [](basedata_t& d) { named(d, "d").complete = true; },
         "A b* d* e", {set + wire(54) + " complete True"}, 1},
        {"an untick", opened, changed, [](basedata_t& d) { named(d, "b").complete = false; }, "A b d e",
         {"remove " + wire(52) + " complete True"}, 1},
        {"a rename beside the other's tick", opened,
         list({entry(51, "a"), entry(52, "b", true), entry(53, "c", true), entry(54, "d")}),
         [](basedata_t& d) { named(d, "c").name = u8string("see"); }, "a b* see* d", {set + wire(53) + " name see"}, 1},
        {"both renamed: the user's name", opened, changed, [](basedata_t& d) { named(d, "a").name = u8string("mine"); },
         "mine b* d e", {set + wire(51) + " name mine"}, 1},
        {"an entry the other deleted is not made again", opened, changed,
         [](basedata_t& d) {
             // The tick has to come before the rename, because `named` looks the entry up by its
             // present name and would throw for "c" afterwards.
             named(d, "c").complete = true;
             named(d, "c").name = u8string("cc");
         },
         "A b* d e", {}, 0},
        {"the other emptied the list", opened, R"({"items": null})",
         [](basedata_t& d) { named(d, "a").complete = true; }, "", {}, 0},
        {"a removal", opened, changed,
         [](basedata_t& d) {
             // Index 3 is d in the list as opened. The other device still has it, so one delete is
             // sent.
             auto& items = checklist(d).items;
             items.erase(items.begin() + 3);
         },
         "A b* e", {"delete " + wire(54)}, 1},
        {"a removal the other made too", opened, changed,
         [](basedata_t& d) {
             auto& items = checklist(d).items;
             // Index 2 is c, which the other device has already deleted, so there is nothing left
             // to delete.
             items.erase(items.begin() + 2);
         },
         "A b* d e", {}, 0},
        {"all removed: the other's new entry stays", opened, changed, [](basedata_t& d) { checklist(d).items.clear(); },
         "e", {"delete " + wire(51), "delete " + wire(52), "delete " + wire(54)}, 3},
        {"an addition after b", opened, changed,
         [](basedata_t& d) {
             auto& items = checklist(d).items;
             // In the user's list x stands between b and c. c is gone from the stored list, so x
             // is placed by the entry before it and comes right after b, ahead of d.
             items.insert(items.begin() + 2, checklist_t::itemdata_t(uuid_t(), u8string("x"), false));
         },
         "A b* x d e", {"create CheckListItem", "add " + wire(5) + " items", "move "}, 4},
        {"d moved to the top", opened, changed,
         [](basedata_t& d) {
             auto& items = checklist(d).items;
             // Turns a b c d into d a b c. The other device's e is unknown to the user's list and
             // stays at the end.
             std::rotate(items.begin(), items.begin() + 3, items.end());
         },
         "d A b* e", {"move " + wire(5) + " items " + wire(54) + " 0"}, 1},
        {"the other moved d to the top, the user ticks a", opened,
         list({entry(54, "d"), entry(51, "a"), entry(52, "b", true), entry(53, "c")}),
         [](basedata_t& d) { named(d, "a").complete = true; }, "d a* b* c", {set + wire(51) + " complete True"}, 1},
        {"both moved", opened, list({entry(52, "b", true), entry(51, "a"), entry(53, "c"), entry(54, "d")}),
         [](basedata_t& d) {
             auto& items = checklist(d).items;
             // The user's order is b c d a and the stored one b a c d. Moving c to 1 gives b c a
             // d, then moving d to 2 gives b c d a, which are the two moves expected below.
             std::rotate(items.begin(), items.begin() + 1, items.end());  // a to the end
         },
         "b* c d a", {"move " + wire(5) + " items " + wire(53) + " 1", "move " + wire(5) + " items " + wire(54) + " 2"},
         2},
        // Written with a new identifier by each write, the entry without
        // one is the same entry on both sides, and no new one (a list that
        // holds such an entry is sent whole).
        {"an entry without identifier", "{\"items\": [" + entry(51, "a") + R"(, {"type": "/Type(CheckListItem)/",
             "name": "loose", "properties": null}]})",
         R"({"items": [{"type": "/Type(CheckListItem)/", "name": "loose", "properties": null}, )" + entry(51, "a") +
             "]}",
         [](basedata_t& d) { named(d, "a").complete = true; }, "loose a*", {set + wire(5) + " items"}, 1},
    };
    for (threeway_t const& c : cases) check(c, "GeneralList", "items", checklistEntry);
}

TEST(ListMerge, ContactEntriesMergeOneByOne) {
    std::string const phone = sub(11, "Phone", R"({"type": "Work Phone", "number": "1"})");
    std::string const email = sub(12, "Account", R"({"label": "Home Email", "username": "a@x.org", "type": "Email"})");
    std::string const address = sub(13, "Address", R"({"text": "Main St"})", R"(, "name": "Home Address")");
    std::string const opened = "{\"contactInfo\": [" + phone + "," + email + "," + address + "]}";
    // Another phone added first, the e-mail's label changed, the address deleted.
    std::string const changed = "{\"contactInfo\": [" + sub(14, "Phone", R"({"type": "Home Phone", "number": "2"})") +
                                "," + phone + "," +
                                sub(12, "Account", R"({"label": "Work Email", "username": "a@x.org", "type": "Email"})") +
                                "]}";
    auto items = [](basedata_t& d) -> auto& { return dynamic_cast<person_t::data_t&>(d).items; };
    auto summary = [](json_t const& e) {
        json_t const& p = e["properties"];
        // Skips the six characters of "/Type(" and keeps two letters, so "/Type(Phone)/" becomes
        // "Ph". Only accounts show their label, because that is what the other device changed on
        // the e-mail.
        return e["type"].asString().native().substr(6, 2) + ":" +
               (p["number"].isString()     ? p["number"].asString().native()
                : p["username"].isString() ? p["label"].asString().native() + "=" + p["username"].asString().native()
                                           : p["text"].asString().native());
    };
    // The indices in the edits refer to the list as opened: 0 phone, 1 e-mail, 2 address. The
    // stored list has another phone in front, so index 0 there is a different entry, and "Ph:2
    // Ph:9" shows that the edit followed the identifier.
    std::vector<threeway_t> const cases = {
        {"untouched", opened, changed, [](basedata_t&) {}, "Ph:2 Ph:1 Ac:Work Email=a@x.org", {}, 0},
        {"a number changed", opened, changed, [&](basedata_t& d) { items(d)[0].value = u8string("9"); },
         "Ph:2 Ph:9 Ac:Work Email=a@x.org", {"set " + wire(11) + " number 9"}, 1},
        {"the e-mail's address changed beside the other's label", opened, changed,
         [&](basedata_t& d) { items(d)[1].value = u8string("b@x.org"); }, "Ph:2 Ph:1 Ac:Work Email=b@x.org",
         {"set " + wire(12) + " username b@x.org"}, 1},
        {"the deleted address edited", opened, changed, [&](basedata_t& d) { items(d)[2].value = u8string("High St"); },
         "Ph:2 Ph:1 Ac:Work Email=a@x.org", {}, 0},
        {"an address added, the e-mail removed", opened, changed,
         [&](basedata_t& d) {
             entry_t added = parts::contactinfo_t::newaddr();
             added.value = u8string("Low St");
             // The user's removal wins over the other device's new label on the same e-mail.
             // `sent` names three of the five commands, and the total covers the rest.
             items(d).erase(items(d).begin() + 1);
             items(d).push_back(added);
         },
         "Ph:2 Ph:1 Ad:Low St", {"delete " + wire(12), "create Address", "add " + wire(5) + " contactInfo"}, 5},
    };
    for (threeway_t const& c : cases) check(c, "Person", "contactInfo", summary);
}

// Plain values have no identifier, so a value is recognised by its content alone, and a change is
// sent as one set of the whole property instead of commands for single entries.
TEST(ListMerge, PlainValuesMergeByValue) {
    std::string const opened = R"({"genres": ["fiction", "mystery", "poetry"], "tags": ["t1"],
        "workbooks": [")" + wire(91) + R"("]})";
    // "drama" added, "poetry" removed; a tag and a notebook added.
    std::string const changed = R"({"genres": ["fiction", "mystery", "drama"], "tags": ["t1", "t3"],
        "workbooks": [")" + wire(91) + R"(", ")" + wire(93) + R"("]})";
    auto genres = [](basedata_t& d) -> auto& { return dynamic_cast<book_t::data_t&>(d).genres; };
    auto text = [](json_t const& v) { return v.asString().native(); };
    // The user's list still holds "poetry", which the other device removed, and it must not return
    // through an edit elsewhere in the list. Adding "horror" after it gives fiction, mystery,
    // horror, then the other device's "drama". Adding "drama" on both sides leaves one and sends
    // nothing.
    std::vector<threeway_t> const cases = {
        {"untouched", opened, changed, [](basedata_t&) {}, "fiction mystery drama", {}, 0},
        {"one added", opened, changed, [&](basedata_t& d) { genres(d).push_back(json_t(u8string("horror"))); },
         "fiction mystery horror drama", {"set " + wire(5) + " genres"}, 1},
        {"one removed", opened, changed, [&](basedata_t& d) { genres(d).erase(genres(d).begin()); }, "mystery drama",
         {"set " + wire(5) + " genres"}, 1},
        {"the one the other removed", opened, changed, [&](basedata_t& d) { genres(d).pop_back(); },
         "fiction mystery drama", {}, 0},
        {"reordered", opened, changed, [&](basedata_t& d) { std::swap(genres(d)[0], genres(d)[1]); },
         "mystery fiction drama", {"set " + wire(5) + " genres"}, 1},
        {"the same one added on both", opened, changed, [&](basedata_t& d) { genres(d).push_back(json_t(u8string("drama"))); },
         "fiction mystery drama", {}, 0},
    };
    for (threeway_t const& c : cases) check(c, "Book", "genres", text);

    // Tags and notebooks the same way; a notebook named without the
    // wrapper is the one named with it.
    check({"a tag added", opened, changed,
           [](basedata_t& d) { dynamic_cast<book_t::data_t&>(d).tags.push_back(json_t(u8string("t2"))); }, "t1 t2 t3",
           {"set " + wire(5) + " tags"}, 1},
          "Book", "tags", text);
    check({"a notebook added", opened, changed,
           [](basedata_t& d) {
               json_t& workbooks = dynamic_cast<book_t::data_t&>(d).workbooks;
               // Both notebooks are given without the wrapper. 91 matches the stored entry and
               // keeps its wrapped form, 92 is new and is stored as given, and 93 from the other
               // device stays at the end.
               workbooks = parse(R"([")" + id(91) + R"(", ")" + id(92) + R"("])");
           },
           wire(91) + " " + id(92) + " " + wire(93), {"set " + wire(5) + " workbooks"}, 1},
          "Book", "workbooks", text);
}
