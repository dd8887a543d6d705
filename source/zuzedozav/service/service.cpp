// The service client: construction, the API call, the user information and
// the change queue's hold.
#include <mutex>
#include <sstream>

#include <boost/thread/locks.hpp>

#include "config.h"
#include "constants.h"
#include "globals.h"
#include "localdb.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/http.h"
#include "velmora/comms/url.h"
#include "velmora/log.h"
#include "velmora/logmask.h"
#include "zuzedozav/notebook.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

namespace http = velmora::comms::http;

namespace {

// Serialises through the value's own stream operator; the result serves both as the POST body and
// as the text of a queued change row.
std::string _text(const velmora::json_t& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

// Leaves two references to this object outside it, the queue sink's captured pointer and the
// address of the accent source, so the destructor has to withdraw both before the members go.
zuzedozav_t::zuzedozav_t(const oauth::accountinfo_t& account, const boost::optional<oauth::token_t>& accessToken)
    : mSigner(oauth_t(account, accessToken)), mAuthorized(bool(accessToken)) {
    zuzedozav::change_t::setQueueSink([this](const zuzedozav::change_t& record) { _queueChange(record); });
    // The sets stored by an earlier run serve until the next update.
    if (db) _loadAllThemeInfo();
    zuzedozav::notebooks::setAccentSource(&accentSource());
}

// Delegates with no token, so the client starts out unauthorised. The source is only stored here;
// _takeToken calls it at the first use that needs the token.
zuzedozav_t::zuzedozav_t(const oauth::accountinfo_t& account, tokensource_t accessToken)
    : zuzedozav_t(account, boost::optional<oauth::token_t>()) {
    mTokenSource = std::move(accessToken);
}

// Moves the token from the source into the signer at most once, on whichever thread asks first;
// others asking meanwhile wait inside call_once. A source that yields nothing is not asked again,
// while one that throws leaves the flag unset, so the exception reaches the caller and the next
// use tries anew.
void zuzedozav_t::_takeToken() const {
    std::call_once(mTokenOnce, [this] {
        if (!mTokenSource) return;
        const boost::optional<oauth::token_t> token = mTokenSource();
        if (!token) return;
        auto signer = mSigner.data();
        signer->authorizationKeys(token);
        mAuthorized = signer->authorized();
    });
}

zuzedozav_t::~zuzedozav_t() {
    {
        boost::lock_guard<boost::recursive_mutex> guard(mQueueLock);
        // The sync thread is gone: nobody is left to trigger.
        mThread = syncthread_t();
        mHold = false;
        mHeldTrigger = false;
    }
    // Records released from now on have no queue; the sink reports them.
    zuzedozav::change_t::setQueueSink({});
    zuzedozav::notebooks::setAccentSource(nullptr);
}

// Replaces all hooks together. _report and its like call a copy taken under the lock, so a hook
// replaced here may still run once after this returns.
void zuzedozav_t::syncThread(syncthread_t hooks) {
    boost::lock_guard<boost::recursive_mutex> guard(mQueueLock);
    mThread = std::move(hooks);
}

void zuzedozav_t::_report(zuzedozav::status_t status, int add) {
    std::function<void(zuzedozav::status_t, int)> fn;
    {
        boost::lock_guard<boost::recursive_mutex> guard(mQueueLock);
        // The hook is copied under the lock and called after it is released, so a slow hook does
        // not keep other threads from queueing changes.
        fn = mThread.status;
    }
    if (fn) fn(status, add);
}

void zuzedozav_t::_interruptionPoint() {
    std::function<void()> fn;
    {
        boost::lock_guard<boost::recursive_mutex> guard(mQueueLock);
        fn = mThread.interruptionPoint;
    }
    if (fn) fn();
}

// The token has to be taken first: a client built with a token source would otherwise answer false
// until some other method had asked for it.
bool zuzedozav_t::authorized() const {
    _takeToken();
    return mAuthorized;
}

boost::optional<oauth::token_t> zuzedozav_t::authorizationKeys() const {
    _takeToken();
    return mSigner.data()->authorizationKeys();
}

// Taking the source's token first uses up the once flag. Without that, a later first use would put
// the source's token over the one set here.
void zuzedozav_t::authorizationKeys(const boost::optional<oauth::token_t>& token) {
    _takeToken();
    auto signer = mSigner.data();
    signer->authorizationKeys(token);
    mAuthorized = signer->authorized();
}

// Every visible item: the type code of "everything" is 32 bits wide.
bool zuzedozav_t::hasData() const { return db && db->getTypeCounts(zuzedozav::type::everything) > 0; }

// --- the API call ---

zuzedozav_t::connection_t zuzedozav_t::connectAhead() {
    // The session runs on this io object, so the two are returned as a pair and _call builds its
    // connector on the same io.
    connection_t made;
    velmora::comms::connector_t connector(made.io);
    // Registers the session with _watchCall, so abortCalls can also end a connection that no
    // request uses yet.
    connector.watch([this](const velmora::comms::session_ptr& session) { _watchCall(session); });
    connector.timeouts(velmora::comms::session_t::timeouts_t{mCallTimeout, mCallTimeout, mCallTimeout, mCallTimeout});
    try {
        const velmora::comms::url_t url(constants::baseurl, "");
        velmora::comms::session_ptr session = connector(url, static_cast<unsigned short>(443));
        if (!session) return made;
        session->ssl_start(velmora::comms::ssl::override_t());
        // Set only once ssl_start has returned. A failure before that is merely logged, and the
        // result without a session makes _call connect for itself.
        made.session = std::move(session);
    } catch (const std::exception& e) {
        mainlog.debug << "connection ahead: " << e.what() << std::endl;
    }
    return made;
}

boost::optional<velmora::json_t> zuzedozav_t::call(const std::string& path, http::response_t& response,
                                                   connection_t ahead) {
    // The Null body is what marks the request as a GET in _call.
    return _call(path, velmora::json_t(velmora::json::Null), response, std::move(ahead));
}

boost::optional<velmora::json_t> zuzedozav_t::call(const std::string& path, const velmora::json_t& body,
                                                   http::response_t& response) {
    return _call(path, body, response, connection_t());
}

boost::optional<velmora::json_t> zuzedozav_t::_call(const std::string& path, const velmora::json_t& body,
                                                    http::response_t& response, connection_t ahead) {
    // Cleared at the start so that a caller reading the error after this call never gets that of
    // an earlier one.
    mLastCallError.reset();
    // A connection made ahead is run by its own service.
    velmora::comms::io_t io = ahead.session ? ahead.io : velmora::comms::io_t();
    velmora::comms::connector_t connector(io);
    connector.watch([this](const velmora::comms::session_ptr& session) { _watchCall(session); });
    // The body alone decides the method, so a JSON null cannot be posted; _upload sets such a
    // record aside for this reason.
    const bool post = !body.isNull();
    const std::string bodyText = _text(post ? body : velmora::json_t(velmora::json::Null));

    http::request_t request(velmora::comms::url_t(constants::baseurl + path, ""), post ? http::post : http::get,
                            connector, std::move(ahead.session));
    request.timeout(mCallTimeout);
    request.addHeaderLine(std::string("X-Zuzedozav-Api-Version: ") + constants::apiver);
    if (post) {
        request.addHeaderLine("Content-Type: application/json; charset=UTF-8");
        request.addBodyLine(bodyText);
    }
    {
        // The signer's lock spans the whole exchange: one request at a time.
        _takeToken();
        // The token is taken before this line because _takeToken locks the signer itself on first
        // use.
        auto signer = mSigner.data();
        bool held = false;
        {
            // mCallsLock is released before the exchange starts; held across it, it would make
            // abortCalls wait for the very call it is meant to end. A hold that begins after this
            // check is still caught, as _watchCall aborts each session registered during a hold.
            std::lock_guard<std::mutex> lock(mCallsLock);
            held = mCallsHeld;
        }
        if (held) {
            response = http::response_t();
            response._fail("call aborted");
        } else {
            response = (*signer)(request, mCookies);
        }
    }

    const std::uint64_t code = response.statuscode();
    // Any code outside 200 to 299, a redirect included, is reported as an error further down.
    if (code >= 200 && code <= 299) {
        try {
            std::string joined;
            for (const std::string& line : response.bodyLines()) joined += line;
            velmora::json_t value(velmora::json::Null);
            std::istringstream in(joined);
            in >> value;
            // One value and nothing after it but blanks.
            if (in && (in >> std::ws, in.eof())) return value;
            // The response keeps its 2xx code although none is returned. In _upload a code of 200
            // is no refusal, so the row stays queued with its in-flight mark and the next round
            // judges it against the downloads.
            mLastCallError = "received unparseable JSON data";
            mainlog.error << "zuzedozav_t::call parse failed" << std::endl;
            for (const std::string& line : response.bodyLines()) mainlog.debug << "  " << line << std::endl;
            return boost::none;
        } catch (const std::exception& e) {
            mLastCallError = std::string(e.what());
            mainlog.error << "exception in zuzedozav_t::call: " << e.what() << std::endl;
            return boost::none;
        }
    }

    // One blank between the code and the reason phrase, whatever the
    // status line had; none given leaves just the blank.
    std::string reason = response.reasonphrase();
    if (!reason.empty() && reason.front() == ' ') reason.erase(0, 1);
    mLastCallError = "received bad response, code " + std::to_string(code) + " " + reason;
    mainlog.error << "call() error, status code is " << code << std::endl;
    mainlog.error << "  URL was '" << constants::baseurl << path << "'" << std::endl;
    mainlog.debug << "  data sent was: " << velmora::mask_credentials(bodyText) << std::endl;
    mainlog.debug << "  response (headers and body) was:" << std::endl;
    for (const std::string& line : response.headerLines())
        mainlog.debug << "  " << velmora::mask_credentials(line) << std::endl;
    mainlog.debug << "  " << std::endl;
    for (const std::string& line : response.bodyLines())
        mainlog.debug << "  " << velmora::mask_credentials(line) << std::endl;
    return boost::none;
}

// For callers that need no status code or headers; the error text is still left in mLastCallError.
boost::optional<velmora::json_t> zuzedozav_t::call(const std::string& path, const velmora::json_t& body) {
    http::response_t response;
    return call(path, body, response);
}

boost::optional<velmora::json_t> zuzedozav_t::call(const std::string& path, http::response_t& response) {
    return call(path, velmora::json_t(velmora::json::Null), response);
}

boost::optional<velmora::json_t> zuzedozav_t::call(const std::string& path) {
    http::response_t response;
    return call(path, velmora::json_t(velmora::json::Null), response);
}

// --- ending calls under way ---

void zuzedozav_t::_watchCall(const velmora::comms::session_ptr& session) {
    // Only weak pointers are kept, so the list does not prolong a session's life. Expired ones are
    // removed at each registration, which keeps the list from growing with the number of calls
    // made.
    std::lock_guard<std::mutex> lock(mCallsLock);
    std::erase_if(mCallSessions, [](const std::weak_ptr<velmora::comms::session_t>& s) { return s.expired(); });
    mCallSessions.push_back(session);
    // Closes the gap between the check of mCallsHeld in _call and the making of the session: one
    // that appears after abortCalls(true) has walked the list ends here.
    if (mCallsHeld) session->abort();
}

// Without `hold` only the sessions known now are aborted and later calls go out as usual. With it,
// later calls fail too until releaseCalls; passing false does not lift a hold already set.
void zuzedozav_t::abortCalls(bool hold) {
    std::lock_guard<std::mutex> lock(mCallsLock);
    if (hold) mCallsHeld = true;
    for (const std::weak_ptr<velmora::comms::session_t>& weak : mCallSessions)
        if (velmora::comms::session_ptr session = weak.lock()) session->abort();
    mCallSessions.clear();
}

void zuzedozav_t::releaseCalls() {
    std::lock_guard<std::mutex> lock(mCallsLock);
    mCallsHeld = false;
}

// Authorisation is tested before the connection, so a program that lacks both reports
// status_noauth. The status is written only on refusal; on true the caller sets it.
bool zuzedozav_t::_mayRequest(zuzedozav::status_t* status, const char* skipped) const {
    if (!authorized()) {
        mainlog.info << "Program doesn't have authorization, " << skipped << std::endl;
        *status = zuzedozav::status_noauth;
        return false;
    }
    if (!velmora::comms::is_online()) {
        mainlog.info << "Program is offline, " << skipped << std::endl;
        *status = zuzedozav::status_offline;
        return false;
    }
    return true;
}

// --- the user information ---

bool zuzedozav_t::_requestUserInfo(zuzedozav::status_t* status, std::string& errorText) {
    if (!_mayRequest(status, "not requesting user info.")) return false;
    mainlog.info << "Requesting user info" << std::endl;
    if (boost::optional<velmora::json_t> me = call("/users/me")) {
        try {
            // Every field is read and converted before the first write to the database, so a reply
            // that throws while being read leaves the stored user information as it was.
            const velmora::json_t& v = *me;
            const velmora::u8string name = v["username"].asString();
            const velmora::u8string nickname = v["nickname"].asString();
            const velmora::u8string shard = v["shard"].asString();
            const zuzedozav::uuid_t user(v["uuid"].asString().string());
            const zuzedozav::uuid_t data(v["data"].asString().string());
            const zuzedozav::uuid_t systemData(v["systemData"].asString().string());
            db->user.name(name);
            db->user.nickname(nickname);
            db->user.shard(shard);
            db->user.uuid(velmora::u8string(user.value()));
            db->user.data(velmora::u8string(data.value()));
            db->user.sysdata(velmora::u8string(systemData.value()));
            mainlog.info << "User info request successful" << std::endl;
            *status = zuzedozav::status_completed;
            return true;
        } catch (const std::exception& e) {
            mainlog.error << "exception in _requestUserInfo: " << e.what() << std::endl;
        }
    }
    *status = zuzedozav::status_error;
    // Empty when the call itself succeeded and the exception came from reading or storing the
    // fields, since _call had reset the error; the exception's text is then in the log alone.
    errorText = mLastCallError ? *mLastCallError : std::string();
    mainlog.error << "error in _requestUserInfo: " << errorText << std::endl;
    return false;
}

// --- the change queue ---

void zuzedozav_t::_queueChange(const zuzedozav::change_t& record) { _applyChange(record); }

// Brackets a sync round: round() holds at its start and releases at its end. Changes queued in
// between only set mHeldTrigger, so three changes during one round lead to a single trigger(5) on
// release.
void zuzedozav_t::_holdChanges(bool hold) {
    std::function<void(unsigned long)> trigger;
    {
        boost::lock_guard<boost::recursive_mutex> guard(mQueueLock);
        // A repeated hold must change nothing: going on would clear mHeldTrigger and lose the
        // trigger owed to a change already queued.
        if (mHold == hold) return;
        if (!hold && mHeldTrigger) trigger = mThread.delayedTrigger;
        mHeldTrigger = false;
        mHold = hold;
    }
    // Called with the lock released, as the hook belongs to the sync thread and may take locks of
    // its own.
    if (trigger) trigger(5);
}

void zuzedozav_t::_applyChange(const zuzedozav::change_t& record) {
    mainlog.debug << "sync thread triggered (on five-second delay) due to change" << std::endl;
    // Thrown before anything is written or triggered, so the caller learns that the change was not
    // recorded.
    if (!db) throw std::logic_error("change record queued without a local database");
    // Written at once, even while a round runs (that round sends only the
    // rows it found when it began). No lock is held over the write: the
    // caller may be inside a transaction that the row commits with.
    db->appendChange(_text(record.json()));
    // The row is written before the hold is looked at, and both sides decide under mQueueLock. If
    // the round is still on, the flag set here makes _holdChanges(false) trigger; if it has just
    // ended, the trigger is called from here. With an upload limit of 41, for instance, row 42 is
    // left by the running round and picked up by the one triggered.
    std::function<void(unsigned long)> trigger;
    {
        boost::lock_guard<boost::recursive_mutex> guard(mQueueLock);
        // A round running now triggers the next one when it ends.
        if (mHold)
            mHeldTrigger = true;
        else
            trigger = mThread.delayedTrigger;
    }
    if (trigger) trigger(5);
}
