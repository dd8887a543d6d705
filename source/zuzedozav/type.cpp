/*
 * Turns item type codes into names, display texts, icons and flags, and type names back into
 * codes. The constant rows are copied once into a table with translated display names, and maps
 * lead from code or lower-case name to a row and from code to display position. Each lookup first
 * makes sure that these are built, then reads them without a lock, as they no longer change. An
 * unknown code or name gives a neutral answer such as none, false or an empty text, not an error.
 */
#include "zuzedozav/type.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <limits>
#include <mutex>
#include <utility>

#include <wx/translation.h>

#include "velmora/number.h"
#include "velmora/textutil.h"

namespace zuzedozav {

namespace {

// The rows as written; display names are marked for the translation catalogue
// and looked up when the catalogue is built.
struct rawrow_t {
    type::type_t code;
    // addableItems() takes the addable rows and leaves out the hiddenUnlessAll ones unless asked
    // for all; isListed() wants visible and not dependent. Group has Y, Y, Y, N: it is listed, but
    // offered as addable only with all.
    bool hiddenUnlessAll, addable, visible, dependent;
    char const* raw;
    char const* display;
    // A leading '#' marks a local icon, which itemsWithNonlocalIcons() skips; "" means no icon.
    char const* icon;
};

constexpr bool Y = true;
constexpr bool N = false;

// The raw names are the service's wire format: never change their spelling.
constexpr rawrow_t cRows[] = {
    {type::acct, N, N, Y, Y, "Account", wxTRANSLATE("Account"), ""},
    {type::addr, N, N, Y, Y, "Address", wxTRANSLATE("Address"), ""},
    {type::alrm, N, Y, Y, N, "Reminder", wxTRANSLATE("Alarm"), "#alarm.png"},
    {type::alsm, N, Y, Y, N, "Album", wxTRANSLATE("Album"), "#album.png"},
    {type::asin, N, N, N, Y, "Assignee", wxTRANSLATE("*Assignee"), ""},
    {type::meta, N, N, N, N, "BlockMetadata", wxTRANSLATE("*BlockMetadata"), ""},
    {type::book, N, Y, Y, N, "Book", wxTRANSLATE("Book"), "#book.png"},
    {type::bmrk, N, Y, Y, N, "Bookmark", wxTRANSLATE("Bookmark"), "#bookmark.png"},
    {type::bizn, N, Y, Y, N, "Business", wxTRANSLATE("Business"), "#business.png"},
    {type::chnl, N, N, N, Y, "Channel", wxTRANSLATE("*Channel"), ""},
    {type::clst, N, Y, Y, N, "GeneralList", wxTRANSLATE("Checklist"), "#checklist.png"},
    {type::citm, N, N, N, Y, "CheckListItem", wxTRANSLATE("*CheckListItem"), ""},
    {type::cntc, N, Y, Y, N, "Person", wxTRANSLATE("Contact"), "#contact.png"},
    {type::date, N, N, N, Y, "DateObject", wxTRANSLATE("*DateObject"), ""},
    {type::dtim, N, N, N, Y, "DateTimeObject", wxTRANSLATE("*DateTimeObject"), ""},
    {type::emal, N, N, Y, Y, "Email", wxTRANSLATE("E-mail"), ""},
    {type::evnt, N, Y, Y, N, "Appointment", wxTRANSLATE("Event"), "#event.png"},
    {type::favt, N, N, Y, Y, "MenuFavorite", wxTRANSLATE("Favorite"), "#favorite.png"},
    {type::fax, N, N, Y, Y, "Fax", wxTRANSLATE("Fax"), ""},
    {type::file, N, N, Y, N, "File", wxTRANSLATE("File"), "#file.png"},
    {type::freq, N, N, N, Y, "Frequency", wxTRANSLATE("*Frequency"), ""},
    {type::fone, N, N, Y, Y, "Phone", wxTRANSLATE("Phone"), ""},
    {type::foto, N, N, Y, N, "Photo", wxTRANSLATE("Photo"), "#photo.png"},
    {type::ingr, N, N, N, Y, "Ingredient", wxTRANSLATE("*Ingredient"), ""},
    {type::link, N, N, Y, N, "Hyperlink", wxTRANSLATE("Hyperlink"), "#hyperlink.png"},
    {type::list, Y, Y, Y, N, "Group", wxTRANSLATE("Group"), "#group.png"},
    {type::litm, Y, N, N, Y, "GroupItem", wxTRANSLATE("*GroupItem"), ""},
    {type::map0, N, N, Y, Y, "GoogleMap", wxTRANSLATE("Map"), "#map.png"},
    {type::mdia, N, N, Y, N, "Media", wxTRANSLATE("Media"), ""},
    {type::mstn, Y, Y, Y, Y, "Milestone", wxTRANSLATE("Milestone"), ""},
    {type::movi, N, Y, Y, N, "Movie", wxTRANSLATE("Movie"), "#movie.png"},
    {type::mart, N, Y, Y, N, "MusicalArtist", wxTRANSLATE("Musician/Band"), "#musicalnote.png"},
    {type::note, N, Y, Y, N, "Note", wxTRANSLATE("Note"), "#stickynote.png"},
    {type::ntbk, N, N, N, N, "Workbook", wxTRANSLATE("*Notebook"), "#notebook.png"},
    {type::prod, N, Y, Y, N, "Product", wxTRANSLATE("Product"), "#cardboardbox.png"},
    {type::pcat, Y, N, N, Y, "ProductivityCategory", wxTRANSLATE("*ProductivityCategory"), ""},
    {type::rcpe, N, Y, Y, N, "Recipe", wxTRANSLATE("Recipe"), "#apron.png"},
    {type::rmnd, N, N, Y, Y, "DependentReminder", wxTRANSLATE("Reminder"), ""},
    {type::rest, N, Y, Y, N, "Restaurant", wxTRANSLATE("Restaurant"), "#restaurant.png"},
    {type::susr, N, N, N, N, "ZuzedozavUser", wxTRANSLATE("*ZuzedozavUser"), ""},
    {type::show, N, Y, Y, N, "TVShow", wxTRANSLATE("TV Show"), "#tv.png"},
    {type::task, N, Y, Y, N, "Task", wxTRANSLATE("Task"), "#task.png"},
    {type::tlst, Y, Y, Y, N, "TaskList", wxTRANSLATE("Task List"), ""},
    {type::thme, N, N, Y, N, "Theme", wxTRANSLATE("Theme"), ""},
    {type::trak, N, N, Y, Y, "AlbumTrack", wxTRANSLATE("Album Track"), ""},
    {type::tnum, N, N, Y, Y, "TrackingNumber", wxTRANSLATE("Tracking Number"), ""},
    {type::user, N, N, N, N, "User", wxTRANSLATE("*User"), ""},
    {type::vdeo, N, Y, Y, N, "Video", wxTRANSLATE("Video"), "#video.png"},
    {type::wine, N, Y, Y, N, "Wine", wxTRANSLATE("Wine"), "#wine.png"},

    {type::everything, N, N, N, N, "???", wxTRANSLATE("Everything"), "#everything.png"},

    {type::type_t(type::gui_circle0 + 0), N, N, N, N, "???", wxTRANSLATE("0"), "#circle0.png"},
    {type::type_t(type::gui_circle0 + 1), N, N, N, N, "???", wxTRANSLATE("1"), "#circle1.png"},
    {type::type_t(type::gui_circle0 + 2), N, N, N, N, "???", wxTRANSLATE("2"), "#circle2.png"},
    {type::type_t(type::gui_circle0 + 3), N, N, N, N, "???", wxTRANSLATE("3"), "#circle3.png"},
    {type::type_t(type::gui_circle0 + 4), N, N, N, N, "???", wxTRANSLATE("4"), "#circle4.png"},
    {type::type_t(type::gui_circle0 + 5), N, N, N, N, "???", wxTRANSLATE("5"), "#circle5.png"},
    {type::type_t(type::gui_circle0 + 6), N, N, N, N, "???", wxTRANSLATE("6"), "#circle6.png"},
    {type::type_t(type::gui_circle0 + 7), N, N, N, N, "???", wxTRANSLATE("7"), "#circle7.png"},
    {type::type_t(type::gui_circle0 + 8), N, N, N, N, "???", wxTRANSLATE("8"), "#circle8.png"},
    {type::type_t(type::gui_circle0 + 9), N, N, N, N, "???", wxTRANSLATE("9"), "#circle9.png"},
    {type::gui_circleplus, N, N, N, N, "???", wxTRANSLATE("more than 9"), "#circleplus.png"},
    {type::gui_edit, N, N, N, N, "???", wxTRANSLATE("Edit"), "#edit.png"},
    {type::gui_refresh, N, N, N, N, "???", wxTRANSLATE("Refresh"), "#refresh.png"},
    {type::gui_bold, N, N, N, N, "???", wxTRANSLATE("Bold"), "#bold.png"},
    {type::gui_italics, N, N, N, N, "???", wxTRANSLATE("Italics"), "#italic.png"},
    {type::gui_underline, N, N, N, N, "???", wxTRANSLATE("Underline"), "#underline.png"},
    {type::gui_leftjustify, N, N, N, N, "???", wxTRANSLATE("Left Justify"), "#leftjustify.png"},
    {type::gui_center, N, N, N, N, "???", wxTRANSLATE("Center"), "#center.png"},
    {type::gui_rightjustify, N, N, N, N, "???", wxTRANSLATE("Right Justify"), "#rightjustify.png"},
    {type::gui_numberedlist, N, N, N, N, "???", wxTRANSLATE("Numbered List"), "#numberedlist.png"},
    {type::gui_bulletlist, N, N, N, N, "???", wxTRANSLATE("Bullet List"), "#bulletlist.png"},
    {type::gui_makelink, N, N, N, N, "???", wxTRANSLATE("Make Link"), "#link.png"},
    {type::gui_removelink, N, N, N, N, "???", wxTRANSLATE("Remove Link"), "#unlink.png"},
    {type::gui_insertimage, N, N, N, N, "???", wxTRANSLATE("Insert Image"), "#image.png"},
    {type::gui_flagged, N, N, N, N, "???", wxTRANSLATE("Flagged/Liked"), "#flagged.png"},
    {type::gui_alerts, N, N, N, N, "???", wxTRANSLATE("Alerts"), "#alerts.png"},
    {type::gui_board, N, N, N, N, "???", wxTRANSLATE("Board"), "#corkboard.png"},
    {type::gui_tags, N, N, N, N, "???", "", "#tags.png"},
    {type::gui_todo_unchecked, N, N, N, N, "???", "", "#todo_unchecked.png"},
    {type::gui_todo_unchecked2, N, N, N, N, "???", "", "#todo_unchecked.png"},
    {type::gui_todo_checked, N, N, N, N, "???", "", "#todo_checked.png"},
    {type::gui_brindle, N, N, N, N, "???", wxTRANSLATE("Brindle"), "#brindle.png"},
    {type::gui_brindle256, N, N, N, N, "???", "", "#brindle256.png"},
    {type::gui_trashcan, N, N, N, N, "???", "", "#trashcan.png"},
    {type::gui_shredder, N, N, N, N, "???", "", "#shredder.png"},
    {type::gui_ellipses, N, N, N, N, "???", wxTRANSLATE("more..."), "#ellipses.png"},
    {type::gui_paperclip, N, N, N, N, "???", "", "#paperclip.png"},
    {type::gui_grip, N, N, N, N, "???", "", "#grip.png"},
    {type::gui_circle_checked, N, N, N, N, "???", "", "#circle_checked.png"},
    {type::gui_circle_unchecked, N, N, N, N, "???", "", "#circle_unchecked.png"},
    {type::gui_notebooktagpaperclip, N, N, N, N, "???", "", "#notebooktagpaperclip.png"},
    {type::gui_cancel, N, N, N, N, "???", wxTRANSLATE("Cancel"), "#no.png"},
    {type::gui_homebutton, N, N, N, N, "???", "", "#homebutton.png"},
    {type::gui_addbutton, N, N, N, N, "???", "", "#addbutton.png"},
    {type::gui_editbutton, N, N, N, N, "???", "", "#editbutton.png"},
    {type::gui_missing, N, N, N, N, "???", "", "#missing.png"},

    // Ends every scan.
    {type::none, N, N, N, N, "???", "", ""},
};

// The lookup state belongs to the process, not to a catalogue object. Built
// once by type::_init() under sInitMutex, read-only once sBuilt is set; held
// in a function-local static so that lookups from other static initialisers
// find it constructed.
std::mutex sInitMutex;
// Set last, with release order, so a thread that loads true with acquire order also sees the
// finished maps.
std::atomic<bool> sBuilt{false};

// The maps point into table, so no row may be added, moved or removed once they are filled.
struct maps_t {
    std::vector<typedata_t> table;
    std::map<unsigned, typedata_t const*> values;      // code to row
    std::map<std::string, typedata_t const*> strings;  // lower-case raw name, bare and wrapped
    std::map<unsigned, std::uint64_t> sortOrder;       // code to display-name position
};

maps_t& _maps() {
    static maps_t maps;
    return maps;
}

// Costs one atomic load once the tables are there. Threads that arrive during the build wait in
// _init() for the mutex.
void _ensureBuilt() {
    if (!sBuilt.load(std::memory_order_acquire)) type::_init();
}

}  // namespace

boost::shared_ptr<type> type::singleton() {
    static const boost::shared_ptr<type> instance(new type());
    return instance;
}

type::type() {
    _init();
}

type::~type() = default;

// Builds the tables on the first call and returns true for that call only. Display names are
// translated here, once, so the translation catalogue must be loaded before the first lookup; a
// later change of language does not reach them.
bool type::_init() {
    if (sBuilt.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lock(sInitMutex);
    // Tested again under the lock: another thread may have finished the build while this one
    // waited. The mutex already orders the memory, so a relaxed load will do.
    if (sBuilt.load(std::memory_order_relaxed)) return false;
    maps_t& m = _maps();

    m.table.reserve(std::size(cRows));
    for (rawrow_t const& r : cRows) {
        // An empty msgid would fetch the catalogue's header: not looked up.
        wxString display = *r.display ? wxGetTranslation(wxString::FromUTF8(r.display)) : wxString();
        m.table.push_back(typedata_t{r.code, r.hiddenUnlessAll, r.addable, r.visible, r.dependent, r.raw,
                                    display, r.icon});
    }

    // Pairs of display name and code: equal names fall back on the code, so their order does not
    // depend on the sort.
    std::vector<std::pair<std::string, unsigned>> names;
    for (typedata_t const& row : m.table) {
        // The end row gets no entry, so looking up none finds no row, like an unknown code.
        if (row.code == none) break;
        m.values.emplace(row.code, &row);
        if (row.raw.empty() || row.raw[0] != '?') {
            const std::string lower = velmora::tolower(row.raw);
            // Both keys are lower case because value() lowers its text before the search; a key in
            // mixed case would never be found.
            m.strings.emplace(lower, &row);
            m.strings.emplace("/type(" + lower + ")/", &row);
        }
        if (!row.display.empty()) names.emplace_back(row.display.utf8_string(), row.code);
    }
    // std::string orders bytes as unsigned values: "*" before digits before
    // capitals before lower case.
    std::sort(names.begin(), names.end());
    // Untranslated, "*Assignee" sorts first and gets 0, "*BlockMetadata" gets 1. Rows without a
    // display name take no position.
    for (std::size_t i = 0; i < names.size(); ++i) m.sortOrder.emplace(names[i].second, i);

    sBuilt.store(true, std::memory_order_release);
    return true;
}

// Null for none and for codes without a row, so callers test it before use. The pointer stays good
// because the table no longer changes.
typedata_t const* type::_row(unsigned code) {
    _ensureBuilt();
    auto it = _maps().values.find(code);
    return it == _maps().values.end() ? nullptr : it->second;
}

// Takes the bare or the wrapped name in any letter case: "BOOK" and "/Type(Book)/" both give book.
// A text without a match gives none.
type::type_t type::value(std::string const& text) {
    _ensureBuilt();
    auto it = _maps().strings.find(velmora::tolower(text));
    return it == _maps().strings.end() ? none : it->second->code;
}

type::type_t type::value(velmora::u8string const& text) {
    return value(text.native());
}

std::string const& type::str(unsigned code) {
    static const std::string cEmpty;
    typedata_t const* row = _row(code);
    return row ? row->raw : cEmpty;
}

wxString const& type::display(unsigned code) {
    static const wxString cEmpty;
    typedata_t const* row = _row(code);
    return row ? row->display : cEmpty;
}

bool type::isVisible(unsigned code) {
    typedata_t const* row = _row(code);
    return row && row->visible;
}

bool type::isDependent(unsigned code) {
    typedata_t const* row = _row(code);
    return row && row->dependent;
}

// Address is visible but dependent, so it is not listed; Book is visible and not dependent, so it
// is.
bool type::isListed(unsigned code) {
    typedata_t const* row = _row(code);
    return row && row->visible && !row->dependent;
}

// The largest value puts codes without a display name, such as gui_tags, behind the others when
// sorted by this number.
std::uint64_t type::sortorder(unsigned code) {
    _ensureBuilt();
    auto it = _maps().sortOrder.find(code);
    return it == _maps().sortOrder.end() ? std::numeric_limits<std::uint64_t>::max() : it->second;
}

std::string type::iconurl(unsigned code) {
    typedata_t const* row = _row(code);
    return row ? row->icon : std::string();
}

// The map runs through its keys in ascending order, so the result is ordered by code, not by
// display name. Group, Milestone and TaskList are addable but hidden, so they come only with all.
std::vector<type::type_t> type::addableItems(bool all) {
    _ensureBuilt();
    std::vector<type_t> codes;
    for (auto const& [code, row] : _maps().values)
        if (row->addable && (all || !row->hiddenUnlessAll)) codes.push_back(row->code);
    return codes;
}

std::vector<type::type_t> type::itemsWithIcons() {
    _ensureBuilt();
    std::vector<type_t> codes;
    for (auto const& [code, row] : _maps().values)
        if (!row->icon.empty()) codes.push_back(row->code);
    return codes;
}

// The empty test comes before icon[0] is read. The present rows give an empty list, since each
// icon in them starts with '#'.
std::vector<type::type_t> type::itemsWithNonlocalIcons() {
    _ensureBuilt();
    std::vector<type_t> codes;
    for (auto const& [code, row] : _maps().values)
        if (!row->icon.empty() && row->icon[0] != '#') codes.push_back(row->code);
    return codes;
}

type_t::type_t(std::string const& text) {
    const std::size_t n = text.size();
    // At n = 7 the character at index 5 would have to be '(' and ')' at once, so a match has n of
    // 8 or more and n - 8 cannot go below zero.
    const bool wrapped = n >= 7 && velmora::iequals(text.substr(0, 6), "/type(") && text.compare(n - 2, 2, ")/") == 0;
    // "/Type(Book)/" has n = 12, so substr(6, 4) cuts out "Book"; "/Type()/" gives an empty name,
    // which matches no row.
    code = type::value(wrapped ? text.substr(6, n - 8) : text);
    // The whole text is kept as it came, wrapper and letter case included, for str() to show.
    if (code == type::none) unknownText = text;
}

// Text that matched no row, such as "Foo", comes back as "*Foo"; otherwise the name is wrapped in
// the form that the constructor takes apart.
std::string type_t::str() const {
    if (!unknownText.empty()) return "*" + unknownText;
    return "/Type(" + rawstr() + ")/";
}

// Uses the number alone, without a table lookup, so it works for codes without a row too, and
// changes if an enumerator's value does.
std::string type_t::idname() const {
    return "icon-" + velmora::str(static_cast<unsigned>(code));
}

}  // namespace zuzedozav
