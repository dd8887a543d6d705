// zuzedozav::date_t: the point-in-time value of the item model, signed
// milliseconds since 1970-01-01 00:00:00 UTC (0 means no date). JSON form
// "/Date(" + number + ")/"; a short local-time display form; conversions to
// and from wxDateTime and C-library seconds; and the DateObject and
// DateTimeObject sub-items ({"type", "uuid", "properties": {"date"}}) in
// which items keep their dates, as JSON or as untracked item blocks.
// Thread-safety: a plain value without locks. display() converts with the
// reentrant local-time function; the am/pm words are looked up once under
// the guarded initialisation of function-local statics.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <string>

#include <boost/optional.hpp>
#include <wx/datetime.h>

#include "velmora/json.h"

namespace zuzedozav {

class block_t;

class date_t {
public:
    date_t() = default;
    date_t(long long milliseconds) : mValue(milliseconds) {}
    // "/Date(" + number + ")/" (prefix in any letter case) or a bare number:
    // an optional sign and decimal digits only. Anything else, an overflow
    // included, reads as 0; never throws.
    explicit date_t(std::string const& text);
    // The toolkit date's milliseconds truncated to whole seconds (toward
    // zero, like time_t()); dates before 1970 stay negative. An invalid
    // date gives 0.
    date_t(wxDateTime const& dt);
    date_t(boost::optional<wxDateTime> const& dt);

    // A sub-item's date: its "properties"/"date" read as text (a number
    // counts), 0 when absent or unreadable.
    static date_t fromSubitem(velmora::json_t const& subitem);
    // The same, read from a sub-item block without marking it dirty.
    explicit date_t(block_t const& subitem);

    // The current time in whole seconds (the milliseconds are always 000).
    static date_t now();

    long long& value() { return mValue; }
    long long const& value() const { return mValue; }

    // Seconds, truncated toward zero (-1500 gives -1).
    std::time_t time_t() const { return static_cast<std::time_t>(mValue / 1000); }
    // Empty for 0; else the date of time_t() (milliseconds dropped).
    boost::optional<wxDateTime> wx() const;

    // "/Date(" + valuestr() + ")/".
    std::string str() const { return "/Date(" + valuestr() + ")/"; }
    // The decimal value, "-" for negatives.
    std::string valuestr() const;

    // Local time: "2012-03-05" and, with the time, " 9:05am", " 12pm" or
    // " 1:00:30pm" appended. 0 is not special: test for no date first.
    std::string display(bool withTime) const;
    std::string display_date() const { return display(false); }
    std::string display_datetime() const { return display(true); }

    // The translated "am" and "pm" (UTF-8), looked up once per process.
    static std::string const& cAm();
    static std::string const& cPm();

    // New sub-item objects (not tracked): "type" DateTimeObject or
    // DateObject, a freshly generated "uuid", "properties": {"date": str()}.
    // Every form that makes a new sub-item throws std::runtime_error while
    // no identifier can be generated (the account's shard is not known).
    velmora::json_t datetimeSubitem() const;
    velmora::json_t dateSubitem() const;
    // A copy of the given sub-item with its "date" set to str(), everything
    // else kept (its type is not checked); a null or empty one gives a new
    // sub-item as above.
    velmora::json_t datetimeSubitem(velmora::json_t const& existing) const;
    velmora::json_t dateSubitem(velmora::json_t const& existing) const;

    // The same sub-items as untracked blocks; the update forms keep the
    // given block's identifier, a null block gives a new sub-item.
    block_t datetimeBlock() const;
    block_t dateBlock() const;
    block_t datetimeBlock(block_t const& existing) const;
    block_t dateBlock(block_t const& existing) const;

    friend bool operator==(date_t const&, date_t const&) = default;
    friend auto operator<=>(date_t const&, date_t const&) = default;

private:
    long long mValue = 0;
};

}  // namespace zuzedozav
