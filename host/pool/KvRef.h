// A counted reference to a host object (KvRefCounted): holding one keeps the object alive.
#pragma once

#include <utility>

template <typename T>
class KvRef {
public:
    KvRef() noexcept = default;
    KvRef(T* object) noexcept : object_(object) { // NOLINT: references are made from pointers
        if (object_) {
            object_->Ref();
        }
    }
    KvRef(const KvRef& other) noexcept : KvRef(other.object_) {}
    KvRef(KvRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    KvRef& operator=(KvRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~KvRef() {
        if (object_) {
            object_->Deref();
        }
    }

    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    friend bool operator==(const KvRef& a, const KvRef& b) noexcept {
        return a.object_ == b.object_;
    }

private:
    T* object_ = nullptr;
};

// A counted reference through which the object is only read.
template <typename T>
using KvCRef = KvRef<const T>;
