// velmora::indexed_map: an ordered map that is also addressable by position.
// An order-statistic red-black tree: search, insertion, erasure, the member at
// a position and the position of a member all take logarithmic time.
// A map carves its nodes from blocks of its own (the allocator constructs and
// destroys members but provides no memory): a map built or copied in one go
// holds its members in key order in one block, one built member by member
// takes a few growing blocks, and freeing a map is a few frees. An erased
// node's room is reused by the next insertion and given back with the map.
// Thread safety: none; a map and its iterators belong to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

namespace velmora {
namespace detail {

class shared_arena_t;

// The untyped part of a tree node; the rebalancing, stepping and position
// arithmetic work on it alone, so they are compiled once (indexed_map.cpp).
struct indexed_node_base {
    struct lcolor {
        enum id_t : unsigned { black = 0, red = 1 };
    };

    indexed_node_base* left = nullptr;
    indexed_node_base* right = nullptr;
    indexed_node_base* up = nullptr;
    // Bit 63: colour (1 red). Bits 0-62: number of nodes in the left subtree.
    std::uint64_t word = 0;

    static constexpr std::uint64_t colour_bit = std::uint64_t(1) << 63;

    lcolor::id_t color() const noexcept { return (word & colour_bit) ? lcolor::red : lcolor::black; }
    void color(lcolor::id_t c) noexcept { word = c == lcolor::red ? (word | colour_bit) : (word & ~colour_bit); }
    std::uint64_t count() const noexcept { return word & ~colour_bit; }
    void count(std::uint64_t n) noexcept { word = (word & colour_bit) | (n & ~colour_bit); }
    void count_add(std::uint64_t n) noexcept { count(count() + n); }
    void count_subtract(std::uint64_t n) noexcept { count(count() - n); }
    indexed_node_base* parent() const noexcept { return up; }
    indexed_node_base* grandparent() const noexcept { return up ? up->up : nullptr; }
    indexed_node_base* uncle() const noexcept {
        indexed_node_base* g = grandparent();
        return g ? (g->left == up ? g->right : g->left) : nullptr;
    }
    bool is_left_child() const noexcept { return up && up->left == this; }
    bool is_right_child() const noexcept { return up && up->right == this; }
};

namespace indexed_tree {
// Links `x` (fresh, no children) below `parent` (null: as root), counts it in
// its ancestors and restores the red-black rules.
void insert_at(indexed_node_base* x, indexed_node_base* parent, bool as_left, indexed_node_base*& root) noexcept;
// Unlinks `z` and restores the red-black rules; the caller destroys `z`.
void unlink(indexed_node_base* z, indexed_node_base*& root) noexcept;
// In-order neighbours; null past either end.
indexed_node_base* next(indexed_node_base const* x) noexcept;
indexed_node_base* prev(indexed_node_base const* x) noexcept;
indexed_node_base* leftmost(indexed_node_base const* x) noexcept;
indexed_node_base* rightmost(indexed_node_base const* x) noexcept;
// Position of `x` in key order; `size` for null (the end position).
std::uint64_t position(indexed_node_base const* x, std::uint64_t size) noexcept;
// Node at position n, or null when n is not below the size.
indexed_node_base* at(indexed_node_base const* root, std::uint64_t n, std::uint64_t size) noexcept;
// Links n nodes that lie `stride` bytes apart, in key order, into a balanced
// tree with exact counts and valid colours; returns its root (null for 0).
indexed_node_base* build(indexed_node_base* first, std::size_t stride, std::size_t n) noexcept;
// Iterator misuse; throws std::runtime_error with the given text.
[[noreturn]] void fail(char const* what);
}  // namespace indexed_tree

// Asks for the cache line at p. A loop of bare prefetches can be taken by
// the compiler for one without effect and dropped whole; this one stays.
inline void prefetch_line(void const* p) noexcept {
    __builtin_prefetch(p);
    asm volatile("" : : "r"(p));
}

// The node storage of one map: blocks of equal-sized slots, newest first.
// Slots are handed out from the newest block; slots given back are kept on
// a list (linked through their first word, headed in the newest block) for
// the next take. One pointer, so that an empty map stays small.
class indexed_pool {
public:
    indexed_pool() noexcept = default;
    indexed_pool(indexed_pool const&) = delete;
    indexed_pool& operator=(indexed_pool const&) = delete;
    ~indexed_pool() { release(); }

    // One slot of `size` bytes (the same size on every call).
    void* take(std::size_t size) {
        if (_block) {
            if (void* p = _block->spare) {
                _block->spare = *static_cast<void**>(p);
                return p;
            }
            if (_block->used < _block->cap) return _slot(size, _block->used++);
        }
        return _grow(size, 0, nullptr);
    }
    // n adjacent slots in a block of their own, from `arena` when one is
    // given (see json's readers); the first is returned.
    void* take_run(std::size_t size, std::size_t n, shared_arena_t* arena = nullptr) { return _grow(size, n, arena); }
    // A slot back from this pool.
    void give(void* p) noexcept {
        *static_cast<void**>(p) = _block->spare;
        _block->spare = p;
        _block->in_order = 0;
    }
    // Frees every block; the slots must hold nothing that needs destroying.
    void release() noexcept;
    // The first of n slots when they are all there is: one block, every slot
    // taken, none given back (a map built in one go); else null.
    void* _only_run(std::size_t n) const noexcept {
        if (!_block || _block->next || _block->spare || _block->used != n || _block->cap != n) return nullptr;
        return reinterpret_cast<char*>(_block) + cHeader;
    }
    // Says that the slots of the newest block, a run just filled, follow
    // the key order; a slot given back ends that.
    void _mark_in_order() noexcept { _block->in_order = 1; }
    // As _only_run, and only while the slots follow the key order.
    void* _ordered_run(std::size_t n) const noexcept { return _block && _block->in_order ? _only_run(n) : nullptr; }
    // Asks for the slots of the newest blocks, up to `lines` cache lines in
    // all: a hint ahead of a walk over the nodes. Only the newest block's
    // header is read (ask for it first, at _first_block()); the blocks before
    // it are where it says and are taken as full, each half the size of the
    // one after it, as they grow.
    void _hint_slots(std::size_t size, std::size_t lines) const noexcept {
        block_t const* const b = _block;
        if (!b) return;
        block_t const* const older[cKnown] = {b->next, b->further[0], b->further[1]};
        std::size_t slots = b->used;
        std::size_t cap = b->cap;
        for (std::size_t k = 0;; ++k) {
            std::size_t n = (cHeader + slots * size + 63) / 64;
            if (n > lines) n = lines;
            char const* const p = reinterpret_cast<char const*>(k ? older[k - 1] : b);
            for (std::size_t i = 0; i < n; ++i) prefetch_line(p + 64 * i);
            lines -= n;
            if (!lines || k == cKnown || !older[k]) return;
            cap = cap > 1 ? cap / 2 : 1;
            slots = cap;
        }
    }
    void swap(indexed_pool& o) noexcept { std::swap(_block, o._block); }
    void const* _first_block() const noexcept { return _block; }

private:
    // Blocks before the newest one whose places its header holds.
    static constexpr std::size_t cKnown = 3;
    struct block_t {
        block_t* next;
        void* spare;
        std::uint32_t cap;
        std::uint32_t used;
        std::uint32_t in_order;  // see _mark_in_order
        // The two blocks after next, so that a walk can ask for the nodes of
        // a small map without waiting on one header after another.
        block_t* further[cKnown - 1];
    };

public:
    // Slots follow the header directly, so their alignment is at most its own.
    static constexpr std::size_t cAlign = alignof(block_t);

private:
    static constexpr std::size_t cHeader = sizeof(block_t);

    void* _slot(std::size_t size, std::size_t i) noexcept { return reinterpret_cast<char*>(_block) + cHeader + i * size; }
    // A new block: `exact` slots all taken at once, or (0) room to grow by.
    void* _grow(std::size_t size, std::size_t exact, shared_arena_t* arena);

    block_t* _block = nullptr;
};

// Orders two members by their keys alone; also compares keys with members so
// that searches need no probe member.
template <class Key, class Value, class KeyCompare, class Pair = std::pair<const Key, Value>>
class value_compare {
public:
    value_compare() = default;
    explicit value_compare(KeyCompare const& c) : _comp(c) {}
    bool operator()(Pair const& a, Pair const& b) const { return _comp(a.first, b.first); }
    bool operator()(Key const& a, Pair const& b) const { return _comp(a, b.first); }
    bool operator()(Pair const& a, Key const& b) const { return _comp(a.first, b); }
    KeyCompare const& key_comp() const noexcept { return _comp; }

private:
    [[no_unique_address]] KeyCompare _comp{};
};

// Asks for the memory a member points at ahead of its destruction; nothing
// unless the member's type says otherwise.
// run() asks for what the member points at; next(), called later, for what
// that points at in turn.
template <class T>
struct member_prefetch {
    static void run(T const&) noexcept {}
    static void next(T const&) noexcept {}
};
template <class K, class V>
struct member_prefetch<std::pair<const K, V>> {
    static void run(std::pair<const K, V> const& m) noexcept { member_prefetch<V>::run(m.second); }
    static void next(std::pair<const K, V> const& m) noexcept { member_prefetch<V>::next(m.second); }
};

// Calls done(i) for every i below n, in order, while asking for what the
// members two and four places ahead point at (member(i) gives the i-th): a
// release walk waits on memory otherwise.
template <class T, class Member, class Done>
void release_ahead(std::size_t n, Member member, Done done) {
    constexpr std::size_t ahead = 2;
    for (std::size_t i = 0; i < n && i < 2 * ahead; ++i) member_prefetch<T>::run(member(i));
    for (std::size_t i = 0; i < n && i < ahead; ++i) member_prefetch<T>::next(member(i));
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 2 * ahead < n) member_prefetch<T>::run(member(i + 2 * ahead));
        if (i + ahead < n) member_prefetch<T>::next(member(i + ahead));
        done(i);
    }
}

// The tree proper; `Compare` orders elements (and keys against elements).
template <class T, class Compare, class Alloc = std::allocator<T>, class SizeType = std::uint64_t>
class _base_indexed_set {
public:
    struct node_t : indexed_node_base {
        T member;
        template <class... A>
        explicit node_t(A&&... a) : member(std::forward<A>(a)...) {}
    };
    static_assert(alignof(node_t) <= indexed_pool::cAlign);

    using value_type = T;
    using size_type = SizeType;
    using difference_type = std::int64_t;
    using value_compare_t = Compare;
    using allocator_type = Alloc;

private:
    using node_alloc_t = typename std::allocator_traits<Alloc>::template rebind_alloc<node_t>;
    using node_traits = std::allocator_traits<node_alloc_t>;

public:
    class _base_iterator {
    public:
        _base_iterator() = default;
        _base_iterator(_base_indexed_set const* s, indexed_node_base* n) noexcept : _set(s), _node(n) {}

        // Position in key order; the size at the end position.
        difference_type index() const {
            if (!_set) indexed_tree::fail("can't get index of invalid iterator");
            return difference_type(indexed_tree::position(_node, _set->_size));
        }
        void increment(difference_type n = 1) {
            if (n < 0) return decrement(-n);
            if (!_set) indexed_tree::fail("tried to increment an invalid iterator");
            if (n == 1) {
                if (!_node) indexed_tree::fail("invalid iterator increment in _base_indexed_set");
                _node = indexed_tree::next(_node);
                return;
            }
            std::uint64_t p = indexed_tree::position(_node, _set->_size) + std::uint64_t(n);
            if (p > _set->_size) {
                _node = nullptr;
                indexed_tree::fail("invalid iterator increment in _base_indexed_set");
            }
            _node = indexed_tree::at(_set->_root, p, _set->_size);
        }
        void decrement(difference_type n = 1) {
            if (n < 0) return increment(-n);
            if (!_set) indexed_tree::fail("tried to decrement an invalid iterator");
            if (n == 1 && _node) {
                indexed_node_base* p = indexed_tree::prev(_node);
                if (!p) {
                    _node = nullptr;
                    indexed_tree::fail("invalid iterator decrement in _base_indexed_set");
                }
                _node = p;
                return;
            }
            std::uint64_t p = indexed_tree::position(_node, _set->_size);
            if (std::uint64_t(n) > p) {
                _node = nullptr;
                indexed_tree::fail("invalid iterator decrement in _base_indexed_set");
            }
            _node = indexed_tree::at(_set->_root, p - std::uint64_t(n), _set->_size);
        }

        _base_indexed_set const* _owner() const noexcept { return _set; }
        indexed_node_base* _current() const noexcept { return _node; }

        friend bool operator==(_base_iterator const& a, _base_iterator const& b) noexcept { return a._node == b._node; }
        friend bool operator!=(_base_iterator const& a, _base_iterator const& b) noexcept { return a._node != b._node; }
        friend difference_type operator-(_base_iterator const& a, _base_iterator const& b) { return a.index() - b.index(); }
        friend bool operator<(_base_iterator const& a, _base_iterator const& b) { return a.index() < b.index(); }
        friend bool operator>(_base_iterator const& a, _base_iterator const& b) { return a.index() > b.index(); }
        friend bool operator<=(_base_iterator const& a, _base_iterator const& b) { return a.index() <= b.index(); }
        friend bool operator>=(_base_iterator const& a, _base_iterator const& b) { return a.index() >= b.index(); }

    protected:
        T& _member() const {
            if (!_node) indexed_tree::fail("iterator not dereferenceable");
            return static_cast<node_t*>(_node)->member;
        }

        _base_indexed_set const* _set = nullptr;
        indexed_node_base* _node = nullptr;
    };

    template <class V>
    class _typed_iterator : public _base_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::remove_const_t<V>;
        using difference_type = std::int64_t;
        using pointer = V*;
        using reference = V&;

        _typed_iterator() = default;
        _typed_iterator(_base_indexed_set const* s, indexed_node_base* n) noexcept : _base_iterator(s, n) {}
        // A mutable iterator converts to a const one.
        template <class W, class = std::enable_if_t<std::is_same_v<V, W const>>>
        _typed_iterator(_typed_iterator<W> const& o) noexcept : _base_iterator(o._owner(), o._current()) {}

        reference operator*() const { return this->_member(); }
        pointer operator->() const { return &this->_member(); }
        reference operator[](difference_type n) const { return *(*this + n); }

        _typed_iterator& operator++() { this->increment(1); return *this; }
        _typed_iterator operator++(int) { _typed_iterator t(*this); this->increment(1); return t; }
        _typed_iterator& operator--() { this->decrement(1); return *this; }
        _typed_iterator operator--(int) { _typed_iterator t(*this); this->decrement(1); return t; }
        _typed_iterator& operator+=(difference_type n) { this->increment(n); return *this; }
        _typed_iterator& operator-=(difference_type n) { this->decrement(n); return *this; }
        friend _typed_iterator operator+(_typed_iterator i, difference_type n) { return i += n; }
        friend _typed_iterator operator+(difference_type n, _typed_iterator i) { return i += n; }
        friend _typed_iterator operator-(_typed_iterator i, difference_type n) { return i -= n; }
    };

    using iterator = _typed_iterator<T>;
    using const_iterator = _typed_iterator<T const>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    explicit _base_indexed_set(Compare const& c = Compare(), Alloc const& a = Alloc()) : _comp(c), _alloc(a) {}
    _base_indexed_set(_base_indexed_set const& o)
        : _comp(o._comp), _alloc(node_traits::select_on_container_copy_construction(o._alloc)) {
        // In key order into one block, linked without searching or rebalancing.
        if (o._root) _assign_sorted(o.begin(), std::size_t(o._size));
    }
    _base_indexed_set(_base_indexed_set&& o) noexcept : _comp(o._comp), _alloc(o._alloc) { swap(o); }
    _base_indexed_set& operator=(_base_indexed_set const& o) {
        if (this != &o) {
            _base_indexed_set t(o);
            swap(t);
        }
        return *this;
    }
    _base_indexed_set& operator=(_base_indexed_set&& o) noexcept {
        swap(o);
        return *this;
    }
    ~_base_indexed_set() { clear(); }

    iterator begin() noexcept { return iterator(this, _root ? indexed_tree::leftmost(_root) : nullptr); }
    const_iterator begin() const noexcept { return const_iterator(this, _root ? indexed_tree::leftmost(_root) : nullptr); }
    iterator end() noexcept { return iterator(this, nullptr); }
    const_iterator end() const noexcept { return const_iterator(this, nullptr); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    size_type size() const noexcept { return size_type(_size); }
    bool empty() const noexcept { return _size == 0; }

    void clear() noexcept {
        // A map built in one go is destroyed slot by slot, in memory order.
        if (auto* run = static_cast<node_t*>(_pool._only_run(std::size_t(_size)))) {
            release_ahead<T>(
                std::size_t(_size), [run](std::size_t i) -> T const& { return run[i].member; },
                [&](std::size_t i) { node_traits::destroy(_alloc, run + i); });
        } else {
            _destroy(static_cast<node_t*>(_root));
        }
        _pool.release();
        _root = nullptr;
        _size = 0;
    }

    void swap(_base_indexed_set& o) noexcept {
        using std::swap;
        swap(_comp, o._comp);
        swap(_alloc, o._alloc);
        swap(_size, o._size);
        swap(_root, o._root);
        _pool.swap(o._pool);
    }

    // Fills an empty set from n elements in strictly increasing order (each
    // constructed from *first, so a move iterator moves them), all in one
    // block (from `arena` when given), and links them without comparing. On
    // an exception the set is left empty.
    template <class It>
    void _assign_sorted(It first, std::size_t n, shared_arena_t* arena = nullptr) {
        if (n == 0) return;
        auto* slots = static_cast<node_t*>(_pool.take_run(sizeof(node_t), n, arena));
        std::size_t made = 0;
        try {
            for (; made < n; ++made, ++first) node_traits::construct(_alloc, slots + made, *first);
        } catch (...) {
            while (made) node_traits::destroy(_alloc, slots + --made);
            _pool.release();
            throw;
        }
        _root = indexed_tree::build(static_cast<indexed_node_base*>(slots), sizeof(node_t), n);
        _size = n;
        _pool._mark_in_order();
    }

    // Calls f(member) for every member in key order. A set built in one go
    // and not changed since is walked in memory order, not through its tree:
    // the writers' walk over a parsed document waits on memory otherwise.
    template <class F>
    void _for_each(F&& f) const {
        if (auto const* run = static_cast<node_t const*>(_pool._ordered_run(std::size_t(_size)))) {
            for (std::size_t i = 0; i < _size; ++i) f(run[i].member);
            return;
        }
        // The in-order steps inline, with no call per node.
        indexed_node_base const* x = _root;
        if (!x) return;
        while (x->left) x = x->left;
        for (;;) {
            f(static_cast<node_t const*>(x)->member);
            if (indexed_node_base const* r = x->right) {
                for (x = r; x->left; x = x->left) {}
                continue;
            }
            indexed_node_base const* up = x->up;
            while (up && up->right == x) {
                x = up;
                up = x->up;
            }
            if (!up) return;
            x = up;
        }
    }

    // See indexed_pool::_hint_slots.
    void _hint_nodes(std::size_t lines) const noexcept { _pool._hint_slots(sizeof(node_t), lines); }

    // Member at position n (0-based), or end().
    iterator index(size_type n) noexcept { return iterator(this, _ifind(n)); }
    const_iterator index(size_type n) const noexcept { return const_iterator(this, _ifind(n)); }
    indexed_node_base* _ifind(size_type n) const noexcept { return indexed_tree::at(_root, std::uint64_t(n), _size); }
    size_type _index(indexed_node_base const* x) const noexcept { return size_type(indexed_tree::position(x, _size)); }

    // K is the element type or anything the comparator orders against elements.
    template <class K>
    indexed_node_base* _find(K const& k) const {
        indexed_node_base* x = _root;
        while (x) {
            T const& m = static_cast<node_t*>(x)->member;
            if (_comp(k, m)) x = x->left;
            else if (_comp(m, k)) x = x->right;
            else return x;
        }
        return nullptr;
    }
    template <class K>
    iterator find(K const& k) { return iterator(this, _find(k)); }
    template <class K>
    const_iterator find(K const& k) const { return const_iterator(this, _find(k)); }
    // The element where order(element) is 0; order gives the sign of the
    // sought key against an element's, so a search needs no probe element.
    template <class Order>
    indexed_node_base* _find_ordered(Order const& order) const {
        indexed_node_base* x = _root;
        while (x) {
            int const r = order(static_cast<node_t*>(x)->member);
            if (r < 0) x = x->left;
            else if (r > 0) x = x->right;
            else return x;
        }
        return nullptr;
    }

    std::pair<iterator, bool> insert(T const& v) { return _insert_from(_root, v); }
    std::pair<iterator, bool> insert(T&& v) { return _insert_from(_root, std::move(v)); }

    // First element that does not sort before k, or null.
    template <class K>
    indexed_node_base* _lower_bound(K const& k) const {
        indexed_node_base* x = _root;
        indexed_node_base* r = nullptr;
        while (x) {
            if (_comp(static_cast<node_t*>(x)->member, k)) x = x->right;
            else { r = x; x = x->left; }
        }
        return r;
    }

    // The hint is used only when it is sound: the new element sorts just before
    // it (at end(): after the last element, the usual case when appending).
    template <class V>
    iterator insert(const_iterator hint, V&& v) {
        indexed_node_base* h = hint._current();
        if (!h && hint._owner() == this && _root) {
            indexed_node_base* last = indexed_tree::rightmost(_root);
            if (_comp(static_cast<node_t*>(last)->member, v)) {
                node_t* x = _make(std::forward<V>(v));
                indexed_tree::insert_at(x, last, false, _root);
                ++_size;
                return iterator(this, x);
            }
        }
        if (h && hint._owner() == this && _comp(v, static_cast<node_t*>(h)->member)) {
            indexed_node_base* p = indexed_tree::prev(h);
            if (!p || _comp(static_cast<node_t*>(p)->member, v)) {
                // The new element goes between p and h: as h's left child or p's right one.
                node_t* x = _make(std::forward<V>(v));
                if (!h->left) indexed_tree::insert_at(x, h, true, _root);
                else indexed_tree::insert_at(x, p, false, _root);
                ++_size;
                return iterator(this, x);
            }
        }
        return _insert_from(_root, std::forward<V>(v)).first;
    }

    // On an empty tree with a range in key order every element is linked after
    // the one before it; otherwise each is searched from the root.
    template <class It>
    void insert(It first, It last) {
        bool append = _root == nullptr;
        indexed_node_base* tail = nullptr;
        for (; first != last; ++first) {
            if (append && (!tail || _comp(static_cast<node_t*>(tail)->member, *first))) {
                node_t* x = _make(*first);
                indexed_tree::insert_at(x, tail, false, _root);
                ++_size;
                tail = x;
                continue;
            }
            append = false;
            _insert_from(_root, *first);
        }
    }

    void erase(const_iterator pos) noexcept {
        indexed_node_base* z = pos._current();
        if (!z || pos._owner() != this) return;
        indexed_tree::unlink(z, _root);
        --_size;
        _free(static_cast<node_t*>(z));
    }
    void erase(iterator pos) noexcept { erase(const_iterator(pos)); }

    Compare const& _value_comp() const noexcept { return _comp; }
    // Where the nodes' storage starts (a hint for memory walks); null when empty.
    void const* _storage() const noexcept { return _pool._first_block(); }

private:
    template <class V>
    node_t* _make(V&& v) {
        node_t* x = static_cast<node_t*>(_pool.take(sizeof(node_t)));
        try {
            node_traits::construct(_alloc, x, std::forward<V>(v));
        } catch (...) {
            _pool.give(x);
            throw;
        }
        return x;
    }
    void _free(node_t* x) noexcept {
        node_traits::destroy(_alloc, x);
        _pool.give(x);
    }
    // Destroys the members below x; their room goes with the pool.
    void _destroy(node_t* x) noexcept {
        while (x) {
            _destroy(static_cast<node_t*>(x->right));
            node_t* l = static_cast<node_t*>(x->left);
            node_traits::destroy(_alloc, x);
            x = l;
        }
    }

    template <class V>
    std::pair<iterator, bool> _insert_from(indexed_node_base* x, V&& v) {
        indexed_node_base* parent = nullptr;
        bool left = false;
        while (x) {
            T const& m = static_cast<node_t*>(x)->member;
            parent = x;
            if (_comp(v, m)) { left = true; x = x->left; }
            else if (_comp(m, v)) { left = false; x = x->right; }
            else return {iterator(this, x), false};
        }
        node_t* n = _make(std::forward<V>(v));
        indexed_tree::insert_at(n, parent, left, _root);
        ++_size;
        return {iterator(this, n), true};
    }

    [[no_unique_address]] Compare _comp;
    [[no_unique_address]] node_alloc_t _alloc;
    std::uint64_t _size = 0;
    indexed_node_base* _root = nullptr;
    indexed_pool _pool;
};

// The value of a probe member; specialised where T has no default constructor.
template <class T>
struct probe_value {
    static T make() { return T(); }
};

template <class T, class C, class A, class S>
void swap(_base_indexed_set<T, C, A, S>& a, _base_indexed_set<T, C, A, S>& b) noexcept { a.swap(b); }

}  // namespace detail

// A map from Key to T in the order of Compare, also addressable by position.
template <class Key, class T, class Compare = std::less<Key>,
          class Alloc = std::allocator<std::pair<const Key, T>>, class SizeType = std::uint64_t>
class indexed_map {
public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<const Key, T>;
    using key_compare = Compare;
    using value_compare = detail::value_compare<Key, T, Compare, value_type>;
    using set_type = detail::_base_indexed_set<value_type, value_compare, Alloc, SizeType>;
    using size_type = SizeType;
    using difference_type = std::int64_t;
    using iterator = typename set_type::iterator;
    using const_iterator = typename set_type::const_iterator;
    using reverse_iterator = typename set_type::reverse_iterator;
    using const_reverse_iterator = typename set_type::const_reverse_iterator;

    explicit indexed_map(Compare const& c = Compare(), Alloc const& a = Alloc()) : _set(value_compare(c), a) {}
    indexed_map(indexed_map const&) = default;
    indexed_map(indexed_map&&) noexcept = default;
    indexed_map& operator=(indexed_map const&) = default;
    indexed_map& operator=(indexed_map&&) noexcept = default;
    ~indexed_map() = default;

    // The probe member for a key: the key with an empty value.
    static value_type _v(Key const& k) { return value_type(k, detail::probe_value<T>::make()); }

    iterator find(Key const& k) { return _set.find(k); }
    const_iterator find(Key const& k) const { return _set.find(k); }
    bool contains(Key const& k) const { return _set._find(k) != nullptr; }
    // The member whose key order(key) finds (see _find_ordered), or end().
    template <class Order>
    const_iterator find_ordered(Order const& order) const {
        return const_iterator(&_set, _set._find_ordered([&order](value_type const& m) { return order(m.first); }));
    }

    std::pair<iterator, bool> insert(value_type const& v) { return _set.insert(v); }
    std::pair<iterator, bool> insert(value_type&& v) { return _set.insert(std::move(v)); }
    std::pair<iterator, bool> insert(std::pair<Key, T> const& v) { return _set.insert(value_type(v.first, v.second)); }
    iterator insert(const_iterator hint, value_type const& v) { return _set.insert(hint, v); }
    iterator insert(const_iterator hint, value_type&& v) { return _set.insert(hint, std::move(v)); }
    iterator insert(const_iterator hint, std::pair<Key, T> const& v) { return _set.insert(hint, value_type(v.first, v.second)); }
    template <class It>
    void insert(It first, It last) { _set.insert(first, last); }
    // Fills an empty map from n members in strictly increasing key order,
    // constructed from *first (see _base_indexed_set::_assign_sorted).
    template <class It>
    void _assign_sorted(It first, std::size_t n, detail::shared_arena_t* arena = nullptr) {
        _set._assign_sorted(first, n, arena);
    }

    void erase(iterator pos) noexcept { _set.erase(pos); }
    void erase(const_iterator pos) noexcept { _set.erase(pos); }
    size_type erase(Key const& k) {
        auto x = _set.find(k);
        if (x == _set.end()) return 0;
        _set.erase(x);
        return 1;
    }

    iterator begin() noexcept { return _set.begin(); }
    const_iterator begin() const noexcept { return _set.begin(); }
    iterator end() noexcept { return _set.end(); }
    const_iterator end() const noexcept { return _set.end(); }
    reverse_iterator rbegin() noexcept { return _set.rbegin(); }
    const_reverse_iterator rbegin() const noexcept { return _set.rbegin(); }
    reverse_iterator rend() noexcept { return _set.rend(); }
    const_reverse_iterator rend() const noexcept { return _set.rend(); }

    size_type size() const noexcept { return _set.size(); }
    bool empty() const noexcept { return _set.empty(); }
    void clear() noexcept { _set.clear(); }
    void swap(indexed_map& o) noexcept { _set.swap(o._set); }

    iterator index(size_type n) noexcept { return _set.index(n); }
    const_iterator index(size_type n) const noexcept { return _set.index(n); }
    size_type _index(const_iterator const& i) const noexcept { return _set._index(i._current()); }

    key_compare const& key_comp() const noexcept { return _set._value_comp().key_comp(); }
    set_type& _tree() noexcept { return _set; }
    set_type const& _tree() const noexcept { return _set; }

private:
    set_type _set;
};

template <class K, class T, class C, class A, class S>
void swap(indexed_map<K, T, C, A, S>& a, indexed_map<K, T, C, A, S>& b) noexcept { a.swap(b); }

}  // namespace velmora
