// Reals from JSON values. A string is read as a number by the text reader's
// wide-character number reader, so text numbers follow the JSON grammar.
#include <velmora/json.h>

#include <sstream>
#include <typeinfo>

#include <velmora/toss.h>

namespace velmora {

namespace kind = json::detail::type;

// Reading stops at the first character that cannot continue the number, so "12abc" succeeds as 12;
// empty text or a leading blank fails.
bool json::detail::genericnumber_t::set(u8string const& s) {
    std::wistringstream is(s.wstring());
    is >> *this;
    return !is.fail();
}

boost::optional<double> json_t::asRealOrNone() const {
    switch (mType) {
    case kind::novalue:
        return boost::none;
    case kind::null:
        return 0.0;
    case kind::boolean:
    case kind::integer:
        return double(mData.i);
    case kind::huge:
        return _huge_to_real();
    case kind::real:
        return mData.r;
    case kind::string: {
        json::detail::genericnumber_t n;
        // A real too large for a double, such as "1e400", fails here as well.
        if (!n.set(mData.s->to_u8string())) return boost::none;
        return n.toReal();
    }
    case kind::array:
        // The first element decides, at any nesting: [["2.5"], 7] gives 2.5. An element without a
        // number counts as 0.0, so ["abc"] is 0.0 while "abc" alone is none.
        return mData.a->empty() ? 0.0 : mData.a->data()->asReal(0.0);
    case kind::object:
        if (json_t const* e = mData.o->first()) return e->asReal(0.0);
        return 0.0;
    case kind::raw:
        return mData.p->data ? 1.0 : 0.0;
    }
    return boost::none;
}

double json_t::asReal(double fallback) const {
    boost::optional<double> r = asRealOrNone();
    return r ? *r : fallback;
}

double json_t::asRealOrThrow() const {
    boost::optional<double> r = asRealOrNone();
    if (!r) toss(std::bad_cast());
    return *r;
}

}  // namespace velmora
