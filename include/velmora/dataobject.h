// velmora::thread::dataobject_t: one value shared between threads. Copies of
// a data object are handles to the same value; the value is reached only
// through the reference that data() returns, which holds the value's mutex
// for as long as it lives. Every value carries a velmora::unique_id, shared by
// all its handles, by which values are told apart and ordered.
//
// Thread-safety: every access, read or write, is made under the value's
// recursive mutex: a thread holding a reference may take more references to
// the same value through any handle; other threads wait, for read references
// as for write references. A handle object itself is not assigned on one
// thread while another uses it.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <velmora/indexed_map.h>
#include <velmora/safe_bool.h>
#include <velmora/unique_id.h>

namespace velmora {
namespace thread {

template <class T, class M = boost::recursive_timed_mutex>
class dataobject_t {
    struct _internal_t;

public:
    using value_type = T;
    using mutex_type = M;
    using id_type = unique_id<dataobject_t, std::string, unique_id_defaultvalue<std::string>>;

    // What every reference is: a share of the record and the lock on it.
    class _baseref : public safe_bool<_baseref> {
    public:
        _baseref(_baseref const&) = delete;
        _baseref& operator=(_baseref const&) = delete;
        ~_baseref() { _unlock(); }

        bool safe_bool() const noexcept { return bool(mRecord); }

    protected:
        explicit _baseref(dataobject_t const& d) : mRecord(d.mRecord) { _lock(); }

        void _lock() {
            mRecord->mMutex.lock();
            ++mRecord->mLockDepth;
        }
        void _unlock() noexcept {
            if (!mRecord) return;
            --mRecord->mLockDepth;
            mRecord->mMutex.unlock();
        }
        T& _ref() noexcept { return mRecord->mValue; }
        T const& _ref() const noexcept { return mRecord->mValue; }

        boost::shared_ptr<_internal_t> mRecord;
    };

    // The value for reading and writing.
    class ref : public _baseref {
    public:
        T& operator*() const noexcept { return this->mRecord->mValue; }
        T* operator->() const noexcept { return &this->mRecord->mValue; }

    private:
        friend class dataobject_t;
        explicit ref(dataobject_t& d) : _baseref(d) {}
    };

    // The value for reading only.
    class const_ref : public _baseref {
    public:
        T const& operator*() const noexcept { return this->_ref(); }
        T const* operator->() const noexcept { return &this->_ref(); }

    private:
        friend class dataobject_t;
        explicit const_ref(dataobject_t const& d) : _baseref(d) {}
    };

    // The value type's default (Null for velmora::json_t).
    dataobject_t() : mRecord(boost::make_shared<_internal_t>()) {}
    // A copy of `value`.
    template <class V>
        requires std::is_same_v<std::remove_cvref_t<V>, T>
    explicit dataobject_t(V const& value) : mRecord(boost::make_shared<_internal_t>(value)) {}
    dataobject_t(dataobject_t const&) = default;
    dataobject_t& operator=(dataobject_t const& o) {
        mId = o.mId;
        mRecord = o.mRecord;
        return *this;
    }
    ~dataobject_t() = default;

    id_type id() const { return mId; }

    // Both wait for the value's mutex; the reference gives it back.
    ref data() { return ref(*this); }
    const_ref data() const { return const_ref(*this); }

private:
    struct _internal_t {
        // probe_value is T() unless T has no default constructor (json_t: Null).
        _internal_t() : mValue(detail::probe_value<T>::make()) {}
        explicit _internal_t(T const& v) : mValue(v) {}

        std::uint64_t mLockDepth = 0;
        M mMutex;
        T mValue;
    };

    id_type mId;
    boost::shared_ptr<_internal_t> mRecord;
};

}  // namespace thread
}  // namespace velmora
