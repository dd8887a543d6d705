// Range iterators over a whole container (velmora::iter, citer, mapiter) and
// the factories makeiter and makemapiter: take the iterator from the
// factory, run while it tests true, advance it with ++.
//   for (auto i = velmora::makeiter(v); i; ++i) use(*i);
// The container is referred to, not copied, and must outlive the iterator.
// Thread-safety: as safe as iterating the container itself.
#pragma once

#include <iterator>
#include <memory>

#include "velmora/safe_bool.h"

namespace velmora {

template <class C, class It = typename C::iterator, class V = typename C::value_type>
class iter : public safe_bool<iter<C, It, V>> {
public:
    using container_type = C;
    using iterator = It;
    using value_type = V;

    explicit iter(C& c) : _cur(c.begin()), _end(c.end()) {}

    // True while the current position differs from the end.
    bool safe_bool() const { return _cur != _end; }

    iter& operator++()
    {
        ++_cur;
        return *this;
    }

    decltype(auto) operator*() const { return *_cur; }
    auto operator->() const { return std::addressof(*_cur); }

    const It& position() const { return _cur; }
    const It& end_position() const { return _end; }

protected:
    // Some string iterators decode on dereference and so dereference only
    // when non-const; the positions are the iterator's state, not its value.
    mutable It _cur;
    It _end;
};

// The read-only form, over a const container.
template <class C, class It = typename C::const_iterator, class V = const typename C::value_type>
class citer : public iter<const C, It, V> {
public:
    explicit citer(const C& c) : iter<const C, It, V>(c) {}

    citer& operator++()
    {
        iter<const C, It, V>::operator++();
        return *this;
    }
};

// Over a std::map: * gives the mapped value, key() the key.
template <class M, class It = typename M::iterator, class V = typename M::value_type,
          class K = typename M::key_type, class T = typename M::mapped_type>
class mapiter : public safe_bool<mapiter<M, It, V, K, T>> {
public:
    explicit mapiter(M& m) : _cur(m.begin()), _end(m.end()) {}

    bool safe_bool() const { return _cur != _end; }

    mapiter& operator++()
    {
        ++_cur;
        return *this;
    }

    T& operator*() const { return _cur->second; }
    T* operator->() const { return std::addressof(_cur->second); }
    const K& key() const { return _cur->first; }

private:
    It _cur;
    It _end;
};

template <class C>
iter<C> makeiter(C& c)
{
    return iter<C>(c);
}

template <class C>
citer<C> makeiter(const C& c)
{
    return citer<C>(c);
}

// A temporary container would die before the iterator.
template <class C>
void makeiter(const C&&) = delete;

template <class M>
mapiter<M> makemapiter(M& m)
{
    return mapiter<M>(m);
}

template <class M>
void makemapiter(const M&&) = delete;

}  // namespace velmora
