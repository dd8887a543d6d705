#include "velmora/log.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <streambuf>
#include <string>
#include <vector>

namespace velmora {

namespace detail {

namespace {

// A line that is not well-formed UTF-8 still reaches the sink, as valid text
// with U+FFFD in place of each bad sequence.
u8string _line_text(const std::string& bytes) {
    try {
        return u8string(bytes);
    } catch (const unicode::conversion_error&) {
        std::wstring points;
        utf8::decode<wchar_t>(bytes.begin(), bytes.end(), std::back_inserter(points),
                              unicode::policy_replace(0xFFFD));
        return u8string(points);
    }
}

}  // namespace

// What the log's streams and every thread's line buffers share. Threads keep
// it alive while they hold unfinished lines, so a thread that outlives its
// log only finds it dead, never freed.
class logcore_t {
public:
    bool enabled(int level) const { return mLevel.load(std::memory_order_acquire) >= level; }
    int level() const { return mLevel.load(std::memory_order_acquire); }
    bool alive() const { return mAlive.load(std::memory_order_acquire); }

    // Counts how often a stream's level has been switched off: an unfinished
    // line begun before such a switch is dropped, not glued to the next one.
    unsigned epoch(int level) const { return mOffEpoch[level].load(std::memory_order_acquire); }

    void reset(const log_t::sink_t& sink, int level) {
        std::lock_guard<std::mutex> lock(mMutex);
        mSink = sink;
        _set_level(mSink ? level : 0);
    }

    void level(int level) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mSink) _set_level(level);
    }

    void shutdown() {
        std::lock_guard<std::mutex> lock(mMutex);
        mSink = nullptr;
        _set_level(0);
        mAlive.store(false, std::memory_order_release);
    }

    void send(int level, const u8string& line) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mSink && enabled(level)) mSink(static_cast<loglevel::type_t>(level), line);
    }

    // A device never fails: a throwing sink loses its line, not its level.
    void deliver(int level, const std::string& bytes) noexcept {
        try {
            send(level, _line_text(bytes));
        } catch (...) {
        }
    }

private:
    void _set_level(int level) {
        const int old = mLevel.load(std::memory_order_relaxed);
        for (int k = loglevel::fatal; k <= loglevel::debug; ++k)
            if (old >= k && level < k) mOffEpoch[k].fetch_add(1, std::memory_order_acq_rel);
        mLevel.store(level, std::memory_order_release);
    }

    std::atomic<int> mLevel{0};
    std::atomic<bool> mAlive{true};
    std::atomic<unsigned> mOffEpoch[loglevel::debug + 1] = {};
    std::mutex mMutex;
    log_t::sink_t mSink;
};

namespace {

// One thread's stream buffer for one level of one log: collects the bytes of
// the unfinished line and hands each whole line to the log.
class logbuf_t : public std::streambuf {
public:
    logbuf_t(std::shared_ptr<logcore_t> core, int level) : mCore(std::move(core)), mLevel(level) {}

    logcore_t* core() const { return mCore.get(); }
    int level() const { return mLevel; }

    // The thread's last words: an unfinished line goes out without a line end.
    void finish() {
        if (!mLine.empty() && !mBroken && mCore->enabled(mLevel) && mCore->epoch(mLevel) == mEpoch)
            mCore->deliver(mLevel, mLine);
        mLine.clear();
        mBroken = false;
    }

    // Forgets the unfinished line of a statement whose stream went bad.
    void abandon() {
        mLine.clear();
        mBroken = false;
    }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char ch = traits_type::to_char_type(c);
            _take(&ch, 1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n > 0) _take(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    // A line that lost bytes to a level switched off is dropped up to and
    // including its line feed, so no fragment of it ever reaches the sink.
    void _take(const char* s, std::size_t n) {
        const char* end = s + n;
        if (!mCore->enabled(mLevel)) {
            mLine.clear();
            const char* last = end;
            while (last != s && last[-1] != '\n') --last;
            mBroken = last == s || last != end;
            return;
        }
        const unsigned now = mCore->epoch(mLevel);
        if (!mLine.empty() && now != mEpoch) {
            mLine.clear();
            mBroken = true;
        }
        if (mLine.empty()) mEpoch = now;
        while (s != end) {
            const char* feed = std::find(s, end, '\n');
            if (!mBroken) mLine.append(s, feed);
            if (feed == end) break;
            if (!mBroken) mCore->deliver(mLevel, mLine);
            mLine.clear();
            mBroken = false;
            mEpoch = now;
            s = feed + 1;
        }
    }

    std::shared_ptr<logcore_t> mCore;
    int mLevel;
    unsigned mEpoch = 0;
    bool mBroken = false;
    std::string mLine;
};

struct thread_stream_t {
    thread_stream_t(std::shared_ptr<logcore_t> core, int level) : buf(std::move(core), level), os(&buf) {}
    logbuf_t buf;
    std::ostream os;
};

// Torn down when the thread ends (also for the main thread, before any
// static log): unfinished lines are delivered then.
struct thread_streams_t {
    std::vector<std::unique_ptr<thread_stream_t>> streams;

    ~thread_streams_t();

    thread_stream_t* find(const logcore_t* core, int level) {
        for (auto& s : streams)
            if (s->buf.core() == core && s->buf.level() == level) return s.get();
        return nullptr;
    }

    thread_stream_t& add(const std::shared_ptr<logcore_t>& core, int level) {
        // Logs that died since this thread last wrote to them leave their
        // streams behind; drop those first.
        std::erase_if(streams, [](const auto& s) { return !s->buf.core()->alive(); });
        streams.push_back(std::make_unique<thread_stream_t>(core, level));
        return *streams.back();
    }

    // Delivers and forgets this thread's streams of one log.
    void close(const logcore_t* core) {
        for (auto& s : streams)
            if (s->buf.core() == core) s->buf.finish();
        std::erase_if(streams, [core](const auto& s) { return s->buf.core() == core; });
    }
};

// Trivially destructible, so it may be read after the thread's other
// thread-local objects are gone.
thread_local bool tThreadStreamsGone = false;

thread_streams_t::~thread_streams_t() {
    for (auto& s : streams) s->buf.finish();
    tThreadStreamsGone = true;
}

thread_local thread_streams_t tThreadStreams;

// Where text goes while a level is off: a stream with no buffer, which
// ignores everything, one per thread so its state is never shared.
std::ostream& _discard() {
    if (tThreadStreamsGone) {
        // Writes during the thread's own teardown: rare enough to share one.
        static std::ostream* const sLate = new std::ostream(nullptr);
        return *sLate;
    }
    thread_local std::ostream tDiscard(nullptr);
    return tDiscard;
}

}  // namespace

}  // namespace detail

std::ostream& logstream_t::stream() const {
    const std::shared_ptr<detail::logcore_t>& core = mLog.mCore;
    if (detail::tThreadStreamsGone) return detail::_discard();
    if (detail::thread_stream_t* s = detail::tThreadStreams.find(core.get(), mLevel)) {
        // A failed insert (a null text, say) leaves the stream bad; that must
        // not silence the level, nor glue its half line to the next text.
        if (!s->os.good()) {
            s->os.clear();
            s->buf.abandon();
        }
        return s->os;
    }
    // A level that is off costs no buffer of its own.
    if (!core->enabled(mLevel)) return detail::_discard();
    return detail::tThreadStreams.add(core, mLevel).os;
}

log_t::log_t() : log_t(sink_t(), static_cast<loglevel::type_t>(0)) {}

log_t::log_t(const sink_t& sink, loglevel::type_t level)
    : debug(*this, loglevel::debug),
      info(*this, loglevel::info),
      warning(*this, loglevel::warning),
      error(*this, loglevel::error),
      fatal(*this, loglevel::fatal),
      mCore(std::make_shared<detail::logcore_t>()) {
    mCore->reset(sink, level);
}

log_t::~log_t() {
    if (!detail::tThreadStreamsGone) detail::tThreadStreams.close(mCore.get());
    mCore->shutdown();
}

void log_t::reset(const sink_t& sink, loglevel::type_t level) {
    mCore->reset(sink, level);
}

loglevel::type_t log_t::level() const {
    return static_cast<loglevel::type_t>(mCore->level());
}

void log_t::level(loglevel::type_t level) {
    mCore->level(level);
}

bool log_t::enabled(loglevel::type_t level) const {
    return mCore->enabled(level);
}

void log_t::_send(loglevel::type_t level, const u8string& line) {
    mCore->send(level, line);
}

}  // namespace velmora
