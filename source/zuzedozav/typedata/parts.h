// The record parts that several item types share: the basic properties of
// every full item, a note body, and contact information. Each part is an
// empty class carrying its nested record `data_t`; a type class derives from
// the parts its record holds, and its record from the parts' records (all of
// them virtually from basedata_t, so a combined record has one equality).
//
// The basic and note records do not override basedata_t's equality: they
// exist only inside an item-type record, which compares them with their own
// non-virtual operator==.
// Thread-safety: plain values without locks (GUI thread).
#pragma once

#include <wx/string.h>
#include <boost/optional.hpp>
#include <map>
#include <vector>

#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/type.h"
#include "zuzedozav/typedata/basedata.h"
#include "zuzedozav/uuid.h"

namespace zuzedozav {
class block_t;
}

namespace zuzedozav::typedata::parts {

class basic_t {
public:
    class data_t : public virtual basedata_t {
    public:
        // name from the block's top-level "name", flagged from "flagged",
        // tags, workbooks and attachments as read (NoValue when absent).
        void readblock_basic_t(block_t const& block);
        // Writes all five back; an absent list stays absent.
        void writeblock_basic_t(block_t& block) const;
        bool operator==(data_t const& other) const;

        velmora::u8string name;
        bool flagged = false;
        velmora::json_t tags{velmora::json::Null};
        velmora::json_t workbooks{velmora::json::Null};
        velmora::json_t attachments{velmora::json::Null};
    };
};

class note_t {
public:
    class data_t : public virtual basedata_t {
    public:
        // "rich" (default false) and "text"; clears compareText.
        void readblock_note_t(block_t const& block);
        // "rich" and "text"; compareText is never written.
        void writeblock_note_t(block_t& block) const;
        // rich equal, and each side's compareText (when set) or text equal.
        bool operator==(data_t const& other) const;

        bool rich = false;
        velmora::u8string text;
        // The body as the note editor gives it back after being filled with
        // `text`; only for comparisons.
        boost::optional<velmora::u8string> compareText;
    };
};

class contactinfo_t {
public:
    // One contact entry: an account, a phone number or an address sub-item.
    // An entry of any other kind (the service has more, e.g. "Email" and
    // "Fax" sub-items) keeps the sub-item as it came and is written back
    // unchanged.
    class item_t {
    public:
        item_t() = default;
        // A new entry: no identifier, empty label and value, then init().
        item_t(zuzedozav::type::type_t kind, velmora::u8string const& accountType);
        // The entry read from a sub-item.
        explicit item_t(block_t const& subitem);

        // Never throws on the sub-item's content.
        void readblock(block_t const& subitem);
        // Writes the entry's fields into the sub-item; an entry of another
        // kind writes nothing (its sub-item stays as read). Throws
        // std::logic_error ("bad type in contactinfo_t") for an entry of
        // another kind that was never read, since it has no sub-item to keep.
        void writeblock(block_t& subitem) const;
        // The kind's default label when `label` is empty, and its choices;
        // an entry without a table keeps its label and offers none.
        void init();
        // Whether the kind is one of ACCT, FONE and ADDR.
        bool isKnownKind() const;

        // Every field but `choices` and `original`.
        bool operator==(item_t const& other) const;
        bool operator!=(item_t const& other) const { return !(*this == other); }

        uuid_t uuid;  // invalid for an entry not yet stored
        zuzedozav::type::type_t kind = zuzedozav::type::none;
        velmora::u8string label;
        velmora::u8string value;
        velmora::u8string accountType;  // accounts: "IM", "Email" or "Website"
        std::vector<wxString> choices;  // the labels offered for the kind; derived
        // The sub-item as read, for an entry of another kind.
        boost::optional<velmora::json_t> original;
    };

    class data_t : public virtual basedata_t {
    public:
        // Appends one entry per element of "contactInfo".
        void readblock_contactinfo_t(block_t const& block);
        // Merges the entries into "contactInfo" by identifier: a stored
        // sub-item that reads back as its entry is kept as it is, another
        // one is updated in place (keeping its other fields), an entry
        // without one becomes a new sub-item with a fresh identifier, and a
        // stored sub-item no entry names drops out of the array. The array
        // follows `items`. What changed is recorded by the tracked copy the
        // caller writes into, in one change record with the item's own.
        void writeblock_contactinfo_t(block_t& block) const;
        // Throws std::bad_cast when `other` is no contact record.
        bool operator==(basedata_t const& other) const override;

        std::vector<item_t> items;
    };

    static item_t read(block_t const& subitem) { return item_t(subitem); }
    static item_t newaddr();
    static item_t newphone();
    static item_t newemail();
    static item_t newim();
    static item_t newwebsite();

    // The label tables: the kind's default label, its choices, then an empty
    // text that ends the table; translated when first asked for (GUI thread).
    static std::vector<wxString> const& cImPulldownData();
    static std::vector<wxString> const& cEmailPulldownData();
    static std::vector<wxString> const& cWebsitePulldownData();
    static std::vector<wxString> const& cPhonePulldownData();
    static std::vector<wxString> const& cAddressPulldownData();
    // The IM providers, position by position beside cImPulldownData; not
    // translated (they are values the service stores).
    static std::vector<wxString> const& cImProviderData();
};

// The first sub-item of each valid identifier in a list of sub-items (an
// array, or an object's member values), in one pass; for merging a record's
// entries back by identifier.
std::map<uuid_t, velmora::json_t> subitemsById(velmora::json_t const& list);

}  // namespace zuzedozav::typedata::parts
