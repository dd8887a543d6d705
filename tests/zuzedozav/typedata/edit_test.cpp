// The road of one edit without windows, on a real storage.sqlite: the
// working-copy step, the change record it leaves when the object dies (read
// back by python3 from "changequeue"), and loading stored items.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "typedata_fixture.h"
#include "zuzedozav/typedata/attachment.h"
#include "zuzedozav/typedata/edits.h"
#include "zuzedozav/typedata/media.h"
#include "zuzedozav/typedata/notes.h"

using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

// Prints the number of queued rows first and then one line per change, its parts joined by spaces,
// so an empty queue gives just "0\n". One row can hold several changes: a first line of "1" may be
// followed by many. Python's str() spells booleans True and False, which is why the expected texts
// do too.
std::string const summary =
    "import json, sqlite3, sys\n"
    "rows = sqlite3.connect(sys.argv[1]).execute('select value from changequeue order by key').fetchall()\n"
    "print(len(rows))\n"
    "for (v,) in rows:\n"
    "    for c in json.loads(v):\n"
    "        print(' '.join(str(x) for x in c))\n";

// Takes the bare identifier and wraps it in the /UUID(...)/ form itself. The properties start as
// an empty object for the test to fill.
velmora::json_t item(type::type_t code, std::string const& id, char const* name) {
    velmora::json_t j(velmora::json::EmptyObject);
    j["uuid"] = "/UUID(" + id + ")/";
    j["type"] = type_t(code).str();
    j["name"] = name;
    j["properties"] = velmora::json_t(velmora::json::EmptyObject);
    return j;
}

// The tests of stored items save an item under this identifier. The attachment tests use it only
// as the parent's identifier and store nothing there.
std::string const storedId = "ab300000-0000-4000-8000-000000000010";

}  // namespace

// Follows a new note through two stores and its destruction. Storing gives it an identifier and
// fills its block, but the queue is written only when the object goes, so both stores end in a
// single row.
TEST(EditRoad, NewNoteRecordsItsCreationOnce) {
    typedatatest::profile_t profile;
    object_t note = create(type_t(type::note));
    auto& record = dynamic_cast<note_t::data_t&>(note->_data());
    record.name = velmora::u8string("Shopping");
    record.text = velmora::u8string("eggs");
    ASSERT_TRUE(note->_storeWorkingCopy());
    uuid_t const id = note->uuid();
    ASSERT_TRUE(id.isCanonical());
    EXPECT_EQ(id.value().substr(0, 3), "ab3");

    // A second OK writes into the same copy.
    record.text = velmora::u8string("milk");
    note->_storeWorkingCopy();
    EXPECT_EQ(note->block().prop("text").asString(), velmora::u8string("milk"));
    // Still empty after two stores, because the note is alive.
    EXPECT_EQ(profile.python(summary), "0\n");

    // Drops the last reference, which destroys the note and queues its record. The identifier was
    // copied out earlier because the note can't be asked afterwards.
    note.reset();
    std::string const out = profile.python(summary);
    std::string const wire = "/UUID(" + id.value() + ")/";
    EXPECT_EQ(out.substr(0, 2), "1\n") << out;
    // Both searches give the same position only if the word occurs at most once; the next check
    // rules out that it is absent.
    EXPECT_EQ(out.find("create"), out.rfind("create")) << out;
    EXPECT_NE(out.find("\ncreate Note " + wire + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nset " + wire + " name Shopping\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nset " + wire + " text milk\n"), std::string::npos) << out;
    // A creation also records "flagged" and "rich", though the test never set them. An edit of a
    // stored item leaves such untouched values out.
    EXPECT_NE(out.find("\nset " + wire + " flagged False\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nset " + wire + " rich False\n"), std::string::npos) << out;
    // The text of the first store was overwritten in the working copy, so it must not show up in
    // the queue.
    EXPECT_EQ(out.find("eggs"), std::string::npos) << out;
    EXPECT_NE(db->index(id), 0u);
    EXPECT_EQ(block_t(id, override::local).name(), velmora::u8string("Shopping"));
}

// Storing an attachment changes its own block, but that block does not track changes, so the edit
// has no record of its own to leave.
TEST(EditRoad, ExistingAttachmentCopyRecordsNothing) {
    typedatatest::profile_t profile;
    velmora::json_t a = item(type::file, "ab300000-0000-4000-8000-000000000020", "scan.pdf");
    a["properties"]["description"] = "old";
    // The first argument names the parent; the attachment's own identifier comes from the block
    // and must survive the store.
    object_t const attachment =
        create(uuid_t("/UUID(" + storedId + ")/"), type_t(type::file), block_t(a, false));
    dynamic_cast<attachment_t::data_t&>(attachment->_data()).description = velmora::u8string("new");
    attachment->_storeWorkingCopy();
    block_t const written = attachment->block();
    EXPECT_FALSE(written.isTracking());
    EXPECT_EQ(written.prop("description").asString(), velmora::u8string("new"));
    // The item passed in had no such property: writing the attachment adds it.
    EXPECT_TRUE(written.prop("isAttachment").asBool());
    EXPECT_EQ(attachment->uuid().value(), "ab300000-0000-4000-8000-000000000020");
}

TEST(EditRoad, ExistingAttachmentDiesWithoutARecord) {
    typedatatest::profile_t profile;
    {
        // The inner scope destroys the attachment before the queue is read, so a record left at
        // its destruction would be counted.
        velmora::json_t a = item(type::link, "ab300000-0000-4000-8000-000000000021", "site");
        object_t const attachment =
            create(uuid_t("/UUID(" + storedId + ")/"), type_t(type::link), block_t(a, false));
        dynamic_cast<attachment_t::data_t&>(attachment->_data()).name = velmora::u8string("renamed");
        attachment->_storeWorkingCopy();
        EXPECT_EQ(attachment->block().name(), velmora::u8string("renamed"));
    }
    EXPECT_EQ(profile.python(summary), "0\n");
}

TEST(EditRoad, StoredItemEditRecordsOnlyItsChange) {
    typedatatest::profile_t profile;
    // Saved as the server's version, which queues nothing: the single row found below comes from
    // the rename.
    ASSERT_TRUE(db->addOrUpdate(block_t(item(type::note, storedId, "Old"), false), override::server));
    uuid_t const id("/UUID(" + storedId + ")/");
    object_t note = load(id);
    ASSERT_TRUE(note);
    ASSERT_TRUE(dynamic_cast<note_t*>(note.get()));
    dynamic_cast<note_t::data_t&>(note->_data()).name = velmora::u8string("New");
    note->_storeWorkingCopy();
    note.reset();
    std::string const out = profile.python(summary);
    EXPECT_EQ(out.substr(0, 2), "1\n");
    EXPECT_NE(out.find("set /UUID(" + storedId + ")/ name New\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("create"), std::string::npos) << out;
}

// An editor's store records the record's change onto the item and nothing
// else: a stored item without "flagged" or "rich" keeps it absent until the
// value changes, and confirming it untouched records nothing.
TEST(EditRoad, AnEditRecordsOnlyWhatChanged) {
    struct case_t {
        char const* what;
        std::string props;
        std::function<void(note_t::data_t&)> edit;
        std::string expected;  // the summary of the queued records
    };
    // The queue text is compared whole, so the order of changes counts as well: "flagged" comes
    // before "rich" when both change.
    std::string const set = "set /UUID(" + storedId + ")/ ";
    std::vector<case_t> const cases = {
        {"untouched", R"({"text": "t"})", [](note_t::data_t&) {}, "0\n"},
        {"flag turned off again", R"({"text": "t"})",
         [](note_t::data_t& d) {
             d.flagged = true;
             d.flagged = false;
         },
         "0\n"},
        {"flagged", R"({"text": "t"})", [](note_t::data_t& d) { d.flagged = true; }, "1\n" + set + "flagged True\n"},
        {"rich", R"({"text": "t"})", [](note_t::data_t& d) { d.rich = true; }, "1\n" + set + "rich True\n"},
        {"another field", R"({"text": "t"})", [](note_t::data_t& d) { d.text = velmora::u8string("u"); },
         "1\n" + set + "text u\n"},
        {"stored false stays", R"({"text": "t", "flagged": false, "rich": false})", [](note_t::data_t&) {}, "0\n"},
        {"stored true turned off", R"({"text": "t", "flagged": true, "rich": true})",
         [](note_t::data_t& d) { d.flagged = d.rich = false; }, "1\n" + set + "flagged False\n" + set + "rich False\n"},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new profile for each case keeps one case's rows out of the next count. Being declared
        // first, it is also destroyed last, after the objects that use its database.
        typedatatest::profile_t profile;
        velmora::json_t stored = item(type::note, storedId, "Kept");
        stored["properties"] = typedatatest::parse(c.props);
        ASSERT_TRUE(db->addOrUpdate(block_t(stored, false), override::server));
        uuid_t const id("/UUID(" + storedId + ")/");
        // Loaded twice: this one stays as stored and gives the baseline, while the other takes the
        // edit.
        object_t const opening = load(id);
        object_t note = load(id);
        ASSERT_TRUE(note && opening);
        c.edit(dynamic_cast<note_t::data_t&>(note->_data()));
        block_t const current(id, override::local);
        // Both records write onto copies of the same item, so defaults the writer adds appear in
        // "before" and "after" alike and cancel out. With {"text": "t"} stored and only "flagged"
        // set, the two differ in "flagged" alone, and "rich" stays absent.
        block_t before = current.dupe();
        opening->writeblock(before);
        block_t after = current.dupe();
        note->writeblock(after);
        boost::shared_ptr<block_t> copy = current.dupeAndTrack();
        // Carries just the differences between the two over to the tracked copy.
        edits::apply(current, before, after, *copy);
        // The copy and the note are released before the queue is read, so that whatever they
        // record when destroyed is in it.
        copy.reset();
        note.reset();
        EXPECT_EQ(profile.python(summary), c.expected);
    }
}

TEST(EditRoad, Load) {
    typedatatest::profile_t profile;
    std::string const fileId = "ab300000-0000-4000-8000-000000000030";
    std::string const linkId = "ab300000-0000-4000-8000-000000000031";
    ASSERT_TRUE(db->addOrUpdate(block_t(item(type::file, fileId, "f"), false), override::server));
    db->addOrUpdate(block_t(item(type::link, linkId, "l"), false), override::server);

    object_t const file = load(uuid_t("/UUID(" + fileId + ")/"));
    ASSERT_TRUE(file);
    EXPECT_TRUE(dynamic_cast<file_t*>(file.get()));
    EXPECT_FALSE(file->isAttachment());
    // This item is stored too, but a link has no class without a parent, so loading gives an empty
    // pointer, as it does for an invalid identifier and for one that no item has.
    EXPECT_FALSE(load(uuid_t("/UUID(" + linkId + ")/")));
    EXPECT_FALSE(load(uuid_t()));
    EXPECT_FALSE(load(uuid_t("/UUID(ab300000-0000-4000-8000-00000000ffff)/")));
    // Loading from an object makes a second, separate object for the same item.
    object_t const again = load(file);
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), file.get());
    EXPECT_EQ(again->uuid(), file->uuid());
}
