// Rebalancing, stepping and position arithmetic of the order-statistic
// red-black tree behind velmora::indexed_map. Each node's count is the size of
// its left subtree; every structural change below keeps the counts exact.
#include <velmora/indexed_map.h>

#include <cstddef>
#include <new>
#include <stdexcept>

#include <velmora/toss.h>

#include "shared_arena.h"

namespace velmora::detail::indexed_tree {

namespace {

using node = indexed_node_base;
using lcolor = indexed_node_base::lcolor;

// A null child counts as black, which the rebalancing loops depend on at the leaves.
bool is_red(node const* x) noexcept { return x && x->color() == lcolor::red; }

// Moves x up into its parent's place; the parent becomes x's child.
void rotate_up(node* x, node*& root) noexcept {
    node* p = x->up;
    node* g = p->up;
    if (p->left == x) {
        // p loses x and x's left subtree from its left side. With p's count 5 and x's count 2, p
        // keeps 5 - 3 = 2, the size of the subtree it takes over from x.
        p->count_subtract(x->count() + 1);
        p->left = x->right;
        if (x->right) x->right->up = p;
        x->right = p;
    } else {
        // x gains p and p's left subtree on its left; p's own left side is unchanged.
        x->count_add(p->count() + 1);
        p->right = x->left;
        if (x->left) x->left->up = p;
        x->left = p;
    }
    x->up = g;
    if (!g) root = x;
    else if (g->left == p) g->left = x;
    else g->right = x;
    p->up = x;
}

// Puts v (possibly null) where u hangs.
void transplant(node* u, node* v, node*& root) noexcept {
    // Changes only the link from above and v's parent pointer. The children of u stay attached to
    // u, so the caller must move them.
    if (!u->up) root = v;
    else if (u->up->left == u) u->up->left = v;
    else u->up->right = v;
    if (v) v->up = u->up;
}

}  // namespace

node* leftmost(node const* x) noexcept {
    while (x->left) x = x->left;
    return const_cast<node*>(x);
}

node* rightmost(node const* x) noexcept {
    while (x->right) x = x->right;
    return const_cast<node*>(x);
}

// With no right subtree, the successor is the first ancestor reached from its left side. The last
// node climbs past the root and gives null.
node* next(node const* x) noexcept {
    if (x->right) return leftmost(x->right);
    while (x->up && x->up->right == x) x = x->up;
    return x->up;
}

node* prev(node const* x) noexcept {
    if (x->left) return rightmost(x->left);
    while (x->up && x->up->left == x) x = x->up;
    return x->up;
}

// Adds up the nodes to the left of x: its own left subtree, then, for each step up from a right
// child, the parent and the parent's left subtree. Null stands for the end and gives size.
std::uint64_t position(node const* x, std::uint64_t size) noexcept {
    if (!x) return size;
    std::uint64_t pos = x->count();
    for (; x->up; x = x->up)
        if (x->up->right == x) pos += x->up->count() + 1;
    return pos;
}

// Walks down while pos holds the position of x. It relies on exact counts, since the children are
// followed without a null check.
node* at(node const* root, std::uint64_t n, std::uint64_t size) noexcept {
    if (n >= size || !root) return nullptr;
    node const* x = root;
    std::uint64_t pos = x->count();
    while (pos != n) {
        if (n < pos) {
            node const* l = x->left;
            // Positions in x's subtree start at pos - x->count(), and l sits l->count() after
            // that. With pos 5, count 5 and l's count 2, l is at 2.
            pos -= x->count() - l->count();
            x = l;
        } else {
            node const* r = x->right;
            pos += r->count() + 1;
            x = r;
        }
    }
    return const_cast<node*>(x);
}

// The caller must choose an empty child slot of parent that fits the key order; nothing is
// compared here. A null parent is for the first node.
void insert_at(node* x, node* parent, bool as_left, node*& root) noexcept {
    x->left = x->right = nullptr;
    x->up = parent;
    x->word = 0;
    x->color(lcolor::red);
    if (!parent) root = x;
    else if (as_left) parent->left = x;
    else parent->right = x;
    // Counts are raised on the way to the root before any rotation, because rotate_up computes new
    // counts from the old ones.
    for (node* c = x; c->up; c = c->up)
        if (c->up->left == c) c->up->count_add(1);

    while (x->grandparent() && is_red(x) && is_red(x->up)) {
        node* p = x->up;
        node* g = p->up;
        node* u = x->uncle();
        // A red uncle allows recolouring alone: the black moves down from g to p and u, and the
        // red-red conflict may appear again higher up.
        if (is_red(u)) {
            p->color(lcolor::black);
            u->color(lcolor::black);
            g->color(lcolor::red);
            x = g;
        } else if (x->is_left_child() == p->is_left_child()) {
            g->color(lcolor::red);
            p->color(lcolor::black);
            rotate_up(p, root);
            break;
        } else {
            // x is an inner grandchild. This rotation turns it into the outer case, with p now the
            // lower node, and the next round finishes it.
            rotate_up(x, root);
            x = p;
        }
    }
    root->color(lcolor::black);
}

void unlink(node* z, node*& root) noexcept {
    // The node that leaves its place: z itself, or its in-order successor,
    // which then takes z's place, colour and count.
    node* y = (z->left && z->right) ? leftmost(z->right) : z;
    // Only y leaves its position, so only ancestors holding y on their left lose one. If y is the
    // successor of z, z's own count stays, as y comes from its right.
    for (node* c = y; c->up; c = c->up)
        if (c->up->left == c) c->up->count_subtract(1);

    node* x;
    // x may be null and then has no parent pointer, so its parent is tracked separately.
    node* xp;
    lcolor::id_t removed = y->color();
    if (y == z) {
        x = z->left ? z->left : z->right;
        xp = z->up;
        transplant(z, x, root);
    } else {
        x = y->right;
        if (y->up == z) {
            // y is z's direct right child and keeps its right subtree, so x hangs below y itself
            // after the move.
            xp = y;
        } else {
            xp = y->up;
            transplant(y, y->right, root);
            y->right = z->right;
            y->right->up = y;
        }
        transplant(z, y, root);
        y->left = z->left;
        y->left->up = y;
        y->word = z->word;
    }

    // Taking out a red node leaves the black heights equal. After a black one, the paths through x
    // are one black short, and the loop moves that lack up or ends it by rotation.
    if (removed == lcolor::black) {
        while (x != root && !is_red(x)) {
            if (x == xp->left) {
                node* w = xp->right;
                // A red sibling is rotated above xp, so that the new sibling is black and one of
                // the cases below applies.
                if (is_red(w)) {
                    w->color(lcolor::black);
                    xp->color(lcolor::red);
                    rotate_up(w, root);
                    w = xp->right;
                }
                // Recolouring w makes both sides equally short, so the lack passes to xp. If xp is
                // red, the loop ends and xp is painted black.
                if (!is_red(w->left) && !is_red(w->right)) {
                    w->color(lcolor::red);
                    x = xp;
                    xp = x->up;
                } else {
                    // Only the inner nephew is red. Rotating it up gives w a red outer child,
                    // which the final rotation needs.
                    if (!is_red(w->right)) {
                        node* wl = w->left;
                        wl->color(lcolor::black);
                        w->color(lcolor::red);
                        rotate_up(wl, root);
                        w = xp->right;
                    }
                    w->color(xp->color());
                    xp->color(lcolor::black);
                    if (w->right) w->right->color(lcolor::black);
                    rotate_up(w, root);
                    x = root;
                    break;
                }
            } else {
                // Mirror image of the branch above, with left and right exchanged.
                node* w = xp->left;
                if (is_red(w)) {
                    w->color(lcolor::black);
                    xp->color(lcolor::red);
                    rotate_up(w, root);
                    w = xp->left;
                }
                if (!is_red(w->left) && !is_red(w->right)) {
                    w->color(lcolor::red);
                    x = xp;
                    xp = x->up;
                } else {
                    if (!is_red(w->left)) {
                        node* wr = w->right;
                        wr->color(lcolor::black);
                        w->color(lcolor::red);
                        rotate_up(wr, root);
                        w = xp->left;
                    }
                    w->color(xp->color());
                    xp->color(lcolor::black);
                    if (w->left) w->left->color(lcolor::black);
                    rotate_up(w, root);
                    x = root;
                    break;
                }
            }
        }
        if (x) x->color(lcolor::black);
    }
    z->left = z->right = z->up = nullptr;
}

namespace {

// The subtree of the n nodes from `first`; nodes at depth `red_depth` are red.
node* build_from(char* first, std::size_t stride, std::size_t n, unsigned depth, unsigned red_depth, node* up) noexcept {
    if (n == 0) return nullptr;
    // The middle node has exactly mid nodes before it in its run, so mid is also its count. The
    // nodes must already lie in key order.
    std::size_t const mid = n / 2;
    node* x = reinterpret_cast<node*>(first + mid * stride);
    x->up = up;
    x->word = 0;
    x->count(mid);
    if (depth == red_depth) x->color(lcolor::red);
    x->left = build_from(first, stride, mid, depth + 1, red_depth, x);
    x->right = build_from(first + (mid + 1) * stride, stride, n - mid - 1, depth + 1, red_depth, x);
    return x;
}

}  // namespace

node* build(node* first, std::size_t stride, std::size_t n) noexcept {
    // Halving makes every leaf sit at the deepest level d or just above it, so
    // the black heights agree once the nodes of an incomplete level d are red.
    unsigned d = 0;
    while ((std::size_t(2) << d) <= n) ++d;  // d = floor(log2(n))
    // n + 1 is a power of two only for a full tree. For n = 7, 8 & 7 is 0 and no node is red; for
    // n = 5, d is 2 and the two nodes at depth 2 are red.
    bool const complete = ((n + 1) & n) == 0;
    unsigned const red_depth = (complete || d == 0) ? ~0u : d;
    return build_from(reinterpret_cast<char*>(first), stride, n, 0, red_depth, nullptr);
}

void fail(char const* what) { toss(std::runtime_error(what)); }

}  // namespace velmora::detail::indexed_tree

namespace velmora::detail {

namespace {
// Blocks double as the map grows, up to this many slots each.
constexpr std::size_t cFirstBlock = 2;
constexpr std::size_t cLargestBlock = 1024;
}  // namespace

void* indexed_pool::_grow(std::size_t size, std::size_t exact, shared_arena_t* arena) {
    std::size_t cap = exact;
    // Blocks grow 2, 4, 8 and so on up to 1024 slots. After a larger exact run, the next block is
    // back at 1024.
    if (!cap) cap = !_block ? cFirstBlock : (_block->cap < cLargestBlock / 2 ? std::size_t(_block->cap) * 2 : cLargestBlock);
    // Counts are 32-bit: a larger run is refused like any allocation too big to make.
    if (cap > 0xFFFFFFFFu) toss(std::bad_array_new_length());
    auto* b = static_cast<block_t*>(unit_alloc(cHeader + cap * size, arena));
    b->next = _block;
    // These links reach two and three blocks back from the new one, while next reaches one.
    b->further[0] = _block ? _block->next : nullptr;
    b->further[1] = _block ? _block->further[0] : nullptr;
    b->spare = _block ? _block->spare : nullptr;
    b->cap = std::uint32_t(cap);
    // An exact run is handed out whole; otherwise just the slot returned here is taken.
    b->used = exact ? std::uint32_t(cap) : 1;
    b->in_order = 0;
    // The spare list has moved to the new block, so that only the newest block carries it.
    if (_block) _block->spare = nullptr;
    _block = b;
    return _slot(size, 0);
}

// Frees memory only: no destructor of a slot's content runs here, so the owner must have destroyed
// the contents before.
void indexed_pool::release() noexcept {
    while (_block) {
        block_t* const next = _block->next;
        unit_free(_block);
        _block = next;
    }
}

}  // namespace velmora::detail
