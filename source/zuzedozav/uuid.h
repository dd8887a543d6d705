// zuzedozav::uuid_t: the identifier of an item, sub-item, notebook or
// user-data block, plus the pseudo-identifiers the GUI uses for entries with
// no item behind them (all items, the add-notebook tile, the unfiled
// notebook, the ellipses entry). Written in JSON as "/UUID(" + text + ")/",
// stored in the database as the bare text. It may also carry the key, new
// flag and message of an active alert.
// Thread-safety: a plain value without locks; each thread uses its own
// copies. The special identifiers are built once and only read afterwards;
// generate() and setShardSource() may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "velmora/u8string.h"

namespace zuzedozav {

namespace constants {
// The text of the unfiled notebook's identifier.
inline constexpr char unfiledUuid[] = "00000000-0000-0000-0000-000000000000";
}  // namespace constants

class uuid_t {
public:
    struct t {
        enum type_t : std::uint32_t {
            normal = 0,       // a real identifier
            invalid = 1,      // empty, or bare text whose length is not 36
            all = 2,          // all items
            addNotebook = 3,  // the add-notebook tile
            unfiled = 4,      // the unfiled notebook
            ellipses = 5,     // the ellipses entry of lists
        };
    };

    // Returns the user's shard as stored (empty when none is stored).
    using shard_source_t = std::function<std::string()>;

    // The empty identifier: kind invalid, empty text.
    uuid_t() = default;
    // Reads "/UUID(" + value + ")/" (prefix in any letter case) as a normal
    // identifier whatever the value; any other text is kept whole and is
    // normal when it is 36 bytes long, invalid otherwise. Never throws and
    // never yields a special kind: the all-zero text is normal, not unfiled().
    explicit uuid_t(std::string const& text, long long alertKey = 0, bool alertIsNew = false,
                    velmora::u8string const& alertMessage = velmora::u8string());
    // Stores kind and text unchanged (the special identifiers).
    uuid_t(t::type_t kind, std::string const& text);

    static uuid_t const& all();
    static uuid_t const& addNotebook();
    static uuid_t const& unfiled();
    static uuid_t const& ellipses();

    // A new identifier for an item made here: a random version-4 UUID whose
    // characters 0 and 1 are the user's shard's first two and character 2 is
    // '3'. Without a shard of at least two characters (no source installed,
    // nothing stored yet, or a source that throws) it returns the empty
    // identifier, which no item may be created with. Never throws.
    static uuid_t generate();
    // generate(), for an item or sub-item about to be made: throws
    // std::runtime_error when no identifier can be generated yet, so that
    // nothing is made with the empty one.
    static uuid_t generateForNewItem();
    // Installs the reader of the user's shard (the local database's); an
    // empty function removes it. Returns once no other thread is still
    // inside the source it replaces.
    static void setShardSource(shard_source_t source);

    // True for 8-4-4-4-12 hexadecimal text with hyphens (digits in either
    // case), whose first two characters may also be letters: those of the
    // account's shard in identifiers made here. Nothing else can reach an
    // SQL name built from an id.
    static bool isCanonicalText(std::string const& text);
    // isCanonicalText(text), whatever the kind.
    bool isCanonical() const { return isCanonicalText(text); }

    // "/UUID(" + text + ")/" for every kind: the JSON form.
    std::string str() const { return "/UUID(" + text + ")/"; }
    // The bare text: the database form.
    std::string value() const { return text; }

    bool isValid() const { return kind != t::invalid; }
    bool isSpecial() const { return kind >= t::all && kind <= t::ellipses; }
    bool isAll() const { return kind == t::all; }
    bool isAddNotebook() const { return kind == t::addNotebook; }
    bool isUnfiled() const { return kind == t::unfiled; }
    bool isEllipses() const { return kind == t::ellipses; }
    bool representsRenamableNotebook() const { return kind == t::normal; }
    bool representsDeletableNotebook() const { return kind == t::normal; }

    // Back to the empty identifier, alert fields included.
    void clear();

    // Normal and invalid ids compare by text alone (so a normal and an
    // invalid id with the same text are equal, though < orders the normal
    // one first); a special kind compares by kind alone. < orders by kind
    // number first. The alert fields never take part.
    friend bool operator==(uuid_t const& a, uuid_t const& b);
    friend bool operator!=(uuid_t const& a, uuid_t const& b) { return !(a == b); }
    friend bool operator<(uuid_t const& a, uuid_t const& b);

    // Filled only by the listing of active alerts.
    long long alertKey = 0;
    bool alertIsNew = false;
    velmora::u8string alertMessage;

    t::type_t kind = t::invalid;
    std::string text;  // without the "/UUID(" and ")/" wrapper
};

}  // namespace zuzedozav
