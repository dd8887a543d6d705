// tracker beacons: an object owns a beacon for as long as it lives; remotes
// watch the beacon without keeping it alive and answer whether the object is
// still there. The signal form also carries a signal without arguments that
// remotes fire only while the beacon lives.
//
// Thread-safety: the beacon's object is counted atomically, so remotes may be
// tested and fired on any thread while the owner destroys its beacon on
// another; a signal's handlers run on the thread that fires it. One remote
// object is not assigned on one thread while another thread uses it.
#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

namespace tracker {

// What a plain beacon owns.
struct default_object_t {};

template <class T = default_object_t>
class base_beacon_t {
public:
    base_beacon_t() : mObject(new T()) {}
    // The only strong owner of the object: not copied.
    base_beacon_t(base_beacon_t const&) = delete;
    base_beacon_t& operator=(base_beacon_t const&) = delete;
    ~base_beacon_t() = default;

    boost::shared_ptr<T> const& _get() const noexcept { return mObject; }

private:
    boost::shared_ptr<T> mObject;
};

template <class T = default_object_t>
class base_remote_t {
public:
    base_remote_t() = default;
    base_remote_t(base_beacon_t<T> const& b) : mObject(b._get()) {}
    base_remote_t(base_remote_t const&) = default;
    base_remote_t& operator=(base_remote_t const&) = default;
    base_remote_t& operator=(base_beacon_t<T> const& b) {
        mObject = b._get();
        return *this;
    }

    // True while the watched beacon's object exists.
    bool valid() const noexcept { return !mObject.expired(); }

protected:
    boost::weak_ptr<T> mObject;
};

template <class S = boost::signals2::signal<void()>>
class base_signalbeacon_t : public base_beacon_t<S> {
public:
    base_signalbeacon_t() = default;

    // The owner connects its handlers here.
    S& signal() const noexcept { return *this->_get(); }
};

template <class S = boost::signals2::signal<void()>>
class base_signalremote_t : public base_remote_t<S> {
public:
    base_signalremote_t() = default;
    base_signalremote_t(base_signalbeacon_t<S> const& b) : base_remote_t<S>(b) {}
    base_signalremote_t& operator=(base_signalbeacon_t<S> const& b) {
        base_remote_t<S>::operator=(b);
        return *this;
    }

    // Fires the signal once when the beacon still lives; the strong
    // reference taken here keeps the signal alive while it runs, even if the
    // beacon goes meanwhile.
    void sendsignal() const {
        if (boost::shared_ptr<S> s = this->mObject.lock()) (*s)();
    }
};

using beacon_t = base_beacon_t<>;
using remote_t = base_remote_t<>;
using signalbeacon_t = base_signalbeacon_t<>;
using signalremote_t = base_signalremote_t<>;

}  // namespace tracker
