/*
 * Converts dates between milliseconds, their JSON text, wxDateTime, local display text and the
 * sub-items that store them. Reading goes from text through _readDate to mValue, with failures
 * folded into 0. Writing goes through str() into _newSubitem or _updateSubitem, and the block
 * forms wrap the JSON those produce.
 */
#include "zuzedozav/date.h"

#include <exception>
#include <limits>

#include <wx/translation.h>

#include "velmora/number.h"
#include "velmora/textutil.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

namespace zuzedozav {

namespace detail {
namespace {

// A sign and a magnitude that fits 63 bits: -2^63 has none, so it reads as
// no date like every other overflow.
long long _readNumber(std::string const& text) {
    long long const v = velmora::val<long long>(text);
    return v == std::numeric_limits<long long>::min() ? 0 : v;
}

long long _readDate(std::string const& text) {
    const std::size_t n = text.size();
    // The slice below cannot underflow at n = 7: the character before the last is then the "(" of
    // the prefix, so the ")/" test fails. For "/Date(1500)/", n is 12 and the slice is the 4
    // characters "1500".
    if (n >= 7 && velmora::iequals(text.substr(0, 6), "/date(") && text.compare(n - 2, 2, ")/") == 0)
        return _readNumber(text.substr(6, n - 8));
    if (text.empty()) return 0;
    return _readNumber(text);
}

velmora::json_t _newSubitem(type::type_t code, std::string const& date) {
    velmora::json_t j(velmora::json::EmptyObject);
    j["type"] = type_t(code).str();
    j["uuid"] = uuid_t::generateForNewItem().str();
    j["properties"]["date"] = date;
    return j;
}

velmora::json_t _updateSubitem(type::type_t code, velmora::json_t const& existing, std::string const& date) {
    // Both null and {} count as no sub-item and get a fresh identifier; otherwise code is not used
    // and the existing type stays.
    if (existing.isNull() || (existing.isObject() && existing.size() == 0)) return _newSubitem(code, date);
    velmora::json_t j(existing);
    j["properties"]["date"] = date;
    return j;
}

}  // namespace
}  // namespace detail

date_t::date_t(std::string const& text) {
    // Parsing errors end here, which is what lets callers pass unchecked text.
    try {
        mValue = detail::_readDate(text);
    } catch (std::exception const&) {
        mValue = 0;
    }
}

// Dividing and multiplying by 1000 drops the milliseconds toward zero: 1500 becomes 1000 and -1500
// becomes -1000.
date_t::date_t(wxDateTime const& dt) {
    // GetTicks() answers -1 outside 1970..2038; the millisecond count covers
    // every date the toolkit holds.
    if (dt.IsValid()) mValue = dt.GetValue().GetValue() / 1000 * 1000;
}

date_t::date_t(boost::optional<wxDateTime> const& dt) : date_t(dt ? date_t(*dt) : date_t()) {}

date_t date_t::fromSubitem(velmora::json_t const& subitem) {
    velmora::json_t const& date = subitem["properties"]["date"];
    return date_t(date.asString().native());
}

date_t::date_t(block_t const& subitem) : date_t(fromSubitem(subitem.json())) {}

date_t date_t::now() {
    return date_t(static_cast<long long>(std::time(nullptr)) * 1000);
}

// Tests the raw milliseconds, not the seconds: a value of 500 is a date and gives 1970-01-01
// 00:00:00 UTC, while 0 gives none.
boost::optional<wxDateTime> date_t::wx() const {
    if (mValue == 0) return boost::none;
    // From milliseconds, not time_t: wxDateTime(time_t) treats -1 as invalid.
    return wxDateTime(wxLongLong(static_cast<wxLongLong_t>(time_t()) * 1000));
}

std::string date_t::valuestr() const {
    return velmora::str(mValue);
}

std::string const& date_t::cAm() {
    // The first call fixes the word, so the translations must be loaded before it; a later change
    // of language has no effect here.
    static const std::string word(wxGetTranslation("am").utf8_string());
    return word;
}

std::string const& date_t::cPm() {
    static const std::string word(wxGetTranslation("pm").utf8_string());
    return word;
}

std::string date_t::display(bool withTime) const {
    const std::time_t seconds = time_t();
    std::tm local{};
    ::localtime_r(&seconds, &local);

    std::string text = velmora::str(local.tm_year + 1900, 4) + "-" + velmora::str(local.tm_mon + 1, 2) + "-" +
                       velmora::str(local.tm_mday, 2);
    if (!withTime) return text;

    // Folds 24 hours onto a 12-hour clock: 0 and 12 both show as 12, and 13 shows as 1.
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    text += ' ';
    text += velmora::str(hour);
    // Zero minutes are left out only when the seconds are zero too, as "1:30pm" for 13:00:30 would
    // read as half past one.
    if (local.tm_min != 0 || local.tm_sec != 0) {
        text += ':';
        text += velmora::str(local.tm_min, 2);
        if (local.tm_sec != 0) {
            text += ':';
            text += velmora::str(local.tm_sec, 2);
        }
    }
    // Uses the unfolded hour, since hour no longer tells morning from afternoon.
    text += local.tm_hour >= 12 ? cPm() : cAm();
    return text;
}

velmora::json_t date_t::datetimeSubitem() const {
    return detail::_newSubitem(type::dtim, str());
}

velmora::json_t date_t::dateSubitem() const {
    return detail::_newSubitem(type::date, str());
}

velmora::json_t date_t::datetimeSubitem(velmora::json_t const& existing) const {
    return detail::_updateSubitem(type::dtim, existing, str());
}

velmora::json_t date_t::dateSubitem(velmora::json_t const& existing) const {
    return detail::_updateSubitem(type::date, existing, str());
}

block_t date_t::datetimeBlock() const {
    return block_t(datetimeSubitem(), false);
}

block_t date_t::dateBlock() const {
    return block_t(dateSubitem(), false);
}

block_t date_t::datetimeBlock(block_t const& existing) const {
    return block_t(datetimeSubitem(existing.json()), false);
}

block_t date_t::dateBlock(block_t const& existing) const {
    return block_t(dateSubitem(existing.json()), false);
}

}  // namespace zuzedozav
