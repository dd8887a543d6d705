// The service client's sync round: the download pass and stage, the
// digestion of received items, and the upload of queued change records.
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include <boost/scope_exit.hpp>

#include "config.h"
#include "localdb.h"
#include "globals.h"
#include "signals.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/http.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"
#include "zuzedozav/service/zuzedozav.h"

namespace http = velmora::comms::http;

namespace {

std::string _text(const velmora::json_t& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// A decimal number with an optional sign that fits 64 bits.
boost::optional<long long> _number(const std::string& text) {
    if (text.empty()) return boost::none;
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return boost::none;
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return boost::none;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE) return boost::none;
    return v;
}

// Every 4xx but these is the service refusing the request itself.
bool _refused(std::uint64_t code) { return code >= 400 && code <= 499 && code != 401 && code != 408 && code != 429; }

// --- a record that went out unanswered, judged against the items downloaded since ---

// The identifier a list element or a command's value stands for: a sub-item
// object's own, or the "/UUID(...)/" text that names one.
boost::optional<zuzedozav::uuid_t> _idOf(const velmora::json_t& value) {
    const velmora::json_t& id = value.isObject() ? value["uuid"] : value;
    if (!id.isString()) return boost::none;
    const zuzedozav::uuid_t uuid(id.asString().string());
    if (!uuid.isValid()) return boost::none;
    return uuid;
}

bool _sameElement(const velmora::json_t& element, const velmora::json_t& value) {
    if (element.compare(value) == 0) return true;
    const boost::optional<zuzedozav::uuid_t> a = _idOf(element), b = _idOf(value);
    return a && b && *a == *b;
}

// The object with identifier `id` anywhere inside `value`, or null.
const velmora::json_t* _inside(const velmora::json_t& value, const zuzedozav::uuid_t& id) {
    if (!value.isObject() && !value.isArray()) return nullptr;
    if (value.isObject()) {
        const boost::optional<zuzedozav::uuid_t> own = value["uuid"].isString() ? _idOf(value) : boost::none;
        if (own && *own == id) return &value;
    }
    for (const velmora::json_t& member : value)
        if (const velmora::json_t* found = _inside(member, id)) return found;
    return nullptr;
}

// The service's copies of the items a record touches, as the round's
// downloads brought them: an item named by a command, or the recorded
// parent of a sub-item one names. (The stored copies will not do: a local
// edit is stored over the service's copy until the service sends its own.)
// An item the downloads did not bring has not changed since the mark, so
// the record did not reach it.
class copies_t {
public:
    copies_t(const velmora::json_t& commands, const std::map<std::string, velmora::json_t>& downloaded,
             const std::set<std::string>& seenDeleted)
        : mDownloaded(downloaded), mSeenDeleted(seenDeleted) {
        for (const velmora::json_t& command : commands) {
            const boost::optional<zuzedozav::uuid_t> id = commandId(command);
            if (!id) continue;
            _take(*id);
            for (const bool attachment : {false, true}) {
                const zuzedozav::uuid_t parent = db->getparent(*id, attachment);
                if (_take(parent)) mLinked.insert(id->value());
            }
        }
    }
    // Gone from the service: an item the round's downloads brought as
    // deleted, or a sub-item that its parent, as brought, no longer holds.
    bool gone(const zuzedozav::uuid_t& id) const {
        return !find(id).item && (mSeenDeleted.count(id.value()) || mLinked.count(id.value()));
    }

    struct found_t {
        const velmora::json_t* item = nullptr;   // the item or sub-item
        const velmora::json_t* owner = nullptr;  // the stored item holding it
    };
    found_t find(const zuzedozav::uuid_t& id) const {
        for (const auto& [owner, json] : mItems) {
            if (owner == id.value()) return {&json, &json};
            if (const velmora::json_t* inside = _inside(json["properties"], id)) return {inside, &json};
        }
        return {};
    }
    bool empty() const { return mItems.empty(); }
    const std::map<std::string, velmora::json_t>& items() const { return mItems; }

    static boost::optional<zuzedozav::uuid_t> commandId(const velmora::json_t& command) {
        if (!command.isArray() || command.size() < 2) return boost::none;
        return _idOf(command[command[0].asString() == velmora::u8string("create") ? 2 : 1]);
    }

private:
    // True when a copy of `id` is held.
    bool _take(const zuzedozav::uuid_t& id) {
        if (!id.isValid()) return false;
        if (mItems.count(id.value())) return true;
        const auto found = mDownloaded.find(id.value());
        if (found == mDownloaded.end()) return false;
        mItems.emplace(id.value(), found->second);
        return true;
    }

    const std::map<std::string, velmora::json_t>& mDownloaded;
    const std::set<std::string>& mSeenDeleted;
    std::map<std::string, velmora::json_t> mItems;
    // Commands' identifiers whose recorded parent has a copy.
    std::set<std::string> mLinked;
};

enum class effect_t { inEffect, notInEffect, unknown };

// Whether one command's effect is in the copies. A command on an item of
// which no copy is held cannot be judged, nor a delete of an item that is
// neither held nor known to be gone. The service does nothing with a command
// on a sub-item that is gone, or with a move of an element its list does not
// hold: applied or not, such a command is as good as in effect.
effect_t _effect(const velmora::json_t& command, const copies_t& copies) {
    const velmora::u8string verb = command[0].asString();
    const boost::optional<zuzedozav::uuid_t> id = copies_t::commandId(command);
    if (!id) return effect_t::unknown;
    const copies_t::found_t found = copies.find(*id);
    if (verb == velmora::u8string("create")) return found.item ? effect_t::inEffect : effect_t::unknown;
    if (verb == velmora::u8string("delete"))
        return found.item ? effect_t::notInEffect : copies.gone(*id) ? effect_t::inEffect : effect_t::unknown;
    if (!found.item && copies.gone(*id)) return effect_t::inEffect;
    if (command.size() < 4 || !found.item) return effect_t::unknown;
    const velmora::u8string prop = command[2].asString();
    const velmora::json_t& value = command[3];
    const velmora::json_t& have =
        prop == velmora::u8string("name") ? (*found.item)["name"] : (*found.item)["properties"][prop];
    const auto holds = [&have](const velmora::json_t& v) {
        if (!have.isArray()) return false;
        for (const velmora::json_t& element : have)
            if (_sameElement(element, v)) return true;
        return false;
    };
    const auto yes = [](bool b) { return b ? effect_t::inEffect : effect_t::notInEffect; };
    if (verb == velmora::u8string("set")) return yes(have.compare(value) == 0);
    if (verb == velmora::u8string("add")) return yes(holds(value));
    if (verb == velmora::u8string("remove"))
        return yes(have.isArray() && !value.isArray() ? !holds(value) : have.isNoValue());
    if (verb == velmora::u8string("move")) {
        if (have.isArray() && !holds(value)) return effect_t::inEffect;
        const long long at = command.size() > 4 ? command[4].asInteger(-1) : -1;
        return yes(have.isArray() && at >= 0 && static_cast<std::size_t>(at) < have.size() &&
                   _sameElement(have[static_cast<velmora::json_t::size_type>(at)], value));
    }
    return effect_t::unknown;
}

// A command whose second application would do harm or be refused: a
// create resets the item, an add puts the element in twice, a delete or a
// remove of what is gone may be refused. Sets and moves land where they
// already are and are sent again as they are.
bool _droppedWhenInEffect(const velmora::u8string& verb) {
    return verb == velmora::u8string("create") || verb == velmora::u8string("add") ||
           verb == velmora::u8string("delete") || verb == velmora::u8string("remove");
}

struct judged_t {
    bool applied = false;  // every command in effect, the items changed since the mark
    velmora::json_t rest{velmora::json::EmptyArray};  // what to send otherwise
    std::size_t dropped = 0;
};

judged_t _judge(const velmora::json_t& commands, long long mark,
                const std::map<std::string, velmora::json_t>& downloaded,
                const std::set<std::string>& seenDeleted) {
    const copies_t copies(commands, downloaded, seenDeleted);
    judged_t out;
    bool all = true;
    for (const velmora::json_t& command : commands) {
        const effect_t effect = _effect(command, copies);
        all = all && effect == effect_t::inEffect;
        if (effect == effect_t::inEffect && _droppedWhenInEffect(command[0].asString())) {
            ++out.dropped;
            continue;
        }
        out.rest.push_back(command);
    }
    // Values that were there already would pass for a record applied: the
    // service stamps every item a record touches, so a copy held must have
    // changed since the mark. (A record whose items are all gone leaves
    // none to look at.)
    bool changed = copies.empty();
    for (const auto& [id, json] : copies.items())
        if (zuzedozav::block_t(json).modified().value() >= mark) changed = true;
    out.applied = all && changed;
    return out;
}

}  // namespace

// --- one item ---

bool zuzedozav_t::digestItem(const velmora::json_t& item) {
    const zuzedozav::block_t block(item);
    const zuzedozav::uuid_t id = block.uuid();
    if (!id.isValid()) {
        mainlog.info << "invalid identifier" << std::endl;
        mainlog.warning << "item without a valid identifier: " << _text(item) << std::endl;
        return false;
    }
    if (mKeepDownloaded) {
        if (block.isDeleted()) {
            mSeenDeleted.insert(id.value());
            mDownloaded.erase(id.value());
        } else {
            mDownloaded.insert_or_assign(id.value(), item);
        }
    }
    if (block.isDeleted()) {
        // A stored row that no longer decodes reads as absent: its index still says it is there.
        if (!db->getData(id, nullptr, zuzedozav::override::server).isNull() || db->index(id) != 0) {
            mainlog.info << id.value() << ", deleted" << std::endl;
            db->eraseDownloaded(id);
        } else {
            mainlog.info << id.value() << ", already deleted" << std::endl;
        }
        db->eraseSetAsideItem(id.value());
        return true;
    }
    const long long created = block.created().value();
    mainlog.info << id.value() << ", " << created << ", " << block.type().str() << std::endl;
    if (created == 0) {
        mainlog.error << "  Error detected: no created/modified dates?" << std::endl;
        mainlog.error << _text(item) << std::endl;
    }
    if (!db->storeDownloaded(block)) {
        db->setItemAside(id.value(), _text(item), "the local database refused the item");
        return false;
    }
    db->eraseSetAsideItem(id.value());
    return true;
}

void zuzedozav_t::_retrySetAsideItems() {
    for (const localdb::database_t::setaside_t& row : db->setAside("item")) {
        velmora::json_t item(velmora::json::Null);
        std::istringstream in(row.text.string());
        in >> item;
        if (!in || !item.isObject()) continue;
        const zuzedozav::block_t block(item);
        if (db->storeDownloaded(block)) {
            mainlog.info << "set-aside item " << row.uuid << " stored" << std::endl;
            db->eraseSetAside(row.key);
        }
    }
}

// --- one pass ---

namespace {

// Pages fetched and waiting for their store, at most.
constexpr std::size_t cPagesAhead = 4;

struct fetched_t {
    http::response_t response;
    boost::optional<velmora::json_t> page;
    // The call's error, for a page without JSON.
    std::string error;
};

// Fetches the pass's pages ahead of their stores, in order, on a thread made
// once per pass: a page's request goes out as soon as the page before it has
// come (its header names the cursor), not when that page has been stored, so
// the service and the store work at once and the pass takes the longer of
// the two instead of their sum. It stops after a page that is not full, has
// no usable next cursor or failed, and while `depth` pages wait unstored.
class pageFetcher_t {
public:
    using fetch_t = std::function<fetched_t(const std::string&)>;

    // `base` + cursor is the path of each page; `cursorOf` reads the next
    // cursor of a page that may be followed by another, none otherwise.
    pageFetcher_t(fetch_t fetch, std::string base, std::function<boost::optional<long long>(const fetched_t&)> cursorOf,
                  std::size_t depth)
        : mFetch(std::move(fetch)), mBase(std::move(base)), mCursorOf(std::move(cursorOf)), mDepth(depth) {}
    pageFetcher_t(const pageFetcher_t&) = delete;
    pageFetcher_t& operator=(const pageFetcher_t&) = delete;

    // Waits for a fetch under way; the pages fetched and not taken are dropped.
    ~pageFetcher_t() {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mQuit = true;
        }
        mWake.notify_all();
        if (mThread.joinable()) mThread.join();
    }

    // The first page's cursor; once per fetcher.
    void start(long long cursor) {
        mThread = std::thread([this, cursor] { _run(cursor); });
    }

    // The next page in order; what its fetch threw is thrown here.
    fetched_t take() {
        std::unique_lock<std::mutex> lock(mLock);
        mWake.wait(lock, [this] { return !mReady.empty() || mError || mEnded; });
        if (mReady.empty() && mError) std::rethrow_exception(std::exchange(mError, nullptr));
        if (mReady.empty()) throw std::logic_error("a page asked for past the pass's last");
        fetched_t out = std::move(mReady.front());
        mReady.pop_front();
        mWake.notify_all();
        return out;
    }

private:
    void _run(long long cursor) {
        for (;;) {
            boost::optional<fetched_t> result;
            std::exception_ptr error;
            try {
                result = mFetch(mBase + std::to_string(cursor));
            } catch (...) {
                error = std::current_exception();
            }
            const boost::optional<long long> next = result ? mCursorOf(*result) : boost::none;
            std::unique_lock<std::mutex> lock(mLock);
            if (result) mReady.push_back(std::move(*result));
            mError = error;
            if (!next || mQuit) {
                mEnded = true;
                mWake.notify_all();
                return;
            }
            mWake.notify_all();
            cursor = *next;
            mWake.wait(lock, [this] { return mReady.size() < mDepth || mQuit; });
            if (mQuit) return;
        }
    }

    const fetch_t mFetch;
    const std::string mBase;
    const std::function<boost::optional<long long>(const fetched_t&)> mCursorOf;
    const std::size_t mDepth;
    std::thread mThread;
    std::mutex mLock;
    // Both ways: a page ready or a fetch failed, a page taken or the end asked.
    std::condition_variable mWake;
    // Guarded by mLock: the pages fetched and not taken, oldest first; what
    // the last fetch threw (it was the last).
    std::deque<fetched_t> mReady;
    std::exception_ptr mError;
    bool mQuit = false, mEnded = false;
};

}  // namespace

boost::optional<zuzedozav::date_t> zuzedozav_t::_sync(zuzedozav::status_t* status, std::string& errorText,
                                                      long long& cursor, unsigned* counter, bool initial) {
    const std::string base = std::string("/users/me/sync?limit=") + std::to_string(cPageSize) + "&" +
                             (initial ? "createdAfter=" : "modifiedAfter=");
    boost::optional<zuzedozav::date_t> syncTime;
    unsigned long long number = 1;
    unsigned received = 0;

    // While a page is stored, the pages after it are already on the wire.
    // The cursor still moves only after a page's commit, in the pages'
    // order; the pages fetched beyond a failure are dropped. (The fetcher
    // waits for the fetch under way when it goes, so no fetch outlives the
    // pass; abortCalls ends one that is under way.)
    // Each page's connection is made while the page before it is on the
    // wire: the next request waits for that page's cursor, not also for its
    // own handshake. (The fetches run in series on the fetcher's thread;
    // the last connection made ahead goes unused.) The first page may well
    // be the pass's last, as an update's usually is: connections are made
    // ahead from the second page on.
    std::future<connection_t> nextConnection;
    bool firstPage = true;
    const auto fetch = [this, &nextConnection, &firstPage](const std::string& path) {
        connection_t connection = nextConnection.valid() ? nextConnection.get() : connection_t();
        if (!firstPage) nextConnection = std::async(std::launch::async, [this] { return connectAhead(); });
        firstPage = false;
        fetched_t f;
        f.page = call(path, f.response, std::move(connection));
        if (!f.page) f.error = mLastCallError ? *mLastCallError : std::string();
        return f;
    };
    // A page may hold more than the limit (a service ends it with the
    // last item of its last stamp); only a shorter one is the last.
    const auto followed = [](const fetched_t& f) -> boost::optional<long long> {
        if (!f.page || !f.page->isArray() || f.page->size() < static_cast<std::size_t>(cPageSize))
            return boost::none;
        const boost::optional<std::string> next = f.response.findHeader("X-Zuzedozav-Next-Page-Date");
        return next ? _number(*next) : boost::none;
    };
    pageFetcher_t ahead(fetch, base, followed, cPagesAhead);
    ahead.start(cursor);

    for (;;) {
        _interruptionPoint();
        mainlog.info << (initial ? "initialSync: " : "updateSync: ") << cursor << std::endl;
        mainlog.debug << "  " << base << cursor << std::endl;

        fetched_t fetched = ahead.take();
        http::response_t& response = fetched.response;
        boost::optional<velmora::json_t>& page = fetched.page;
        if (!page) {
            errorText = fetched.error;
            mainlog.error << "!json: " << errorText << std::endl;
            *status = zuzedozav::status_error;
            return boost::none;
        }
        const boost::optional<std::string> next = response.findHeader("X-Zuzedozav-Next-Page-Date");
        if (!next || next->empty()) {
            mainlog.error << "no next-page-date!" << std::endl;
            *status = zuzedozav::status_error;
            return boost::none;
        }
        // A cursor that is no number fails the pass as a missing one does.
        const boost::optional<long long> nextCursor = _number(*next);
        if (!nextCursor) {
            mainlog.error << "bad next-page-date: " << *next << std::endl;
            *status = zuzedozav::status_error;
            return boost::none;
        }
        if (!syncTime) {
            const boost::optional<std::string> time = response.findHeader("X-Zuzedozav-Sync-Time");
            if (!time) {
                mainlog.error << "no sync-time!" << std::endl;
                *status = zuzedozav::status_error;
                return boost::none;
            }
            const zuzedozav::date_t stamp(*time);
            syncTime = stamp;
            mServiceTime = stamp.value();
        }
        const std::size_t count = page->isArray() ? page->size() : 0;
        _report(zuzedozav::status_downloading, static_cast<int>(count));
        if (count == 0) break;

        received += static_cast<unsigned>(count);
        mainlog.info << "Digesting..." << std::endl;
        // The page is stored in one transaction: a program stopped inside it
        // loses that page alone, which the next round fetches again (the
        // cursor moves only after the commit).
        const unsigned long long first = number;
        std::vector<zuzedozav::uuid_t> ids;
        ids.reserve(count);
        for (const velmora::json_t& item : *page) ids.push_back(zuzedozav::block_t(item, false).uuid());
        db->storeAll([&] {
            number = first;
            for (const velmora::json_t& item : *page) {
                mainlog.info << "  " << number << "/" << received << ": " << std::endl;
                if (!digestItem(item))
                    mainlog.warning << "failed to digest item " << number << "/" << received << "! ignoring..."
                                    << std::endl;
                ++number;
            }
        }, ids);
        cursor = *nextCursor;
        if (count < static_cast<std::size_t>(cPageSize)) break;
    }
    if (counter) *counter += received;
    *status = zuzedozav::status_completed;
    _retrySetAsideItems();
    return syncTime;
}

// --- the download stage ---

bool zuzedozav_t::_downloadStage(zuzedozav::status_t* status, std::string& errorText) {
    boost::optional<long long> stored = cfg ? cfg->updateSyncTime() : boost::none;
    const bool initial = !stored;
    if (initial) stored = cfg ? cfg->initialSyncTime() : boost::none;
    long long cursor = stored ? *stored : 0;
    // A row that went out unanswered is judged by what the service changed
    // since its mark: those items come again, also when a download after
    // the send already took them in (the deletions are not kept).
    if (const boost::optional<long long> mark = db->earliestChangeSent()) {
        if (!initial) cursor = std::min(cursor, *mark);
        mKeepDownloaded = true;
    }
    const long long start = cursor;
    unsigned items = 0;
    const auto finish = [&items](bool ok) {
        if (items != 0) dataChanged();
        return ok;
    };

    if (initial) {
        mCookies.clear();
        boost::optional<zuzedozav::date_t> time;
        {
            // A first download fills an empty store: its tag index is made once, at the end.
            std::optional<localdb::database_t::bulkload_t> bulk;
            if (db) bulk.emplace(*db);
            try {
                time = _sync(status, errorText, cursor, &items, true);
            } catch (...) {
                // A store that threw, too, leaves the pages committed before it.
                if (cursor != 0 && cfg) cfg->initialSyncTime(cursor);
                throw;
            }
        }
        if (!time) {
            // The next round resumes from the last page taken in.
            if (cursor != 0 && cfg) cfg->initialSyncTime(cursor);
            return finish(false);
        }
        cursor = time->value();
        if (cfg) {
            if (cursor != start) cfg->updateSyncTime(cursor);
            cfg->initialSyncTime(boost::none);
        }
    }
    const long long before = cursor;
    // Kept even after a failure, so the pages taken in are not fetched again.
    const auto keep = [&] {
        if (cfg && cursor != start && cursor != before) cfg->updateSyncTime(cursor);
    };
    bool updated = false;
    try {
        updated = bool(_sync(status, errorText, cursor, &items, false));
    } catch (...) {
        keep();
        throw;
    }
    keep();
    return finish(updated);
}

// --- the round ---

bool zuzedozav_t::_sync(zuzedozav::status_t* status, std::string& errorText) {
    unsigned setAside = 0;
    std::string refusal;
    for (;;) {
        if (!_mayRequest(status, "skipping sync.")) return false;
        if (!_downloadStage(status, errorText)) return false;
        unsigned processed = 0;
        const unsigned before = setAside;
        if (!_upload(status, errorText, processed, setAside)) return false;
        if (setAside != before) refusal = errorText;
        // Every upload is followed by a download stage.
        if (processed == 0) break;
    }
    if (setAside == 0) return true;
    // Set aside is not sent: the round says so.
    errorText = "the service refused " + std::to_string(setAside) + (setAside == 1 ? " change" : " changes") +
                ", set aside: " + refusal;
    *status = zuzedozav::status_error;
    return false;
}

bool zuzedozav_t::round(zuzedozav::status_t* status, std::string& errorText) {
    _holdChanges(true);
    BOOST_SCOPE_EXIT_ALL(this) {
        mUploadLimit.reset();
        try {
            _holdChanges(false);
        } catch (const std::exception& e) {
            mainlog.error << "the next round not triggered: " << e.what() << std::endl;
        }
    };
    // Rows queued from now on are left for the next round.
    mUploadLimit = db ? db->lastChange() : 0;
    mKeepDownloaded = false;
    mDownloaded.clear();
    mSeenDeleted.clear();
    return _sync(status, errorText);
}

// --- the upload ---

bool zuzedozav_t::_upload(zuzedozav::status_t* status, std::string& errorText, unsigned& processed,
                          unsigned& setAside) {
    for (long long key = db->nextChange(); key != 0 && (!mUploadLimit || key <= *mUploadLimit);
         key = db->nextChange()) {
        _interruptionPoint();
        const boost::optional<velmora::u8string> text = db->change(key);
        if (!text) {
            mainlog.warning << "No change text?! Skipping change." << std::endl;
            db->eraseChange(key);
            ++processed;
            continue;
        }
        velmora::json_t commands(velmora::json::Null);
        std::istringstream in(text->string());
        in >> commands;
        const bool one = in && (in >> std::ws, in.eof());
        // A row that is no JSON value, or is Null (which would make the POST
        // a GET), cannot be sent as it is.
        if (!one || commands.isNull()) {
            const std::string reason = one ? "the record is null" : "the record is not one JSON value";
            mainlog.error << "change " << key << " set aside, status 0: " << reason << std::endl;
            db->setChangeAside(key, 0, reason);
            ++processed;
            continue;
        }
        // A row marked in flight went out before without an answer that was
        // taken in (a kill, a cut connection, a timeout): the download just
        // run shows whether the service applied it.
        const boost::optional<long long> mark = db->changeSent(key);
        if (mark) {
            const judged_t judged = _judge(commands, *mark, mDownloaded, mSeenDeleted);
            if (judged.applied || judged.rest.size() == 0) {
                mainlog.info << "change " << key
                             << " was applied by the service before; erased without sending" << std::endl;
                db->eraseChange(key);
                ++processed;
                continue;
            }
            if (judged.dropped != 0) {
                mainlog.info << "change " << key << " sent without the " << judged.dropped
                             << (judged.dropped == 1 ? " command" : " commands") << " already in effect"
                             << std::endl;
                commands = judged.rest;
            }
        }
        // The mark, durable before the request leaves: the service's time of
        // this round's download, against which its stamps are read. A mark
        // there already stays: the first send may still land after it.
        if (!mark) db->markChangeSent(key, mServiceTime.value_or(0));
        http::response_t response;
        if (call("/users/me/commands", commands, response)) {
            // The mark goes with the row.
            db->eraseChange(key);
            ++processed;
            continue;
        }
        const std::uint64_t code = response.statuscode();
        errorText = mLastCallError ? *mLastCallError : std::string();
        *status = zuzedozav::status_error;
        if (!_refused(code)) return false;
        // The mark stays: a service that applies a record's commands one by
        // one may have taken those before the one it refused.
        // The row stays first in the queue: the rows behind it, which may
        // build on it, wait until it is sent or set aside.
        const int times = db->refuseChange(key, static_cast<long long>(code));
        if (times < cRefusalsBeforeSetAside) {
            mainlog.warning << "change " << key << " refused (" << times << " of " << cRefusalsBeforeSetAside
                            << "), status " << code << ": " << errorText << std::endl;
            return false;
        }
        mainlog.error << "change " << key << " set aside after " << times << " refusals, status " << code << ": "
                      << errorText << std::endl;
        db->setChangeAside(key, static_cast<long long>(code), errorText);
        ++processed;
        ++setAside;
    }
    return true;
}
