// An ordered map: a KvSet whose nodes carry a value. New and revived pairs hold a copy of the
// map's default value.
#pragma once

#include "containers/KvMapPair.h"
#include "containers/KvSet.h"

#include <utility>

template <typename K, typename V>
class KvMap : public KvSet<K> {
public:
    using Pair = KvMapPair<K, V>;

    explicit KvMap(V defaultValue = V{}) : defaultValue_(std::move(defaultValue)) {}
    KvMap(const KvMap& other) : KvSet<K>(), defaultValue_(other.defaultValue_) {
        this->copyLiveNodes(other, [](const KvSetNode<K>& n) {
            const auto& pair = static_cast<const Pair&>(n);
            return new Pair(pair.key, pair.value);
        });
    }
    KvMap& operator=(const KvMap& other) {
        if (this != &other) {
            KvMap copy(other);
            this->swap_tree(copy);
            std::swap(defaultValue_, copy.defaultValue_);
        }
        return *this;
    }

    // The value of `key`, adding the key with the default value when absent; a revived key's
    // old value is replaced by the default.
    V& operator[](const K& key) {
        this->Insert(key);
        Pair* pair = CurrentPair();
        if (KvSetBase::undeleted) {
            pair->value = defaultValue_;
        }
        return pair->value;
    }

    // The live pair of `key`, or null.
    Pair* FindPair(const K& key) const { return static_cast<Pair*>(this->Find(key)); }

    Pair* CurrentPair() const noexcept { return static_cast<Pair*>(this->current_); }

    const V& DefaultValue() const noexcept { return defaultValue_; }

protected:
    KvSetNode<K>* NewNode(const K& key) const override { return new Pair(key, defaultValue_); }

private:
    V defaultValue_;
};
