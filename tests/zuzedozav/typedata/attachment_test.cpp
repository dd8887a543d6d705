// Attachments without windows: what each code reads, its view address and
// whether it can be viewed, what it writes, and its fresh record.
#include <sstream>

#include <gtest/gtest.h>

#include "zuzedozav/services.h"
#include "zuzedozav/typedata/attachment.h"

using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

uuid_t const parent("/UUID(ab300000-0000-4000-8000-000000000001)/");
std::string const base = "https://files.example/u/";

velmora::json_t parse(std::string const& text) {
    velmora::json_t j(velmora::json::Null);
    std::istringstream in(text);
    in >> j;
    EXPECT_FALSE(in.fail()) << text;
    return j;
}

// The type comes from the argument and not from the JSON, so one text can be read as several kinds
// of attachment.
object_t attachment(type::type_t code, std::string const& json) {
    return create(parent, type_t(code), block_t(parse(json), false));
}

attachment_t::data_t const& record(object_t const& o) {
    return dynamic_cast<attachment_t::data_t const&>(o->_data());
}

// The storage base is program-wide state, so it is set before each test and cleared after it;
// otherwise one test's base would reach the next test in the same process.
class Attachment : public ::testing::Test {
protected:
    void SetUp() override { services::setFileStorageBase(base); }
    void TearDown() override { services::setFileStorageBase(""); }
};

}  // namespace

TEST_F(Attachment, ViewAddressForEveryCode) {
    struct case_t {
        type::type_t code;
        char const* json;
        char const* viewurl;  // null: none
        bool canView;
    };
    // A note has no address in these cases, and can be viewed once its metadata is there and not
    // null, even as an empty object. A file ignores "url" and goes by its key, which is
    // percent-encoded with its slashes kept; a key with "..", "?" or "#" gives no address. A link
    // or video uses its url and falls back on the key when the url is empty.
    std::vector<case_t> const cases = {
        {type::note, R"({"properties": {"text": "t"}})", nullptr, false},
        {type::note, R"({"properties": {"metadata": null}})", nullptr, false},
        {type::note, R"({"properties": {"metadata": {}}})", nullptr, true},
        {type::file, R"({"properties": {"url": "https://elsewhere.example/x", "key": "a/b c.pdf"}})",
         "https://files.example/u/a/b%20c.pdf", true},
        {type::file, R"({"properties": {"url": "https://elsewhere.example/x"}})", nullptr, false},
        {type::file, R"({"properties": {"key": "../../etc/passwd"}})", nullptr, false},
        {type::file, R"({"properties": {"key": "a?b"}})", nullptr, false},
        {type::file, R"({"properties": {"key": "a#b"}})", nullptr, false},
        {type::foto, R"({"properties": {"metadata": {"w": 1}, "key": "p.jpg"}})",
         "https://files.example/u/p.jpg", true},
        {type::foto, R"({"properties": {"metadata": {"w": 1}, "url": "https://x.example/p"}})",
         "https://x.example/p", true},
        {type::link, R"({"properties": {"url": "", "key": "k"}})", "https://files.example/u/k", true},
        {type::link, R"({"properties": {"url": "https://site.example/"}})", "https://site.example/", true},
        {type::link, R"({"properties": {}})", nullptr, false},
        {type::vdeo, R"({"properties": {"url": "", "key": "v.mp4"}})", "https://files.example/u/v.mp4", true},
        {type::vdeo, R"({"properties": {"url": "https://video.example/v"}})", "https://video.example/v",
         true},
        // Addresses other than web ones are still addresses; only viewing refuses them.
        {type::vdeo, R"j({"properties": {"url": "javascript:alert(1)"}})j", "javascript:alert(1)", true},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(type::str(c.code) + " " + c.json);
        object_t const a = attachment(c.code, c.json);
        boost::optional<std::string> const url = record(a).viewurl();
        if (c.viewurl) {
            // This has to be an ASSERT: it leaves the test before the next line dereferences an
            // empty optional.
            ASSERT_TRUE(url);
            EXPECT_EQ(*url, c.viewurl);
        } else {
            EXPECT_FALSE(url);
        }
        // Checked apart from the address, because the two can differ: a note with metadata {} can
        // be viewed though it has no address.
        EXPECT_EQ(a->canView(), c.canView);
    }

    // Without a base, a key that would otherwise do gives no address at all, not a relative one.
    services::setFileStorageBase("");
    EXPECT_FALSE(record(attachment(type::file, R"({"properties": {"key": "k"}})")).viewurl());
}

// An optional field left unset means that this kind of attachment does not carry the field, which
// is not the same as a field that is present and empty.
TEST_F(Attachment, WhatEachCodeReads) {
    object_t const photoWithMetadata = attachment(type::foto, R"({"properties": {"metadata": {"w": 1}}})");
    EXPECT_FALSE(record(photoWithMetadata).url);
    EXPECT_FALSE(record(photoWithMetadata).metadataIsNull);
    // Neither photo has a "url" key. Null metadata makes the url present but empty, while real
    // metadata leaves it unset.
    object_t const photoNullMetadata = attachment(type::foto, R"({"properties": {"metadata": null}})");
    ASSERT_TRUE(record(photoNullMetadata).url);
    EXPECT_TRUE(record(photoNullMetadata).url->empty());

    object_t const link = attachment(type::link, R"({"name": "Site", "properties": {"name": "not this",
        "url": "https://site.example/ü", "description": "d"}})");
    ASSERT_TRUE(record(link).name);
    // The name is taken from the item itself; the "name" inside "properties" is passed over.
    EXPECT_EQ(*record(link).name, velmora::u8string("Site"));
    // The url is held as plain UTF-8 bytes, so the ü arrives as c3 bc and is not percent-encoded
    // on reading.
    EXPECT_EQ(*record(link).url, "https://site.example/\xc3\xbc");

    object_t const file =
        attachment(type::file, R"({"name": "f", "properties": {"url": "u", "description": "d"}})");
    // The JSON has both a name and a url, yet a file takes up neither; of the three values only
    // the description is read.
    EXPECT_FALSE(record(file).name);
    EXPECT_FALSE(record(file).url);
    EXPECT_EQ(record(file).description, velmora::u8string("d"));

    object_t const note = attachment(type::note, R"({"properties": {"rich": true, "text": "<p>x</p>",
        "description": "d"}})");
    EXPECT_TRUE(record(note).rich);
    EXPECT_EQ(record(note).text, velmora::u8string("<p>x</p>"));
    // A note does not read its description, though the JSON has one.
    EXPECT_TRUE(record(note).description.empty());
}

TEST_F(Attachment, WhatEachCodeWrites) {
    struct case_t {
        type::type_t code;
        char const* written;  // the block after writing, as JSON text
    };
    // Every code starts from this same text, so any difference in the results comes from the code
    // alone.
    char const* const source =
        R"({"name": "n", "properties": {"rich": false, "text": "t", "url": "https://a.example/", "description": "d",
            "key": "k", "metadata": {"m": 1}}})";
    // Capital letters and b.example mark what was written. A file writes its description, a video
    // also its url, and a link its name as well. A note leaves "d" alone, and all four gain
    // isAttachment.
    std::vector<case_t> const cases = {
        {type::note,
         R"({"name":"n","properties":{"rich":false,"text":"t","url":"https://a.example/","description":"d","key":"k","metadata":{"m":1},"isAttachment":true}})"},
        {type::file,
         R"({"name":"n","properties":{"rich":false,"text":"t","url":"https://a.example/","description":"D","key":"k","metadata":{"m":1},"isAttachment":true}})"},
        {type::link,
         R"({"name":"N","properties":{"rich":false,"text":"t","url":"https://b.example/","description":"D","key":"k","metadata":{"m":1},"isAttachment":true}})"},
        {type::vdeo,
         R"({"name":"n","properties":{"rich":false,"text":"t","url":"https://b.example/","description":"D","key":"k","metadata":{"m":1},"isAttachment":true}})"},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(type::str(c.code));
        object_t const a = attachment(c.code, source);
        auto& r = dynamic_cast<attachment_t::data_t&>(a->_data());
        r.description = velmora::u8string("D");
        // Assigning to an unset optional would make it present, a state that reading does not give
        // this code, so the name and url are changed only where they were read.
        if (r.name) r.name = velmora::u8string("N");
        if (r.url) r.url = std::string("https://b.example/");
        // The other codes get a text that must not turn up in the block: their expected results
        // still have "t".
        r.text = velmora::u8string(c.code == type::note ? "t" : "ignored");
        // The duplicate already holds "key" and "metadata", so finding them in the result shows
        // that writing leaves alone what it does not own.
        block_t written = a->block().dupe();
        a->writeblock(written);
        // Both sides are compared as parsed values, so the spacing of the expected text does not
        // matter.
        EXPECT_EQ(written.json(), parse(c.written)) << written.str();
    }
}

// A fresh record takes over which optional fields are present, but not their contents: "n" and "u"
// come back as empty strings. For a file the url stays unset.
TEST_F(Attachment, FreshRecordKeepsWhichFieldsArePresent) {
    object_t const link = attachment(type::link, R"({"name": "n", "properties": {"url": "u"}})");
    auto const fresh = boost::dynamic_pointer_cast<attachment_t::data_t>(link->_newdata());
    // The cast gives null if the fresh record is of another type, and the checks below would then
    // dereference it.
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->type, type::link);
    ASSERT_TRUE(fresh->name && fresh->url);
    EXPECT_TRUE(fresh->name->empty() && fresh->url->empty());
    EXPECT_FALSE(boost::dynamic_pointer_cast<attachment_t::data_t>(
                     attachment(type::file, R"({"properties": {}})")->_newdata())
                     ->url);
}

// No fixture is needed, since the check looks only at the address text and not at the storage
// base.
TEST(AttachmentAddress, OnlyWebAddressesReachTheBrowser) {
    struct case_t {
        char const* url;
        bool web;
    };
    for (case_t const& c : std::vector<case_t>{
             {"https://a.example/", true},
             {"HTTP://a.example/", true},
             {"http://a", true},
             {"javascript:alert(1)", false},
             {"file:///etc/passwd", false},
             {"ftp://a.example/", false},
             {"https://", false},
             {"https:a.example", false},
             {"", false},
         }) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(zuzedozav::typedata::detail::_isWebAddress(c.url), c.web);
    }
}
