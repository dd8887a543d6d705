// velmora::anystring_t: the parameter type of every interface that takes
// text. It converts the caller's char string, std::string, std::wstring,
// u8string or text-bearing value (see convertible_to_anystring) into one
// owned u8string when the call is made.
// Thread-safety: a value; no shared state.
#pragma once

#include <utility>

#include "velmora/u8string.h"

namespace velmora {

// For values that are not text but have a text form. A specialisation gives
// a nested `type` and `static u8string convert(const T&)`; the JSON value
// provides one (its asString()).
template <class T>
struct convertible_to_anystring {};

class anystring_t : public detail::base_anystring_t<u8string> {
    using base = detail::base_anystring_t<u8string>;

public:
    anystring_t() = default;

    // A char pointer, std::string, std::wstring or u8string, converted under
    // the policy (a u8string is copied). Ill-formed text under the default
    // policy throws here, before the called function runs.
    template <class T>
    anystring_t(const T& v, const unicode::policy& pol = unicode::policy(),
                typename isstringtype<T>::type* = nullptr)
        : base(v, pol)
    {
    }

    // A value with a text form; its text is already a u8string, so the
    // policy is not used.
    template <class T>
    anystring_t(const T& v, const unicode::policy& = unicode::policy(),
                typename convertible_to_anystring<T>::type* = nullptr)
        : base(u8string(convertible_to_anystring<T>::convert(v)))
    {
    }

    ~anystring_t() = default;
};

}  // namespace velmora
