// itemChanged reaching type objects: a store or erasure on the GUI thread
// runs at once; one on a worker thread is handed to the GUI thread, where the
// object is cleared and each watcher fires once. An attachment object is
// gone only with its parent.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "gui/message.h"
#include "guisupport.h"
#include "typedata_fixture.h"
#include "zuzedozav/typedata/attachment.h"
#include "zuzedozav/typedata/notes.h"

using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

std::string const noteId = "ab300000-0000-4000-8000-000000000040";
std::string const attachmentId = "ab300000-0000-4000-8000-000000000041";

velmora::json_t note(char const* name) {
    velmora::json_t j(velmora::json::EmptyObject);
    j["uuid"] = "/UUID(" + noteId + ")/";
    j["type"] = type_t(type::note).str();
    j["name"] = name;
    j["properties"] = velmora::json_t(velmora::json::EmptyObject);
    return j;
}

velmora::json_t withAttachment(char const* name) {
    velmora::json_t j = note(name);
    velmora::json_t a(velmora::json::EmptyObject);
    a["uuid"] = "/UUID(" + attachmentId + ")/";
    a["type"] = type_t(type::link).str();
    a["properties"]["url"] = "https://site.example/";
    velmora::json_t list(velmora::json::EmptyArray);
    list.push_back(a);
    j["properties"]["attachments"] = list;
    return j;
}

// A window's beacon and how often, and where, its signal fired.
struct window_t {
    window_t() {
        beacon.signal().connect([this] {
            ++fired;
            if (!gui::isGuiThread()) offGuiThread = true;
        });
    }
    tracker::signalbeacon_t beacon;
    std::atomic<int> fired{0};
    std::atomic<bool> offGuiThread{false};
};

class ItemChanged : public testsupport::gui_test {
protected:
    uuid_t const id{"/UUID(" + noteId + ")/"};
};

using ThreadsItemChanged = ItemChanged;
using GuiItemChanged = ItemChanged;

}  // namespace

TEST_F(ThreadsItemChanged, ErasedOnAWorkerIsClearedOnTheGuiThread) {
    typedatatest::profile_t profile;
    ASSERT_TRUE(db->addOrUpdate(block_t(note("stored"), false), override::server));
    object_t object = load(id);
    ASSERT_TRUE(object);
    dynamic_cast<note_t::data_t&>(object->_data()).text = velmora::u8string("pending edit");
    object->_storeWorkingCopy();
    window_t first, second;
    object->_add(first.beacon);
    object->_add(second.beacon);

    std::thread worker([] { db->erase(uuid_t("/UUID(" + noteId + ")/"), override::local); });
    worker.join();
    // Handed over, not yet run.
    EXPECT_EQ(first.fired, 0);
    EXPECT_TRUE(object->uuid().isValid());

    ASSERT_TRUE(testsupport::pumpUntil([&] { return first.fired == 1 && second.fired == 1; },
                                       std::chrono::seconds(10)));
    testsupport::pump();
    EXPECT_EQ(first.fired, 1);
    EXPECT_EQ(second.fired, 1);
    EXPECT_FALSE(first.offGuiThread || second.offGuiThread);
    EXPECT_FALSE(object->uuid().isValid());
    EXPECT_TRUE(object->block().isNull());

    // The dropped working copy records nothing.
    object.reset();
    EXPECT_EQ(profile.queued(), "");
}

TEST_F(ThreadsItemChanged, ObjectReleasedBeforeTheHandOverRuns) {
    typedatatest::profile_t profile;
    ASSERT_TRUE(db->addOrUpdate(block_t(note("stored"), false), override::server));
    object_t object = load(id);
    window_t window;
    object->_add(window.beacon);
    std::thread worker([] { db->addOrUpdate(block_t(note("from the service"), false), override::server); });
    worker.join();
    // The posted work keeps the object until it has run.
    boost::weak_ptr<basetype_t> const weak = object;
    object.reset();
    EXPECT_FALSE(weak.expired());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return window.fired == 1; }, std::chrono::seconds(10)));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return weak.expired(); }, std::chrono::seconds(10)));
}

TEST_F(GuiItemChanged, StoredAgainOnTheGuiThreadFiresAtOnce) {
    typedatatest::profile_t profile;
    ASSERT_TRUE(db->addOrUpdate(block_t(note("stored"), false), override::server));
    object_t const object = load(id);
    window_t window;
    object->_add(window.beacon);
    ASSERT_TRUE(db->addOrUpdate(block_t(note("changed"), false), override::server));
    EXPECT_EQ(window.fired, 1);
    EXPECT_EQ(object->uuid(), id);  // still stored: nothing cleared

    // Another item's change passes it by.
    velmora::json_t other = note("other");
    other["uuid"] = "/UUID(ab300000-0000-4000-8000-0000000000ff)/";
    db->addOrUpdate(block_t(other, false), override::server);
    EXPECT_EQ(window.fired, 1);
}

TEST_F(GuiItemChanged, AnAttachmentGoesOnlyWithItsParent) {
    typedatatest::profile_t profile;
    ASSERT_TRUE(db->addOrUpdate(block_t(withAttachment("parent"), false), override::server));
    block_t const stored(id, override::local);
    object_t const link =
        create(id, type_t(type::link), stored.findAttachment(uuid_t("/UUID(" + attachmentId + ")/")));
    ASSERT_TRUE(link);
    dynamic_cast<attachment_t::data_t&>(link->_data()).description = velmora::u8string("being edited");
    link->_storeWorkingCopy();
    window_t window;
    link->_add(window.beacon);

    // The parent stored again: nobody is told and the edit stays.
    ASSERT_TRUE(db->addOrUpdate(block_t(withAttachment("parent, changed"), false), override::server));
    EXPECT_EQ(window.fired, 0);
    EXPECT_EQ(link->uuid().value(), attachmentId);
    EXPECT_EQ(link->block().prop("description").asString(), velmora::u8string("being edited"));

    // The parent erased: cleared, and told once.
    ASSERT_TRUE(db->erase(id, override::local));
    EXPECT_EQ(window.fired, 1);
    EXPECT_FALSE(link->uuid().isValid());
    EXPECT_TRUE(link->block().isNull());
}
