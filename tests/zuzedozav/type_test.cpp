/*
 * Checks the type catalogue against two hand-written tables, one for item types with
 * four-character codes and one for entries that have only a number, a display name and a picture.
 * Python computes the item codes and the display order separately, so the expected values do not
 * come from the code under test. The tests look up the catalogue's names, flags, pictures, sort
 * positions and lists by code, then turn text into codes and back. Most of them call the lookups
 * without any set-up call, so the catalogue has to be ready at first use.
 */
#include "zuzedozav/type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

using zuzedozav::type;
using zuzedozav::type_t;

// The position expected for a code that has no place in the display order, either because its
// display name is empty or because the catalogue does not know it. Being the largest 64-bit value,
// it also compares after every real position.
constexpr std::uint64_t cNoPosition = std::numeric_limits<std::uint64_t>::max();

// The catalogue's item types as the service and the stored format define
// them, written out independently of the implementation.
struct itemrow_t {
    // Packed big-endian into the numeric code, so the first character lands in the highest byte.
    char const* code;  // four ASCII characters
    // The name used in the "/Type(...)/" form and accepted when reading text; the display name is
    // not accepted there.
    char const* raw;
    char const* display;
    // Empty when the type has no picture, which also keeps it out of the expected list of pictured
    // types.
    char const* icon;
    // hiddenUnlessAll matters only together with addable: such a type is offered by
    // addableItems(true) but not by addableItems(false). LITM and PCAT set it without being
    // addable, so they appear in neither list.
    bool hiddenUnlessAll, addable, visible, dependent;
};

// One-letter names keep the four flag columns of the table aligned; they follow the order in which
// itemrow_t declares its flags.
constexpr bool Y = true;
constexpr bool N = false;

// Raw and display names can cross: "Reminder" is the raw name of ALRM but the display name of
// RMND, so the two columns must not be swapped or merged. The rows that are not visible are the
// ones whose display name starts with '*'. Row order is free, as the tests pair rows with Python's
// codes by index and sort where order counts.
const std::vector<itemrow_t> cItems = {
    {"ACCT", "Account", "Account", "", N, N, Y, Y},
    {"ADDR", "Address", "Address", "", N, N, Y, Y},
    {"ALRM", "Reminder", "Alarm", "#alarm.png", N, Y, Y, N},
    {"ALSM", "Album", "Album", "#album.png", N, Y, Y, N},
    {"ASIN", "Assignee", "*Assignee", "", N, N, N, Y},
    {"META", "BlockMetadata", "*BlockMetadata", "", N, N, N, N},
    {"BOOK", "Book", "Book", "#book.png", N, Y, Y, N},
    {"BMRK", "Bookmark", "Bookmark", "#bookmark.png", N, Y, Y, N},
    {"BIZN", "Business", "Business", "#business.png", N, Y, Y, N},
    {"CHNL", "Channel", "*Channel", "", N, N, N, Y},
    {"CLST", "GeneralList", "Checklist", "#checklist.png", N, Y, Y, N},
    {"CITM", "CheckListItem", "*CheckListItem", "", N, N, N, Y},
    {"CNTC", "Person", "Contact", "#contact.png", N, Y, Y, N},
    {"DATE", "DateObject", "*DateObject", "", N, N, N, Y},
    {"DTIM", "DateTimeObject", "*DateTimeObject", "", N, N, N, Y},
    {"EMAL", "Email", "E-mail", "", N, N, Y, Y},
    {"EVNT", "Appointment", "Event", "#event.png", N, Y, Y, N},
    {"FAVT", "MenuFavorite", "Favorite", "#favorite.png", N, N, Y, Y},
    {"FAX#", "Fax", "Fax", "", N, N, Y, Y},
    {"FILE", "File", "File", "#file.png", N, N, Y, N},
    {"FREQ", "Frequency", "*Frequency", "", N, N, N, Y},
    {"FONE", "Phone", "Phone", "", N, N, Y, Y},
    {"FOTO", "Photo", "Photo", "#photo.png", N, N, Y, N},
    {"INGR", "Ingredient", "*Ingredient", "", N, N, N, Y},
    {"LINK", "Hyperlink", "Hyperlink", "#hyperlink.png", N, N, Y, N},
    {"LIST", "Group", "Group", "#group.png", Y, Y, Y, N},
    {"LITM", "GroupItem", "*GroupItem", "", Y, N, N, Y},
    {"MAP0", "GoogleMap", "Map", "#map.png", N, N, Y, Y},
    {"MDIA", "Media", "Media", "", N, N, Y, N},
    {"MSTN", "Milestone", "Milestone", "", Y, Y, Y, Y},
    {"MOVI", "Movie", "Movie", "#movie.png", N, Y, Y, N},
    {"MART", "MusicalArtist", "Musician/Band", "#musicalnote.png", N, Y, Y, N},
    {"NOTE", "Note", "Note", "#stickynote.png", N, Y, Y, N},
    {"NTBK", "Workbook", "*Notebook", "#notebook.png", N, N, N, N},
    {"PROD", "Product", "Product", "#cardboardbox.png", N, Y, Y, N},
    {"PCAT", "ProductivityCategory", "*ProductivityCategory", "", Y, N, N, Y},
    {"RCPE", "Recipe", "Recipe", "#apron.png", N, Y, Y, N},
    {"RMND", "DependentReminder", "Reminder", "", N, N, Y, Y},
    {"REST", "Restaurant", "Restaurant", "#restaurant.png", N, Y, Y, N},
    {"SUSR", "ZuzedozavUser", "*ZuzedozavUser", "", N, N, N, N},
    {"SHOW", "TVShow", "TV Show", "#tv.png", N, Y, Y, N},
    {"TASK", "Task", "Task", "#task.png", N, Y, Y, N},
    {"TLST", "TaskList", "Task List", "", Y, Y, Y, N},
    {"THME", "Theme", "Theme", "", N, N, Y, N},
    {"TRAK", "AlbumTrack", "Album Track", "", N, N, Y, Y},
    {"TNUM", "TrackingNumber", "Tracking Number", "", N, N, Y, Y},
    {"USER", "User", "*User", "", N, N, N, N},
    {"VDEO", "Video", "Video", "#video.png", N, Y, Y, N},
    {"WINE", "Wine", "Wine", "#wine.png", N, Y, Y, N},
};

// An entry with no four-character code and no raw name. Its code is written as a number, and there
// are no flag columns because the tests expect visible and dependent to be false for each of these
// rows.
struct pseudorow_t {
    unsigned code;
    char const* display;
    char const* icon;
};

// Built once by a lambda that is called on the spot, because the ten digit rows come from a loop
// and the rest from a list. The rows hold bare pointers, which stay valid since they point at
// string literals.
const std::vector<pseudorow_t> cPseudo = [] {
    std::vector<pseudorow_t> rows = {{0xFFFFFFFFu, "Everything", "#everything.png"}};
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const circles[] = {"#circle0.png", "#circle1.png", "#circle2.png", "#circle3.png",
                                          "#circle4.png", "#circle5.png", "#circle6.png", "#circle7.png",
                                          "#circle8.png", "#circle9.png"};
    // k = 0 gives 0xFFFF0001 for "0" and k = 9 gives 0xFFFF000A for "9", so the code is one more
    // than the digit shown. The named rows carry on at 0xFFFF000B without a gap.
    for (unsigned k = 0; k < 10; ++k) rows.push_back({0xFFFF0001u + k, digits[k], circles[k]});
    const std::vector<pseudorow_t> named = {
        {0xFFFF000B, "more than 9", "#circleplus.png"},
        {0xFFFF000C, "Edit", "#edit.png"},
        {0xFFFF000D, "Refresh", "#refresh.png"},
        {0xFFFF000E, "Bold", "#bold.png"},
        {0xFFFF000F, "Italics", "#italic.png"},
        {0xFFFF0010, "Underline", "#underline.png"},
        {0xFFFF0011, "Left Justify", "#leftjustify.png"},
        {0xFFFF0012, "Center", "#center.png"},
        {0xFFFF0013, "Right Justify", "#rightjustify.png"},
        {0xFFFF0014, "Numbered List", "#numberedlist.png"},
        {0xFFFF0015, "Bullet List", "#bulletlist.png"},
        {0xFFFF0016, "Make Link", "#link.png"},
        {0xFFFF0017, "Remove Link", "#unlink.png"},
        {0xFFFF0018, "Insert Image", "#image.png"},
        {0xFFFF0019, "Flagged/Liked", "#flagged.png"},
        {0xFFFF001A, "Alerts", "#alerts.png"},
        {0xFFFF001B, "Board", "#corkboard.png"},
        {0xFFFF001C, "", "#tags.png"},
        {0xFFFF001D, "", "#todo_unchecked.png"},
        {0xFFFF001E, "", "#todo_unchecked.png"},
        {0xFFFF001F, "", "#todo_checked.png"},
        {0xFFFF0020, "Brindle", "#brindle.png"},
        {0xFFFF0021, "", "#brindle256.png"},
        {0xFFFF0022, "", "#trashcan.png"},
        {0xFFFF0023, "", "#shredder.png"},
        {0xFFFF0024, "more...", "#ellipses.png"},
        {0xFFFF0025, "", "#paperclip.png"},
        {0xFFFF0026, "", "#grip.png"},
        {0xFFFF0027, "", "#circle_checked.png"},
        {0xFFFF0028, "", "#circle_unchecked.png"},
        {0xFFFF0029, "", "#notebooktagpaperclip.png"},
        {0xFFFF002A, "Cancel", "#no.png"},
        {0xFFFF002B, "", "#homebutton.png"},
        {0xFFFF002C, "", "#addbutton.png"},
        {0xFFFF002D, "", "#editbutton.png"},
        {0xFFFF002E, "", "#missing.png"},
    };
    rows.insert(rows.end(), named.begin(), named.end());
    return rows;
}();

// The codes of cItems as python3 packs them: int.from_bytes(code, "big").
std::vector<unsigned> pythonCodes() {
    std::vector<std::string> args;
    for (auto const& r : cItems) args.push_back(r.code);
    // Python prints one decimal number per argument in the order given, so result i belongs to
    // cItems[i]. For "NOTE" the bytes 4E 4F 54 45 become 1313821765.
    auto r = testsupport::run_python(
        "import sys\n"
        "for a in sys.argv[1:]:\n"
        "    print(int.from_bytes(a.encode('ascii'), 'big'))\n",
        args);
    // A fatal assertion needs a function returning void, so a failed run is only recorded here and
    // the function goes on with whatever was printed. Callers that index the result must check its
    // size first.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<unsigned> codes;
    std::istringstream in(r.out);
    for (unsigned long v; in >> v;) codes.push_back(static_cast<unsigned>(v));
    return codes;
}

TEST(TypeCatalogue, ItemRowsMatchPythonCodesAndTheWireNames) {
    const std::vector<unsigned> codes = pythonCodes();
    // Has to be fatal: the loop below reads codes[i] for each row and would run past the end if
    // Python had printed fewer numbers.
    ASSERT_EQ(codes.size(), cItems.size());
    for (std::size_t i = 0; i < cItems.size(); ++i) {
        auto const& row = cItems[i];
        const unsigned code = codes[i];
        SCOPED_TRACE(row.code);
        EXPECT_EQ(type::value(std::string(row.raw)), code);
        EXPECT_EQ(type::str(code), row.raw);
        EXPECT_EQ(type::display(code).utf8_string(), row.display);
        EXPECT_EQ(type::iconurl(code), row.icon);
        EXPECT_EQ(type::isVisible(code), row.visible);
        EXPECT_EQ(type::isDependent(code), row.dependent);
        auto all = type::addableItems(true);
        auto some = type::addableItems(false);
        // Comparing the count with 1, not with "at least 1", makes an addable type that is listed
        // twice fail as well.
        EXPECT_EQ(std::count(all.begin(), all.end(), code) == 1, row.addable);
        // Without the "all" switch a type must be addable and not hidden. LIST, for example, is
        // found in the full list and must be absent from this one.
        EXPECT_EQ(std::count(some.begin(), some.end(), code) == 1, row.addable && !row.hiddenUnlessAll);
        // The JSON form carries the catalogue's spelling of the raw name.
        type_t t(code);
        EXPECT_EQ(t.str(), std::string("/Type(") + row.raw + ")/");
        EXPECT_EQ(t.idname(), "icon-" + std::to_string(code));
    }
    // Fixed numbers guard against the table and the constants drifting together. FAX# shows that
    // the fourth character need not be a letter: '#' is byte 23. The idname lines below hold the
    // same two codes in decimal.
    EXPECT_EQ(type::note, 0x4E4F5445u);
    EXPECT_EQ(type::fax, 0x46415823u);
    EXPECT_EQ(type_t(type::note).idname(), "icon-1313821765");
    EXPECT_EQ(type_t(type::fax).idname(), "icon-1178687523");
}

TEST(TypeCatalogue, PseudoRowsHaveNoRawNameAndNoFlags) {
    for (auto const& row : cPseudo) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(type::str(row.code), "???");
        EXPECT_EQ(type::display(row.code).utf8_string(), row.display);
        EXPECT_EQ(type::iconurl(row.code), row.icon);
        EXPECT_FALSE(type::isVisible(row.code));
        EXPECT_FALSE(type::isDependent(row.code));
        EXPECT_EQ(type_t(row.code).rawstr(), "???");
        EXPECT_EQ(type_t(row.code).str(), "/Type(\?\?\?)/");
    }
    // Codes with no row at all: zero, the neighbours just below 0xFFFF0001 and just above
    // 0xFFFF002E, and the code one above NOTE. Each must give empty or false answers, not those of
    // a nearby row.
    for (unsigned code : {0u, 0xFFFF0000u, 0xFFFF002Fu, 0x4E4F5446u}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(type::str(code), "");
        EXPECT_TRUE(type::display(code).empty());
        EXPECT_EQ(type::iconurl(code), "");
        EXPECT_FALSE(type::isVisible(code));
        EXPECT_FALSE(type::isDependent(code));
        EXPECT_EQ(type::sortorder(code), cNoPosition);
    }
}

// Lists and counts hold the items of visible types that are no other item's
// part: a tracking number shows through its product, a phone number through
// its contact; a milestone, though addable, is a dependent item too.
TEST(TypeCatalogue, ListedTypesAreVisibleOnesThatNoItemOwns) {
    // The false cases fail for different reasons: tnum is visible but dependent, ntbk is neither
    // visible nor dependent, citm is dependent and not visible, and the last one is an unknown
    // code. Testing only one of the two flags would let some of them through.
    const std::pair<unsigned, bool> cases[] = {
        {type::note, true},       {type::file, true},         {type::clst, true},  {type::tlst, true},
        {type::tnum, false},      {type::trak, false},        {type::fone, false}, {type::mstn, false},
        {type::citm, false},      {type::ntbk, false},        {type::meta, false}, {type::everything, false},
        {type::gui_alerts, false}, {type::none, false},       {0x4E4F5446u, false}};
    for (auto const& [code, listed] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(type::isListed(code), listed);
    }
}

TEST(TypeCatalogue, DisplayOrderIsAByteSortOfTheNames) {
    // python3 sorts (UTF-8 bytes of the name, code) for every named row.
    std::string input;
    std::vector<unsigned> allCodes;
    // Both kinds of row go into one list because items and pseudo entries share a single
    // numbering.
    for (unsigned code : pythonCodes()) allCodes.push_back(code);
    for (auto const& row : cPseudo) allCodes.push_back(row.code);
    for (unsigned code : allCodes) {
        const std::string name = type::display(code).utf8_string();
        // Rows with an empty name are left out, as they take no position; sending them would shift
        // all the others. The tab separates code from name, since names may contain spaces.
        if (!name.empty()) input += std::to_string(code) + "\t" + name + "\n";
    }
    auto r = testsupport::run_python(
        "import sys\n"
        "rows = [l.split('\\t', 1) for l in sys.stdin.read().splitlines()]\n"
        "rows.sort(key=lambda r: (r[1].encode('utf-8'), int(r[0])))\n"
        "print(' '.join(r[0] for r in rows))\n",
        {}, input);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream in(r.out);
    std::uint64_t position = 0;
    // The n-th code Python prints must have position n, counted from 0, so the positions are
    // checked to be free of gaps and repeats.
    for (unsigned long code; in >> code; ++position) {
        SCOPED_TRACE(code);
        EXPECT_EQ(type::sortorder(static_cast<unsigned>(code)), position);
    }
    // 49 item rows plus the 31 pseudo rows that have a display name. This also catches a run that
    // printed too little, which the loop alone would pass. Adding a named row changes this total
    // and may move the fixed positions below.
    EXPECT_EQ(position, 80u);

    // In byte order '*' comes before digits and letters, and capitals before small letters. So "TV
    // Show" precedes "Task", as 'V' is less than 'a', and the two names starting with "more" come
    // last, the one with a space before the one with a dot.
    EXPECT_EQ(type::sortorder(type::asin), 0u);  // "*Assignee"
    EXPECT_LT(type::sortorder(type::show), type::sortorder(type::task));  // "TV Show" < "Task"
    EXPECT_EQ(type::sortorder(type::gui_ellipses), 79u);                  // "more..."
    EXPECT_EQ(type::sortorder(type::gui_circleplus), 78u);                // "more than 9"
    // Has a picture but an empty display name, so having a row is not enough to get a position.
    EXPECT_EQ(type::sortorder(type::gui_tags), cNoPosition);
    EXPECT_EQ(type_t(type::gui_tags).sortorder(), cNoPosition);
}

TEST(TypeCatalogue, ListsOfAddableAndPicturedTypes) {
    using T = type;
    EXPECT_EQ(type::addableItems(false),
              (std::vector<type::type_t>{T::alrm, T::alsm, T::bizn, T::bmrk, T::book, T::clst, T::cntc, T::evnt,
                                         T::mart, T::movi, T::note, T::prod, T::rcpe, T::rest, T::show, T::task,
                                         T::vdeo, T::wine}));
    // The full list adds exactly list, mstn and tlst to the 18 above. Both comparisons cover order
    // too: ascending by code, and so alphabetical by the four characters, not by display name.
    EXPECT_EQ(type::addableItems(true),
              (std::vector<type::type_t>{T::alrm, T::alsm, T::bizn, T::bmrk, T::book, T::clst, T::cntc, T::evnt,
                                         T::list, T::mart, T::movi, T::mstn, T::note, T::prod, T::rcpe, T::rest,
                                         T::show, T::task, T::tlst, T::vdeo, T::wine}));

    // Expected from the independent rows: pictured item types, then the GUI
    // pictures, then Everything, ascending.
    std::vector<unsigned> expected;
    const std::vector<unsigned> codes = pythonCodes();
    for (std::size_t i = 0; i < cItems.size(); ++i)
        if (*cItems[i].icon) expected.push_back(codes[i]);
    for (auto const& row : cPseudo) expected.push_back(row.code);
    // The rows were gathered in table order with Everything ahead of the other pseudo rows, while
    // the catalogue is expected to answer in ascending code order.
    std::sort(expected.begin(), expected.end());
    auto icons = type_t::itemsWithIcons();
    EXPECT_EQ(std::vector<unsigned>(icons.begin(), icons.end()), expected);
    // 25 item types with a picture plus all 47 pseudo rows. Everything comes last because its
    // code, 0xFFFFFFFF, is the largest possible.
    EXPECT_EQ(icons.size(), 72u);
    EXPECT_EQ(icons.back(), type::everything);
    EXPECT_TRUE(type_t::itemsWithNonlocalIcons().empty());
}

TEST(TypeRead, TextToCodeAndBack) {
    struct case_t {
        std::string text;
        unsigned code;
    };
    // Reading ignores case and takes a raw name either bare or in the full "/Type(...)/" wrapper.
    // Nothing is trimmed or repaired: one space before or after, or a wrong closing character,
    // makes the text unknown.
    const std::vector<case_t> cases = {
        {"Note", type::note},
        {"NOTE", type::note},
        {"nOtE", type::note},
        {"/Type(Note)/", type::note},
        {"/TYPE(note)/", type::note},
        {"/type(NOTE)/", type::note},
        {"GeneralList", type::clst},
        {"/Type(GeneralList)/", type::clst},
        {"/tYpE(generallist)/", type::clst},
        {"Reminder", type::alrm},  // a raw name, though RMND displays as "Reminder"
        {"DependentReminder", type::rmnd},
        {"/Type(Fax)/", type::fax},
        {"Checklist", type::none},  // display names are not read
        {"???", type::none},        // rows without a raw name have no keys
        {"/Type(\?\?\?)/", type::none},
        {"/Type(Unheard)/", type::none},
        {"/Type(Note)/ ", type::none},
        {" Note", type::none},
        {"/Type(Note)\\", type::none},
        {"", type::none},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        type_t t(c.text);
        EXPECT_EQ(t.code, c.code);
        EXPECT_TRUE(t == type::type_t(c.code));
        if (c.code == type::none) {
            EXPECT_EQ(t.unknownText, c.text);
            EXPECT_EQ(t.str(), c.text.empty() ? "/Type()/" : "*" + c.text);
            EXPECT_EQ(t.rawstr(), "");
            EXPECT_TRUE(t.display().empty());
        } else {
            EXPECT_TRUE(t.unknownText.empty());
            EXPECT_EQ(t.str(), "/Type(" + type::str(c.code) + ")/");
        }
    }
    EXPECT_EQ(type::value(velmora::u8string("/Type(GeneralList)/")), type::clst);

    // The spelling of the input is not kept for a known type: the output uses the catalogue's raw
    // name, while display() gives the different name "Checklist".
    type_t checklist(std::string("/type(GENERALLIST)/"));
    EXPECT_EQ(checklist.str(), "/Type(GeneralList)/");
    EXPECT_EQ(checklist.rawstr(), "GeneralList");
    EXPECT_EQ(checklist.display(), "Checklist");
    EXPECT_EQ(type_t().str(), "/Type()/");
}

TEST(TypeCatalogue, SingletonAndInitBuildOnce) {
    auto a = type::singleton();
    auto b = type::singleton();
    EXPECT_EQ(a.get(), b.get());
    // False means that this call built nothing. The singleton() calls above have to come first, so
    // that the maps exist even when this test runs on its own.
    EXPECT_FALSE(type::_init()) << "the maps already exist";
    EXPECT_EQ(a->str(type::note), "Note");
}

}  // namespace
