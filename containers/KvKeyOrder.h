// Three-way key comparison for ordered sets and maps: negative, zero or positive.
#pragma once

#include "host/base/KvCharStar.h"
#include "host/base/KvCharString.h"
#include "host/base/KvDate.h"

template <typename T>
int KvKeyCompare(const T& a, const T& b) {
    return (b < a) - (a < b);
}

inline int KvKeyCompare(const KvCharStar& a, const KvCharStar& b) {
    return KvCharStar::Compare(a, b);
}

inline int KvKeyCompare(const KvCharString& a, const KvCharString& b) {
    return KvCharString::Compare(a, b);
}

// Plain C strings are names (parameter names, for instance) and compare by their text.
inline int KvKeyCompare(const char* const& a, const char* const& b) {
    return KvCharStar::Compare(a, b);
}
