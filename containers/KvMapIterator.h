// Walks the live pairs of a KvMap in key order (see KvSetIterator).
#pragma once

#include "containers/KvMap.h"
#include "containers/KvSetIterator.h"

template <typename K, typename V>
class KvMapIterator : public KvSetIterator<K> {
public:
    using Pair = KvMapPair<K, V>;

    explicit KvMapIterator(const KvMap<K, V>* map) : KvSetIterator<K>(map) {}
    explicit KvMapIterator(const KvMap<K, V>& map) : KvSetIterator<K>(&map) {}

    Pair* Next() { return static_cast<Pair*>(KvSetIterator<K>::Next()); }

    // The value of the pair last answered by Next.
    V& Value() const noexcept { return static_cast<Pair*>(this->last())->value; }
};
