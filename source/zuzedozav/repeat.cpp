/*
 * Turns a recurrence rule into the stored Frequency sub-item and back, and into the sentence shown
 * in windows. frequencyProperties is the one place that writes the rule; the sub-item and block
 * forms wrap its result, and fromSubitem reads the same keys. Different field values can mean the
 * same rule, such as intervals 0 and 1, so comparison works on reduced values instead of the raw
 * fields. display swaps some weekly day sets for another kind in the text only and leaves the rule
 * as it is.
 */
#include "zuzedozav/repeat.h"

#include <vector>

#include <wx/translation.h>

#include "velmora/number.h"
#include "velmora/textutil.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

namespace zuzedozav {

namespace detail {
namespace {

using namespace repeat;

// The day keys of the Frequency properties, Monday (bit 0) first.
constexpr char const* cDayKeys[7] = {"repeatOnMo", "repeatOnTu", "repeatOnWe", "repeatOnTh",
                                     "repeatOnFr", "repeatOnSa", "repeatOnSu"};

// The interval starts to matter at 2: daily with every 0 and daily with every 1 both give 0 and
// compare equal, while every 2 gives 2.
std::uint32_t _effectiveInterval(repeat_t const& r) {
    return (r.frequency == frequency::never || r.every == 1) ? 0 : r.every;
}

// Day bits left over on a rule that is not weekly must not make it differ from the same rule
// without them.
unsigned char _effectiveDays(repeat_t const& r) {
    return r.frequency == frequency::weekly ? r.daysOfWeek : 0;
}

std::string _utf8(wxString const& s) {
    return std::string(s.utf8_str());
}

// An object without members counts as null too, so an empty placeholder is replaced by a sub-item
// with a type and identifier instead of just gaining properties.
bool _isNullSubitem(velmora::json_t const& j) {
    return j.isNull() || (j.isObject() && j.size() == 0);
}

// "Monday", "Monday and Friday", "Monday, Wednesday, and Friday".
std::string _dayList(unsigned char days) {
    // Listed in full so that the message extractor finds every name.
    wxString const names[7] = {_("Monday"), _("Tuesday"),  _("Wednesday"), _("Thursday"),
                               _("Friday"), _("Saturday"), _("Sunday")};
    // At least one day must be chosen, since back() below needs an element; display keeps to this
    // by showing never for a weekly rule without days. Bits above Sunday are ignored.
    std::vector<std::string> chosen;
    for (int i = 0; i < 7; ++i)
        if (days & (1u << i)) chosen.push_back(_utf8(names[i]));
    if (chosen.size() == 1) return chosen[0];
    if (chosen.size() == 2) return chosen[0] + " and " + chosen[1];
    std::string out;
    std::string const comma = _utf8(_(", "));
    // The last day is held back for the "and": with three days the loop gives "Monday, Wednesday,
    // " and the return adds "and Friday".
    for (std::size_t i = 0; i + 1 < chosen.size(); ++i) out += chosen[i] + comma;
    return out + "and " + chosen.back();
}

}  // namespace
}  // namespace detail

bool operator!=(repeat_t const& a, repeat_t const& b) {
    return a.frequency != b.frequency || detail::_effectiveInterval(a) != detail::_effectiveInterval(b) ||
           detail::_effectiveDays(a) != detail::_effectiveDays(b);
}

// Both monthly kinds give the same text, so it does not identify the rule alone;
// frequencyProperties adds a second key that tells them apart.
velmora::json_t repeat_t::repeat_str() const {
    using namespace repeat;
    switch (frequency) {
    case frequency::daily: return "Daily";
    case frequency::weekdays: return "Weekdays";
    case frequency::weekly: return "Weekly";
    case frequency::monthlyDayOfMonth:
    case frequency::monthlyDayOfWeek: return "Monthly";
    case frequency::yearly: return "Yearly";
    default: return "Never";
    }
}

velmora::json_t repeat_t::frequencyProperties() const {
    using namespace repeat;
    velmora::json_t p(velmora::json::EmptyObject);
    p["repeat"] = repeat_str();
    if (frequency == frequency::monthlyDayOfMonth) {
        p["repeatDayOfMonth"] = velmora::json::True;
    } else if (frequency == frequency::monthlyDayOfWeek) {
        p["repeatDayOfWeek"] = velmora::json::True;
    } else if (frequency == frequency::weekly) {
        // Bit i pairs with cDayKeys[i]: days 0x05 write repeatOnMo and repeatOnWe. Days not chosen
        // get no key, which fromSubitem reads as false.
        for (int i = 0; i < 7; ++i)
            if (daysOfWeek & (1u << i)) p[detail::cDayKeys[i]] = velmora::json::True;
    }
    // An interval of 0 or 1 is left out and comes back from fromSubitem as 1, which still compares
    // equal to the rule written.
    if (frequency != frequency::never && every > 1) p["repeatEvery"] = every;
    return p;
}

velmora::json_t repeat_t::frequencySubitem() const {
    velmora::json_t j(velmora::json::EmptyObject);
    j["type"] = type_t(type::freq).str();
    j["uuid"] = uuid_t::generateForNewItem().str();
    j["properties"] = frequencyProperties();
    return j;
}

velmora::json_t repeat_t::frequencySubitem(velmora::json_t const& existing) const {
    if (detail::_isNullSubitem(existing)) return frequencySubitem();
    velmora::json_t j(existing);
    // Assigned as a whole, not merged: a key of the earlier rule, such as repeatOnTu, would
    // otherwise stay and be read as part of the new one.
    j["properties"] = frequencyProperties();
    return j;
}

block_t repeat_t::createFrequencyPropertyBlock() const {
    return block_t(frequencyProperties(), false);
}

block_t repeat_t::frequencyBlock() const {
    return block_t(frequencySubitem(), false);
}

block_t repeat_t::frequencyBlock(block_t const& existing) const {
    return block_t(frequencySubitem(existing.json()), false);
}

repeat_t::repeat_t(block_t const& subitem) : repeat_t(fromSubitem(subitem.json())) {}

repeat_t repeat_t::fromSubitem(velmora::json_t const& subitem) {
    using namespace repeat;
    velmora::json_t const& p = subitem["properties"];
    repeat_t r;
    std::string const kind = p["repeat"].asString().native();
    if (velmora::iequals(kind, "yearly")) {
        r.frequency = frequency::yearly;
    } else if (velmora::iequals(kind, "monthly")) {
        // Only repeatDayOfWeek is looked at; a monthly rule with neither key is taken as by day of
        // the month.
        r.frequency = p["repeatDayOfWeek"].asBool(false) ? frequency::monthlyDayOfWeek : frequency::monthlyDayOfMonth;
    } else if (velmora::iequals(kind, "weekly")) {
        r.frequency = frequency::weekly;
        for (int i = 0; i < 7; ++i)
            if (p[detail::cDayKeys[i]].asBool(false)) r.daysOfWeek |= static_cast<unsigned char>(1u << i);
    } else if (velmora::iequals(kind, "weekdays")) {
        r.frequency = frequency::weekdays;
    } else if (velmora::iequals(kind, "daily")) {
        r.frequency = frequency::daily;
    }
    // Never gets 0, as in a default-constructed rule. A stored 0 stays 0 and means the same as 1.
    r.every = r.frequency == frequency::never ? 0 : p["repeatEvery"].asIntOr<std::uint32_t>(1);
    return r;
}

std::string repeat_t::display() const {
    using namespace repeat;
    frequency::type_t kind = frequency;
    std::uint32_t interval = every;
    if (kind == frequency::weekly) {
        // Day sets that read better as another kind; the rule itself stays.
        unsigned char const days = daysOfWeek & day::all;
        if (days == day::all) {
            kind = frequency::daily;
            // The interval counted weeks; if it were kept, a rule of every 2 weeks would read as
            // "every 2 days".
            interval = 1;
        } else if (days == day::mondayToFriday) {
            kind = frequency::weekdays;
        } else if (days == 0) {
            kind = frequency::never;
        }
    }
    bool const single = interval <= 1;
    std::string const n = velmora::str(interval);
    auto every_n = [&](wxString const& unit) { return detail::_utf8(_("every ")) + n + detail::_utf8(unit); };
    switch (kind) {
    case frequency::daily: return single ? detail::_utf8(_("daily")) : every_n(_(" days"));
    case frequency::weekdays: return detail::_utf8(_("every weekday"));
    case frequency::weekly:
        // Weekly with every 2 and days 0x15 joins "every ", "2", " weeks on " and "Monday,
        // Wednesday, and Friday". A set without days was turned into never above, so the list has
        // at least one day.
        return (single ? detail::_utf8(_("weekly on ")) : every_n(_(" weeks on "))) + detail::_dayList(daysOfWeek);
    case frequency::monthlyDayOfMonth:
        return (single ? detail::_utf8(_("monthly")) : every_n(_(" months"))) +
               detail::_utf8(_(" on the same day of the month"));
    case frequency::monthlyDayOfWeek:
        return (single ? detail::_utf8(_("monthly")) : every_n(_(" months"))) +
               detail::_utf8(_(" on the same week and weekday of the month"));
    case frequency::yearly: return single ? detail::_utf8(_("yearly")) : every_n(_(" years"));
    default: return detail::_utf8(_("never"));
    }
}

}  // namespace zuzedozav
