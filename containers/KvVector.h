// The abstract indexed container that every column and per-case or per-category vector is
// seen through; code that only reads never needs to know the concrete form.
#pragma once

#include "host/base/KvError.h"

#include <climits>
#include <cstdint>

template <typename T>
class KvVector {
public:
    virtual ~KvVector() = default;

    virtual const T& operator[](int i) const = 0;
    // Element i for writing; forms that grow do so here.
    virtual T& operator[](int i) = 0;

    // Sets `count` to n, first growing the capacity to n (through Size) when n exceeds it.
    // Answers the previous count.
    virtual int Count(int n) {
        checkNonNegative(n);
        if (n > capacity) {
            Size(n);
        }
        const int old = count;
        count = n;
        return old;
    }

    // Sets the capacity; answers the previous one.
    virtual int Size(int n) = 0;

    // Memory footprint in bytes.
    virtual int Bytes() const = 0;

    KvVector& Append(const T& value) {
        (*this)[count] = value;
        return *this;
    }

    int capacity = 0; // element places available
    int count = 0;    // elements in use

protected:
    KvVector() = default;
    KvVector(const KvVector&) = default;
    KvVector& operator=(const KvVector&) = default;

    // A hook for forms that adjust their sizing; no form needs it.
    virtual void FixSizing() const {}

    // A footprint in bytes as an int; KvError ("VectorIndex") when it is larger.
    static int checkedBytes(std::int64_t bytes) {
        if (bytes > INT_MAX) {
            throw KvError("?A vector of %1% bytes is too large to be counted", "VectorIndex",
                          {bytes});
        }
        return static_cast<int>(bytes);
    }

    static void checkNonNegative(int n) {
        if (n < 0) {
            throw KvError("?Negative vector size: %1%", "VectorIndex", {std::int64_t{n}});
        }
    }
};
