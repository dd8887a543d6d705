// zuzedozav_t: the client of the Zuzedozav service, the global `svc`. It owns
// the OAuth signer (with the access token), the cookie jar of every request,
// the text of the last failed call, and the change queue's hold. Every API
// request goes through call(): a fresh connection, the API version header,
// the OAuth signature, a time limit, and the parsed JSON of a 2xx answer.
// On that it builds the user information request, the download pass that
// takes the account page by page into the local database, and the upload
// of queued change records.
//
// While it lives it is the change records' queue sink: a released record is
// written to the local database's change queue at once (with its item's
// store when the item model stores one, see itemdatabase_t::together). A
// round sends only the rows queued before it began; rows queued while it
// runs trigger the next round when it ends. The local database must
// outlive the client (as it does in globals::deinit).
//
// A row the service refuses (a 4xx other than 401, 408 and 429) ends the
// round with status 1 and the service's error and stays queued, blocking
// the rows behind it; refused in cRefusalsBeforeSetAside rounds (a round
// that fails on it otherwise neither counts nor breaks the run; the count
// survives restarts), it moves to the local database's set-aside store
// (logged at error level) and the round, which goes on with the rows
// behind it, ends with status 1 and an error text that counts the changes
// refused. Rejected rows and items are
// set aside rather than retried for ever or dropped: also a queued row that
// is not one JSON value, and an item the database refuses (tried again
// after every later successful pass).
//
// A row is marked in flight (durably) before it is sent and erased, with
// its mark, once the service accepted it. A marked row found by a later
// upload is first judged against the copies the round's download brought:
// when every command is in effect and the items were stamped since the
// mark, the service applied it and it is erased unsent; otherwise it is
// sent without the creates, adds, deletes and removes already in effect.
//
// Uses the program-wide `db` (required by every request and the queue) and
// `cfg` (the sync times; without it a round runs as a first download and
// stores nothing).
//
// The theme and accent sets (GET "/themes/notebooks") are kept in the local
// database and held here as two maps; theme background pictures are files
// in the shared theme cache, downloaded in the background when missing and
// decoded into a process-wide picture cache. A picture's pattern must be a
// plain path ("/", letters, digits, ".", "_", "-") under the web base;
// others are refused. A cached file that does not decode is deleted and
// fetched again, once a run.
//
// Thread-safety: the requests (call, _requestUserInfo, the passes, rounds)
// run on the sync thread only, one at a time; the signer's lock is held for
// a whole exchange, so the authorisation flow on the GUI thread waits for a
// running call. _queueChange and _holdChanges may run on any thread (the
// change-queue lock). authorized() reads a copy kept beside the signer
// and never waits, so the GUI's menu states do not stall behind a call;
// authorizationKeys() takes the signer's lock. The theme readers (getTheme,
// getAccent, _background, all...) run on any thread: the theme lock
// guards the maps and the picture cache for short moments only, never
// across a decode or a request.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/optional.hpp>
#include <boost/scoped_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "oauth.h"
#include "velmora/anystring.h"
#include "velmora/comms/cookies.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/io.h"
#include "velmora/dataobject.h"
#include "velmora/json.h"
#include "zuzedozav/change.h"
#include "zuzedozav/date.h"
#include "zuzedozav/status.h"

namespace velmora::comms {
class session_t;
}
namespace velmora::comms::http {
class response_t;
}
namespace zuzedozav::notebooks {
class accentsource_t;
}
// A decoded theme picture; defined by the pictures component, which decodes.
struct themepicture_t;

class zuzedozav_t {
public:
    // What the client needs of the sync thread; each may be empty. The sync
    // thread installs them before its first round.
    struct syncthread_t {
        // Reports a status with a number of items to add to the shown count.
        std::function<void(zuzedozav::status_t, int)> status;
        // Asks for a round after the given number of seconds.
        std::function<void(unsigned long)> delayedTrigger;
        // Throws when the thread is asked to stop (boost's interruption).
        std::function<void()> interruptionPoint;
    };

    // The page size of the download.
    static constexpr int cPageSize = 25;
    // Refusals of one queued row before it is set aside.
    static constexpr int cRefusalsBeforeSetAside = 3;

    explicit zuzedozav_t(const oauth::accountinfo_t& account, const boost::optional<oauth::token_t>& accessToken = {});
    // Where the access token comes from; asked once, at the first use of the
    // token (authorized(), the keys, a call), on whichever thread that is.
    // Reading the credential store may wait on the session bus, so start-up
    // does not pay for it before the first frame.
    using tokensource_t = std::function<boost::optional<oauth::token_t>()>;
    zuzedozav_t(const oauth::accountinfo_t& account, tokensource_t accessToken);
    // Stops being the queue sink.
    ~zuzedozav_t();
    zuzedozav_t(const zuzedozav_t&) = delete;
    zuzedozav_t& operator=(const zuzedozav_t&) = delete;

    // --- the API call (path under the API base, beginning with "/") ---
    // A Null or NoValue body makes a GET, any other a POST of its JSON text.
    // `response` receives the whole answer, whatever the outcome. The parsed
    // body of a 2xx answer that holds one JSON value; otherwise nothing, and
    // lastCallError() says why. Exceptions that are not standard ones pass.
    boost::optional<velmora::json_t> call(const std::string& path, const velmora::json_t& body,
                                          velmora::comms::http::response_t& response);
    boost::optional<velmora::json_t> call(const std::string& path, const velmora::json_t& body);
    boost::optional<velmora::json_t> call(const std::string& path, velmora::comms::http::response_t& response);
    boost::optional<velmora::json_t> call(const std::string& path);
    // A connection to the API's host with its TLS started, made ahead of the
    // call that takes it, so that a chain of calls in series (the download's
    // pages, each naming the next) overlaps each connection's handshake with
    // the call before it. No session when it could not be made: the call
    // then connects itself, and says what failed. abortCalls ends it too.
    struct connection_t {
        velmora::comms::io_t io;
        velmora::comms::session_ptr session;
    };
    connection_t connectAhead();
    // A GET on that connection, which is used once (each call has its own).
    boost::optional<velmora::json_t> call(const std::string& path, velmora::comms::http::response_t& response,
                                          connection_t ahead);
    // The last call's failure; empty after a success.
    boost::optional<std::string> lastCallError() const { return mLastCallError; }
    // The limit on each call as a whole; a stalled service gives status 0.
    void callTimeout(std::chrono::milliseconds limit) { mCallTimeout = limit; }
    std::chrono::milliseconds callTimeout() const { return mCallTimeout; }
    // Any thread: the calls under way end at once, their connections closed,
    // and fail ("call aborted"). With `hold`, so does every call started
    // until releaseCalls (a sync thread that is stopping).
    void abortCalls(bool hold);
    void releaseCalls();

    bool authorized() const;
    boost::optional<oauth::token_t> authorizationKeys() const;
    // The access token held from now on; none removes it.
    void authorizationKeys(const boost::optional<oauth::token_t>& token);
    // The local database holds a visible item.
    bool hasData() const;

    void syncThread(syncthread_t hooks);

    // --- the user information (sync thread) ---
    bool _requestUserInfo(zuzedozav::status_t* status, std::string& errorText);

    // --- the download (sync thread) ---
    // One pass from `cursor` (advanced page by page): items created after it
    // (`initial`) or modified after it. The service's sync time of the first
    // page, or nothing when the pass failed. `counter` gets the items received.
    boost::optional<zuzedozav::date_t> _sync(zuzedozav::status_t* status, std::string& errorText, long long& cursor,
                                             unsigned* counter, bool initial);
    // Stores or erases one received item; false when it was not taken in.
    bool digestItem(const velmora::json_t& item);
    // The initial download when none has completed, then the update download.
    bool _downloadStage(zuzedozav::status_t* status, std::string& errorText);

    // --- the round (sync thread) ---
    // The download stage, then the upload of the queued rows; again while
    // rows were processed. True when everything succeeded.
    bool _sync(zuzedozav::status_t* status, std::string& errorText);
    // A round that sends only the rows queued before it began; rows queued
    // while it runs trigger the next round when it ends, however it ends.
    bool round(zuzedozav::status_t* status, std::string& errorText);

    // --- the change queue (any thread) ---
    void _queueChange(const zuzedozav::change_t& record);
    void _holdChanges(bool hold);
    void _applyChange(const zuzedozav::change_t& record);

    // --- themes and accents (themes.cpp) ---
    // Requests the sets, stores them, reloads the maps and queues missing
    // pictures (sync thread); true when the sets were received.
    bool updateThemeCaches();
    void _loadAllThemeInfo();
    // Every theme's picture is available; with `queueMissing`, missing (and
    // damaged) ones are queued for download.
    bool themeCacheComplete(bool queueMissing) const;
    // Null when unknown; an empty name stands for the default name.
    velmora::json_t getTheme(velmora::anystring_t const& name) const;
    velmora::json_t getAccent(velmora::anystring_t const& name) const;
    // The cached picture of a "backgroundPattern" from memory or the theme
    // cache, never downloaded; null when there is none. The pictures
    // component reads it (pictures/themepictures.h: themeBackground).
    std::shared_ptr<const themepicture_t> _background(velmora::u8string const& pattern) const;
    // Decodes one theme picture file; null when it does not decode. The
    // pictures component installs its decoder when it is linked in; with
    // none (the console roads) a cached file counts as present and nothing
    // is decoded.
    using themedecoder_t = std::shared_ptr<const themepicture_t> (*)(const std::string& file);
    static void setThemeDecoder(themedecoder_t decoder);
    velmora::u8string defaultThemeName() const;
    velmora::u8string defaultAccentName() const;
    std::map<velmora::u8string, velmora::json_t> allThemes() const;
    std::map<velmora::u8string, velmora::json_t> allAccents() const;
    // Queues a download of every type icon the local database lacks.
    void _readIcons() const;
    // What notebooks read of the accents; installed while the client lives.
    zuzedozav::notebooks::accentsource_t& accentSource();
    // --- notebooks and the local data (service_notebooks.cpp) ---
    // None of these talks to the service: they edit blocks in the local
    // database, and the tracked ones queue change records when released.
    // They run on the caller's thread (the sync thread only for
    // removeFromNotebook with localOnly) and need `db`; the database's
    // exceptions pass. A new notebook needs the account's shard (user
    // information fetched once), else std::runtime_error and nothing made.
    zuzedozav::uuid_t createNewNotebook(const velmora::u8string& name, const velmora::u8string& theme,
                                        const velmora::u8string& accent);
    void removeNotebook(const zuzedozav::uuid_t& notebook);
    // `position` is an index of the current list; one at or past its end
    // moves the notebook to the end.
    void moveNotebook(const zuzedozav::uuid_t& notebook, unsigned long position);
    void removeFromNotebook(const zuzedozav::uuid_t& item, const zuzedozav::uuid_t& notebook, bool localOnly);
    void eraseItem(const zuzedozav::uuid_t& item);
    // Discards (true) or rebuilds (false) the local data with the sync
    // thread stopped and the program offline throughout; the online state
    // and the thread come back however the rebuild ends. True when the
    // sync thread was started again. GUI thread or the console road.
    bool scrapOrRebuildDatabases(bool scrap);
    bool scrapDatabases() { return scrapOrRebuildDatabases(true); }
    bool rebuildDatabases() { return scrapOrRebuildDatabases(false); }
    // The online switch as the program turns it: a change is logged
    // ("Switching to online mode"), set, and announced with onlineChanged.
    static void _online(bool on);

    // --- authorisation (authorize.cpp) ---
    // GUI thread only: every box and the browser go through gui::prompt().
    // The token steps hold the signer's lock, so they wait for a running
    // API call; the call's time limit bounds that wait and each token
    // request. Each returns false when the user cancelled or a step failed
    // (its box shown, its line logged); see authorize.h for the seam
    // that ends the program after the local data were erased.
    bool authorizeAccessPreConfirm();
    bool authorizeAccessLaunch();
    bool authorizeAccessVerify();
    // The token erased from the credential store and the signer (or there
    // was none); false only when the user cancelled.
    bool deauthorizeAccess(bool quiet);
    bool authorizeAccess();
    // The signer's temporary token between the launch and the verification.
    boost::optional<oauth::token_t> temporaryToken() const;

private:
    // False, with the status set and a log line ending in `skipped`, without
    // an access token or while offline.
    bool _mayRequest(zuzedozav::status_t* status, const char* skipped) const;
    // Uploads the queued rows in key order (up to the round's limit);
    // `processed` counts the rows that left the queue, `setAside` those the
    // service refused for good. False when a row could not be sent and
    // stays queued.
    bool _upload(zuzedozav::status_t* status, std::string& errorText, unsigned& processed, unsigned& setAside);
    // Retries the set-aside items once a pass has succeeded.
    void _retrySetAsideItems();
    void _report(zuzedozav::status_t status, int add);
    void _interruptionPoint();
    // Takes the token from the source, once; every use of the token asks
    // this before it takes the signer's lock.
    void _takeToken() const;

    mutable velmora::thread::dataobject_t<oauth_t, boost::recursive_timed_mutex> mSigner;
    mutable std::once_flag mTokenOnce;
    tokensource_t mTokenSource;
    // Whether the signer holds an access token; written under the signer's
    // lock whenever the token may change.
    mutable std::atomic<bool> mAuthorized{false};
    velmora::comms::http::cookiejar_t mCookies;
    boost::optional<std::string> mLastCallError;
    std::chrono::milliseconds mCallTimeout{60000};

    // mCallsLock guards mCallSessions and mCallsHeld: the connections of the
    // calls under way, for abortCalls.
    std::mutex mCallsLock;
    std::vector<std::weak_ptr<velmora::comms::session_t>> mCallSessions;
    bool mCallsHeld = false;
    // Registers a call's connection; aborts it at once while calls are held.
    void _watchCall(const std::shared_ptr<velmora::comms::session_t>& session);
    boost::optional<velmora::json_t> _call(const std::string& path, const velmora::json_t& body,
                                           velmora::comms::http::response_t& response, connection_t ahead);

    // mQueueLock guards mThread, mHold and mHeldTrigger; it is never held
    // over a database call. A hook is copied under it and called after it
    // is released.
    mutable boost::recursive_mutex mQueueLock;
    syncthread_t mThread;
    bool mHold = false;
    // A row was queued while the hold was set.
    bool mHeldTrigger = false;
    // The newest row the running round may send (sync thread only); none
    // outside round().
    boost::optional<long long> mUploadLimit;
    // The service's time at the latest download pass (sync thread only): an
    // upload's in-flight mark.
    boost::optional<long long> mServiceTime;
    // While a row marked in flight waits (sync thread only, for one round):
    // the items the round's downloads brought, and those they brought as
    // deleted, by identifier text.
    bool mKeepDownloaded = false;
    std::map<std::string, velmora::json_t> mDownloaded;
    std::set<std::string> mSeenDeleted;

    // mThemeLock guards mThemes, mAccents and the default names (the
    // picture cache has its own guard in themes.cpp).
    mutable boost::recursive_mutex mThemeLock;
    std::map<velmora::u8string, velmora::json_t> mThemes;
    std::map<velmora::u8string, velmora::json_t> mAccents;
    velmora::u8string mDefaultThemeName;
    velmora::u8string mDefaultAccentName;
    std::unique_ptr<zuzedozav::notebooks::accentsource_t> mAccentSource;
};

// The program's client, made by globals::init and ended by globals::deinit
// (program.cpp); the set-up rules are globals.h's.
extern boost::scoped_ptr<zuzedozav_t> svc;
