// A vector that grows by itself when written past its end. Elements live in blocks of 64
// that never move, so references to elements stay valid while the vector grows; only the
// array of block pointers is reallocated.
#pragma once

#include "containers/KvVector.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

template <typename T>
class KvAutoVector final : public KvVector<T> {
public:
    static constexpr int kBlock = 64;
    // The most elements a vector holds: the largest whole number of blocks an int counts.
    static constexpr int kMaxCapacity = INT_MAX / kBlock * kBlock;

    explicit KvAutoVector(int n = 0) {
        KvVector<T>::checkNonNegative(n);
        grow(roundUp(n));
    }

    KvAutoVector(const KvAutoVector& other) : KvVector<T>(other) {
        blocks_.reserve(other.blocks_.size());
        for (const auto& block : other.blocks_) {
            blocks_.push_back(newBlock());
            std::copy(block.get(), block.get() + kBlock, blocks_.back().get());
        }
    }
    KvAutoVector(KvAutoVector&& other) noexcept : KvVector<T>(other) {
        blocks_.swap(other.blocks_);
        other.blocks_.push_back(newBlock());
        other.capacity = kBlock;
        other.count = 0;
    }
    KvAutoVector& operator=(KvAutoVector other) noexcept {
        std::swap(this->capacity, other.capacity);
        std::swap(this->count, other.count);
        blocks_.swap(other.blocks_);
        return *this;
    }

    const T& operator[](int i) const override {
        if (i < 0 || i >= this->count) {
            throw KvError::FromResource(8077, "?Const KvAutoVector index out of range: %d, %d",
                                        "VectorIndex",
                                        {std::int64_t{this->count}, std::int64_t{i}});
        }
        return at(i);
    }

    T& operator[](int i) override {
        if (i >= this->count) {
            extendTo(i);
        } else if (i < 0) {
            throw KvError("?KvAutoVector index out of range: %d, %d", "VectorIndex",
                          {std::int64_t{this->count}, std::int64_t{i}});
        }
        return at(i);
    }

    int Size(int n) override {
        KvVector<T>::checkNonNegative(n);
        const int old = this->capacity;
        const int wanted = roundUp(n);
        if (wanted > old) {
            grow(wanted);
        } else if (wanted < old) {
            shrink(wanted, n);
        }
        if (n < this->count) {
            this->count = n;
        }
        return old;
    }

    // The object, the block-pointer array and the elements, counted as for 4-byte elements.
    int Bytes() const override {
        const std::int64_t c = this->capacity;
        return KvVector<T>::checkedBytes((c + (c - 1) / kBlock) * std::int64_t{sizeof(T)} + 20);
    }

    // Appending without a virtual call, for the hot loops that fill columns.
    KvAutoVector& Append(const T& value) {
        const int i = this->count;
        if (i >= this->capacity) {
            extendTo(i);
        } else {
            this->count = i + 1;
        }
        at(i) = value;
        return *this;
    }

private:
    using Block = std::unique_ptr<T[]>;

    static int roundUp(std::int64_t n) {
        if (n > kMaxCapacity) {
            throw KvError("?A vector cannot hold %1% elements", "VectorIndex", {n});
        }
        return n <= 0 ? kBlock : static_cast<int>((n + kBlock - 1) / kBlock * kBlock);
    }
    // Class types are default-constructed; plain types are left as they come.
    static Block newBlock() { return std::make_unique_for_overwrite<T[]>(kBlock); }

    T& at(int i) const noexcept { return blocks_[static_cast<std::size_t>(i >> 6)][i & 63]; }

    void extendTo(int i) {
        const std::int64_t needed = std::int64_t{i} + 1;
        if (needed > this->capacity) {
            // A quarter more than asked for, within what a vector can hold.
            const std::int64_t wanted =
                std::min<std::int64_t>(needed + this->count / 4, kMaxCapacity);
            grow(roundUp(std::max(wanted, needed)));
        }
        this->count = i + 1;
    }

    void grow(int newCapacity) {
        blocks_.reserve(static_cast<std::size_t>(newCapacity / kBlock));
        while (static_cast<int>(blocks_.size()) * kBlock < newCapacity) {
            blocks_.push_back(newBlock());
        }
        this->capacity = newCapacity;
    }

    // Cuts to `newCapacity`; when n falls inside the elements in use of the last kept block,
    // that block is replaced by a copy holding only its first n mod 64 elements.
    void shrink(int newCapacity, int n) {
        const auto keep = static_cast<std::size_t>(newCapacity / kBlock);
        blocks_.resize(keep);
        blocks_.shrink_to_fit();
        const int inBlock = n % kBlock;
        if (inBlock != 0 && n < this->count) {
            Block copy = newBlock();
            std::copy(blocks_.back().get(), blocks_.back().get() + inBlock, copy.get());
            blocks_.back() = std::move(copy);
        }
        this->capacity = newCapacity;
    }

    std::vector<Block> blocks_;
};
