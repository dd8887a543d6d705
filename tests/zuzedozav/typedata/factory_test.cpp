// The factory and the capability answers for every code of the type
// catalogue, and the small members of the type object that need no database.
#include <map>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "zuzedozav/typedata/alarm.h"
#include "zuzedozav/typedata/attachment.h"
#include "zuzedozav/typedata/collections.h"
#include "zuzedozav/typedata/contacts.h"
#include "zuzedozav/typedata/dated.h"
#include "zuzedozav/typedata/media.h"
#include "zuzedozav/typedata/notes.h"
#include "zuzedozav/typedata/titles.h"

using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

// Every code of the catalogue, and 0.
std::vector<type::type_t> const allCodes = {
    type::none, type::acct, type::addr, type::alrm, type::alsm, type::asin, type::meta, type::book,
    type::bmrk, type::bizn, type::chnl, type::clst, type::citm, type::cntc, type::date, type::dtim,
    type::emal, type::evnt, type::favt, type::fax,  type::file, type::freq, type::fone, type::foto,
    type::ingr, type::link, type::list, type::litm, type::map0, type::mdia, type::mstn, type::movi,
    type::mart, type::note, type::ntbk, type::prod, type::pcat, type::rcpe, type::rmnd, type::rest,
    type::susr, type::show, type::task, type::tlst, type::thme, type::trak, type::tnum, type::user,
    type::vdeo, type::wine,
};

// The class each code must give when created without a parent. A code missing here must give an
// empty pointer, and the capability test expects "no" for it. std::type_index is used because
// std::type_info can't be copied into a map.
std::map<type::type_t, std::type_index> const topLevel = {
    {type::alrm, typeid(alarm_t)},    {type::book, typeid(book_t)},       {type::bmrk, typeid(bookmark_t)},
    {type::bizn, typeid(business_t)}, {type::clst, typeid(checklist_t)},  {type::evnt, typeid(event_t)},
    {type::file, typeid(file_t)},     {type::movi, typeid(movie_t)},      {type::note, typeid(note_t)},
    {type::cntc, typeid(person_t)},   {type::foto, typeid(photo_t)},      {type::prod, typeid(product_t)},
    {type::rcpe, typeid(recipe_t)},   {type::rest, typeid(restaurant_t)}, {type::task, typeid(task_t)},
    {type::show, typeid(tvshow_t)},   {type::vdeo, typeid(video_t)},      {type::wine, typeid(wine_t)},
};

// The codes that can be created under a parent. A link is the one that appears here but not in the
// table above; the other four work both ways.
std::vector<type::type_t> const attachmentCodes = {type::note, type::file, type::foto, type::link,
                                                   type::vdeo};

// Only an identifier to hand to the factory; no item is stored under it.
uuid_t const parent("/UUID(ab300000-0000-4000-8000-000000000001)/");

// Labels the failing code in the test output. Zero is written out here instead of being looked up
// by name.
std::string name(type::type_t code) {
    return code ? type::str(code) : std::string("0");
}

}  // namespace

// Creates each code once without and once with a parent, since the same code can give different
// classes: a note alone is a note_t, but under a parent it is an attachment_t.
TEST(Factory, EveryCodeWithoutAndWithAParent) {
    // A std::map silently drops a repeated key, so a code entered twice in place of another would
    // show up here as a smaller count.
    ASSERT_EQ(topLevel.size(), 18u);
    for (type::type_t code : allCodes) {
        SCOPED_TRACE(name(code));
        object_t const top = create(type_t(code));
        auto const cls = topLevel.find(code);
        if (cls == topLevel.end()) {
            EXPECT_FALSE(top);
        } else {
            ASSERT_TRUE(top);
            // typeid on the dereferenced pointer gives the object's real class, so a class merely
            // derived from the expected one fails.
            EXPECT_EQ(std::type_index(typeid(*top)), cls->second);
            EXPECT_EQ(top->type(), code);
            EXPECT_FALSE(top->isAttachment());
            // A new object has no identifier yet; it gets one when its working copy is stored.
            EXPECT_FALSE(top->uuid().isValid());
            EXPECT_FALSE(top->parentid().isValid());
        }

        object_t const sub = create(parent, type_t(code));
        bool const attachable =
            std::find(attachmentCodes.begin(), attachmentCodes.end(), code) != attachmentCodes.end();
        // Checks both directions: attachable codes must give an object and all others none. Past
        // this line, an empty pointer just means there is nothing more to check.
        ASSERT_EQ(bool(sub), attachable);
        if (!sub) continue;
        // All attachment kinds share one class, so only type() tells them apart.
        EXPECT_EQ(std::type_index(typeid(*sub)), std::type_index(typeid(attachment_t)));
        EXPECT_EQ(sub->type(), code);
        EXPECT_TRUE(sub->isAttachment());
        EXPECT_EQ(sub->parentid(), parent);
    }
}

// Creating, viewing and editing all depend on whether the code has a class of its own without a
// parent. A link therefore answers "no" although it can be attached.
TEST(Factory, CapabilitiesForEveryCode) {
    for (type::type_t code : allCodes) {
        SCOPED_TRACE(name(code));
        bool const hasClass = topLevel.count(code) != 0;
        // Asked twice: the second answer comes from the same prototype.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(canCreate(code), hasClass);
            EXPECT_EQ(canView(code), hasClass);
            EXPECT_EQ(canEdit(code), hasClass);
            EXPECT_EQ(bool(canedit_t(code)), hasClass);
            // The numeric form of a code must lead to the same answer as the enumeration value.
            EXPECT_EQ(bool(canedit_t(static_cast<unsigned int>(code))), hasClass);
            EXPECT_EQ(bool(canview_t(code)), hasClass);
        }
    }
    // The tooltip explains a refusal, so it is empty for a type that can be edited.
    EXPECT_TRUE(canedit_t(type::wine).tooltip().empty());
    EXPECT_EQ(canedit_t(type::link).tooltip(),
              "Editing of this type will be available soon; please check for update");
}

// The result tells whether the notebook was added: false for an invalid identifier, for the
// special "unfiled" and "all" ones, and for a notebook already listed.
TEST(Factory, IncludeInNotebook) {
    object_t const note = create(type_t(type::note));
    uuid_t const notebook("/UUID(ab300000-0000-4000-8000-0000000000aa)/");
    EXPECT_FALSE(note->includeInNotebook(uuid_t()));
    EXPECT_FALSE(note->includeInNotebook(uuid_t::unfiled()));
    EXPECT_FALSE(note->includeInNotebook(uuid_t::all()));
    EXPECT_TRUE(note->includeInNotebook(notebook));
    EXPECT_FALSE(note->includeInNotebook(notebook));
    auto const& record = dynamic_cast<note_t::data_t const&>(note->_data());
    ASSERT_TRUE(record.workbooks.isArray());
    ASSERT_EQ(record.workbooks.size(), 1u);
    // The list holds the bare identifier, without the /UUID(...)/ wrapping.
    EXPECT_EQ(record.workbooks[0].asString(), velmora::u8string(notebook.value()));

    // A lone notebook as the service may send it stays listed.
    velmora::json_t item(velmora::json::EmptyObject);
    // A single text where a list is expected. It has to become the first entry of a list, so
    // adding another notebook gives two entries instead of replacing it.
    item["properties"]["workbooks"] = velmora::json_t("ab300000-0000-4000-8000-0000000000bb");
    object_t const filed = create(type_t(type::task), block_t(item, false));
    EXPECT_TRUE(filed->includeInNotebook(notebook));
    EXPECT_EQ(dynamic_cast<task_t::data_t const&>(filed->_data()).workbooks.size(), 2u);

    // No basic part.
    EXPECT_FALSE(create(parent, type_t(type::file))->includeInNotebook(notebook));
}

TEST(Factory, AttachmentCountAndLists) {
    velmora::json_t item(velmora::json::EmptyObject);
    velmora::json_t list(velmora::json::EmptyArray);
    list.push_back(velmora::json_t(velmora::json::EmptyObject));
    list.push_back(velmora::json_t(velmora::json::EmptyObject));
    item["properties"]["attachments"] = list;
    // Counts the entries of the list: two empty objects make two.
    EXPECT_EQ(create(type_t(type::note), block_t(item, false))->attachmentCount(), 2u);
    // The same block read as an attachment counts none, as attachments do not have attachments of
    // their own here.
    EXPECT_EQ(create(parent, type_t(type::note), block_t(item, false))->attachmentCount(), 0u);

    // Deliberately out of order (3, 1, 2), so a conversion that sorted the identifiers would fail
    // the checks on the first and last entry.
    velmora::json_t texts(velmora::json::EmptyArray);
    for (char const* t : {"ab300000-0000-4000-8000-000000000003", "ab300000-0000-4000-8000-000000000001",
                          "ab300000-0000-4000-8000-000000000002"})
        texts.push_back(velmora::json_t(t));
    std::vector<uuid_t> const ids = to_vuuid(texts);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0].value(), "ab300000-0000-4000-8000-000000000003");
    EXPECT_EQ(ids[2].value(), "ab300000-0000-4000-8000-000000000002");
    // Converting back gives the same bare texts in the same order, through identifiers as well as
    // through strings.
    EXPECT_EQ(to_json(ids), texts);
    EXPECT_EQ(to_json(to_vustring(texts)), texts);
}

TEST(Factory, HasChangesComparesAFetchedRecord) {
    // As Cancel does: a fresh record filled from the editor against the item's.
    object_t const video = create(type_t(type::vdeo));
    // A reference to the item's own record, so the values set here become the side that the
    // fetched records are compared with.
    auto& record = dynamic_cast<video_t::data_t&>(video->_data());
    record.description = velmora::u8string("clip");
    record.url = "https://video.example/a";
    // Builds a separate record on each call, equal to the item's except for the address given.
    auto const fetched = [&](char const* url) {
        boost::shared_ptr<basedata_t> fresh = video->_newdata();
        auto& f = dynamic_cast<video_t::data_t&>(*fresh);
        // The editor frame fills the basic part from the copies it took.
        static_cast<parts::basic_t::data_t&>(f) = record;
        f.description = velmora::u8string("clip");
        f.url = url;
        return fresh;
    };
    EXPECT_FALSE(video->_hasChanges(*fetched("https://video.example/a")));
    // Only the address edited: still a change to ask about.
    EXPECT_TRUE(video->_hasChanges(*fetched("https://video.example/b")));
    // A note's record can't be compared with a video's: the mismatch throws instead of counting as
    // a change.
    EXPECT_THROW((void)video->_hasChanges(*create(type_t(type::note))->_newdata()), std::bad_cast);
}
