// Record equality, one table per record kind: each case changes one or both
// sides of two default records and says whether they still compare equal.
// Both operand orders and != are checked through basedata_t references, as
// the editor compares them.
#include <functional>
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
using velmora::json_t;
using velmora::u8string;

namespace {

// Checks which fields count when two records are compared. Each test passes a table of cases to
// check(), which makes two fresh records per case, lets the case change one or both, and compares
// them in both orders. A case usually changes a single field, so a wrong result points at that
// field. The last test leaves the tables aside and compares records of different kinds, which must
// throw instead of giving an answer.
template <class R>
struct case_t {
    char const* what;
    // Gets both records by reference and changes them in place. A case that touches only the first
    // leaves the second at its defaults, so the value it sets must differ from the default to
    // prove anything.
    std::function<void(R& a, R& b)> change;
    bool equal;
};

// The record type has to be named at each call, because it cannot be deduced from a braced list of
// cases. Pass make for a record that needs constructor arguments, such as an attachment, which
// needs its type.
template <class R>
void check(
    std::vector<case_t<R>> const& cases, std::function<R()> make = [] { return R(); }) {
    for (case_t<R> const& c : cases) {
        SCOPED_TRACE(c.what);
        // Two separate calls give independent records, so nothing a case does carries over into
        // the next.
        R a = make(), b = make();
        c.change(a, b);
        // The operator is chosen by the static type of its operands, so without these references a
        // comparison declared in the record's own class could be picked instead.
        basedata_t const& ra = a;
        basedata_t const& rb = b;
        EXPECT_EQ(ra == rb, c.equal);
        // The swapped order is a real check, since some cases are lopsided: a note may have
        // compareText set on one side only, and the result must not depend on which side that is.
        EXPECT_EQ(rb == ra, c.equal);
        EXPECT_EQ(ra != rb, !c.equal);
    }
}

// Builds a JSON array that keeps the order of the items, which the tag order case relies on.
json_t array(std::vector<json_t> const& items) {
    json_t a(velmora::json::EmptyArray);
    for (json_t const& i : items) a.push_back(i);
    return a;
}

}  // namespace

TEST(Records, BasicPartInEveryFullRecord) {
    // The book serves here to test the fields that full records have in common; its own fields are
    // tested further down.
    check<book_t::data_t>({
        {"defaults", [](auto&, auto&) {}, true},
        {"name", [](auto& a, auto&) { a.name = u8string("Dune"); }, false},
        {"flagged", [](auto& a, auto&) { a.flagged = true; }, false},
        {"tags", [](auto& a, auto&) { a.tags = array({"x"}); }, false},
        {"workbooks", [](auto& a, auto&) { a.workbooks = array({"nb"}); }, false},
        {"attachments", [](auto& a, auto&) { a.attachments = array({json_t(velmora::json::EmptyObject)}); },
         false},
        {"same tags",
         [](auto& a, auto& b) {
             // Both sides hold equal content, so the lists are compared by what is in them.
             a.tags = b.tags = array({"x", "y"});
         },
         true},
        {"tags in another order",
         [](auto& a, auto& b) {
             // The same two tags swapped: ["x", "y"] and ["y", "x"] are different, so tags are
             // compared as a list and not as a set.
             a.tags = array({"x", "y"});
             b.tags = array({"y", "x"});
         },
         false},
    });
}

TEST(Records, NotePartComparesTheEditorsText) {
    // When compareText is set it takes the place of text on its own side of the comparison; the
    // other side still uses its text unless it has a compareText too.
    check<note_t::data_t>({
        {"defaults", [](auto&, auto&) {}, true},
        {"rich", [](auto& a, auto&) { a.rich = true; }, false},
        {"text", [](auto& a, auto&) { a.text = u8string("hello"); }, false},
        {"compareText against the other's text",
         [](auto& a, auto& b) {
             // The first side counts as "hi" through compareText and the second as "hi" through
             // text, so they are equal although the stored texts differ.
             a.text = u8string("<p>hi</p>");
             a.compareText = u8string("hi");
             b.text = u8string("hi");
         },
         true},
        {"both compareText, texts differ",
         [](auto& a, auto& b) {
             // With compareText on both sides, "same" is compared with "same", and "one" and "two"
             // are not looked at.
             a.text = u8string("one");
             b.text = u8string("two");
             a.compareText = b.compareText = u8string("same");
         },
         true},
        {"compareText differs from the other's text",
         [](auto& a, auto& b) {
             // "edited" is set against "stored". This is how a changed text shows up even before
             // it has been copied into text.
             a.compareText = u8string("edited");
             b.text = u8string("stored");
         },
         false},
        {"own text ignored once compareText is set",
         [](auto& a, auto&) {
             // An empty compareText still counts as set. It matches the other record's empty
             // default text, so "anything" plays no part; if empty were taken as absent, the two
             // would differ.
             a.text = u8string("anything");
             a.compareText = u8string();
         },
         true},
        {"basic part counts too", [](auto& a, auto&) { a.name = u8string("title"); }, false},
    });
}

TEST(Records, Alarm) {
    // Fixes the default, so that the case setting enabled to true below is known to be a change.
    EXPECT_FALSE(alarm_t::data_t().enabled);
    // A repeat rule is compared by its effect and not field by field: an interval of 5 on a rule
    // that never repeats makes no difference.
    check<alarm_t::data_t>({
        {"defaults", [](auto&, auto&) {}, true},
        {"date", [](auto& a, auto&) { a.date = date_t(1000); }, false},
        {"notes", [](auto& a, auto&) { a.notes = u8string("wake"); }, false},
        {"enabled", [](auto& a, auto&) { a.enabled = true; }, false},
        {"never repeating, any interval",
         [](auto& a, auto&) { a.frequency = repeat_t(repeat::frequency::never, 5, 0); }, true},
        {"daily every 1 is daily every 0",
         [](auto& a, auto& b) {
             // Intervals 1 and 0 count as the same rule, so a zero interval does not make a record
             // look changed.
             a.frequency = repeat_t(repeat::frequency::daily, 1, 0);
             b.frequency = repeat_t(repeat::frequency::daily, 0, 0);
         },
         true},
        {"daily every 2 and every 3",
         [](auto& a, auto& b) {
             // Beyond that the interval counts: every 2 days is not every 3 days.
             a.frequency = repeat_t(repeat::frequency::daily, 2, 0);
             b.frequency = repeat_t(repeat::frequency::daily, 3, 0);
         },
         false},
        {"weekdays bits ignored outside weekly",
         [](auto& a, auto& b) {
             // The day bits 0x01 and 0x02 differ, but a daily rule does not use them, so the
             // records stay equal.
             a.frequency = repeat_t(repeat::frequency::daily, 1, 0x01);
             b.frequency = repeat_t(repeat::frequency::daily, 1, 0x02);
         },
         true},
        {"weekly on other days",
         [](auto& a, auto& b) {
             // The same two values under a weekly rule choose different days, and now they do
             // count.
             a.frequency = repeat_t(repeat::frequency::weekly, 1, 0x01);
             b.frequency = repeat_t(repeat::frequency::weekly, 1, 0x02);
         },
         false},
    });
}

TEST(Records, Attachment) {
    attachment_t::data_t fresh(type::file);
    // The starting state the cases below build on: metadataIsNull is true, so setting it to false
    // there is a real change.
    EXPECT_TRUE(fresh.metadataIsNull);
    // Name and url can be absent, which is distinct from empty in the record, yet the comparison
    // below treats the two alike.
    EXPECT_FALSE(fresh.name);
    EXPECT_FALSE(fresh.url);
    EXPECT_TRUE(fresh.description.empty() && fresh.key.empty() && fresh.text.empty() && !fresh.rich &&
                !fresh.compareText);

    // An attachment record is constructed with its type, so check() cannot make one by itself and
    // is given this function.
    auto const file = [] { return attachment_t::data_t(type::file); };
    check<attachment_t::data_t>(
        {
            {"defaults", [](auto&, auto&) {}, true},
            {"type", [](auto& a, auto&) { a.type = type::link; }, false},
            {"absent name is empty", [](auto& a, auto&) { a.name = u8string(); }, true},
            {"name", [](auto& a, auto&) { a.name = u8string("site"); }, false},
            {"absent url is empty", [](auto& a, auto&) { a.url = std::string(); }, true},
            {"url", [](auto& a, auto&) { a.url = std::string("https://x.example/"); }, false},
            {"description", [](auto& a, auto&) { a.description = u8string("d"); }, false},
            {"metadataIsNull and key not compared",
             [](auto& a, auto&) {
                 // Both fields are changed in one case, and the records must still be equal, so
                 // neither of them counts.
                 a.metadataIsNull = false;
                 a.key = u8string("k");
             },
             true},
            {"note part not compared for a file", [](auto& a, auto&) { a.text = u8string("t"); }, true},
        },
        std::function<attachment_t::data_t()>(file));
    // The type decides which fields are compared, so a second table starts from note records.
    // Text, which is ignored for a file, counts here.
    auto const note = [] { return attachment_t::data_t(type::note); };
    check<attachment_t::data_t>(
        {
            {"note: description, key and name ignored",
             [](auto& a, auto&) {
                 // Four fields differ at once, url among them, and the note attachments are still
                 // equal.
                 a.description = u8string("d");
                 a.key = u8string("k");
                 a.name = u8string("n");
                 a.url = std::string("u");
             },
             true},
            {"note: text", [](auto& a, auto&) { a.text = u8string("t"); }, false},
            {"note: rich", [](auto& a, auto&) { a.rich = true; }, false},
        },
        std::function<attachment_t::data_t()>(note));
}

TEST(Records, TaskComparesTheDateOnlyWhenDue) {
    // The flag is compared first of all for itself: a task with a due date differs from one
    // without. The date matters only when both have one, so a leftover date on a task without a
    // due date is no change.
    check<task_t::data_t>({
        {"no due date, other dates", [](auto& a, auto&) { a.date = date_t(5000); }, true},
        {"due, other dates",
         [](auto& a, auto& b) {
             // The flag must be set on both sides, or the flag alone would make them differ and
             // the date would go untested.
             a.hasDueDate = b.hasDueDate = true;
             a.date = date_t(5000);
         },
         false},
        {"due, same date",
         [](auto& a, auto& b) {
             // Equal flags and equal dates, the counterpart that shows the flag does not make two
             // due tasks differ.
             a.hasDueDate = b.hasDueDate = true;
             a.date = b.date = date_t(5000);
         },
         true},
        {"hasDueDate", [](auto& a, auto&) { a.hasDueDate = true; }, false},
        {"description", [](auto& a, auto&) { a.description = u8string("d"); }, false},
        {"complete", [](auto& a, auto&) { a.complete = true; }, false},
    });
}

TEST(Records, WinePriceWithinACent) {
    // Prices are doubles compared with a tolerance. No case uses a difference of exactly 0.01,
    // which a double cannot hold exactly, so the results do not hang on rounding.
    check<wine_t::data_t>({
        {"10.00 and 10.005",
         [](auto& a, auto& b) {
             // The difference is 0.005, under a cent, so the prices are equal.
             a.price = 10.00;
             b.price = 10.005;
         },
         true},
        {"10.00 and 10.02",
         [](auto& a, auto& b) {
             // The difference is 0.02, over a cent, so the prices differ.
             a.price = 10.00;
             b.price = 10.02;
         },
         false},
        {"10.00 and 10.50",
         [](auto& a, auto& b) {
             // Both prices have the whole part 10, so a comparison that dropped the fraction would
             // wrongly call them equal.
             a.price = 10.00;
             b.price = 10.50;
         },
         false},
        {"vintage", [](auto& a, auto&) { a.vintage = u8string("1999"); }, false},
        {"wineType", [](auto& a, auto&) { a.wineType = u8string("red"); }, false},
    });
}

TEST(Records, MediaUrls) {
    // A file's or photo's address is the service's; a video's is the user's
    // own edit and must count.
    check<file_t::data_t>({
        {"url", [](auto& a, auto&) { a.url = "https://files.example/f"; }, true},
        {"description", [](auto& a, auto&) { a.description = u8string("d"); }, false},
    });
    // Same rule as for the file: a different url leaves the records equal, while the user's
    // description counts.
    check<photo_t::data_t>({
        {"url", [](auto& a, auto&) { a.url = "https://files.example/p"; }, true},
        {"description", [](auto& a, auto&) { a.description = u8string("d"); }, false},
    });
    // The one media record here whose url counts, so an edited address is noticed as a change.
    check<video_t::data_t>({
        {"url", [](auto& a, auto&) { a.url = "https://video.example/v"; }, false},
        {"description", [](auto& a, auto&) { a.description = u8string("d"); }, false},
    });
}

TEST(Records, TitlesAndCollections) {
    check<book_t::data_t>({
        {"pages", [](auto& a, auto&) { a.pages = 300; }, false},
        {"genres", [](auto& a, auto&) { a.genres = {json_t("sf")}; }, false},
        {"level", [](auto& a, auto&) { a.level = u8string("easy"); }, false},
    });
    // The flag saying whether the release date is a date is left out of the comparison, but the
    // release date text itself counts.
    check<movie_t::data_t>({
        {"releaseDateIsDate not compared", [](auto& a, auto&) { a.releaseDateIsDate = true; }, true},
        {"releaseDate", [](auto& a, auto&) { a.releaseDate = u8string("1999"); }, false},
        {"cast in another order",
         [](auto& a, auto& b) {
             // The cast is compared position by position: A, B is not the same as B, A.
             a.cast = {json_t("A"), json_t("B")};
             b.cast = {json_t("B"), json_t("A")};
         },
         false},
        {"writers", [](auto& a, auto&) { a.writers = {json_t("W")}; }, false},
    });
    check<tvshow_t::data_t>({
        {"season", [](auto& a, auto&) { a.season = u8string("2"); }, false},
        {"awards", [](auto& a, auto&) { a.awards = {json_t("E")}; }, false},
    });
    // cookInHours counts by itself, even with the times unchanged, as does sourceAdapted without
    // any change to the source.
    check<recipe_t::data_t>({
        {"prepTime", [](auto& a, auto&) { a.prepTime = 10; }, false},
        {"cookInHours", [](auto& a, auto&) { a.cookInHours = true; }, false},
        {"sourceAdapted", [](auto& a, auto&) { a.sourceAdapted = true; }, false},
        {"preparationText", [](auto& a, auto&) { a.preparationText = u8string("stir"); }, false},
    });
    // Setting flagged checks that the product's comparison includes the basic part as well as its
    // own fields.
    check<product_t::data_t>({
        {"trackingNumber", [](auto& a, auto&) { a.trackingNumber = trackingnumber_t(u8string("1Z")); },
         false},
        {"model", [](auto& a, auto&) { a.model = u8string("m"); }, false},
        {"basic part", [](auto& a, auto&) { a.flagged = true; }, false},
    });
}

TEST(Records, NotesBookmarksChecklists) {
    // A bookmark has a note text as well as its own fields, and a change to either makes it
    // different.
    check<bookmark_t::data_t>({
        {"url", [](auto& a, auto&) { a.url = u8string("https://x.example/"); }, false},
        {"hasDescription", [](auto& a, auto&) { a.hasDescription = true; }, false},
        {"note text", [](auto& a, auto&) { a.text = u8string("t"); }, false},
    });
    using entry = checklist_t::itemdata_t;
    // Shared by the entries below, so that two entries differ only in the field a case is about.
    uuid_t const id("/UUID(11111111-2222-3333-4444-555555555555)/");
    check<checklist_t::data_t>({
        {"same entries", [&](auto& a, auto& b) { a.items = b.items = {entry(id, u8string("milk"), false)}; },
         true},
        {"complete",
         [&](auto& a, auto& b) {
             // Same id and same text; only the complete flag differs, so ticking an entry off
             // counts as a change.
             a.items = {entry(id, u8string("milk"), false)};
             b.items = {entry(id, u8string("milk"), true)};
         },
         false},
        {"uuid",
         [&](auto& a, auto& b) {
             // Same text and flag, but one entry has a default id. Entries that read alike are
             // still different entries.
             a.items = {entry(id, u8string("milk"), false)};
             b.items = {entry(uuid_t(), u8string("milk"), false)};
         },
         false},
        {"entries in another order",
         [&](auto& a, auto& b) {
             // All the entries carry the same id, so the swap shows only in the texts: a, b
             // against b, a.
             a.items = {entry(id, u8string("a"), false), entry(id, u8string("b"), false)};
             b.items = {entry(id, u8string("b"), false), entry(id, u8string("a"), false)};
         },
         false},
        {"one entry more", [&](auto& a, auto&) { a.items = {entry()}; }, false},
    });
}

TEST(Records, EventComparesItsRule) {
    // Unlike a task's date, the event's toDate counts without any flag being set.
    check<event_t::data_t>({
        {"toDate", [](auto& a, auto&) { a.toDate = date_t(1); }, false},
        {"frequency", [](auto& a, auto&) { a.frequency = repeat_t(repeat::frequency::yearly, 1, 0); }, false},
        {"allDay", [](auto& a, auto&) { a.allDay = true; }, false},
        {"hasDescription", [](auto& a, auto&) { a.hasDescription = true; }, false},
        {"where", [](auto& a, auto&) { a.where = u8string("here"); }, false},
    });
}

TEST(Records, ContactEntries) {
    // Makes a phone entry in which only the label varies, so that two entries with the same label
    // are equal.
    auto const entry = [](char const* label) {
        parts::contactinfo_t::item_t e;
        e.kind = type::fone;
        e.label = u8string(label);
        e.value = u8string("555");
        return e;
    };
    check<person_t::data_t>({
        {"choices not compared",
         [&](auto& a, auto& b) {
             // The assignment gives each record its own list, so the next line changes the first
             // record's entry and leaves the second's alone. The choices then differ while the
             // records stay equal.
             a.items = b.items = {entry("Phone")};
             a.items[0].choices = {wxString("Home Phone")};
         },
         true},
        {"label",
         [&](auto& a, auto& b) {
             // Kind and value are the same, so the label alone makes the difference.
             a.items = {entry("Phone")};
             b.items = {entry("Work Phone")};
         },
         false},
        {"entries in another order",
         [&](auto& a, auto& b) {
             // Contact entries are compared in order, like tags and checklist entries.
             a.items = {entry("A"), entry("B")};
             b.items = {entry("B"), entry("A")};
         },
         false},
        {"accountType",
         [&](auto& a, auto& b) {
             // Starts from equal lists and changes one field of one copy, the same pattern as for
             // choices, but this field counts.
             a.items = b.items = {entry("Phone")};
             a.items[0].accountType = u8string("IM");
         },
         false},
        {"title", [](auto& a, auto&) { a.title = u8string("Dr"); }, false},
        {"company", [](auto& a, auto&) { a.company = u8string("Acme"); }, false},
    });
    // A business also compares its contact entries: one entry against none is a difference.
    check<business_t::data_t>({
        {"neighborhood", [](auto& a, auto&) { a.neighborhood = u8string("Soho"); }, false},
        {"contact entry", [&](auto& a, auto&) { a.items = {entry("Phone")}; }, false},
    });
    // hasNewMenuFile counts even when the menu's address is unchanged, so a newly chosen file is
    // enough to make the record differ.
    check<restaurant_t::data_t>({
        {"cuisines", [](auto& a, auto&) { a.cuisines = {json_t("thai")}; }, false},
        {"hasNewMenuFile", [](auto& a, auto&) { a.hasNewMenuFile = true; }, false},
        {"menuUrl", [](auto& a, auto&) { a.menuUrl = u8string("m"); }, false},
    });
}

TEST(Records, AcrossKindsIsABadCast) {
    // These are named variables because pair_t holds only references; they have to outlive the
    // table.
    alarm_t::data_t alarm;
    task_t::data_t task;
    note_t::data_t note;
    bookmark_t::data_t bookmark;
    business_t::data_t business;
    restaurant_t::data_t restaurant;
    attachment_t::data_t attachment(type::note);
    parts::contactinfo_t::data_t contacts;
    // The members refer to the base class, so that records of unrelated kinds fit in one table and
    // the comparison is the one for basedata_t.
    struct pair_t {
        char const* what;
        basedata_t const& a;
        basedata_t const& b;
    };
    // The pairs include kinds with fields in common, such as business and restaurant, or a note
    // attachment and a note. Sharing fields does not make them comparable.
    std::vector<pair_t> const pairs = {
        {"alarm and task", alarm, task},
        {"note and bookmark", note, bookmark},
        {"business and restaurant", business, restaurant},
        {"note attachment and note", attachment, note},
        {"contact part and alarm", contacts, alarm},
    };
    for (pair_t const& p : pairs) {
        SCOPED_TRACE(p.what);
        // Comparing across kinds is an error and not merely unequal, so a caller must make sure
        // that both records are of one kind. The cast to void discards the unused result.
        EXPECT_THROW((void)(p.a == p.b), std::bad_cast);
        // The swapped order must throw as well, so that neither kind accepts the other when it
        // stands on the left.
        EXPECT_THROW((void)(p.b == p.a), std::bad_cast);
    }
}
