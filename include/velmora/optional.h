// velmora::optional: the general library's own optional value, an engaged
// flag and storage for one T. Dereferencing an empty one throws std::bad_cast;
// it tests true in a condition exactly when it holds a value.
// Thread-safety: a plain value; one object is used by one thread at a time.
#pragma once

#include <memory>
#include <new>
#include <typeinfo>
#include <utility>

#include <boost/none.hpp>

#include "velmora/safe_bool.h"
#include "velmora/toss.h"

namespace velmora {

template <class T>
class optional : public safe_bool<optional<T>> {
public:
    optional() = default;
    optional(boost::none_t) {}
    optional(const T& value) { _hold(value); }

    optional(const optional& other) : velmora::safe_bool<optional<T>>()
    {
        if (other._engaged) _hold(*other._ptr());
    }
    optional& operator=(const optional& other)
    {
        if (this != &other) {
            reset();
            if (other._engaged) _hold(*other._ptr());
        }
        return *this;
    }
    ~optional() { reset(); }

    void reset()
    {
        if (_engaged) {
            _engaged = false;
            std::destroy_at(_ptr());
        }
    }
    void reset(const T& value)
    {
        reset();
        _hold(value);
    }

    T& operator*()
    {
        _check();
        return _asT();
    }
    const T& operator*() const
    {
        _check();
        return *_ptr();
    }
    T* operator->() { return &**this; }
    const T* operator->() const { return &**this; }

    bool safe_bool() const { return _engaged; }

private:
    void _check() const
    {
        if (!_engaged) toss(std::bad_cast());
    }
    void _hold(const T& value)
    {
        ::new (static_cast<void*>(_storage)) T(value);
        _engaged = true;
    }
    T& _asT() { return *_ptr(); }
    T* _ptr() { return std::launder(reinterpret_cast<T*>(_storage)); }
    const T* _ptr() const { return std::launder(reinterpret_cast<const T*>(_storage)); }

    bool _engaged = false;
    alignas(T) unsigned char _storage[sizeof(T)];
};

}  // namespace velmora
