// The named values of the key-value tables: the user's information, window
// sizes, the schema version, sort orders, the settings object, pick-lists,
// the theme catalogue and the type icons.
#include <sstream>
#include <stdexcept>

#include <wx/gdicmn.h>

#include "globals.h"
#include "localdb.h"
#include "sortorder.h"
#include "velmora/log.h"
#include "velmora/number.h"

namespace localdb {

namespace {
// These texts are the keys under which values lie in the stored tables. Changing one makes the
// values saved under the old key unreachable, and the getters then answer with their fallbacks.
const std::string usernameName = "user.name";
const std::string nicknameName = "user.nickname";
const std::string useruuidName = "user.uuid";
const std::string shardName = "user.shard";
const std::string userdataName = "user.data";
const std::string usersysdataName = "user.sysdata";
// This key and the next are also written out literally in scrapThemesAndIcons, which clears both
// values. They must stay the same in both places, or a scrap would miss the data stored from here.
const std::string lastThemeUpdateName = "themes.lastupdated";
const std::string themesAndAccentsName = "themeAndAccentdata";
const std::string configName = "config";
const std::string databaseVersionName = "databaseVersion";
// The two prefixes are joined with a window's name or a notebook's identifier, so each window and
// each notebook has a value of its own.
const std::string windowInfoPrefix = "windowinfo-";
const std::string sortPrefix = "sort-";
}  // namespace

// --- user_t ---

bool database_t::user_t::name(const boost::optional<velmora::u8string>& value) {
    // The getter reads the same key with an empty fallback, so a caller cannot tell a name that
    // was never stored from one stored empty. The other user fields work alike.
    return mOwner->stringSettingsTable(usernameName, value);
}
velmora::u8string database_t::user_t::name() const { return mOwner->getJStr(usernameName, {}); }

bool database_t::user_t::nickname(const boost::optional<velmora::u8string>& value) {
    return mOwner->stringSettingsTable(nicknameName, value);
}
velmora::u8string database_t::user_t::nickname() const { return mOwner->getJStr(nicknameName, {}); }

bool database_t::user_t::uuid(const boost::optional<velmora::u8string>& value) {
    return mOwner->stringSettingsTable(useruuidName, value);
}
velmora::u8string database_t::user_t::uuid() const { return mOwner->getJStr(useruuidName, {}); }

bool database_t::user_t::shard(const boost::optional<velmora::u8string>& value) {
    return mOwner->stringSettingsTable(shardName, value);
}
velmora::u8string database_t::user_t::shard() const { return mOwner->getJStr(shardName, {}); }

bool database_t::user_t::data(const boost::optional<velmora::u8string>& value) {
    // The identifier held in memory follows the stored text and is set before the table is
    // written. Passing boost::none skips this step and leaves the held identifier as it was.
    if (value) mOwner->_updateDataUuid(zuzedozav::uuid_t(value->string()));
    return mOwner->stringSettingsTable(userdataName, value);
}
velmora::u8string database_t::user_t::data() const { return mOwner->getJStr(userdataName, {}); }

bool database_t::user_t::sysdata(const boost::optional<velmora::u8string>& value) {
    return mOwner->stringSettingsTable(usersysdataName, value);
}
velmora::u8string database_t::user_t::sysdata() const { return mOwner->getJStr(usersysdataName, {}); }

// A shard that was never stored reads as empty, so its length 0 fails the test. A single character
// fails too; two or more pass.
bool database_t::user_t::validShard() const { return shard().length() > 1; }

// --- named values ---

velmora::u8string database_t::getJStr(const std::string& name, const velmora::u8string& fallback) {
    boost::optional<velmora::u8string> value = stringSettingsTable(name);
    // The fallback stands in only for a missing value; a stored empty text is returned as it is.
    return value ? *value : fallback;
}

std::string database_t::getStr(const std::string& name, const std::string& fallback) {
    boost::optional<velmora::u8string> value = stringSettingsTable(name);
    return value ? value->string() : fallback;
}

void database_t::_updateDataUuid(const zuzedozav::uuid_t& id) { *dataUuid.data() = id; }

// The main theme's name goes into the object's own member; unlike the named values around it, no
// settings table is written here.
void database_t::mainThemeName(const velmora::u8string& name) { *mainTheme.data() = name; }

velmora::u8string database_t::mainThemeName() const { return *mainTheme.data(); }

void database_t::setWindowInfo(const std::string& name, const wxSize& size, const wxPoint& position) {
    // Appended piece by piece, which also keeps the release build free of a
    // false overlap warning.
    std::string text = std::to_string(size.GetWidth());
    text += ' ';
    text += std::to_string(size.GetHeight());
    // The position is left out only when both coordinates are -1. A size of 800 by 600 at (-1, -1)
    // gives "800 600", while (-1, 40) gives "800 600 -1 40".
    if (position.x != -1 || position.y != -1) {
        text += ' ';
        text += std::to_string(position.x);
        text += ' ';
        text += std::to_string(position.y);
    }
    stringSettingsTable(windowInfoPrefix + name, text);
}

void database_t::getWindowInfo(const std::string& name, wxSize* size, wxPoint* position) {
    // Both results are set to -1 first, so a window without stored text, or with only a size,
    // still yields defined values. Either pointer may be null if the caller doesn't want that
    // half.
    if (size) *size = wxSize(-1, -1);
    if (position) *position = wxPoint(-1, -1);
    boost::optional<velmora::u8string> stored = stringSettingsTable(windowInfoPrefix + name);
    if (!stored) return;

    // Pieces split at single spaces: width, height, x, y. The first piece
    // that is no number ends the reading; what was read before it stays.
    const std::string& text = stored->string();
    std::size_t start = 0;
    for (int piece = 0; piece < 4 && start <= text.size(); ++piece) {
        std::size_t space = text.find(' ', start);
        std::string part = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
        // After the last piece, start goes one past the text's length, which ends the loop. For
        // "800 600" it runs 0, 4, 8, and 8 exceeds the length 7, so the position keeps its -1
        // values.
        start = space == std::string::npos ? text.size() + 1 : space + 1;
        bool isSize = piece < 2;
        // A piece nobody asked for is skipped before it is converted, so an unreadable width
        // cannot stop a caller who wants only the position.
        if (isSize ? !size : !position) continue;
        int number;
        try {
            number = velmora::val<int>(part);
        } catch (const std::exception&) {
            return;
        }
        if (piece == 0) size->SetWidth(number);
        else if (piece == 1) size->SetHeight(number);
        else if (piece == 2) position->x = number;
        else position->y = number;
    }
}

void database_t::databaseVersion(unsigned long version) {
    numericSettingsTable(databaseVersionName, static_cast<long long>(version));
}

unsigned long database_t::databaseVersion() {
    boost::optional<long long> value = numericSettingsTable(databaseVersionName);
    // A file with no stored version reads as version 0, the same as one that stored 0.
    return value ? static_cast<unsigned long>(*value) : 0;
}

void database_t::sortSetting(const zuzedozav::uuid_t& notebook, sortby::type_t order) {
    // What is stored is the number from sortby::id, not the enumerator's own value; the getter
    // turns it back with sortby::type, so the two functions must stay inverses.
    numericSettingsTable(sortPrefix + notebook.value(), static_cast<long long>(sortby::id(order)));
}

void database_t::sortSetting(const zuzedozav::uuid_t& notebook, boost::none_t) {
    numericSettingsTable(sortPrefix + notebook.value(), boost::none);
}

sortby::type_t database_t::sortSetting(const zuzedozav::uuid_t& notebook) {
    boost::optional<long long> value = numericSettingsTable(sortPrefix + notebook.value());
    // A notebook without a setting of its own gets order 0 quietly; the warning further down is
    // for stored numbers that cannot be used.
    if (!value) return sortby::type_t(0);
    // An order this build does not know lists the notebook in order 0
    // instead of breaking its list.
    if (*value >= 0 && *value <= 0xffffffffll) {
        try {
            // An identifier that sortby::type rejects with a logic_error lands in the empty
            // handler and goes on to the same warning as a number out of range.
            return sortby::type(static_cast<unsigned int>(*value));
        } catch (const std::logic_error&) {
        }
    }
    // The stored number is left alone, so the warning comes again at each read until another order
    // is set.
    mainlog.warning << "sort order of notebook " << notebook.value() << " unknown (" << *value << "), listed by order 0"
                    << std::endl;
    return sortby::type_t(0);
}

void database_t::lastThemeUpdate(long seconds) { numericSettingsTable(lastThemeUpdateName, static_cast<long long>(seconds)); }

long database_t::lastThemeUpdate() {
    boost::optional<long long> value = numericSettingsTable(lastThemeUpdateName);
    // 0 means that no update time is stored, which is also the state after scrapThemesAndIcons.
    return value ? static_cast<long>(*value) : 0;
}

velmora::json_t database_t::config() { return binarySettingsTable.json(configName); }

bool database_t::config(const velmora::json_t& value) { return binarySettingsTable(configName, value); }

std::set<velmora::u8string> database_t::_getList(const std::string& name, const std::vector<velmora::u8string>& defaults) {
    velmora::json_t stored = binarySettingsTable.json(name);
    // The defaults apply only while no list was ever stored. A stored empty list gives an empty
    // set, so a user who removed every entry doesn't get the defaults back.
    if (stored.isNoValue()) return std::set<velmora::u8string>(defaults.begin(), defaults.end());
    std::set<velmora::u8string> entries;
    for (const velmora::json_t& entry : stored) entries.insert(entry.asString());
    return entries;
}

void database_t::setList(const std::string& name, const std::set<velmora::u8string>& entries) {
    // Starting from an empty array rather than no value lets an empty set be stored as a list,
    // which _getList tells apart from a missing one. Entries are written in the set's order,
    // without duplicates.
    velmora::json_t list = velmora::json::EmptyArray;
    for (const velmora::u8string& entry : entries) list.push_back(velmora::json_t(entry));
    binarySettingsTable(name, list);
}

// Themes and accents share this one value, so storing replaces both together; themeInfo and
// accentInfo each pick their member out of it when called.
void database_t::storeThemeAndAccentInfo(const velmora::json_t& value) { binarySettingsTable(themesAndAccentsName, value); }

velmora::json_t database_t::_catalogue(const char* member) {
    const velmora::json_t stored = binarySettingsTable.json(themesAndAccentsName);
    velmora::json_t result = velmora::json::Null;
    // The list becomes an object keyed by each entry's "key": entries with keys "a" and "b" end up
    // under "a" and "b", each still whole. If a key occurs twice the later entry wins, and with no
    // entries the result stays Null rather than an empty object.
    for (const velmora::json_t& entry : stored[member]) result[entry["key"].asString()] = entry;
    return result;
}

velmora::json_t database_t::themeInfo() { return _catalogue("themes"); }

velmora::json_t database_t::accentInfo() { return _catalogue("accents"); }

}  // namespace localdb
