// The service's copies of items whose local edits still wait in the change
// queue. Such a copy goes beneath the local one (the server copy), and the
// queued commands, applied on top of it as the service will apply them, make
// the local override copy that every read with local copies preferred, the
// summary and the notebook, tag, link and alarm rows follow. Once no queued
// command touches the item, the service's copy is stored alone again.
#include <optional>
#include <sstream>

#include "globals.h"
#include "localdb.h"
#include "utility/database.h"
#include "velmora/json.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"

namespace localdb {

namespace {

using velmora::json_t;
using zuzedozav::uuid_t;

bool _is(const json_t& verb, const char* name) { return verb.asString() == velmora::u8string(name); }

// A value that shares no body with the one it is made from: the copy is
// changed in place.
json_t _owned(const json_t& v) {
    json_t copy(v);
    copy.make_unique(false);
    return copy;
}

// A text that names an item or sub-item ("/UUID(...)/"), as commands name
// the sub-items they place.
bool _namesItem(const json_t& value) {
    if (!value.isString()) return false;
    const std::string text = value.asString().string();
    return text.size() > 8 && (text.compare(0, 6, "/UUID(") == 0 || text.compare(0, 6, "/uuid(") == 0);
}

bool _hasId(const json_t& value, const uuid_t& id) {
    if (!value.isObject()) return false;
    const json_t* own = value.peek("uuid");
    return own && own->isString() && uuid_t(own->asString().string()) == id;
}

// A list element against a command's value: sub-items go by identifier.
bool _same(const json_t& element, const json_t& value) {
    if (element.isObject() && _namesItem(value)) return _hasId(element, uuid_t(value.asString().string()));
    return element.compare(value) == 0;
}

// The object with identifier `id` anywhere inside `value`, or null.
json_t* _find(json_t& value, const uuid_t& id) {
    if (!value.isObject() && !value.isArray()) return nullptr;
    if (_hasId(value, id)) return &value;
    for (json_t& member : value)
        if (json_t* found = _find(member, id)) return found;
    return nullptr;
}

const json_t* _findConst(const json_t& value, const uuid_t& id) {
    if (!value.isObject() && !value.isArray()) return nullptr;
    if (_hasId(value, id)) return &value;
    for (const json_t& member : value)
        if (const json_t* found = _findConst(member, id)) return found;
    return nullptr;
}

// Takes the sub-item `id` out of every list inside `value`.
bool _takeOut(json_t& value, const uuid_t& id) {
    bool taken = false;
    if (value.isArray()) {
        json_t kept(velmora::json::EmptyArray);
        for (const json_t& element : value) {
            if (_hasId(element, id)) taken = true;
            else kept.push_back(element);
        }
        if (taken) value = kept;
    }
    if (value.isObject() || value.isArray())
        for (json_t& member : value)
            if (_takeOut(member, id)) taken = true;
    return taken;
}

// What an add or a move puts into a list: a sub-item named by identifier
// goes in whole, as the local copy holds it; any other value as it is.
json_t _placed(const json_t& value, const json_t& local) {
    if (!_namesItem(value)) return value;
    const json_t* whole = _findConst(local, uuid_t(value.asString().string()));
    return whole ? _owned(*whole) : value;
}

enum class applied_t { nothing, changed, deleted };

// One queued command on the copy `item` (identifier `itemId`). A command on
// something the copy does not hold does nothing, as on the service.
applied_t _apply(json_t& item, const uuid_t& itemId, const json_t& command, const json_t& local) {
    if (!command.isArray() || command.size() < 2) return applied_t::nothing;
    const json_t& verb = command[0];
    // The service holds the item already; a created sub-item comes with its add.
    if (_is(verb, "create") || !command[1].isString()) return applied_t::nothing;
    const uuid_t id(command[1].asString().string());
    if (!id.isValid()) return applied_t::nothing;
    json_t* node = id == itemId ? &item : _find(item["properties"], id);
    if (!node) return applied_t::nothing;
    if (_is(verb, "delete")) {
        if (node == &item) return applied_t::deleted;
        return _takeOut(item["properties"], id) ? applied_t::changed : applied_t::nothing;
    }
    if (command.size() < 4 || !command[2].isString()) return applied_t::nothing;
    const velmora::u8string prop = command[2].asString();
    const json_t& value = command[3];
    if (prop != velmora::u8string("name") && !(*node)["properties"].isObject())
        (*node)["properties"] = json_t(velmora::json::EmptyObject);
    json_t& target = prop == velmora::u8string("name") ? *node : (*node)["properties"];
    const json_t have = target.get(prop, json_t(velmora::json::NoValue));
    if (_is(verb, "set")) {
        target[prop] = _owned(value);
    } else if (_is(verb, "add")) {
        json_t list = have.isArray() ? _owned(have) : json_t(velmora::json::EmptyArray);
        for (const json_t& element : list)
            if (_same(element, value)) return applied_t::nothing;  // sent again: there already
        list.push_back(_placed(value, local));
        target[prop] = list;
    } else if (_is(verb, "remove")) {
        if (have.isArray() && !value.isArray()) {
            json_t kept(velmora::json::EmptyArray);
            for (const json_t& element : have)
                if (!_same(element, value)) kept.push_back(element);
            target[prop] = kept;
        } else {
            target.erase(prop);
        }
    } else if (_is(verb, "move")) {
        json_t list(velmora::json::EmptyArray);
        boost::optional<json_t> moved;
        if (have.isArray())
            for (const json_t& element : have) {
                if (_same(element, value)) moved = element;
                else list.push_back(element);
            }
        if (!moved) moved = _placed(value, local);
        const long long at = command.size() > 4 ? command[4].asInteger(0) : 0;
        json_t placed(velmora::json::EmptyArray);
        const std::size_t position = at < 0 ? 0 : static_cast<std::size_t>(at);
        std::size_t i = 0;
        for (const json_t& element : list) {
            if (i++ == position) placed.push_back(*moved);
            placed.push_back(element);
        }
        if (position >= list.size()) placed.push_back(*moved);
        target[prop] = placed;
    } else {
        return applied_t::nothing;
    }
    return applied_t::changed;
}

}  // namespace

std::vector<json_t> database_t::_queuedCommands() {
    const long long first = nextChange();
    if (first == 0) return {};
    const long long last = lastChange();
    std::lock_guard<std::mutex> lock(queuedLock);
    if (queuedFirst == first && queuedLast == last) return queuedCommands;
    std::vector<json_t> commands;
    for (auto st = connection->query("SELECT value FROM changequeue ORDER BY key"); !st->done(); st->step()) {
        json_t record(velmora::json::Null);
        std::istringstream in(st->value(0).string());
        in >> record;
        // A row that does not read is the upload's to set aside.
        if (!in || !record.isArray()) continue;
        for (const json_t& command : record) commands.push_back(command);
    }
    queuedFirst = first;
    queuedLast = last;
    queuedCommands = commands;
    return commands;
}

bool database_t::storeDownloaded(const zuzedozav::block_t& block) {
    if (_keptInParent(block)) return addOrUpdate(block, zuzedozav::override::server);
    const std::vector<json_t> commands = _queuedCommands();
    if (commands.empty()) return addOrUpdate(block, zuzedozav::override::replace);
    const uuid_t id = block.uuid();
    const json_t local = getData(id, nullptr, zuzedozav::override::local).json();
    json_t mine = _owned(block.json());
    bool changed = false;
    for (const json_t& command : commands) {
        const applied_t done = _apply(mine, id, command, local);
        if (done == applied_t::deleted) {
            mainlog.info << "  " << id.value() << " not stored: its deletion waits in the change queue" << std::endl;
            return true;
        }
        if (done == applied_t::changed) changed = true;
    }
    if (!changed) return addOrUpdate(block, zuzedozav::override::replace);
    // Both copies commit together, beneath the page's transaction when there
    // is one.
    std::lock_guard<std::recursive_mutex> notebooks(notebookLock);
    std::optional<database::transaction_t> tx;
    if (!batch) tx.emplace(connection);
    if (!addOrUpdate(zuzedozav::block_t(mine, false), zuzedozav::override::local)) return false;
    blocksTable.setServerCopy(id, block.json());
    if (tx) tx->commit();
    return true;
}

bool database_t::eraseDownloaded(const uuid_t& id) {
    // Gone from the service: a local copy above it goes too, with what was
    // derived from it.
    return erase(id, blocksTable.hasOverride(id) ? zuzedozav::override::local : zuzedozav::override::server);
}

bool database_t::_keepsQueuedEdits(const uuid_t& id) {
    const std::vector<json_t> commands = _queuedCommands();
    if (commands.empty()) return false;
    json_t server = _owned(getData(id, nullptr, zuzedozav::override::server).json());
    const json_t local = getData(id, nullptr, zuzedozav::override::local).json();
    for (const json_t& command : commands)
        if (_apply(server, id, command, local) != applied_t::nothing) return true;
    return false;
}

}  // namespace localdb
