// The type catalogue: zuzedozav::type ties each 32-bit item type code to the
// service's raw type name (the wire format, "/Type(" + raw + ")/" in JSON),
// a display name, a picture name and four flags; zuzedozav::type_t is the
// small value that carries a code (or the text of an unknown type) through
// blocks, change records and windows.
// Thread-safety: the table and its lookup maps are built once (under a lock)
// and only read afterwards, so every lookup may run on any thread. type_t is
// a plain value.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/string.h>

#include "velmora/u8string.h"

namespace zip {
class resource_t;
}

namespace zuzedozav {

namespace detail {
// Four ASCII characters, the first in the most significant byte.
constexpr std::uint32_t fourcc(char const (&s)[5]) {
    return (std::uint32_t(static_cast<unsigned char>(s[0])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(s[1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(s[2])) << 8) | std::uint32_t(static_cast<unsigned char>(s[3]));
}
}  // namespace detail

struct typedata_t;

// Picture forms.
namespace icontype {
enum type_t : std::uint32_t { color = 0, grey = 1, mono = 2, faded = 3, greyFaded = 4 };
}  // namespace icontype

class type {
public:
    // Codes are stored in the database and in picture names: the values are
    // a stored format.
    enum type_t : std::uint32_t {
        none = 0,  // no or unknown type
        acct = detail::fourcc("ACCT"),
        addr = detail::fourcc("ADDR"),
        alrm = detail::fourcc("ALRM"),
        alsm = detail::fourcc("ALSM"),
        asin = detail::fourcc("ASIN"),
        meta = detail::fourcc("META"),
        book = detail::fourcc("BOOK"),
        bmrk = detail::fourcc("BMRK"),
        bizn = detail::fourcc("BIZN"),
        chnl = detail::fourcc("CHNL"),
        clst = detail::fourcc("CLST"),
        citm = detail::fourcc("CITM"),
        cntc = detail::fourcc("CNTC"),
        date = detail::fourcc("DATE"),
        dtim = detail::fourcc("DTIM"),
        emal = detail::fourcc("EMAL"),
        evnt = detail::fourcc("EVNT"),
        favt = detail::fourcc("FAVT"),
        fax = detail::fourcc("FAX#"),
        file = detail::fourcc("FILE"),
        freq = detail::fourcc("FREQ"),
        fone = detail::fourcc("FONE"),
        foto = detail::fourcc("FOTO"),
        ingr = detail::fourcc("INGR"),
        link = detail::fourcc("LINK"),
        list = detail::fourcc("LIST"),
        litm = detail::fourcc("LITM"),
        map0 = detail::fourcc("MAP0"),
        mdia = detail::fourcc("MDIA"),
        mstn = detail::fourcc("MSTN"),
        movi = detail::fourcc("MOVI"),
        mart = detail::fourcc("MART"),
        note = detail::fourcc("NOTE"),
        ntbk = detail::fourcc("NTBK"),
        prod = detail::fourcc("PROD"),
        pcat = detail::fourcc("PCAT"),
        rcpe = detail::fourcc("RCPE"),
        rmnd = detail::fourcc("RMND"),
        rest = detail::fourcc("REST"),
        susr = detail::fourcc("SUSR"),
        show = detail::fourcc("SHOW"),
        task = detail::fourcc("TASK"),
        tlst = detail::fourcc("TLST"),
        thme = detail::fourcc("THME"),
        trak = detail::fourcc("TRAK"),
        tnum = detail::fourcc("TNUM"),
        user = detail::fourcc("USER"),
        vdeo = detail::fourcc("VDEO"),
        wine = detail::fourcc("WINE"),

        everything = 0xFFFFFFFFu,  // all visible items

        // The GUI's own pictures.
        gui_circle0 = 0xFFFF0001u,  // gui_circle0 + k shows the digit k, k = 0 to 9
        gui_circleplus = 0xFFFF000Bu,
        gui_edit = 0xFFFF000Cu,
        gui_refresh = 0xFFFF000Du,
        gui_bold = 0xFFFF000Eu,
        gui_italics = 0xFFFF000Fu,
        gui_underline = 0xFFFF0010u,
        gui_leftjustify = 0xFFFF0011u,
        gui_center = 0xFFFF0012u,
        gui_rightjustify = 0xFFFF0013u,
        gui_numberedlist = 0xFFFF0014u,
        gui_bulletlist = 0xFFFF0015u,
        gui_makelink = 0xFFFF0016u,
        gui_removelink = 0xFFFF0017u,
        gui_insertimage = 0xFFFF0018u,
        gui_flagged = 0xFFFF0019u,  // also the pseudo type of flagged items
        gui_alerts = 0xFFFF001Au,   // also the pseudo type of items with active alerts
        gui_board = 0xFFFF001Bu,
        gui_tags = 0xFFFF001Cu,
        gui_todo_unchecked = 0xFFFF001Du,
        gui_todo_unchecked2 = 0xFFFF001Eu,
        gui_todo_checked = 0xFFFF001Fu,
        gui_brindle = 0xFFFF0020u,
        gui_brindle256 = 0xFFFF0021u,
        gui_trashcan = 0xFFFF0022u,
        gui_shredder = 0xFFFF0023u,
        gui_ellipses = 0xFFFF0024u,  // the ellipses entry of lists
        gui_paperclip = 0xFFFF0025u,
        gui_grip = 0xFFFF0026u,
        gui_circle_checked = 0xFFFF0027u,
        gui_circle_unchecked = 0xFFFF0028u,
        gui_notebooktagpaperclip = 0xFFFF0029u,
        gui_cancel = 0xFFFF002Au,
        gui_homebutton = 0xFFFF002Bu,
        gui_addbutton = 0xFFFF002Cu,
        gui_editbutton = 0xFFFF002Du,
        gui_missing = 0xFFFF002Eu,  // the missing-picture placeholder
    };

    // The one catalogue object, made on first use; globals keep it in
    // `typeinfo`. Every lookup is static, so any instance answers alike.
    static boost::shared_ptr<type> singleton();

    type();
    ~type();
    type(type const&) = delete;
    type& operator=(type const&) = delete;

    // Builds the lookup maps once per process; true only for the call that
    // built them.
    static bool _init();

    // The code whose raw name, bare or as "/Type(" + raw + ")/", equals the
    // text ignoring ASCII letter case; none when no row matches.
    static type_t value(std::string const& text);
    static type_t value(velmora::u8string const& text);
    // The raw name; empty for a code not in the catalogue ("???" for the
    // pseudo codes).
    static std::string const& str(unsigned code);
    static std::string const& str(type_t code) { return str(static_cast<unsigned>(code)); }
    // The translated display name; empty for unknown codes.
    static wxString const& display(unsigned code);
    static wxString const& display(type_t code) { return display(static_cast<unsigned>(code)); }
    // Flags; false for unknown codes and before the maps exist.
    static bool isVisible(unsigned code);
    static bool isDependent(unsigned code);
    // Whether items of the type are listed and counted for themselves:
    // visible and not dependent. A dependent item is shown through the item
    // that owns it (a product shows its tracking number), never as a row or
    // a type of its own.
    static bool isListed(unsigned code);
    // Position in display-name order (byte order of the UTF-8 names, then
    // code); all bits set when the code has no display name.
    static std::uint64_t sortorder(unsigned code);
    static std::uint64_t sortorder(type_t code) { return sortorder(static_cast<unsigned>(code)); }
    // The picture name ("#" + archive entry); empty when there is none.
    static std::string iconurl(unsigned code);
    static std::string iconurl(type_t code) { return iconurl(static_cast<unsigned>(code)); }
    // Ascending codes: the types the user may create (the hidden ones only
    // when `all`), the rows with a picture, the rows whose picture is not
    // in the archive.
    static std::vector<type_t> addableItems(bool all);
    static std::vector<type_t> itemsWithIcons();
    static std::vector<type_t> itemsWithNonlocalIcons();

    // --- the pictures' sources; GUI thread only ---
    // A type's picture as the local database keeps it (downloaded bytes).
    using storedpicture_t = std::function<boost::optional<std::string>(type_t code)>;
    // Where pictures come from; installing forgets every cached picture.
    static void setPictureSources(boost::shared_ptr<zip::resource_t> archive, storedpicture_t stored);
    struct picturesources_t {
        boost::shared_ptr<zip::resource_t> archive;
        storedpicture_t stored;
        unsigned long generation = 0;  // counts the installs
    };
    static picturesources_t const& pictureSources();

private:
    static typedata_t const* _row(unsigned code);
};

// One row of the catalogue.
struct typedata_t {
    type::type_t code;
    bool hiddenUnlessAll;  // addable, but offered only when all are asked for
    bool addable;
    bool visible;    // shown in lists
    bool dependent;  // a dependent sub-item of another item
    std::string raw;
    wxString display;
    std::string icon;
};

// A type as carried by an item.
class type_t {
public:
    type_t() = default;
    type_t(type::type_t c) : code(c) {}
    type_t(unsigned int c) : code(static_cast<type::type_t>(c)) {}
    // Reads "/Type(" + raw + ")/" (prefix in any letter case) or a bare raw
    // name; an unknown text gives code none and is kept whole in unknownText.
    explicit type_t(std::string const& text);

    // Codes only; unknownText is ignored.
    bool operator==(type::type_t c) const { return code == c; }

    // "*" + unknownText for an unknown text, else "/Type(" + rawstr() + ")/".
    std::string str() const;
    std::string rawstr() const { return type::str(code); }
    wxString display() const { return type::display(code); }
    bool isDependent() const { return type::isDependent(code); }
    std::uint64_t sortorder() const { return type::sortorder(code); }
    std::string iconurl() const { return type::iconurl(code); }
    // "icon-" + the code in decimal: the name of a stored picture.
    std::string idname() const;

    static std::vector<type::type_t> addableItems(bool all) { return type::addableItems(all); }
    static std::vector<type::type_t> itemsWithIcons() { return type::itemsWithIcons(); }
    static std::vector<type::type_t> itemsWithNonlocalIcons() { return type::itemsWithNonlocalIcons(); }

    type::type_t code = type::none;
    std::string unknownText;
};

}  // namespace zuzedozav
