// An ordered set of keys over the lazily deleting tree of KvSetBase. Insert finds or adds a
// key; a key deleted while iterators walk the set stays in the tree, marked, and comes back
// to life when inserted again before the last iterator goes.
#pragma once

#include "containers/KvKeyOrder.h"
#include "containers/KvSetNode.h"
#include "host/base/KvSetBase.h"

#include <vector>

template <typename T>
class KvSet : public KvSetBase {
public:
    using Node = KvSetNode<T>;

    KvSet() = default;
    KvSet(const KvSet& other) { copyKeysOf(other); }
    KvSet& operator=(const KvSet& other) {
        if (this != &other) {
            KvSet copy(other);
            swap_tree(copy);
        }
        return *this;
    }

    // Finds or adds `key` and makes its node current. Answers 1 for a new key, 0 for a live
    // key, and the old deleted flag (non-zero) for a revived key; `undeleted` receives 0 for
    // a new key and that flag otherwise.
    int Insert(const T& key) {
        KvSetNodeBase** link = &root_;
        KvSetNodeBase* parent = nullptr;
        while (*link) {
            parent = *link;
            const int order = KvKeyCompare(key, keyOf(parent));
            if (order == 0) {
                return found_on_insert(parent);
            }
            link = order < 0 ? &parent->left : &parent->right;
        }
        add_node(link, parent, NewNode(key));
        undeleted = 0;
        return 1;
    }

    // The live node holding `key`, or null.
    Node* Find(const T& key) const {
        KvSetNodeBase* node = root_;
        while (node) {
            const int order = KvKeyCompare(key, keyOf(node));
            if (order == 0) {
                return node->deleted ? nullptr : static_cast<Node*>(node);
            }
            node = order < 0 ? node->left : node->right;
        }
        return nullptr;
    }

    bool Contains(const T& key) const { return Find(key) != nullptr; }

    // Deletes `key`; answers whether it was there.
    bool Delete(const T& key) {
        Node* node = Find(key);
        if (!node) {
            return false;
        }
        delete_node(node);
        return true;
    }

    Node* CurrentNode() const noexcept { return static_cast<Node*>(current_); }

protected:
    // The node factory: a node holding a copy of the key.
    virtual Node* NewNode(const T& key) const { return new Node(key); }

    static const T& keyOf(const KvSetNodeBase* node) noexcept {
        return static_cast<const Node*>(node)->key;
    }

    // Fills this empty set with copies of the live nodes of `other`, made by `copyNode`.
    template <typename CopyNode>
    void copyLiveNodes(const KvSetBase& other, CopyNode copyNode) {
        std::vector<KvSetNodeBase*> nodes;
        nodes.reserve(static_cast<std::size_t>(other.Count()));
        try {
            for (auto* n = other.true_successor(nullptr); n; n = other.true_successor(n)) {
                nodes.push_back(copyNode(*static_cast<const Node*>(n)));
            }
        } catch (...) {
            for (KvSetNodeBase* n : nodes) {
                delete n;
            }
            throw;
        }
        adopt_sorted(nodes);
    }

private:
    void copyKeysOf(const KvSet& other) {
        copyLiveNodes(other, [](const Node& n) { return new Node(n.key); });
    }
};
