/*
 * Keeps the AVL tree's shape, its node counts and its current node for the typed sets built on it.
 * Insertions hang a node through add_node and retrace with single or double rotations; a removal
 * either marks the node, while iterators are registered, or unlinks it at once through erase_node
 * and retraces upward. process_deletes later frees every marked node and rebuilds a perfectly
 * balanced tree from the survivors. live_ counts unmarked nodes and nodes_ every node in the tree,
 * so they differ exactly while marks remain.
 */
#include "host/base/KvSetBase.h"

#include <cstddef>
#include <utility>

// Written by found_on_insert on every found insertion, so it must be read before the thread
// inserts again.
thread_local int KvSetBase::undeleted = 0;

namespace {

constexpr std::int16_t kMarked = -1;

KvSetNodeBase* leftmost(KvSetNodeBase* node) noexcept {
    while (node && node->left) {
        node = node->left;
    }
    return node;
}

// Without a right subtree, climbs while coming up from a right child; the first ancestor reached
// from its left follows node, and null means node was last.
KvSetNodeBase* inorder_successor(const KvSetNodeBase* node) noexcept {
    if (node->right) {
        return leftmost(node->right);
    }
    const KvSetNodeBase* child = node;
    KvSetNodeBase* parent = node->parent;
    while (parent && parent->right == child) {
        child = parent;
        parent = parent->parent;
    }
    return parent;
}

// Builds a balanced subtree of nodes[lo, hi) and answers its root and height.
std::pair<KvSetNodeBase*, int> build_balanced(const std::vector<KvSetNodeBase*>& nodes,
                                              std::size_t lo, std::size_t hi,
                                              KvSetNodeBase* parent) {
    if (lo == hi) {
        return {nullptr, 0};
    }
    // For four nodes a, b, c, d the middle is c, with b over a on the left and d on the right, so
    // c's balance is 1 - 2 = -1.
    const std::size_t mid = lo + (hi - lo) / 2;
    KvSetNodeBase* node = nodes[mid];
    node->parent = parent;
    auto [left, leftHeight] = build_balanced(nodes, lo, mid, node);
    auto [right, rightHeight] = build_balanced(nodes, mid + 1, hi, node);
    node->left = left;
    node->right = right;
    node->balance = static_cast<std::int16_t>(rightHeight - leftHeight);
    return {node, 1 + (leftHeight > rightHeight ? leftHeight : rightHeight)};
}

} // namespace

KvSetBase::~KvSetBase() {
    // Frees nodes without retracing, which the tree being destroyed does not need.
    free_all();
}

void KvSetBase::free_all() noexcept {
    // Post-order without recursion or extra memory: descend, and delete on the way back up.
    KvSetNodeBase* node = root_;
    while (node) {
        if (node->left) {
            node = node->left;
        } else if (node->right) {
            node = node->right;
        } else {
            KvSetNodeBase* parent = node->parent;
            // Clearing the parent's link makes the parent a leaf once both children are gone, so
            // the walk deletes it when it returns there.
            if (parent) {
                (parent->left == node ? parent->left : parent->right) = nullptr;
            }
            delete node;
            node = parent;
        }
    }
    root_ = nullptr;
    current_ = nullptr;
    live_ = 0;
    nodes_ = 0;
}

void KvSetBase::add_node(KvSetNodeBase** link, KvSetNodeBase* parent, KvSetNodeBase* node) {
    node->parent = parent;
    node->left = nullptr;
    node->right = nullptr;
    node->balance = 0;
    node->deleted = 0;
    *link = node;
    ++nodes_;
    ++live_;
    // Making the new node current before rebalancing is safe because rotations move links, not
    // nodes.
    current_ = node;
    rebalance_after_insert(node);
}

KvSetNodeBase* KvSetBase::true_successor(const KvSetNodeBase* node) const noexcept {
    // A null node starts the search at the smallest key, so walking from null visits each live key
    // in order.
    KvSetNodeBase* next = node ? inorder_successor(node) : leftmost(root_);
    while (next && next->deleted) {
        next = inorder_successor(next);
    }
    return next;
}

int KvSetBase::found_on_insert(KvSetNodeBase* node) noexcept {
    current_ = node;
    const int flag = node->deleted;
    // A revived node counts as live again, but it is still in the tree, so nodes_ stays unchanged.
    undeleted = flag;
    if (flag) {
        node->deleted = 0;
        ++live_;
    }
    return flag;
}

void KvSetBase::delete_node(KvSetNodeBase* node) {
    if (node->deleted) {
        return;
    }
    // count() is the number of registered iterators, not the number of keys; only with none may
    // the node leave the tree at once.
    if (count() == 0) {
        erase_node(node);
        return;
    }
    node->deleted = kMarked;
    --live_;
}

void KvSetBase::Clear() {
    if (count() == 0) {
        free_all();
        return;
    }
    // Every node is marked, including those already marked, so an iterator on any of them stays
    // valid until process_deletes.
    for (KvSetNodeBase* node = leftmost(root_); node; node = inorder_successor(node)) {
        node->deleted = kMarked;
    }
    live_ = 0;
}

void KvSetBase::process_deletes() {
    // Equal counts mean nothing is marked, which avoids rebuilding an unchanged tree.
    if (live_ == nodes_) {
        return;
    }
    std::vector<KvSetNodeBase*> keep;
    keep.reserve(static_cast<std::size_t>(live_));
    std::vector<KvSetNodeBase*> drop;
    for (KvSetNodeBase* node = leftmost(root_); node; node = inorder_successor(node)) {
        (node->deleted ? drop : keep).push_back(node);
    }
    // Deleting through the virtual destructor also destroys the key held by the derived node.
    for (KvSetNodeBase* node : drop) {
        if (node == current_) {
            current_ = nullptr;
        }
        delete node;
    }
    root_ = nullptr;
    nodes_ = 0;
    live_ = 0;
    // adopt_sorted clears current_, so a surviving current node is saved and restored; a dropped
    // one was already set to null.
    KvSetNodeBase* current = current_;
    adopt_sorted(keep);
    current_ = current;
}

void KvSetBase::adopt_sorted(const std::vector<KvSetNodeBase*>& nodes) {
    root_ = build_balanced(nodes, 0, nodes.size(), nullptr).first;
    nodes_ = static_cast<int>(nodes.size());
    live_ = nodes_;
    current_ = nullptr;
}

void KvSetBase::swap_tree(KvSetBase& other) noexcept {
    std::swap(root_, other.root_);
    std::swap(current_, other.current_);
    std::swap(live_, other.live_);
    std::swap(nodes_, other.nodes_);
}

void KvSetBase::replace_child(KvSetNodeBase* parent, KvSetNodeBase* oldChild,
                              KvSetNodeBase* newChild) noexcept {
    // A null parent means oldChild was the root.
    if (!parent) {
        root_ = newChild;
    } else if (parent->left == oldChild) {
        parent->left = newChild;
    } else {
        parent->right = newChild;
    }
    if (newChild) {
        newChild->parent = parent;
    }
}

// The four rotations answer the new root of the rotated subtree and leave every balance
// correct, both for the heavy child of an insertion and for the balanced child that only a
// removal can meet.

KvSetNodeBase* KvSetBase::rotate_left(KvSetNodeBase* x) noexcept {
    KvSetNodeBase* z = x->right;
    KvSetNodeBase* parent = x->parent;
    x->right = z->left;
    if (z->left) {
        z->left->parent = x;
    }
    replace_child(parent, x, z);
    z->left = x;
    x->parent = z;
    // A balanced child arises only in removal; the subtree keeps its height, so x leans right and
    // z left, and the caller can stop retracing.
    if (z->balance == 0) {
        x->balance = 1;
        z->balance = -1;
    } else {
        x->balance = 0;
        z->balance = 0;
    }
    return z;
}

KvSetNodeBase* KvSetBase::rotate_right(KvSetNodeBase* x) noexcept {
    KvSetNodeBase* z = x->left;
    KvSetNodeBase* parent = x->parent;
    x->left = z->right;
    if (z->right) {
        z->right->parent = x;
    }
    replace_child(parent, x, z);
    z->right = x;
    x->parent = z;
    if (z->balance == 0) {
        x->balance = -1;
        z->balance = 1;
    } else {
        x->balance = 0;
        z->balance = 0;
    }
    return z;
}

KvSetNodeBase* KvSetBase::rotate_right_left(KvSetNodeBase* x) noexcept {
    KvSetNodeBase* z = x->right;
    KvSetNodeBase* y = z->left;
    KvSetNodeBase* parent = x->parent;
    z->left = y->right;
    if (y->right) {
        y->right->parent = z;
    }
    y->right = z;
    z->parent = y;
    x->right = y->left;
    if (y->left) {
        y->left->parent = x;
    }
    replace_child(parent, x, y);
    y->left = x;
    x->parent = y;
    // y's old lean decides which side got y's taller child: +1 leaves x at -1 and z at 0, -1
    // leaves x at 0 and z at +1, and 0 leaves both at 0.
    x->balance = static_cast<std::int16_t>(y->balance > 0 ? -1 : 0);
    z->balance = static_cast<std::int16_t>(y->balance < 0 ? 1 : 0);
    y->balance = 0;
    return y;
}

KvSetNodeBase* KvSetBase::rotate_left_right(KvSetNodeBase* x) noexcept {
    KvSetNodeBase* z = x->left;
    KvSetNodeBase* y = z->right;
    KvSetNodeBase* parent = x->parent;
    z->right = y->left;
    if (y->left) {
        y->left->parent = z;
    }
    y->left = z;
    z->parent = y;
    x->left = y->right;
    if (y->right) {
        y->right->parent = x;
    }
    replace_child(parent, x, y);
    y->right = x;
    x->parent = y;
    x->balance = static_cast<std::int16_t>(y->balance < 0 ? 1 : 0);
    z->balance = static_cast<std::int16_t>(y->balance > 0 ? -1 : 0);
    y->balance = 0;
    return y;
}

void KvSetBase::rebalance_after_insert(KvSetNodeBase* node) noexcept {
    // node is the root of a subtree that just grew; each pass moves one level up, where the parent
    // becomes the new x.
    for (KvSetNodeBase* x = node->parent; x; x = node->parent) {
        if (node == x->right) {
            if (x->balance > 0) {
                // x already leaned right and grew again on the right; a child leaning the other
                // way needs the double rotation. After either rotation the subtree has its old
                // height, so retracing stops.
                node->balance < 0 ? rotate_right_left(x) : rotate_left(x);
                return;
            }
            // The shorter side caught up, so x's height is unchanged and nothing above changes.
            if (x->balance < 0) {
                x->balance = 0;
                return;
            }
            x->balance = 1;
        } else {
            if (x->balance < 0) {
                node->balance > 0 ? rotate_left_right(x) : rotate_right(x);
                return;
            }
            if (x->balance > 0) {
                x->balance = 0;
                return;
            }
            x->balance = -1;
        }
        node = x;
    }
}

void KvSetBase::rebalance_after_removal(KvSetNodeBase* x, bool leftShrank) noexcept {
    while (x) {
        KvSetNodeBase* parent = x->parent;
        // Read before any rotation, because the rotated subtree's new root takes x's place under
        // the same parent.
        const bool xIsLeft = parent && parent->left == x;
        if (leftShrank) {
            if (x->balance == 0) {
                x->balance = 1;
                return;
            }
            if (x->balance < 0) {
                x->balance = 0;
            } else {
                const int childBalance = x->right->balance;
                childBalance < 0 ? rotate_right_left(x) : rotate_left(x);
                // A balanced sibling leaves the rotated subtree at its old height, so nothing
                // above changes; otherwise the subtree shrank and retracing continues.
                if (childBalance == 0) {
                    return;
                }
            }
        } else {
            if (x->balance == 0) {
                x->balance = -1;
                return;
            }
            if (x->balance > 0) {
                x->balance = 0;
            } else {
                const int childBalance = x->left->balance;
                childBalance > 0 ? rotate_left_right(x) : rotate_right(x);
                if (childBalance == 0) {
                    return;
                }
            }
        }
        // The subtree rooted where x stood became shorter, on the side of its parent that xIsLeft
        // names.
        leftShrank = xIsLeft;
        x = parent;
    }
}

void KvSetBase::erase_node(KvSetNodeBase* node) {
    KvSetNodeBase* retraceFrom = nullptr;
    bool leftShrank = false;
    if (node->left && node->right) {
        KvSetNodeBase* successor = leftmost(node->right);
        // A right child without a left child moves up keeping its right subtree, which now stands
        // one level lower on the successor's right side.
        if (successor == node->right) {
            retraceFrom = successor;
            leftShrank = false;
        } else {
            // A deeper successor is lifted from its parent's left link, so that parent's left side
            // shrank.
            retraceFrom = successor->parent;
            leftShrank = true;
            retraceFrom->left = successor->right;
            if (successor->right) {
                successor->right->parent = retraceFrom;
            }
            successor->right = node->right;
            successor->right->parent = successor;
        }
        successor->left = node->left;
        successor->left->parent = successor;
        // The successor takes node's place and shape, so it starts with node's balance before
        // retracing.
        successor->balance = node->balance;
        replace_child(node->parent, node, successor);
    } else {
        // With at most one child, that child takes node's place and node's parent lost height on
        // node's side; a null parent means the root was removed and nothing needs retracing.
        retraceFrom = node->parent;
        leftShrank = retraceFrom && retraceFrom->left == node;
        replace_child(node->parent, node, node->left ? node->left : node->right);
    }
    rebalance_after_removal(retraceFrom, leftShrank);
    if (current_ == node) {
        current_ = nullptr;
    }
    delete node;
    --nodes_;
    --live_;
}
