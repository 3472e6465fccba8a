// The tree under every ordered set and map: an AVL tree of KvSetNodeBase nodes with lazy
// deletion. While iterators are registered with the set, a deleted node is only marked, so an
// iterator standing on it stays valid; the marked nodes go when the last iterator goes
// (process_deletes). With no iterator registered a deletion is physical and immediate.
#pragma once

#include "host/base/KvRegistry.h"
#include "host/base/KvSetNodeBase.h"

#include <vector>

class KvSetBase : public KvRegistry {
public:
    // The deleted flag of the node found by the last insertion on this thread (0 for a new
    // or live node, non-zero for a revived one). Per thread, so that insertions into
    // different sets on different threads cannot see each other's value.
    static thread_local int undeleted;

    KvSetBase() = default;
    ~KvSetBase() override;

    // Hangs `node` at the child link `link` of `parent` (the root link when parent is null),
    // rebalances, and makes it the current node.
    void add_node(KvSetNodeBase** link, KvSetNodeBase* parent, KvSetNodeBase* node);

    // The first node after `node` in key order that is not marked deleted; with a null node,
    // the first such node; null at the end.
    KvSetNodeBase* true_successor(const KvSetNodeBase* node) const noexcept;

    // Physically removes every node marked deleted.
    void process_deletes();

    int Count() const noexcept { return live_; }      // keys not deleted
    int NodeCount() const noexcept { return nodes_; } // keys still in the tree, marked included
    bool IsEmpty() const noexcept { return live_ == 0; }

    // Deletes every key (marking them while iterators are registered).
    void Clear();

    KvSetNodeBase* root() const noexcept { return root_; }
    // The node last found or added.
    KvSetNodeBase* current() const noexcept { return current_; }

protected:
    KvSetNodeBase* root_ = nullptr;
    KvSetNodeBase* current_ = nullptr;

    // Makes a found node current and revives it if it was marked; sets `undeleted` and
    // answers the node's old deleted flag.
    int found_on_insert(KvSetNodeBase* node) noexcept;

    // Deletes a live node: physically with no iterator registered, else by marking it.
    void delete_node(KvSetNodeBase* node);

    // Replaces an empty tree by a perfectly balanced one holding `nodes`, which must be in key
    // order and not marked.
    void adopt_sorted(const std::vector<KvSetNodeBase*>& nodes);

    // Exchanges the trees (not the registered iterators) of two sets.
    void swap_tree(KvSetBase& other) noexcept;

private:
    void free_all() noexcept;
    void erase_node(KvSetNodeBase* node);
    void replace_child(KvSetNodeBase* parent, KvSetNodeBase* oldChild,
                       KvSetNodeBase* newChild) noexcept;
    KvSetNodeBase* rotate_left(KvSetNodeBase* x) noexcept;
    KvSetNodeBase* rotate_right(KvSetNodeBase* x) noexcept;
    KvSetNodeBase* rotate_right_left(KvSetNodeBase* x) noexcept;
    KvSetNodeBase* rotate_left_right(KvSetNodeBase* x) noexcept;
    void rebalance_after_insert(KvSetNodeBase* node) noexcept;
    void rebalance_after_removal(KvSetNodeBase* x, bool leftShrank) noexcept;

    int live_ = 0;
    int nodes_ = 0;
};
