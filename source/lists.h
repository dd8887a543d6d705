// The named pick-lists: remembered choices for one item field each (wine
// regions, cuisines, genres...). A list here is only a name and its built-in
// entries; the local database keeps the user's entries under the name and
// offers the built-in ones while nothing is stored there.
// Thread-safety: every list is built once on first use (under the run time's
// one-time guard) and never changes; any thread may read it.
#pragma once

#include <string>

class wxString;

class genericlist_t {
public:
    // `defaults` is not copied: a static array ended by an empty text.
    genericlist_t(const std::string& name, const wxString* defaults);

    std::string name() const { return _name; }
    // The built-in entries, read up to the first empty text.
    const wxString* defaults() const { return _defaults; }

private:
    std::string _name;
    const wxString* _defaults;
};

namespace lists {

const genericlist_t& musicMember();
const genericlist_t& musicLabel();
const genericlist_t& musicGenre();
const genericlist_t& musicFormat();
const genericlist_t& musicArtist();
const genericlist_t& wineregions();
const genericlist_t& winetypes();
const genericlist_t& varietals();
const genericlist_t& awards();
const genericlist_t& writers();
const genericlist_t& producers();
const genericlist_t& directors();
const genericlist_t& actors();
const genericlist_t& mainingredients();
const genericlist_t& courses();
const genericlist_t& cuisines();
const genericlist_t& genres();

}  // namespace lists
