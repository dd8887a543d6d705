/*
 * Builds the compact summary that lists show for an item and converts it to and from its short-key
 * JSON form. fromFull derives the summary from a stored item, toQuick writes it out and fromQuick
 * reads it back, so the last two must agree on keys and defaults. No state is kept between calls.
 */
#include "zuzedozav/quickinfo.h"

#include "zuzedozav/block.h"
#include "zuzedozav/date.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

namespace zuzedozav {

namespace detail {
namespace {

// The longest identifier text a summary keeps.
constexpr std::size_t cMaxUuidLength = 200;

// The set drops duplicates and sorts, so stored tags b, a, b become a, b, and two summaries
// compare equal whatever order their items list the tags in.
void _insertTags(std::set<velmora::u8string>& tags, velmora::json_t const& value) {
    for (auto i = velmora::makeiter(value); i; ++i) tags.insert(i->asString());
}

}  // namespace
}  // namespace detail

velmora::json_t quickinfo_t::toQuick() const {
    velmora::json_t j(velmora::json::EmptyObject);
    j[q::uuid] = uuid;
    j[q::title] = title;
    j[q::created] = created;
    j[q::modified] = modified;
    // The key is left out when there is no due date, and fromQuick reads its absence back as none.
    if (dueDate) j[q::dueDate] = *dueDate;
    j[q::type] = type;
    j[q::complete] = complete;
    j[q::flagged] = flagged;
    velmora::json_t t(velmora::json::EmptyArray);
    for (auto const& tag : tags) t.push_back(tag);
    j[q::tags] = t;
    return j;
}

quickinfo_t quickinfo_t::fromQuick(velmora::json_t const& quick) {
    quickinfo_t s;
    s.uuid = quick[q::uuid].asString();
    s.title = quick[q::title].asString();
    s.created = quick[q::created].asIntOr<std::int64_t>(0);
    s.modified = quick[q::modified].asIntOr<std::int64_t>(0);
    velmora::json_t const& due = quick[q::dueDate];
    if (!due.empty()) s.dueDate = due.asIntOr<std::int64_t>(0);
    s.type = quick[q::type].asIntOr<std::uint32_t>(0);
    s.complete = quick[q::complete].asBool(false);
    s.flagged = quick[q::flagged].asBool(false);
    detail::_insertTags(s.tags, quick[q::tags]);
    return s;
}

quickinfo_t quickinfo_t::fromFull(velmora::json_t const& item) {
    quickinfo_t s;
    s.uuid = velmora::u8string(uuid_t(item["uuid"].asString().native()).value()).substr(0, detail::cMaxUuidLength);
    s.title = item["name"].asString();
    s.created = date_t(item["created"].asString().native()).value();
    s.modified = date_t(item["modified"].asString().native()).value();

    velmora::json_t const& props = item["properties"];
    type_t const itemType(item["type"].asString().native());
    s.type = itemType.code;
    // The type decides, not the presence of a date: a task with a stored "date" but "hasDueDate"
    // false gets no due date.
    bool hasDue = false;
    switch (itemType.code) {
    case type::evnt:
    case type::rmnd:
    case type::alrm: hasDue = true; break;
    case type::task: hasDue = props["hasDueDate"].asBool(false); break;
    default: break;
    }
    if (hasDue) s.dueDate = date_t::fromSubitem(props["date"]).value();

    s.complete = props["complete"].asBool(false);
    s.flagged = props["flagged"].asBool(false);
    detail::_insertTags(s.tags, props["tags"]);
    return s;
}

quickinfo_t quickinfo_t::fromFull(block_t const& block) {
    return fromFull(block.json());
}

}  // namespace zuzedozav
