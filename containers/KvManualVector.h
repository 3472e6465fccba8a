// A vector over one contiguous array, sized only when told. Writes do not check the
// capacity: the caller sizes the vector (Size or Count) beyond every index it writes.
#pragma once

#include "containers/KvVector.h"

#include <algorithm>
#include <utility>

template <typename T>
class KvManualVector final : public KvVector<T> {
public:
    explicit KvManualVector(int n = 0) {
        KvVector<T>::checkNonNegative(n);
        if (n > 0) {
            data_ = new T[static_cast<std::size_t>(n)]();
            owned_ = true;
            this->capacity = n;
        }
    }

    // A view of `n` elements the caller keeps alive; they count as in use. The vector frees
    // nothing, and copies them out the first time it is resized.
    KvManualVector(T* external, int n) : data_(external), owned_(false) {
        KvVector<T>::checkNonNegative(n);
        this->capacity = n;
        this->count = n;
    }

    KvManualVector(const KvManualVector& other) : KvVector<T>(other) {
        if (other.capacity > 0) {
            data_ = new T[static_cast<std::size_t>(other.capacity)]();
            owned_ = true;
            std::copy(other.data_, other.data_ + other.count, data_);
        }
    }
    KvManualVector(KvManualVector&& other) noexcept : KvVector<T>(other) {
        std::swap(data_, other.data_);
        std::swap(owned_, other.owned_);
        other.capacity = 0;
        other.count = 0;
    }
    KvManualVector& operator=(KvManualVector other) noexcept {
        std::swap(this->capacity, other.capacity);
        std::swap(this->count, other.count);
        std::swap(data_, other.data_);
        std::swap(owned_, other.owned_);
        return *this;
    }

    ~KvManualVector() override {
        if (owned_) {
            delete[] data_;
        }
    }

    const T& operator[](int i) const override { return data_[i]; }
    T& operator[](int i) override {
        if (i >= this->count) {
            this->count = i + 1;
        }
        return data_[i];
    }

    int Size(int n) override {
        KvVector<T>::checkNonNegative(n);
        const int old = this->capacity;
        if (n == old) {
            return old;
        }
        const int keep = std::min(this->count, n);
        T* fresh = nullptr;
        if (n > 0) {
            fresh = new T[static_cast<std::size_t>(n)]();
            std::copy(data_, data_ + keep, fresh);
        }
        if (owned_) {
            delete[] data_;
        }
        data_ = fresh;
        owned_ = fresh != nullptr;
        this->capacity = n;
        this->count = keep;
        return old;
    }

    int Bytes() const override {
        return KvVector<T>::checkedBytes(
            std::int64_t{this->capacity} * static_cast<std::int64_t>(sizeof(T)) + 20);
    }

    T* Data() noexcept { return data_; }
    const T* Data() const noexcept { return data_; }
    bool Owned() const noexcept { return owned_; }

private:
    T* data_ = nullptr;
    bool owned_ = false;
};
