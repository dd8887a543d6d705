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
        // Writes all five back; an absent value stays absent.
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
    class item_t {
    public:
        // Every field but `choices`.
        bool operator==(item_t const& other) const;
        bool operator!=(item_t const& other) const { return !(*this == other); }

        uuid_t uuid;  // invalid for an entry not yet stored
        zuzedozav::type::type_t kind = zuzedozav::type::none;
        velmora::u8string label;
        velmora::u8string value;
        velmora::u8string accountType;  // accounts: "IM", "Email" or "Website"
        std::vector<wxString> choices;  // the labels offered for the kind; derived
    };

    class data_t : public virtual basedata_t {
    public:
        // Throws std::bad_cast when `other` is no contact record.
        bool operator==(basedata_t const& other) const override;

        std::vector<item_t> items;
    };
};

}  // namespace zuzedozav::typedata::parts
