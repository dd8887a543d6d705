// velmora::safe_bool: gives a class's own `bool safe_bool() const` test as a
// conversion usable in conditions (if, while, !, &&, ||, ?:) that does not
// turn into a number, does not order and does not compare.
// Thread-safety: stateless; as safe as the derived class's own test.
#pragma once

namespace velmora {

class safe_bool_base {
public:
    // The boolean type of the idiom: a pointer to a member function, which
    // converts to nothing but a condition.
    using bool_type = void (safe_bool_base::*)() const;

    // Its address stands for true.
    void this_type_does_not_support_comparisons() const {}

protected:
    safe_bool_base() = default;
    safe_bool_base(const safe_bool_base&) = default;
    safe_bool_base& operator=(const safe_bool_base&) { return *this; }
    ~safe_bool_base() = default;
};

// Derive publicly from safe_bool<T> and provide `bool safe_bool() const`.
template <class T>
class safe_bool : public safe_bool_base {
public:
    operator bool_type() const
    {
        return static_cast<const T*>(this)->safe_bool() ? &safe_bool_base::this_type_does_not_support_comparisons
                                                         : nullptr;
    }

protected:
    safe_bool() = default;
    safe_bool(const safe_bool&) = default;
    safe_bool& operator=(const safe_bool&) { return *this; }
    ~safe_bool() = default;
};

// Two tested objects never compare, even through their boolean type.
template <class T, class U>
bool operator==(const safe_bool<T>&, const safe_bool<U>&) = delete;
template <class T, class U>
bool operator!=(const safe_bool<T>&, const safe_bool<U>&) = delete;

}  // namespace velmora
