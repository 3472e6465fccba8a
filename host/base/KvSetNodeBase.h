// The part of an ordered-set node that the tree base manages: its links, its balance and
// the lazy-deletion mark. Keys live in the derived KvSetNode<T>.
#pragma once

#include <cstdint>

class KvSetNodeBase {
public:
    KvSetNodeBase() = default;
    KvSetNodeBase(const KvSetNodeBase&) = delete;
    KvSetNodeBase& operator=(const KvSetNodeBase&) = delete;
    virtual ~KvSetNodeBase() = default;

    KvSetNodeBase* left = nullptr;
    KvSetNodeBase* right = nullptr;
    KvSetNodeBase* parent = nullptr;
    // Height of the right subtree minus that of the left: -1, 0 or +1 between operations.
    std::int16_t balance = 0;
    // Non-zero while the node is deleted but kept for the iterators that may stand on it.
    std::int16_t deleted = 0;
};
