// A node of KvMap<K,V>: a set node whose key carries a value.
#pragma once

#include "containers/KvSetNode.h"

template <typename K, typename V>
class KvMapPair : public KvSetNode<K> {
public:
    KvMapPair(const K& k, const V& v) : KvSetNode<K>(k), value(v) {}

    V value;
};
