// zuzedozav::change_t: one change record, the ordered commands (create,
// delete, set, add, remove, move) that one local edit sends to the service,
// written as a JSON array of command arrays. A record that holds commands and
// is not inert hands itself to the change queue when it is released.
//
// Queued once: copies of a record that is not inert are handles to one
// pending record (a command added through any of them is seen by all), and
// the record goes to the queue when its last handle is destroyed or
// reassigned. Inert records (the service client's held copies) are plain
// values and never queued; a record made inert stays inert.
//
// Owned values: a command's value shares no JSON body with the value it was
// made from, nor with copies of the command or the arrays json() gives, so a
// record can go to another thread while the items it came from are copied
// and edited; copies of records share nothing either. (Copying a value out
// of items() shares it again: do that only on the record's thread.)
//
// Thread-safety: a record belongs to one thread at a time; its handles may be
// released on different threads. The queue sink may be installed and called
// from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "velmora/anystring.h"
#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

namespace zuzedozav {

namespace detail {
struct change_body_t;
}

class change_t {
public:
    struct t {
        // The first element of a command's array on the wire.
        enum type_t : std::uint32_t {
            create = 0,  // "create"
            del = 1,     // "delete"
            set = 2,     // "set"
            add = 3,     // "add"
            remove = 4,  // "remove"
            move = 5,    // "move"
        };
    };

    // One command.
    struct item_t {
        // A delete command.
        explicit item_t(uuid_t const& id);
        // A create command; the name is kept for the created object's
        // skeleton but never sent.
        item_t(type_t const& itemType, velmora::u8string const& itemName, uuid_t id);
        // Any other command; the value is copied whole, sharing nothing.
        item_t(t::type_t kind, uuid_t const& id, velmora::u8string const& property, velmora::json_t const& v,
               std::uint64_t position);
        // Copies share nothing with the original either.
        item_t(item_t const& other);
        item_t& operator=(item_t const& other);
        item_t(item_t&&) noexcept = default;
        item_t& operator=(item_t&&) noexcept = default;
        ~item_t() = default;

        // The command's array: ["create", raw type name, "/UUID(..)/"],
        // ["delete", id], [verb, id, prop, value] and, for move, the index
        // as a fifth element.
        velmora::json_t json() const;
        // For a create command {"uuid", "type", "properties": {}} and, when
        // asked and not empty, "name"; JSON null for any other command.
        velmora::json_t createdObj(bool withName) const;

        t::type_t command;
        uuid_t uuid;
        velmora::u8string prop;                        // empty for create and delete
        velmora::json_t value{velmora::json::Null};  // Null for create and delete
        std::uint64_t index = 0;                       // move only
        type_t type;                                   // create only
        velmora::u8string name;                        // create only
    };

    // Receives every released record: the service client's _queueChange.
    using queue_sink_t = std::function<void(change_t const&)>;
    // Installs the sink (an empty function removes it); returns the one it
    // replaces once no other thread is still inside it. A record released
    // while no sink is installed is lost: its text is written to the
    // standard error stream.
    static queue_sink_t setQueueSink(queue_sink_t sink);

    // An empty record, not inert.
    change_t();
    // Another handle to the same record when it is not inert, else an inert
    // copy.
    change_t(change_t const& other);
    // inert: an inert copy of the commands as they are now. Not inert: as
    // the copy constructor (an inert record stays inert).
    change_t(change_t const& other, bool inert);
    // The moved-from record is left empty.
    change_t(change_t&& other) noexcept;
    // Releases this handle (queueing the record when it was the last one),
    // then as the copy constructor or move.
    change_t& operator=(change_t const& other);
    change_t& operator=(change_t&& other) noexcept;
    // Queues the record when this is its last handle, it is not inert and it
    // holds a command.
    ~change_t();

    // Hands a pending record to the sink now, on this thread, so that its
    // row can commit with the caller's other writes. What the sink throws
    // passes, and the record stays pending; once handed over it is never
    // queued again. Without a sink nothing happens.
    void queue();
    // Not inert, holding commands, and not handed over yet.
    bool pending() const;

    bool empty() const;
    bool inert() const;
    std::vector<item_t> const& items() const;

    // Appending stores what it is given, unchecked.
    void deleteBlock(uuid_t const& uuid);
    // Returns a copy of the identifier stored in the command.
    uuid_t createBlock(type_t const& type, velmora::u8string const& name, uuid_t const& uuid);
    void set(uuid_t const& uuid, velmora::anystring_t const& prop, velmora::json_t const& value);
    void add(uuid_t const& uuid, velmora::anystring_t const& prop, velmora::json_t const& value);
    void remove(uuid_t const& uuid, velmora::anystring_t const& prop, velmora::json_t const& value);
    void move(uuid_t const& uuid, velmora::anystring_t const& prop, velmora::json_t const& value,
              std::uint64_t index);

    // The wire form: one array per command, in order; nothing is merged.
    velmora::json_t json() const;
    // The identifiers the commands act on, each once, ascending.
    std::vector<uuid_t> ids() const;
    // createdObj(withName) of the last command; null for an empty record.
    velmora::json_t lastCreatedObj(bool withName) const;

private:
    friend struct detail::change_body_t;

    void _append(item_t&& item);
    // Gives the commands of a released record to the sink, once.
    static void _handOver(std::vector<item_t>&& items) noexcept;

    std::shared_ptr<detail::change_body_t> mBody;
};

}  // namespace zuzedozav
