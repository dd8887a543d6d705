// Test doubles for the item block's neighbours: an in-memory item database
// that records every call, a change queue that records every released
// record, a dataChanged counter, a capturing log and a shard, installed
// together by block_env_t for the life of a test. Not thread-safe.
#pragma once

#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "json_fixtures.h"
#include "velmora/json.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/change.h"
#include "zuzedozav/services.h"
#include "zuzedozav/uuid.h"

namespace blocktest {

using zuzedozavtest::parse;
using zuzedozavtest::text;

// One call the block made on the database.
struct dbcall_t {
    dbcall_t(std::string o, std::string i, int m, std::string p = std::string(), bool a = false)
        : op(std::move(o)), id(std::move(i)), mode(m), parent(std::move(p)), attachment(a) {}
    friend bool operator==(dbcall_t const&, dbcall_t const&) = default;

    std::string op;  // "getData", "addOrUpdate", "erase", "setparent"
    std::string id;  // bare identifier text (the child's for setparent)
    int mode;
    std::string parent;  // setparent only
    bool attachment;
};

// A JSON value that a std::map can default-construct (as Null).
struct stored_json_t : velmora::json_t {
    stored_json_t() : velmora::json_t(velmora::json::Null) {}
    stored_json_t& operator=(velmora::json_t const& v) {
        velmora::json_t::operator=(v);
        return *this;
    }
};

inline std::ostream& operator<<(std::ostream& os, dbcall_t const& c) {
    return os << c.op << "(" << c.id << ", " << c.mode << ", " << c.parent << ", " << c.attachment << ")";
}

class fake_database_t : public zuzedozav::itemdatabase_t {
public:
    zuzedozav::block_t getData(zuzedozav::uuid_t const& uuid, unsigned long*, zuzedozav::override::type_t mode) override {
        calls.push_back({"getData", uuid.value(), mode});
        auto it = stored.find(uuid.value());
        if (it == stored.end()) return zuzedozav::block_t(velmora::json_t(velmora::json::Null));
        return zuzedozav::block_t(it->second);
    }
    long long getLastModified() override {
        if (failLastModified) throw std::runtime_error("database is locked");
        return lastModified;
    }
    bool addOrUpdate(zuzedozav::block_t const& block, zuzedozav::override::type_t mode) override {
        calls.push_back({"addOrUpdate", block.uuid().value(), mode});
        if (failStore) throw std::runtime_error("disk full");
        if (refuseStore) return false;
        stored[block.uuid().value()] = block.json();
        return true;
    }
    bool erase(zuzedozav::uuid_t const& id, zuzedozav::override::type_t mode) override {
        calls.push_back({"erase", id.value(), mode});
        if (failStore) throw std::runtime_error("disk full");
        if (refuseStore) return false;
        stored.erase(id.value());
        return true;
    }
    void setparent(zuzedozav::uuid_t const& child, zuzedozav::uuid_t const& parent, bool attachment) override {
        calls.push_back({"setparent", child.value(), -1, parent.value(), attachment});
    }
    // A transaction over the stored items: what throws, or a failed commit,
    // puts them back as they were.
    void together(std::function<void()> const& steps) override {
        auto const before = stored;
        inTogether = true;
        try {
            steps();
        } catch (...) {
            inTogether = false;
            stored = before;
            throw;
        }
        inTogether = false;
        if (failCommit) {
            stored = before;
            throw std::runtime_error("commit failed");
        }
    }

    // The parent-link keys as the database would write them.
    std::vector<std::string> linkKeys() const {
        std::vector<std::string> keys;
        for (auto const& c : calls)
            if (c.op == "setparent") keys.push_back(c.id + (c.attachment ? "*" : ""));
        return keys;
    }
    std::vector<dbcall_t> writes() const {
        std::vector<dbcall_t> w;
        for (auto const& c : calls)
            if (c.op == "addOrUpdate" || c.op == "erase") w.push_back(c);
        return w;
    }

    std::map<std::string, stored_json_t> stored;
    long long lastModified = 0;
    bool failLastModified = false;
    bool failStore = false;    // stores and erasures throw
    bool refuseStore = false;  // stores and erasures return false
    bool failCommit = false;   // together() throws after its steps
    bool inTogether = false;
    std::vector<dbcall_t> calls;
};

// Installs the doubles; removes them (and restores the queue sink) on
// destruction.
class block_env_t {
public:
    explicit block_env_t(std::string const& shard = "ab")
        : log([this](velmora::loglevel::type_t, velmora::u8string const& line) { logLines.push_back(line.native()); },
              velmora::loglevel::debug) {
        zuzedozav::uuid_t::setShardSource([shard] { return shard; });
        previousSink = zuzedozav::change_t::setQueueSink(
            [this](zuzedozav::change_t const& record) {
                queued.push_back(text(record.json()));
                queuedInside.push_back(db.inTogether);
            });
        zuzedozav::services::setDatabase(&db);
        zuzedozav::services::setDataChanged([this] {
            ++dataChangedCount;
            if (failSignal) throw std::runtime_error("slot failed");
        });
        zuzedozav::services::setLog(&log);
    }
    ~block_env_t() {
        zuzedozav::services::setLog(nullptr);
        zuzedozav::services::setDataChanged(nullptr);
        zuzedozav::services::setDatabase(nullptr);
        zuzedozav::change_t::setQueueSink(previousSink);
        zuzedozav::uuid_t::setShardSource(nullptr);
    }
    block_env_t(block_env_t const&) = delete;
    block_env_t& operator=(block_env_t const&) = delete;

    fake_database_t db;
    std::vector<std::string> queued;  // compact JSON text of each record
    std::vector<bool> queuedInside;   // each handed over inside db.together
    int dataChangedCount = 0;
    bool failSignal = false;
    std::vector<std::string> logLines;
    velmora::log_t log;

private:
    zuzedozav::change_t::queue_sink_t previousSink;
};

}  // namespace blocktest
