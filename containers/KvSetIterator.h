// Walks the live keys of a KvSet in key order. The iterator registers with its set, so keys
// deleted meanwhile stay in the tree (and are skipped) until the last iterator is destroyed.
#pragma once

#include "containers/KvSet.h"
#include "host/base/KvRegistrantNode.h"

template <typename T>
class KvSetIterator : public KvRegistrantNode {
public:
    using Node = KvSetNode<T>;

    explicit KvSetIterator(const KvSet<T>* set)
        : set_(const_cast<KvSet<T>*>(set)), current_(set ? set->true_successor(nullptr) : nullptr) {
        attach(set_);
    }
    explicit KvSetIterator(const KvSet<T>& set) : KvSetIterator(&set) {}

    ~KvSetIterator() override {
        // The last iterator of a set lets the marked nodes go; the registry answers null once
        // the set itself is gone.
        if (registry() && registry()->count() == 1) {
            set_->process_deletes();
        }
    }

    // Advances: answers the next live node (and counts it in Index), or null at the end.
    Node* Next() {
        if (current_ && current_->deleted && set_) {
            current_ = set_->true_successor(current_);
        }
        if (!current_) {
            last_ = nullptr;
            return nullptr;
        }
        ++index_;
        last_ = current_;
        current_ = set_->true_successor(current_);
        return static_cast<Node*>(last_);
    }

    // The key of the node last answered by Next.
    const T& Key() const noexcept { return static_cast<Node*>(last_)->key; }
    // How many nodes Next has answered, minus one: -1 before the first.
    int Index() const noexcept { return index_; }

protected:
    KvSetNodeBase* last() const noexcept { return last_; }

private:
    KvSet<T>* set_;
    KvSetNodeBase* current_;
    KvSetNodeBase* last_ = nullptr;
    int index_ = -1;
};
