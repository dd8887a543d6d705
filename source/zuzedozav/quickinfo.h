// zuzedozav::quickinfo_t: the compact summary of one item that lists need
// (identifier, title, created and modified stamps, due date, type code,
// complete and flagged marks, tags), derived from the full item and kept
// beside it in the short-key JSON form of the zuzedozav::q keys.
// Thread-safety: a plain value without locks.
#pragma once

#include <cstdint>
#include <set>

#include <boost/optional.hpp>

#include "velmora/json.h"
#include "velmora/u8string.h"

namespace zuzedozav {

// Keys of the short-key form.
namespace q {
inline constexpr char uuid[] = "u";
inline constexpr char title[] = "t";
inline constexpr char created[] = "cr";
inline constexpr char modified[] = "mo";
inline constexpr char dueDate[] = "due";
inline constexpr char type[] = "ty";
inline constexpr char complete[] = "cmp";
inline constexpr char flagged[] = "fl";
inline constexpr char tags[] = "ta";
// Reserved; never read or written.
inline constexpr char attachmentCount[] = "ac";
inline constexpr char notebookCount[] = "nc";
inline constexpr char tagCount[] = "tc";
}  // namespace q

class block_t;

class quickinfo_t {
public:
    // {"u", "t", "cr", "mo", "due" (only with a due date), "ty", "cmp",
    // "fl", "ta" (always, an array)}.
    velmora::json_t toQuick() const;
    // The summary read back from its short-key form; anything missing or
    // unreadable keeps its default. Never fails.
    static quickinfo_t fromQuick(velmora::json_t const& quick);
    // The summary of a full item object: identifier text (at most 200 code
    // points), name, dates, type code, marks and tags. Events, reminders and
    // alarms always have a due date, tasks when "hasDueDate" is true, other
    // types never; a missing or unreadable "date" sub-item gives 0.
    static quickinfo_t fromFull(velmora::json_t const& item);
    // The summary of a full item block, read from its JSON: the title is the
    // stored "name", never a name hint carried by the identifier the block
    // was loaded with, so the summary describes the item as stored. The
    // block is not marked dirty.
    static quickinfo_t fromFull(block_t const& block);

    friend bool operator==(quickinfo_t const&, quickinfo_t const&) = default;

    velmora::u8string uuid;  // bare identifier text
    velmora::u8string title;
    std::int64_t created = 0;   // milliseconds since 1970 UTC
    std::int64_t modified = 0;  // milliseconds since 1970 UTC
    boost::optional<std::int64_t> dueDate;
    std::uint32_t type = 0;  // four-character code, first letter most significant
    bool complete = false;
    bool flagged = false;
    // Reserved: nothing sets, reads or writes them.
    std::uint64_t attachmentCount = 0;
    std::uint64_t notebookCount = 0;
    std::uint64_t tagCount = 0;
    std::set<velmora::u8string> tags;  // ascending by bytes
};

}  // namespace zuzedozav
