// The seventeen ordinary item types against their stored blocks: one item of
// each type from the stand-in's account generator read and written back
// unchanged (python3's json compares), a table of property inputs per type
// against the written JSON, the product's tracking-number item, and release,
// due and event dates under UTC and a zone west of it (python3's zoneinfo is
// the oracle). A real storage.sqlite takes the stored items and the queued
// change records.
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport.h"
#include "typedata_fixture.h"
#include "zuzedozav/typedata/collections.h"
#include "zuzedozav/typedata/contacts.h"
#include "zuzedozav/typedata/dated.h"
#include "zuzedozav/typedata/edits.h"
#include "zuzedozav/typedata/media.h"
#include "zuzedozav/typedata/notes.h"
#include "zuzedozav/typedata/titles.h"

using namespace zuzedozav;
using namespace zuzedozav::typedata;
using velmora::json_t;
using velmora::u8string;

using typedatatest::commands;
using typedatatest::count;
using typedatatest::parse;

namespace {

// The value's printed JSON form, for comparing values as strings. The kind stays visible that way:
// the number 3 prints as 3 and the text "3" prints with its quotes, so a value of the right
// content but the wrong kind still fails.
std::string text(json_t const& v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// The identifier itemOf gives when a test names none, bare, without the /UUID(...)/ wrapping that
// itemOf adds. A test that needs a second item beside it passes an id of its own.
std::string const itemId = "ab300000-0000-4000-8000-0000000000a1";

// An item as it would be stored, built from JSON text for its properties. The name is fixed to
// "Top" at the top level, outside the properties, and run() relies on it. With `id` left out, two
// items from here carry the same identifier.
block_t itemOf(type::type_t code, std::string const& properties, std::string const& id = itemId) {
    json_t j(velmora::json::EmptyObject);
    j["uuid"] = "/UUID(" + id + ")/";
    j["type"] = type_t(code).str();
    j["name"] = "Top";
    j["properties"] = parse(properties);
    return block_t(j, false);
}

// Writes onto a copy, so `from` stays as the reference to compare with. What the object does not
// write comes through from `from`, so kept properties show in the result as well as written ones.
block_t written(object_t const& object, block_t const& from) {
    block_t to = from.dupe();
    object->writeblock(to);
    return to;
}

// The keys (top-level, or "properties/" + key) whose values differ between
// two items, by python3's json; empty when equal.
std::string differences(block_t const& a, block_t const& b) {
    // Each item goes in as one line of JSON. The script splits at "\n" alone, because splitlines
    // would also cut at separators such as U+2028 inside a string. At the top level an absent key
    // equals null; among the properties the default () equals no JSON value, so there absent and
    // null count as different.
    auto r = testsupport::run_python(
        "import json, sys\n"
        "a, b = (json.loads(l) for l in sys.stdin.read().split('\\n')[:2])\n"
        "keys = sorted(k for k in set(a) | set(b) if k != 'properties' and a.get(k) != b.get(k))\n"
        "pa, pb = a.get('properties') or {}, b.get('properties') or {}\n"
        "keys += sorted('properties/' + k for k in set(pa) | set(pb) if pa.get(k, ()) != pb.get(k, ()))\n"
        "print(' '.join(keys), end='')\n",
        {}, a.str() + "\n" + b.str() + "\n");
    // A script that failed would print nothing, and nothing means "equal" to the callers; the exit
    // code keeps such a failure from passing as a match.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

// The generator prints one JSON object whose keys are type codes and whose values are whole items.
// They are collected into a sorted map, so the test visits the types in the same order on each
// run.
std::map<std::string, json_t> generatedItems() {
    auto r = testsupport::run_process(
        {"/usr/bin/python3", (testsupport::source_dir() / "tests/zuzedozav/typedata/typed_items.py").string(), "30"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    json_t const all = parse(r.out);
    std::map<std::string, json_t> items;
    for (auto i = velmora::makeiter(all); i; ++i) items.emplace(i.key().native(), *i);
    return items;
}

// The identifiers of the TrackingNumber rows in the file, sorted, one line
// each, as python3 reads them.
std::string const tnumRows =
    "import sqlite3, sys\n"
    "for (u,) in sqlite3.connect(sys.argv[1]).execute('select uuid from blocks where type==0x544E554D order by uuid'):\n"
    "    print(u)\n";

// Takes the wrapped "/UUID(...)/" form that properties hold down to the plain identifier, the form
// the uuid column has in the rows that tnumRows prints.
std::string bare(std::string const& wrapped) { return uuid_t(wrapped).value(); }

}  // namespace

// Reads each generated item into its type's object and writes it back without touching the record.
// Both ways of writing are checked: onto a plain copy, compared key by key, and onto a tracked
// copy, compared by the change records it leaves.
TEST(TypeFixtures, GeneratedItemsGoBackAsTheyCame) {
    typedatatest::profile_t profile;
    std::map<std::string, json_t> items = generatedItems();
    // Seventeen item types and the TNUM item that the product refers to. A type missing from the
    // generator's output would otherwise go untested without notice.
    ASSERT_EQ(items.size(), 18u);
    // Stored before the loop because a product reads its number through the database. It is added
    // as a server item, and the later checks for an empty change queue count on this leaving no
    // record.
    ASSERT_TRUE(db->addOrUpdate(block_t(items.at("TNUM"), false), override::server));
    for (auto const& [code, json] : items) {
        if (code == "TNUM") continue;
        SCOPED_TRACE(code);
        block_t const stored(json, false);
        object_t object = create(stored.type(), stored);
        ASSERT_TRUE(object);
        EXPECT_EQ(type_t(object->type()).rawstr(), stored.type().rawstr());
        EXPECT_EQ(differences(stored, written(object, stored)), "");

        // Written into a tracked copy, nothing is recorded.
        boost::shared_ptr<block_t> copy = stored.dupeAndTrack();
        object->writeblock(*copy);
        // The copy is ended before the queue is read, so that anything handed over at its end
        // would be counted too.
        copy.reset();
        EXPECT_EQ(profile.python(commands), "");
    }
}

namespace {

// One row of a table: an item's properties going in, and what must hold after reading and writing
// them. `what` names the row in failure messages.
struct property_case_t {
    char const* what;
    type::type_t code;
    std::string input;     // the item's properties
    // Properties of the written item, each compared as JSON text; after an
    // editor's store of the record's change: "!key" absent, "=key" the value.
    std::string expected;
    // An optional check of the record as read, called before anything is written. It gets a const
    // reference, so it cannot change what the write then produces.
    std::function<void(basedata_t const&)> record = nullptr;
};

// Takes each case from item to object to written item, then applies the difference between two
// writes to a further copy. Plain keys in `expected` are looked up in the direct write `out`,
// prefixed ones in `edited`. For example, "tags": null is checked in `out`, while "=workbooks":
// null is checked in `edited`.
void run(std::vector<property_case_t> const& cases) {
    for (property_case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        block_t const stored = itemOf(c.code, c.input);
        object_t object = create(stored.type(), stored);
        ASSERT_TRUE(object);
        if (c.record) c.record(object->_data());
        block_t const out = written(object, stored);
        // What an editor stores: the record's change onto the item, the
        // record as read being the untouched editor's.
        block_t edited = stored.dupe();
        // The second argument is the write of a fresh, untouched object and `out` is that of the
        // checked one. No case alters its record, so the two writes should agree and `edited`
        // should stay like `stored`. That is how "!rich" can demand that an absent property is
        // still absent.
        edits::apply(stored, written(create(stored.type(), stored), stored), out, edited);
        // The title is the top-level name. The case with a property that is also called "name"
        // shows that the two do not get mixed up.
        EXPECT_EQ(out.name(), u8string("Top"));
        json_t const expected = parse(c.expected);
        for (auto i = velmora::makeiter(expected); i; ++i) {
            std::string key = i.key().native();
            // The value beside a "!" key is not looked at; the tables write 0 there as a filler.
            if (key[0] == '!') {
                EXPECT_TRUE(edited.prop(key.substr(1)).isNoValue()) << key << ": " << text(edited.prop(key.substr(1)));
                continue;
            }
            if (key[0] == '=') {
                EXPECT_EQ(text(edited.prop(key.substr(1))), text(*i)) << key;
                continue;
            }
            // Compared as text, so the kind counts: the restaurant's price 3 has to come out as
            // "3" with quotes.
            EXPECT_EQ(text(out.prop(key)), text(*i)) << key;
        }
    }
}

// Gives the record as the data type of T. The cast is to a reference, so a record of another type
// throws std::bad_cast and fails the test instead of being read as something it is not.
template <class T>
typename T::data_t const& as(basedata_t const& r) {
    return dynamic_cast<typename T::data_t const&>(r);
}

}  // namespace

// Covers the parts that notes share with other types, shown on a note and a bookmark. A property
// that is present but null reads as its default, so flagged becomes false and text becomes "",
// while null tags are written back as null.
TEST(TypeProperties, BasicAndNoteParts) {
    typedatatest::profile_t profile;
    run({
        // Absent properties whose values are the defaults stay absent: an
        // untouched item writes back nothing it did not have.
        {"absent", type::note, "{}",
         R"({"!flagged": 0, "!rich": 0, "!text": 0, "!tags": 0, "!workbooks": 0, "!attachments": 0})",
         [](basedata_t const& r) {
             auto const& d = as<note_t>(r);
             EXPECT_EQ(d.name, u8string("Top"));
             // Absent tags are held as no value, which is different from an empty list; the
             // "!tags" key of this case checks that no list appears in the item.
             EXPECT_TRUE(d.tags.isNoValue());
         }},
        {"null", type::note, R"({"flagged": null, "rich": null, "text": null, "tags": null, "workbooks": null})",
         R"({"flagged": false, "rich": false, "text": "", "tags": null, "=workbooks": null})"},
        {"ordinary", type::bmrk,
         R"({"flagged": true, "rich": true, "text": "<p>x</p>", "tags": ["a"], "workbooks": ["nb"],
             "name": "a property, not the title"})",
         R"({"flagged": true, "rich": true, "text": "<p>x</p>", "tags": ["a"], "workbooks": ["nb"],
             "name": "a property, not the title"})"},
        {"a lone notebook becomes a list", type::note, R"({"workbooks": "nb"})", R"({"workbooks": ["nb"]})"},
    });
}

// Values of an unexpected kind are converted, not dropped: the number 3 becomes "3", the list
// ["u", "v"] gives its first entry "u", the lone text "Thai" becomes a list of one, and an object
// gives the list of its values. The text "[]" reads as an empty neighborhood, but "[x]" is
// ordinary text.
TEST(TypeProperties, BusinessesRestaurantsPeople) {
    typedatatest::profile_t profile;
    run({
        // Absent with the default values, and the service's empty "[]"
        // while still empty: they stay as they were.
        {"business absent", type::bizn, "{}", R"({"!neighborhood": 0, "!contactInfo": 0})"},
        {"the service's empty neighborhood", type::bizn, R"({"neighborhood": "[]"})", R"({"=neighborhood": "[]"})",
         [](basedata_t const& r) { EXPECT_EQ(as<business_t>(r).neighborhood, u8string()); }},
        {"only exactly []", type::rest, R"({"neighborhood": "[x]"})", R"({"neighborhood": "[x]"})"},
        {"restaurant absent", type::rest, "{}",
         R"({"!neighborhood": 0, "!price": 0, "!menuUrl": 0, "!hasNewMenuFile": 0, "!cuisines": 0,
             "!contactInfo": 0})"},
        {"restaurant wrong kinds", type::rest,
         R"({"price": 3, "menuUrl": ["u", "v"], "hasNewMenuFile": null, "cuisines": "Thai"})",
         R"({"price": "3", "menuUrl": "u", "hasNewMenuFile": false, "cuisines": ["Thai"]})"},
        {"cuisines from an object", type::rest, R"({"cuisines": {"a": "Thai", "b": 7}})",
         R"({"cuisines": ["Thai", 7]})"},
        {"person", type::cntc, R"({"company": "Acme", "title": null})",
         R"({"company": "Acme", "title": "", "!neighborhood": 0})",
         [](basedata_t const& r) { EXPECT_EQ(as<person_t>(r).name, u8string("Top")); }},
    });
}

// Here the direct write fills in defaults: a file without description and url comes out with both
// as "". Size and mimeType must pass through unchanged. The photo's url is compared with its UTF-8
// bytes spelled out, so a conversion to another encoding on the way would show.
TEST(TypeProperties, FilesPhotosVideos) {
    typedatatest::profile_t profile;
    run({
        {"absent", type::file, R"({"size": 10, "mimeType": "text/plain"})",
         R"({"description": "", "url": "", "size": 10, "mimeType": "text/plain"})"},
        {"non-ASCII url byte for byte", type::foto, R"({"url": "https://f.example/ünï/文"})",
         R"({"url": "https://f.example/ünï/文"})",
         [](basedata_t const& r) { EXPECT_EQ(as<photo_t>(r).url, "https://f.example/\xc3\xbcn\xc3\xaf/\xe6\x96\x87"); }},
        {"video", type::vdeo, R"({"description": 5, "url": null})", R"({"description": "5", "url": ""})"},
    });
}

// A release date is held as text with a flag saying whether it came from a date form. The flag is
// set for "/Date(ms)/" with a readable, non-zero number; "1999", a bare number, "/Date(0)/" and a
// number too long to hold stay text. The lower-case form with 123 ms must come back exactly, which
// a date rebuilt from the shown day could not do.
TEST(TypeProperties, BooksMoviesShows) {
    typedatatest::profile_t profile;
    run({
        {"book absent", type::book, "{}",
         R"({"description": "", "author": "", "price": "", "publicationDate": "", "format": "", "cover": "",
             "level": "", "pages": 0, "genres": []})"},
        {"book wrong kinds", type::book, R"({"author": 42, "pages": "many", "genres": [1, {"x": 2}]})",
         R"({"author": "42", "pages": 0, "genres": [1, {"x": 2}]})"},
        {"movie absent", type::movi, "{}",
         R"({"plot": "", "rating": "", "releaseDate": "", "awards": [], "cast": [], "directors": [],
             "producers": [], "writers": []})"},
        {"a year stays text", type::movi, R"({"releaseDate": "1999"})", R"({"releaseDate": "1999"})",
         [](basedata_t const& r) {
             // Without the flag the text is shown and written as it stands. Were "1999" taken for
             // a date, the write would turn a year into an instant.
             EXPECT_FALSE(as<movie_t>(r).releaseDateIsDate);
             EXPECT_EQ(as<movie_t>(r).releaseDate, u8string("1999"));
         }},
        {"a bare number stays text", type::movi, R"({"releaseDate": "1262304000000"})",
         R"({"releaseDate": "1262304000000"})",
         [](basedata_t const& r) { EXPECT_FALSE(as<movie_t>(r).releaseDateIsDate); }},
        {"zero is no date", type::movi, R"({"releaseDate": "/Date(0)/"})", R"({"releaseDate": "/Date(0)/"})",
         [](basedata_t const& r) { EXPECT_FALSE(as<movie_t>(r).releaseDateIsDate); }},
        {"a malformed date form is text", type::movi, R"({"releaseDate": "/Date(99999999999999999999999)/"})",
         R"({"releaseDate": "/Date(99999999999999999999999)/"})"},
        {"an unchanged date goes back as it came", type::movi, R"({"releaseDate": "/date(1262304000123)/"})",
         R"({"releaseDate": "/date(1262304000123)/"})",
         [](basedata_t const& r) { EXPECT_TRUE(as<movie_t>(r).releaseDateIsDate); }},
        {"a show's season is plain text", type::show, R"({"season": "/Date(1262304000000)/"})",
         R"({"season": "/Date(1262304000000)/", "!releaseDate": 0})"},
    });
}

// A period is kept if it is exactly "min"; empty text and "MIN" both come out as "hour". The
// wine's price is a number, so "cheap" gives 0, whereas its vintage is text, so 2015 gives "2015".
TEST(TypeProperties, RecipesWinesProducts) {
    typedatatest::profile_t profile;
    run({
        {"recipe absent", type::rcpe, "{}",
         R"({"servings": "", "course": "", "cuisine": "", "mainIngredient": "", "ingredientsText": "",
             "preparationText": "", "prepTime": 0, "cookTime": 0, "totalTime": 0, "prepPeriod": "hour",
             "cookPeriod": "hour", "totalPeriod": "hour", "sourceAdapted": false})"},
        {"periods", type::rcpe, R"({"prepPeriod": "min", "cookPeriod": "", "totalPeriod": "MIN", "prepTime": 5})",
         R"({"prepPeriod": "min", "cookPeriod": "hour", "totalPeriod": "hour", "prepTime": 5})"},
        {"wine absent", type::wine, "{}",
         R"({"label": "", "region": "", "varietal": "", "vineyard": "", "vintage": "", "wineType": "", "price": 0})"},
        {"wine price", type::wine, R"({"price": 12.5, "vintage": 2015})", R"({"price": 12.5, "vintage": "2015"})"},
        {"wine price of another kind", type::wine, R"({"price": "cheap"})", R"({"price": 0})"},
        {"product absent", type::prod, "{}",
         R"({"category": "", "description": "", "manufacturer": "", "model": "", "price": ""})"},
        // Absent with the default values: they stay absent.
        {"bookmark absent", type::bmrk, "{}", R"({"!url": 0, "!hasDescription": 0})"},
        {"bookmark set", type::bmrk, R"({"url": null, "hasDescription": null})", R"({"url": "", "hasDescription": false})"},
    });
}

// These types hold sub-items, items with a uuid, type and properties of their own. The cases check
// that unchanged sub-items come back whole, including keys the types do not know, and that stored
// values that are no sub-items read as defaults.
TEST(TypeProperties, TasksEventsChecklists) {
    typedatatest::profile_t profile;
    // A stored due date with an extra key "x". The task case below has the due date switched off
    // and still expects this very object back, so neither the date nor the unknown key may be
    // lost.
    std::string const due = R"({"uuid": "/UUID(ab300000-0000-4000-8000-0000000000d1)/",
                               "type": "/Type(DateObject)/", "x": 1, "properties": {"date": "/Date(5000)/"}})";
    run({
        {"task absent", type::task, "{}",
         R"({"hasDueDate": false, "description": "", "complete": false, "!date": 0})"},
        {"a due date that is off stays stored", type::task, R"({"hasDueDate": false, "date": )" + due + "}",
         R"({"hasDueDate": false, "date": )" + due + "}",
         [](basedata_t const& r) { EXPECT_EQ(as<task_t>(r).date.value(), 5000); }},
        {"a malformed due date reads 0", type::task,
         R"({"hasDueDate": true, "date": {"type": "/Type(DateObject)/", "properties": {"date": "/Date(1e9)/"}}})",
         R"({"hasDueDate": true})", [](basedata_t const& r) { EXPECT_EQ(as<task_t>(r).date.value(), 0); }},
        {"dates that are no sub-items", type::evnt, R"({"date": "soon", "toDate": 5, "frequency": "weekly"})",
         R"({"where": ""})",
         [](basedata_t const& r) {
             // "soon" and 5 are not sub-items, so the dates have no instant to take and read 0; in
             // the same way the text "weekly" gives the default repeat.
             EXPECT_EQ(as<event_t>(r).date.value(), 0);
             EXPECT_EQ(as<event_t>(r).frequency, repeat_t());
         }},
        {"event absent", type::evnt, R"({"note": "kept"})",
         R"({"where": "", "allDay": false, "hasDescription": false, "note": "kept"})",
         [](basedata_t const& r) { EXPECT_EQ(as<event_t>(r).note, u8string("kept")); }},
        {"event description in use", type::evnt, R"({"hasDescription": true})",
         R"({"hasDescription": true, "note": ""})"},
        {"stored checklist without entries", type::clst, R"({"items": null, "flagged": true})",
         R"({"items": null, "flagged": true})",
         [](basedata_t const& r) { EXPECT_TRUE(as<checklist_t>(r).items.empty()); }},
        // Entries that read back as they are keep their sub-items whole.
        {"checklist entries", type::clst,
         R"({"items": [{"uuid": "/UUID(ab300000-0000-4000-8000-0000000000c1)/", "type": "/Type(CheckListItem)/",
                        "name": "a", "x": 1, "properties": {"complete": false, "other": 2}},
                       {"uuid": "/UUID(ab300000-0000-4000-8000-0000000000c2)/", "type": "/Type(CheckListItem)/",
                        "name": "b", "properties": {"complete": true}}]})",
         R"({"items": [{"uuid": "/UUID(ab300000-0000-4000-8000-0000000000c1)/", "type": "/Type(CheckListItem)/",
                        "name": "a", "x": 1, "properties": {"complete": false, "other": 2}},
                       {"uuid": "/UUID(ab300000-0000-4000-8000-0000000000c2)/", "type": "/Type(CheckListItem)/",
                        "name": "b", "properties": {"complete": true}}]})"},
    });

    // New items: the event gets its sub-items, the checklist one blank entry.
    object_t event = create(type_t(type::evnt));
    // A block with just a type and an identifier, so whatever properties it has after the write
    // were made by the event object.
    block_t out(type_t(type::evnt), uuid_t("/UUID(" + itemId + ")/"));
    event->writeblock(out);
    EXPECT_EQ(text(out.prop("date")["properties"]), R"({"date":"/Date(0)/"})");
    EXPECT_EQ(out.prop("date")["type"].asString(), u8string("/Type(DateObject)/"));
    // Each date gets a sub-item of its own; with one shared identifier the start and the end could
    // not be told apart.
    EXPECT_NE(out.prop("date")["uuid"].asString(), out.prop("toDate")["uuid"].asString());
    EXPECT_EQ(text(out.prop("frequency")["properties"]), R"({"repeat":"Never"})");
    // The description is not in use in a new event, so no note is written. The case with
    // hasDescription true, by contrast, gets a note of "".
    EXPECT_TRUE(out.prop("note").isNoValue());

    object_t list = create(type_t(type::clst));
    auto const& entries = as<checklist_t>(list->_data()).items;
    // A created checklist starts with one blank entry, unlike a stored one whose items are null,
    // which reads as empty in the case above.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], checklist_t::itemdata_t());
}

// Writes the same task three times into the same block, so each write finds the sub-item left by
// the one before. The first makes an identifier, the second keeps it and changes the date from
// 1000 to 2000, and the third, with the due date off, leaves the 2000 in place.
TEST(TypeProperties, DueDateKeepsItsSubitem) {
    typedatatest::profile_t profile;
    block_t stored = itemOf(type::task, "{}");
    object_t task = create(stored.type(), stored);
    // A reference into the object's own record: assignments through `d` are what the next
    // writeblock writes. It must not be used once the object is gone.
    auto& d = dynamic_cast<task_t::data_t&>(task->_data());
    d.hasDueDate = true;
    d.date = date_t(1000);
    task->writeblock(stored);
    std::string const id = stored.prop("date")["uuid"].asString().native();
    EXPECT_TRUE(uuid_t(id).isCanonical());
    d.date = date_t(2000);
    task->writeblock(stored);
    EXPECT_EQ(stored.prop("date")["uuid"].asString().native(), id);
    EXPECT_EQ(stored.prop("date")["properties"]["date"].asString(), u8string("/Date(2000)/"));
    d.hasDueDate = false;
    task->writeblock(stored);
    EXPECT_EQ(stored.prop("date")["properties"]["date"].asString(), u8string("/Date(2000)/"));
}

// --- products and their TrackingNumber items

TEST(TypeProducts, TrackingNumberItem) {
    typedatatest::profile_t profile;
    object_t product = create(type_t(type::prod));
    auto& d = dynamic_cast<product_t::data_t&>(product->_data());
    d.name = u8string("Drill");
    // The product itself is stored here with its number still empty, so the checks that follow are
    // about a product that already exists.
    ASSERT_TRUE(product->_storeWorkingCopy());
    // An empty number makes no item.
    EXPECT_EQ(profile.python(tnumRows), "");
    EXPECT_TRUE(product->block().prop("trackingNumber").isNoValue());

    // The first number makes one row; later saves update that row and leave
    // the product's name of it, and a save of the same number writes nothing.
    d.trackingNumber = trackingnumber_t(u8string("1Z998"));
    product->_storeWorkingCopy();
    std::string const first = product->block().prop("trackingNumber").asString().native();
    ASSERT_EQ(profile.python(tnumRows), bare(first) + "\n");
    // Reads the item back from the database by its identifier alone, which shows that the
    // product's property names a real item of the right type.
    block_t tnum(uuid_t(first), override::local);
    EXPECT_EQ(tnum.type().code, type::tnum);
    d.trackingNumber = trackingnumber_t(u8string("1Z999"));
    product->_storeWorkingCopy();
    product->_storeWorkingCopy();
    EXPECT_EQ(profile.python(tnumRows), bare(first) + "\n");
    EXPECT_EQ(product->block().prop("trackingNumber").asString().native(), first);
    EXPECT_EQ(block_t(uuid_t(first), override::local).prop("number").asString(), u8string("1Z999"));
    uuid_t const productId = product->uuid();
    // The product is released before the queue is read; `d` refers into it and must not be used
    // from here on.
    product.reset();

    std::string const out = profile.python(commands);
    // The script prints a command as its verb and arguments joined by spaces, so these searches
    // match whole commands. One create and one set of 1Z999 remain, although the product was saved
    // twice with that number.
    EXPECT_EQ(count(out, "create TrackingNumber"), 1u) << out;
    EXPECT_EQ(count(out, "set " + first + " number 1Z999"), 1u) << out;
    EXPECT_EQ(count(out, "create Product"), 1u) << out;
    // Read back, the product finds its number through the database.
    object_t again = load(productId);
    ASSERT_TRUE(again);
    EXPECT_EQ(as<product_t>(again->_data()).trackingNumber.number, u8string("1Z999"));
}

// A product's trackingNumber may name something that is no TrackingNumber item. Saving a number
// then has to make a new item and point the property at it, not write into whatever the old
// identifier names.
TEST(TypeProducts, ANameOfAnotherItemIsNotOverwritten) {
    typedatatest::profile_t profile;
    std::string const noteId = "ab300000-0000-4000-8000-0000000000e1";
    // The note has a "number" property of its own, the very one a TrackingNumber item uses, so a
    // write that went to the note would change it visibly.
    block_t note = itemOf(type::note, R"({"text": "mine", "number": "n"})", noteId);
    ASSERT_TRUE(db->addOrUpdate(note, override::server));
    std::string const noteProps = text(block_t(uuid_t("/UUID(" + noteId + ")/"), override::local).props());
    std::string rows;
    // Four targets in turn: the existing note, a well-formed identifier with no item behind it,
    // text that is no identifier, and the wrapping around something too short to be one.
    for (std::string const& target : {"/UUID(" + noteId + ")/", std::string("/UUID(ab300000-0000-4000-8000-0000000000e2)/"),
                                      std::string("not an identifier"), std::string("/UUID(short)/")}) {
        SCOPED_TRACE(target);
        block_t stored = itemOf(type::prod, R"({"trackingNumber": ")" + target + R"("})");
        object_t product = create(stored.type(), stored);
        // The note's own number "n" must not show up here: a target of the wrong type reads as no
        // number at all.
        EXPECT_EQ(as<product_t>(product->_data()).trackingNumber.number, u8string(""));
        dynamic_cast<product_t::data_t&>(product->_data()).trackingNumber = trackingnumber_t(u8string("T1"));
        // Writing the block is enough to make the number's item; the product itself is not stored
        // in this test.
        product->writeblock(stored);
        uuid_t const made(stored.prop("trackingNumber").asString().native());
        ASSERT_TRUE(made.isCanonical());
        EXPECT_NE(made.value(), noteId);
        // One new row, the item just named.
        std::string const now = profile.python(tnumRows);
        // The listing has one identifier and a newline per row, so it must grow by exactly that
        // much. On the first pass `rows` is empty and the listing is just the new line.
        EXPECT_EQ(now.size(), rows.size() + made.value().size() + 1) << now;
        EXPECT_NE(now.find(made.value() + "\n"), std::string::npos) << now;
        rows = now;
        EXPECT_EQ(block_t(made, override::local).prop("number").asString(), u8string("T1"));
    }
    block_t const kept(uuid_t("/UUID(" + noteId + ")/"), override::local);
    EXPECT_EQ(kept.type().code, type::note);
    EXPECT_EQ(text(kept.props()), noteProps);
    // The note was added as a server item and then left alone, so no queued command may mention
    // its identifier.
    EXPECT_EQ(count(profile.python(commands), noteId), 0u);
}

// The number is in storage.sqlite: after reopening the file the product
// reads it, and its next save updates the same item instead of making one.
TEST(TypeProducts, ANumberSurvivesReopeningAndTheNextSaveKeepsItsItem) {
    typedatatest::profile_t profile;
    object_t product = create(type_t(type::prod));
    dynamic_cast<product_t::data_t&>(product->_data()).trackingNumber = trackingnumber_t(u8string("1Z1"));
    ASSERT_TRUE(product->_storeWorkingCopy());
    std::string const first = product->block().prop("trackingNumber").asString().native();
    EXPECT_TRUE(uuid_t(first).isCanonical());
    uuid_t const productId = product->uuid();
    product.reset();

    // Closed first and opened again after that. A single reset with the new database would
    // construct it while the old one was still open on the same file. The product was released
    // earlier because type objects ask the global `db`.
    db.reset();
    db.reset(new localdb::database_t());
    object_t again = load(productId);
    ASSERT_TRUE(again);
    EXPECT_EQ(as<product_t>(again->_data()).trackingNumber.number, u8string("1Z1"));
    dynamic_cast<product_t::data_t&>(again->_data()).trackingNumber = trackingnumber_t(u8string("1Z2"));
    ASSERT_TRUE(again->_storeWorkingCopy());
    EXPECT_EQ(again->block().prop("trackingNumber").asString().native(), first);
    again.reset();

    EXPECT_EQ(profile.python(tnumRows), bare(first) + "\n");
    EXPECT_EQ(block_t(uuid_t(first), override::server).prop("number").asString(), u8string("1Z2"));
    std::string const out = profile.python(commands);
    // Both objects' saves together leave one create and one set for each number, so the reloaded
    // product found the item through its stored identifier.
    EXPECT_EQ(count(out, "create TrackingNumber"), 1u) << out;
    EXPECT_EQ(count(out, "set " + first + " number 1Z1"), 1u) << out;
    EXPECT_EQ(count(out, "set " + first + " number 1Z2"), 1u) << out;
}

// The stand-in's shard is no hexadecimal text: the item made with it is
// still found at the next save, which makes no other.
TEST(TypeProducts, AShardOfAnyTextKeepsItsItem) {
    typedatatest::profile_t profile;
    // Replaces the fixture's shard "ab" before any identifier is made. Since "s" is no hexadecimal
    // digit, a check that demanded hexadecimal identifiers would refuse the product's own item and
    // make another one at the next save.
    db->user.shard(u8string("s1"));
    object_t product = create(type_t(type::prod));
    auto& d = dynamic_cast<product_t::data_t&>(product->_data());
    d.trackingNumber = trackingnumber_t(u8string("1Z1"));
    ASSERT_TRUE(product->_storeWorkingCopy());
    std::string const first = product->block().prop("trackingNumber").asString().native();
    // New identifiers begin with the shard's text followed by a 3, so this shows that the new
    // shard was really used.
    EXPECT_EQ(bare(first).substr(0, 3), "s13");
    d.trackingNumber = trackingnumber_t(u8string("1Z2"));
    product->_storeWorkingCopy();
    EXPECT_EQ(product->block().prop("trackingNumber").asString().native(), first);
    product.reset();
    EXPECT_EQ(profile.python(tnumRows), bare(first) + "\n");
    std::string const out = profile.python(commands);
    EXPECT_EQ(count(out, "create TrackingNumber"), 1u) << out;
    EXPECT_EQ(count(out, "set " + first + " number 1Z2"), 1u) << out;
}

// --- dates in two zones, python3's zoneinfo the oracle

namespace {

// Sets the time zone for its lifetime and puts the former one back at its end, also when a failed
// ASSERT leaves the test early. The TZ variable belongs to the whole process, so no other thread
// may use the environment or local time meanwhile.
class zone_t {
public:
    explicit zone_t(char const* tz) {
        // The text behind this pointer may change or go away with the setenv below, so it is
        // copied before that call.
        char const* old = std::getenv("TZ");
        if (old) mOld = old;
        mHad = old != nullptr;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // Setting the variable back is not enough by itself; tzset makes the C library take up the
    // restored zone.
    ~zone_t() {
        if (mHad) ::setenv("TZ", mOld.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string mOld;
    // Tells an unset TZ from an empty one, which mean different things to the C library; mOld
    // counts only when this is true.
    bool mHad = false;
};

// Each line of `input` is "<ms>" (gives the local date) or "<YYYY-MM-DD>"
// (gives local midnight in ms), in zone `tz`.
std::string oracle(std::string const& tz, std::string const& input) {
    // The search for "-" skips the first character, so a negative number of milliseconds is not
    // taken for a date, while "2011-03-13" has its first dash further on. Each answer ends with a
    // newline, which the callers have to add or cut off.
    auto r = testsupport::run_python(
        "import sys, datetime, zoneinfo\n"
        "z = zoneinfo.ZoneInfo(sys.argv[1])\n"
        "for l in sys.stdin.read().split():\n"
        "    if '-' in l[1:]:\n"
        "        d = datetime.datetime.fromisoformat(l).replace(tzinfo=z)\n"
        "        print(int(d.timestamp() * 1000))\n"
        "    else:\n"
        "        print(datetime.datetime.fromtimestamp(int(l) / 1000, z).date().isoformat())\n",
        {tz}, input);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

}  // namespace

// Release dates are shown as local days and so depend on the zone, while due and event dates keep
// their instant. Each instant is run under both zones, with the expected days and midnights
// computed outside the C++ code.
TEST(TypeDates, InTwoZones) {
    typedatatest::profile_t profile;
    // Midnight UTC on 2010-01-01, a summer evening, and an instant just before a DST change.
    std::vector<long long> const instants = {1262304000000LL, 1276642800000LL, 1268546400000LL};
    for (char const* tz : {"UTC", "America/Los_Angeles"}) {
        SCOPED_TRACE(tz);
        // Lives for one round of the outer loop, so the former zone is back before the next one is
        // set.
        zone_t zone(tz);
        for (long long ms : instants) {
            SCOPED_TRACE(ms);
            std::string const form = "/Date(" + std::to_string(ms) + ")/";
            block_t movie = itemOf(type::movi, R"({"releaseDate": ")" + form + R"("})");
            object_t object = create(movie.type(), movie);
            auto& d = dynamic_cast<movie_t::data_t&>(object->_data());
            // The first instant shows why two zones are needed: 1262304000000 is 2010-01-01 in UTC
            // but 2009-12-31 in Los Angeles.
            std::string const shown = oracle(tz, std::to_string(ms));
            EXPECT_EQ(d.releaseDate.native() + "\n", shown);
            EXPECT_TRUE(d.releaseDateIsDate);
            // An unedited date gives back its exact instant. Rebuilt from the shown day, the first
            // instant would become 1262246400000 in Los Angeles, the midnight that begins
            // 2009-12-31.
            EXPECT_EQ(written(object, movie).prop("releaseDate").asString().native(), form);

            // A date the user typed is stored as local midnight of that day.
            d.releaseDate = u8string("2011-03-13");
            // Midnight of that day is 1299974400000 in UTC and 1300003200000, eight hours later,
            // in Los Angeles, where daylight saving time starts only later that day. The substr
            // cuts off the newline of the script's output.
            EXPECT_EQ(written(object, movie).prop("releaseDate").asString().native(),
                      "/Date(" + oracle(tz, "2011-03-13").substr(0, oracle(tz, "2011-03-13").size() - 1) + ")/");
            // February has no 30th, so this stays text; a conversion that rolls days over would
            // store an instant in March instead.
            d.releaseDate = u8string("2011-02-30");
            EXPECT_EQ(written(object, movie).prop("releaseDate").asString(), u8string("2011-02-30"));

            // Due and event dates are instants: the zone changes nothing.
            block_t task = itemOf(type::task, R"({"hasDueDate": true, "flagged": false, "description": "d",
                "complete": true, "date": {"type": "/Type(DateObject)/",
                "uuid": "/UUID(ab300000-0000-4000-8000-0000000000d1)/", "properties": {"date": ")" + form + R"("}}})");
            object_t t = create(task.type(), task);
            EXPECT_EQ(as<task_t>(t->_data()).date.value(), ms);
            EXPECT_EQ(differences(task, written(t, task)), "");

            // The item already has the values a write would fill in, such as allDay and where, so
            // any difference found afterwards is a real change. It has no note, because the
            // description is off.
            block_t event = itemOf(type::evnt, R"({"allDay": true, "flagged": true, "hasDescription": false, "where": "",
                "frequency": {"type": "/Type(Frequency)/", "uuid": "/UUID(ab300000-0000-4000-8000-0000000000f1)/",
                              "properties": {"repeat": "Daily"}},
                "date": {"type": "/Type(DateObject)/", "uuid": "/UUID(ab300000-0000-4000-8000-0000000000d2)/",
                         "properties": {"date": ")" + form + R"("}},
                "toDate": {"type": "/Type(DateObject)/", "uuid": "/UUID(ab300000-0000-4000-8000-0000000000d3)/",
                           "properties": {"date": ")" + form + R"("}}})");
            object_t e = create(event.type(), event);
            EXPECT_EQ(as<event_t>(e->_data()).toDate.value(), ms);
            EXPECT_TRUE(as<event_t>(e->_data()).allDay);
            // This covers the sub-items too: their identifiers, the repeat "Daily" and both date
            // texts have to come back the same in either zone.
            EXPECT_EQ(differences(event, written(e, event)), "");
        }
    }
}
