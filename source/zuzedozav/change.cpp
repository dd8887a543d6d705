/*
 * Collects edit commands into a record whose body is shared by its non-inert handles, and gives
 * that record to an installed sink once. The editing methods build an item_t and pass it to
 * _append, which stores it in the shared body. A pending record leaves by one of two routes:
 * queue() calls the sink at once and lets its exceptions through, while the body's destructor goes
 * through _handOver, which lets none escape. The handed flag lives in the body, so using one route
 * closes the other for all handles.
 */
#include "zuzedozav/change.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <sstream>
#include <utility>

#include "zuzedozav/seam.h"

namespace zuzedozav {

namespace detail {

// The commands shared by every handle of one record. Releasing the last
// handle of a pending record destroys the body, which queues the commands:
// shared_ptr decides "last" atomically, so handles may die on any thread.
struct change_body_t {
    std::vector<change_t::item_t> items;
    bool inert = false;
    // The body of a record already given to the sink: never queued again,
    // whatever the sink does with the record.
    bool handed = false;

    ~change_body_t() {
        if (!inert && !handed && !items.empty()) change_t::_handOver(std::move(items));
    }
};

namespace {

// Indexed by the numeric value of t::type_t, so the order here must follow the enumerators.
char const* const cVerbs[] = {"create", "delete", "set", "add", "remove", "move"};

// Never destroyed: records may be released by other statics' destructors.
seam_t<change_t::queue_sink_t>& _sink() {
    static auto* sink = new seam_t<change_t::queue_sink_t>;
    return *sink;
}

// A value that shares no body with the one it is made from: records travel
// to other threads, and share counts are not atomic.
velmora::json_t _owned(velmora::json_t const& v) {
    velmora::json_t copy(v);
    // The plain copy may still share its body with v; this step gives it one of its own.
    copy.make_unique(false);
    return copy;
}

// Used for log lines about records that could not be queued, so a failure to format becomes part
// of the text instead of replacing the report.
std::string _textOf(change_t const& record) {
    try {
        std::ostringstream os;
        os << record.json();
        return os.str();
    } catch (std::exception const& e) {
        return std::string("(no text: ") + e.what() + ")";
    }
}

}  // namespace
}  // namespace detail

// --- commands

change_t::item_t::item_t(uuid_t const& id) : command(t::del), uuid(id) {}

change_t::item_t::item_t(type_t const& itemType, velmora::u8string const& itemName, uuid_t id)
    : command(t::create), uuid(std::move(id)), type(itemType), name(itemName) {}

change_t::item_t::item_t(t::type_t kind, uuid_t const& id, velmora::u8string const& property,
                         velmora::json_t const& v, std::uint64_t position)
    : command(kind), uuid(id), prop(property), value(detail::_owned(v)), index(position) {}

// Written out because a memberwise copy would share the body of value. The defaulted moves need no
// such care: they hand the value over and leave no second user.
change_t::item_t::item_t(item_t const& other)
    : command(other.command),
      uuid(other.uuid),
      prop(other.prop),
      value(detail::_owned(other.value)),
      index(other.index),
      type(other.type),
      name(other.name) {}

change_t::item_t& change_t::item_t::operator=(item_t const& other) {
    if (this != &other) {
        // Copying into a local first means that a throwing copy leaves this command unchanged; the
        // move that follows is noexcept.
        item_t copy(other);
        *this = std::move(copy);
    }
    return *this;
}

velmora::json_t change_t::item_t::json() const {
    velmora::json_t a(velmora::json::EmptyArray);
    // A command value above move is written with the verb "set", which keeps the index inside
    // cVerbs. The default branch below then gives it the same four elements as a real set.
    a.push_back(detail::cVerbs[command <= t::move ? command : t::set]);
    switch (command) {
    case t::create:
        a.push_back(type.rawstr());
        a.push_back(uuid.str());
        break;
    case t::del: a.push_back(uuid.str()); break;
    default:
        a.push_back(uuid.str());
        a.push_back(prop);
        a.push_back(detail::_owned(value));
        if (command == t::move) a.push_back(index);
        break;
    }
    return a;
}

velmora::json_t change_t::item_t::createdObj(bool withName) const {
    if (command != t::create) return velmora::json::Null;
    velmora::json_t o(velmora::json::EmptyObject);
    o["uuid"] = uuid.str();
    o["type"] = type.str();
    o["properties"] = velmora::json_t(velmora::json::EmptyObject);
    if (withName && !name.empty()) o["name"] = name;
    return o;
}

// --- the queue sink

change_t::queue_sink_t change_t::setQueueSink(queue_sink_t sink) {
    return detail::_sink().replace(std::move(sink));
}

// Wraps the commands of a dying body in a fresh record, since the sink takes a change_t and the
// old body can no longer be shared.
void change_t::_handOver(std::vector<item_t>&& items) noexcept {
    try {
        change_t record;
        record.mBody->items = std::move(items);
        // Must be set before this record is released. Otherwise its own body's destructor would
        // call _handOver again with the same commands.
        record.mBody->handed = true;
        // Held until the sink has returned, so that setQueueSink can wait for calls still in
        // progress.
        detail::seam_t<queue_sink_t>::use_t sink(detail::_sink());
        if (!sink) {
            std::cerr << "change record lost, no change queue: " << detail::_textOf(record) << std::endl;
            return;
        }
        try {
            sink.get()(record);
        } catch (std::exception const& e) {
            // Released from a destructor: nothing may escape.
            std::cerr << "change record not queued (" << e.what() << "): " << detail::_textOf(record)
                      << std::endl;
        }
    } catch (...) {
        // Allocation failure while building the record; nothing more to do.
    }
}

// --- records

change_t::change_t() : mBody(std::make_shared<detail::change_body_t>()) {}

change_t::change_t(change_t const& other) : change_t(other, false) {}

// Shares the body only when neither side is inert. In the other cases the commands are copied into
// a new body, so later additions to either record stay invisible to the other. A moved-from source
// has no body and gives an empty record.
change_t::change_t(change_t const& other, bool inert) {
    if (other.mBody && !other.mBody->inert && !inert) {
        mBody = other.mBody;
        return;
    }
    mBody = std::make_shared<detail::change_body_t>();
    if (other.mBody) {
        mBody->items = other.mBody->items;
        mBody->inert = inert || other.mBody->inert;
    }
}

change_t::change_t(change_t&& other) noexcept : mBody(std::move(other.mBody)) {}

change_t& change_t::operator=(change_t const& other) {
    // Taking the new handle before dropping the old one makes self-assignment harmless, and a
    // throwing copy leaves this record as it was.
    change_t copy(other);
    std::swap(mBody, copy.mBody);
    return *this;  // the copy releases the old body
}

change_t& change_t::operator=(change_t&& other) noexcept {
    if (this != &other) {
        // Keeps the old body alive until mBody holds its new value. Releasing it may run the sink,
        // which then finds this handle already in its final state.
        std::shared_ptr<detail::change_body_t> old = std::move(mBody);
        mBody = std::move(other.mBody);
    }
    return *this;
}

change_t::~change_t() = default;

void change_t::queue() {
    if (!pending()) return;
    detail::seam_t<queue_sink_t>::use_t sink(detail::_sink());
    // Nothing is marked here, so the record stays pending and its release will try the sink again.
    if (!sink) return;
    // Marked first: a copy the sink keeps must not queue the record again.
    mBody->handed = true;
    try {
        sink.get()(*this);
    } catch (...) {
        // Makes the record pending again, so the caller can retry, or the last release will queue
        // it.
        mBody->handed = false;
        throw;
    }
}

bool change_t::pending() const {
    // The same test as in the body's destructor, plus the null check for a moved-from handle; the
    // two must stay in step.
    return mBody && !mBody->inert && !mBody->handed && !mBody->items.empty();
}

bool change_t::empty() const {
    return !mBody || mBody->items.empty();
}

bool change_t::inert() const {
    return mBody && mBody->inert;
}

std::vector<change_t::item_t> const& change_t::items() const {
    // Stands in for the missing body of a moved-from record, so callers get a valid reference in
    // that case too.
    static std::vector<item_t> const none;
    return mBody ? mBody->items : none;
}

void change_t::_append(item_t&& item) {
    // Only a moved-from handle has no body; appending to it starts a new record, unrelated to the
    // one moved away.
    if (!mBody) mBody = std::make_shared<detail::change_body_t>();
    mBody->items.push_back(std::move(item));
}

void change_t::deleteBlock(uuid_t const& uuid) {
    _append(item_t(uuid));
}

uuid_t change_t::createBlock(type_t const& type, velmora::u8string const& name, uuid_t const& uuid) {
    _append(item_t(type, name, uuid));
    return mBody->items.back().uuid;
}

void change_t::set(uuid_t const& uuid, velmora::anystring_t const& prop, velmora::json_t const& value) {
    _append(item_t(t::set, uuid, *prop, value, 0));
}

void change_t::add(uuid_t const& uuid, velmora::anystring_t const& prop, velmora::json_t const& value) {
    _append(item_t(t::add, uuid, *prop, value, 0));
}

void change_t::remove(uuid_t const& uuid, velmora::anystring_t const& prop, velmora::json_t const& value) {
    _append(item_t(t::remove, uuid, *prop, value, 0));
}

void change_t::move(uuid_t const& uuid, velmora::anystring_t const& prop, velmora::json_t const& value,
                    std::uint64_t index) {
    _append(item_t(t::move, uuid, *prop, value, index));
}

velmora::json_t change_t::json() const {
    velmora::json_t a(velmora::json::EmptyArray);
    for (auto const& i : items()) a.push_back(i.json());
    return a;
}

std::vector<uuid_t> change_t::ids() const {
    std::vector<uuid_t> out;
    for (auto const& i : items())
        if (out.empty() || out.back() != i.uuid) out.push_back(i.uuid);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Looks at the last command alone: a create followed by a set gives null, so call this before
// adding further commands.
velmora::json_t change_t::lastCreatedObj(bool withName) const {
    if (empty()) return velmora::json::Null;
    return items().back().createdObj(withName);
}

}  // namespace zuzedozav
