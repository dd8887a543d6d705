/*
 * Builds notebook_t values, with name, theme and accent colours, from item blocks and from the
 * "workbooks" list of a system data block. Two replaceable sources feed it: one supplies accents
 * and default names, the other the text of the system data identifier. getNotebooks() walks the
 * list and asks getNotebook() for each entry, falling back on the entry's own fields when the item
 * is not found. Colours are derived from the identifier and the accent name together, so the
 * identifier has to be set before the accent.
 */
#include "zuzedozav/notebook.h"

#include <exception>

#include <wx/intl.h>

#include "zuzedozav/seam.h"
#include "zuzedozav/services.h"

namespace zuzedozav {

namespace {

detail::seam_t<notebooks::accentsource_t*>& _accents() {
    static detail::seam_t<notebooks::accentsource_t*> seam;
    return seam;
}

detail::seam_t<notebooks::sysdata_source_t>& _sysdata() {
    static detail::seam_t<notebooks::sysdata_source_t> seam;
    return seam;
}

velmora::json_t _accent(velmora::u8string const& name) {
    // The use object lives through the call, so the source is entered only while the seam is held.
    // With no source installed the result is null, which _setAccents turns into black on white.
    detail::seam_t<notebooks::accentsource_t*>::use_t use(_accents());
    return use ? use.get()->getAccent(name) : velmora::json_t(velmora::json::Null);
}

velmora::u8string _defaultAccentName() {
    detail::seam_t<notebooks::accentsource_t*>::use_t use(_accents());
    return use ? use.get()->defaultAccentName() : velmora::u8string();
}

velmora::u8string _defaultThemeName() {
    detail::seam_t<notebooks::accentsource_t*>::use_t use(_accents());
    return use ? use.get()->defaultThemeName() : velmora::u8string();
}

velmora::u8string _translated(char const* text) {
    return velmora::u8string(wxGetTranslation(wxString::FromUTF8(text)).utf8_string());
}

// "#" and six hexadecimal digits; anything else leaves `colour` alone.
void _parse(velmora::json_t const& text, notebook_t::rgb_t& colour) {
    // Returns early on bad text without touching the target, so a colour set earlier survives.
    // "#5f7791" gives 95, 119, 145: each digit shifts value by four bits, and the three bytes are
    // then taken from the top down.
    const std::string s = text.asString().string();
    if (s.size() != 7 || s[0] != '#') return;
    unsigned value = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const char c = s[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return;
        value = value * 16 + digit;
    }
    colour = {static_cast<unsigned char>((value >> 16) & 0xff), static_cast<unsigned char>((value >> 8) & 0xff),
              static_cast<unsigned char>(value & 0xff), true};
}

// The name, theme and accent of a notebook item (or a "workbooks" element).
void _fill(notebook_t& notebook, block_t const& item) {
    notebook.name = item.name();
    notebook.theme = item.prop("theme").asString();
    if (notebook.theme.empty()) notebook.theme = _defaultThemeName();
    notebook.accent(item.prop("accent").asString());
    if (notebook.accent().empty()) notebook.accent(_defaultAccentName());
}

}  // namespace

notebook_t::notebook_t() {
    _setAccents();
}

// The members are initialised before _setAccents runs, which needs uuid and accentName in place.
notebook_t::notebook_t(velmora::u8string const& n, uuid_t const& id) : name(n), uuid(id), exists(true) {
    _setAccents();
}

notebook_t::notebook_t(uuid_t const& id) : uuid(id), exists(true) {
    _setAccents();
}

notebook_t::notebook_t(velmora::u8string const& n) : name(n), exists(true) {
    _setAccents();
}

void notebook_t::accent(velmora::u8string const& n) {
    accentName = n;
    _setAccents();
}

void notebook_t::_setAccents() {
    // Entries without an ordinary identifier get a fixed pair of colours, and the accent source is
    // not asked.
    if (!uuid.isValid() || uuid.isSpecial()) {
        mAccentBg = {95, 119, 145, true};
        mAccentFg = {0, 0, 0, true};
        return;
    }
    const velmora::json_t info = _accent(accentName);
    if (info.isNull()) {
        mAccentBg = {255, 255, 255, true};
        mAccentFg = {0, 0, 0, true};
        return;
    }
    _parse(info["backgroundColor"], mAccentBg);
    _parse(info["foregroundColor"], mAccentFg);
}

notebook_t notebook_t::allMyStuff() {
    return notebook_t(_translated("All My Stuff"), uuid_t::all());
}
notebook_t notebook_t::unfiledStuff() {
    return notebook_t(_translated("Unfiled Stuff"), uuid_t::unfiled());
}
notebook_t notebook_t::ellipses() {
    return notebook_t(uuid_t::ellipses());
}
notebook_t notebook_t::newNotebook() {
    return notebook_t(uuid_t::addNotebook());
}

block_t getNotebookDataBlock() {
    std::string text;
    {
        // Scoped so that the source is released before the block is looked up below.
        detail::seam_t<notebooks::sysdata_source_t>::use_t use(_sysdata());
        if (use) text = use.get()();
    }
    const uuid_t id(text);
    // Without a valid identifier the caller still gets a block, over an empty object.
    if (!id.isValid()) return block_t(velmora::json_t(velmora::json::EmptyObject));
    return block_t(id, override::local);
}

velmora::json_t getNotebookData() {
    const block_t data = getNotebookDataBlock();

    return data.prop("workbooks");
}

notebook_t getNotebook(uuid_t const& id) {
    // The two built-in entries are answered first, as they have translated names and need no item
    // lookup.
    if (id.isAll()) return notebook_t::allMyStuff();
    if (id.isUnfiled()) return notebook_t::unfiledStuff();
    notebook_t notebook;
    // Set before _fill, which would otherwise choose the colours for a notebook without an
    // identifier.
    notebook.uuid = id;
    const block_t item(id, override::local);
    if (item.isNull()) {
        // Only the identifier is meaningful in this result; getNotebooks() tests exists and fills
        // in the rest from its list entry.
        notebook.exists = false;
        return notebook;
    }
    _fill(notebook, item);
    notebook.exists = true;
    return notebook;
}

std::vector<notebook_t> getNotebooks() {
    std::vector<notebook_t> list;
    try {
        for (const velmora::json_t& element : getNotebookData()) {
            const block_t entry(element);
            notebook_t notebook = getNotebook(entry.uuid());
            // The entry supplies name, theme and accent, but exists stays false, so callers can
            // still tell that the item itself was not found.
            if (!notebook.exists) _fill(notebook, entry);
            list.push_back(notebook);
        }
    } catch (std::exception const& e) {
        services::logLine(std::string("notebook list unreadable: ") + e.what(), true);
        // An error partway through discards the entries already read, so the caller gets the full
        // list or an empty one.
        list.clear();
    }
    return list;
}

namespace notebooks {

void setAccentSource(accentsource_t* source) {
    // The seam keeps the bare pointer and nothing here deletes it, so the source must stay alive
    // for as long as it is installed.
    _accents().replace(source);
}

void setSystemDataSource(sysdata_source_t source) {
    _sysdata().replace(std::move(source));
}

}  // namespace notebooks
}  // namespace zuzedozav
