// zuzedozav::notebook_t: a notebook as the GUI draws and picks it: name,
// theme name, identifier, accent name and the two accent colours derived from
// the identifier and the accent. Besides real notebooks (items of the
// notebook type) there are four pseudo-notebooks, told apart by their special
// identifiers: All My Stuff, Unfiled Stuff, the ellipses tile and the
// new-notebook tile. The free functions read the user's notebooks, in the
// user's own order, from the system-data item's "workbooks" array.
//
// The neighbours reached: the local database through services::database(),
// the identifier of the system-data item and the service client's theme
// information through the sources below, which their owners install. While a
// source is missing its answers are empty (no system-data item; no accents,
// empty default names).
// Thread-safety: a notebook_t is a plain value, a snapshot taken when it was
// made. The sources may be installed and used from any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/colour.h>

#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/block.h"
#include "zuzedozav/uuid.h"

namespace zuzedozav {

class notebook_t {
public:
    // Empty texts, the invalid identifier, exists false.
    notebook_t();
    notebook_t(velmora::u8string const& name, uuid_t const& uuid);
    explicit notebook_t(uuid_t const& uuid);
    explicit notebook_t(velmora::u8string const& name);

    velmora::u8string const& accent() const { return accentName; }
    // Sets the accent name and derives the colours again.
    void accent(velmora::u8string const& name);
    // Inline: only the GUI, which links the toolkit's colours, reads them.
    wxColour accentFg() const { return _colour(mAccentFg); }
    wxColour accentBg() const { return _colour(mAccentBg); }
    // Red, green and blue; `ok` false for no colour (the toolkit's invalid one).
    struct rgb_t {
        unsigned char r = 0, g = 0, b = 0;
        bool ok = false;
    };

    bool isAllMyStuff() const { return uuid.isAll(); }
    bool isUnfiledStuff() const { return uuid.isUnfiled(); }
    bool isEllipses() const { return uuid.isEllipses(); }
    bool isNewNotebook() const { return uuid.isAddNotebook(); }

    // The pseudo-notebooks; the first two with their translated names.
    static notebook_t allMyStuff();
    static notebook_t unfiledStuff();
    static notebook_t ellipses();
    static notebook_t newNotebook();

    velmora::u8string name;
    velmora::u8string theme;
    uuid_t uuid;
    bool exists = false;
    velmora::u8string accentName;

private:
    // The accent rule: slate blue on black for invalid and special
    // identifiers; else the accent's colours, black on white when the accent
    // is unknown. A colour text that is no "#rrggbb" keeps the colour there was.
    void _setAccents();
    static wxColour _colour(rgb_t const& c) { return c.ok ? wxColour(c.r, c.g, c.b) : wxColour(); }

    rgb_t mAccentFg;
    rgb_t mAccentBg;
};

// The user's system-data item as stored, local edits preferred; a null block
// when it is not stored, a block around an empty object when the stored
// system-data identifier is no identifier.
block_t getNotebookDataBlock();
// A copy of its "workbooks" array.
velmora::json_t getNotebookData();
// One notebook from the local database; exists false when it is not stored.
notebook_t getNotebook(uuid_t const& uuid);
// One entry per element of "workbooks", in order; those not stored are
// filled from the element. Empty when anything fails.
std::vector<notebook_t> getNotebooks();

namespace notebooks {

// What notebooks use of the service client's theme information.
class accentsource_t {
public:
    virtual ~accentsource_t() = default;
    // The named accent's object ("backgroundColor", "foregroundColor"); Null
    // when unknown. An empty name stands for the default accent.
    virtual velmora::json_t getAccent(velmora::u8string const& name) = 0;
    virtual velmora::u8string defaultAccentName() = 0;
    virtual velmora::u8string defaultThemeName() = 0;
};
// Null removes it, once the uses in progress end.
void setAccentSource(accentsource_t* source);

// The stored system-data identifier text ("user.sysdata"); an empty function
// removes it, once the calls in progress end.
using sysdata_source_t = std::function<std::string()>;
void setSystemDataSource(sysdata_source_t source);

}  // namespace notebooks
}  // namespace zuzedozav
