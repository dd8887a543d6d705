/*
 * Checks two sets of shared objects: the warnings handed out by warning::all() and the named lists
 * with their built-in entries. The first test compares each accessor's object with its slot in
 * all(), so accessor and list have to share one object. The second walks a table of expected name,
 * entry count and first entry, reading each list through a helper that turns its wxString array
 * into UTF-8 strings.
 */
#include <wx/string.h>

#include <gtest/gtest.h>

#include "lists.h"
#include "warning.h"

namespace coretest {
namespace {

TEST(Warnings, OneObjectEachInTitleOrder) {
    auto& list = warning::all();
    ASSERT_EQ(list.size(), 4u);
    // Addresses are compared, so all() has to return a reference to one lasting list and not build
    // a new one for each call.
    EXPECT_EQ(&list, &warning::all());
    EXPECT_EQ(list[0], warning::updateCheck());
    EXPECT_EQ(list[1], warning::cannotChangeFileAttachment());
    EXPECT_EQ(list[2], warning::cannotChangePhotoAttachment());
    EXPECT_EQ(list[3], warning::launchBrowserForVideo());
    EXPECT_EQ(warning::updateCheck().get(), warning::updateCheck().get());
    EXPECT_EQ(warning::updateCheck()->key, velmora::u8string("noWarnUpdateCheck"));
    EXPECT_EQ(warning::updateCheck()->caption, velmora::u8string("Update Check"));
    EXPECT_EQ(warning::cannotChangePhotoAttachment()->text, warning::cannotChangeFileAttachment()->text);
    EXPECT_NE(warning::cannotChangeFileAttachment()->text.string().find("\n\nWarning: Any changes"), std::string::npos);
}

// The array carries no length: the walk ends at the first empty string, so every list must end
// with one, and a list without entries gives an empty vector.
std::vector<std::string> entries(const genericlist_t& list) {
    std::vector<std::string> out;
    for (const wxString* t = list.defaults(); !t->empty(); ++t) out.push_back(t->utf8_string());
    return out;
}

TEST(Lists, NamesAndBuiltInEntries) {
    struct list_case_t {
        const genericlist_t& list;
        const char* name;
        std::size_t count;
        const char* first;
    };
    const list_case_t cases[] = {
        {lists::musicMember(), "musicmember", 0, nullptr},
        {lists::musicLabel(), "musiclabel", 0, nullptr},
        {lists::musicGenre(), "musicgenre", 20, "Alternative Rock"},
        {lists::musicFormat(), "musicformat", 4, "Audio CD"},
        {lists::musicArtist(), "musicartist", 0, nullptr},
        {lists::wineregions(), "wineregions", 13, "California"},
        {lists::winetypes(), "winetypes", 7, "Red Wine"},
        {lists::varietals(), "winevarietals", 19, "Barbera"},
        {lists::awards(), "awards", 0, nullptr},
        {lists::writers(), "writers", 0, nullptr},
        {lists::producers(), "producers", 0, nullptr},
        {lists::directors(), "directors", 0, nullptr},
        {lists::actors(), "actors", 0, nullptr},
        {lists::mainingredients(), "mainingredients", 13, "Beef"},
        {lists::courses(), "courses", 6, "Appetizer"},
        {lists::cuisines(), "cuisines", 9, "American"},
        {lists::genres(), "genres", 13, "Business & Investing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.list.name(), c.name);
        const auto e = entries(c.list);
        EXPECT_EQ(e.size(), c.count);
        // Null marks a list without built-in entries, where front() would have no element to
        // return.
        if (c.first) {
            EXPECT_EQ(e.front(), c.first);
        }
    }
    EXPECT_EQ(&lists::genres(), &lists::genres());
    EXPECT_EQ(entries(lists::winetypes()).back(), "Dessert");
    EXPECT_EQ(entries(lists::courses()).back(), "Dessert");
    // Index 6 is the seventh of the 19 varietals, which pins the order inside the list as well as
    // its ends.
    EXPECT_EQ(entries(lists::varietals())[6], "Gewurztraminer");
}

}  // namespace
}  // namespace coretest
