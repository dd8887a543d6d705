/*
 * Supplies the built-in choices for pick-lists as static arrays of translated texts, and pairs
 * each array with the name its list goes by. The arrays are filled at program start, while a list
 * object is made when its accessor is first called and from then on hands out a pointer into its
 * array. No length is stored anywhere, so a reader walks an array until it meets the empty text
 * that closes it.
 */
#include "lists.h"

#include <wx/intl.h>
#include <wx/string.h>

// Keeps the pointer without reading the entries, so making a list does not depend on the array's
// texts being built yet; reading them does.
genericlist_t::genericlist_t(const std::string& name, const wxString* defaults) : _name(name), _defaults(defaults) {}

namespace {

// Translated as the arrays are built, at program start.
wxString tr(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }

// Only the end mark: a reader stops at index 0 and finds no built-in entry. Several lists share
// it, which works because they only point at it.
const wxString cEmptyDefaults[] = {wxString()};

// New entries go before the closing wxString(); one placed after it would never be reached. The
// English text is also the translation key, so rewording an entry loses its translation until the
// catalogs have the new wording.
const wxString cMusicGenreDefaults[] = {
    tr("Alternative Rock"), tr("Blues"), tr("Broadway & Vocalists"), tr("Childrens Music"),
    tr("Christian & Gospel"), tr("Classic Rock"), tr("Classical"), tr("Country"), tr("Dance & Electronic"),
    tr("Folk"), tr("Hard Rock & Metal"), tr("Jazz"), tr("Latin Music"), tr("New Age"), tr("Pop"), tr("R&B"),
    tr("Rap & Hip-Hop"), tr("Rock"), tr("Soundtracks"), tr("World Music"), wxString()};

// Four entries at indexes 0 to 3; the reader stops at index 4.
const wxString cMusicFormatDefaults[] = {tr("Audio CD"), tr("MP3 Download"), tr("Vinyl"), tr("Cassette"), wxString()};

const wxString cWineRegionsDefaults[] = {
    tr("California"), tr("Washington"), tr("Oregon"), tr("Australia"), tr("New Zealand"),
    tr("France"), tr("Italy"), tr("Spain"), tr("Portugal"), tr("Germany"),
    tr("Greece"), tr("South America"), tr("South Africa"), wxString()};

const wxString cWineTypesDefaults[] = {
    tr("Red Wine"), tr("White Wine"), tr("Rose Wine"), tr("Champagne & Sparkling"),
    tr("Sake"), tr("Sherry & Port"), tr("Dessert"), wxString()};

const wxString cWineVarietalsDefaults[] = {
    tr("Barbera"), tr("Bordeaux Blends"), tr("Cabernet Sauvignon"), tr("Chardonnay"), tr("Chenin Blanc"),
    tr("Gamay"), tr("Gewurztraminer"), tr("Malbec"), tr("Muscat"), tr("Petite Sirah"), tr("Pinot Blanc"),
    tr("Pinot Gris/Grigio"), tr("Pinot Noir"), tr("Riesling"), tr("Sangiovese"), tr("Sauvignon Blanc"),
    tr("Semillon"), tr("Syrah/Shiraz"), tr("Zinfandel"), wxString()};

const wxString cMainIngredientDefaults[] = {
    tr("Beef"), tr("Bread"), tr("Cheese"), tr("Chicken"), tr("Chocolate"), tr("Fruit"), tr("Pasta"),
    tr("Pork"), tr("Shrimp"), tr("Steak"), tr("Tofu"), tr("Tomato"), tr("Vegetables"), wxString()};

// "Dessert" is also a wine type: both look up the same key and so get the same translation.
const wxString cCourseDefaults[] = {tr("Appetizer"), tr("Breakfast"), tr("Brunch"),
                                    tr("Lunch"),     tr("Dinner"),    tr("Dessert"), wxString()};

const wxString cCuisineDefaults[] = {tr("American"), tr("Chinese"),  tr("French"),   tr("Italian"), tr("Japanese"),
                                     tr("Mexican"),  tr("Southern"), tr("Spicy"),    tr("Tex-Mex"), wxString()};

// The comma in "Cooking, Food & Wine" belongs to the text; entries are separated as array
// elements.
const wxString cGenreDefaults[] = {
    tr("Business & Investing"), tr("Childrens Books"), tr("Cooking, Food & Wine"), tr("Entertainment"),
    tr("Fiction & Literature"), tr("Health, Mind & Body"), tr("History"), tr("Nonfiction"),
    tr("Professional & Technical"), tr("Reference"), tr("Religion & Spirituality"), tr("Science"), tr("Travel"),
    wxString()};

}  // namespace

namespace lists {

// `stored` is the name the user's entries are kept under: changing it would leave them behind,
// while renaming `accessor` touches only callers.
#define BRINDLE_LIST(accessor, stored, defaults)        \
    const genericlist_t& accessor() {                   \
        static const genericlist_t list(stored, defaults); \
        return list;                                    \
    }

// The names match their accessors apart from case, except varietals(), which is stored as
// "winevarietals".
BRINDLE_LIST(musicMember, "musicmember", cEmptyDefaults)
BRINDLE_LIST(musicLabel, "musiclabel", cEmptyDefaults)
BRINDLE_LIST(musicGenre, "musicgenre", cMusicGenreDefaults)
BRINDLE_LIST(musicFormat, "musicformat", cMusicFormatDefaults)
BRINDLE_LIST(musicArtist, "musicartist", cEmptyDefaults)
BRINDLE_LIST(wineregions, "wineregions", cWineRegionsDefaults)
BRINDLE_LIST(winetypes, "winetypes", cWineTypesDefaults)
BRINDLE_LIST(varietals, "winevarietals", cWineVarietalsDefaults)
BRINDLE_LIST(awards, "awards", cEmptyDefaults)
BRINDLE_LIST(writers, "writers", cEmptyDefaults)
BRINDLE_LIST(producers, "producers", cEmptyDefaults)
BRINDLE_LIST(directors, "directors", cEmptyDefaults)
BRINDLE_LIST(actors, "actors", cEmptyDefaults)
BRINDLE_LIST(mainingredients, "mainingredients", cMainIngredientDefaults)
BRINDLE_LIST(courses, "courses", cCourseDefaults)
BRINDLE_LIST(cuisines, "cuisines", cCuisineDefaults)
BRINDLE_LIST(genres, "genres", cGenreDefaults)

#undef BRINDLE_LIST

}  // namespace lists
