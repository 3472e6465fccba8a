// A vector whose every index yields one value. Reads hand out a scratch copy, so writing
// through the result never changes the constant.
#pragma once

#include "containers/KvVector.h"

template <typename T>
class KvConstVector final : public KvVector<T> {
public:
    explicit KvConstVector(const T& value, int n = 0) : value_(value) {
        this->capacity = n;
        this->count = n;
    }

    const T& operator[](int) const override {
        scratch_ = value_;
        return scratch_;
    }
    T& operator[](int) override {
        scratch_ = value_;
        return scratch_;
    }

    int Count(int n) override { return Size(n); }
    int Size(int n) override {
        this->capacity = n;
        this->count = n;
        return n;
    }

    int Bytes() const override { return 32; }

    const T& Value() const noexcept { return value_; }

private:
    mutable T scratch_{};
    T value_;
};
