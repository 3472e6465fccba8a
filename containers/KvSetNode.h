// A node of KvSet<T>: the tree base's part and the key.
#pragma once

#include "host/base/KvSetNodeBase.h"

template <typename T>
class KvSetNode : public KvSetNodeBase {
public:
    explicit KvSetNode(const T& k) : key(k) {}

    T key;
};
